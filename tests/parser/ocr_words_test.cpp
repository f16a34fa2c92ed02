// Look-alike misreadings of table words are undone; numbers and other words are left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxa_parser/ocr_words.hpp"

namespace dxa {
namespace {

TEST(ocr_words, look_alike_table_words_are_repaired_and_nothing_else) {
  struct case_t {
    const char* text;
    const char* want;
  };
  const std::vector<case_t> cases = {
      // the Z of a Z-score header read as a 2 or a 7, with stray marks after it
      {"2-Score", "Z-Score"},
      {"2-score", "Z-score"},
      {"2Z-Score\u2019\u00A7", "Z-Score"},
      {"7 - Score", "Z - Score"},
      {"@2-score", "Z-score"},
      {"Age-Matched Z2-score", "Age-Matched Z-score"},
      {"Age-Matched 2Z - Score", "Age-Matched Z - Score"},
      // a two-line header read as one line, its score's letter misread
      {"Age-Matched 2-score", "Age-Matched Z-score"},
      {"Young-Adult I-Score", "Young-Adult T-Score"},
      {"Neck 2-score", "Neck 2-score"},
      // the T of a T-score header read as another upright
      {"\u2018Fscore", "T-score"},
      {"I - Score", "T - Score"},
      // spine ranges and the first lumbar vertebra
      {"Li-L4", "L1-L4"},
      {"LI-L3", "L1-L3"},
      {"LI-LA", "L1-L4"},
      {"11-L4", "L1-L4"},
      {"12-13", "L2-L3"},
      {"L113", "L1-L3"},
      {"LLL4", "L1-L4"},
      {"Ll", "L1"},
      {"LA", "L4"},
      {"£3", "L3"},
      // the one-third radius row
      {"V3", "1/3"},
      // the one-third site of a forearm row, its second 3 read as a 5
      {"Radius 35%", "Radius 33%"},
      {"Ulna 35 %", "Ulna 33%"},
      {"Radius 36%", "Radius 36%"},
      {"l/3", "1/3"},
      // a chart tick with its tick mark is no row label
      {"l4-", "14-"},
      // dates with one slash lost
      {"Scan Date: 0802/2023", "Scan Date: 08/02/2023"},
      {"08/022023", "08/02/2023"},
      // a header's date and time with the space between them lost
      {"04/08/202108:56:11", "04/08/2021 08:56:11"},
      {"Measured: 1-28-202416:50", "Measured: 1-28-2024 16:50"},
      {"04/08/2021108:56:11", "04/08/2021108:56:11"},
      // a slash between two-digit parts read as a 4; a number of five digits is left alone
      {"05404/2026", "05/04/2026"},
      {"04406/2024 16:36:26", "04/06/2024 16:36:26"},
      {"05/0442026", "05/04/2026"},
      {"ID 05404", "ID 05404"},
      // a region word split in two at a wide letter gap; two words that make none stay
      {"Right Fe mur: Total", "Right Femur: Total"},
      {"Left Forearm: Ra dius 33%", "Left Forearm: Radius 33%"},
      {"Neck Left", "Neck Left"},
      {"To tal Fe mur", "Total Femur"},
      // a date's leading 0 read as a round letter, in a header or alone
      {"Q2/01/2020", "02/01/2020"},
      {"Scan Date: O8-14-2017", "Scan Date: 08-14-2017"},
      {"OQ2/01/2020", "OQ2/01/2020"},
      {"Measured: O1/1Q/2020", "Measured: 01/10/2020"},
      {"OL/11/2018", "01/11/2018"},
      {"OD/QL/2020", "OD/QL/2020"},
      // dates with their slashes spaced off, a spine range inside a heading
      {"08 /29 /2016", "08/29/2016"},
      {"Measured: 4/ 17/2023", "Measured: 4/17/2023"},
      {"Trend: Li-L4", "Trend: L1-L4"},
      {"Trend: L1i-L4", "Trend: L1-L4"},
      {"Trend: LI1-L3", "Trend: L1-L3"},
      {"Trend: L1-14", "Trend: L1-L4"},
      {"Trend: L1-IA4", "Trend: L1-L4"},
      {"Trend: L1-L4A", "Trend: L1-L4"},
      {"Trend: L1-L4AB", "Trend: L1-L4AB"},
      {"07 /24 (2023", "07/24/2023"},
      {"07|24/2023", "07/24/2023"},
      {"\u00A7/22/2020 11:54:04", "5/22/2020 11:54:04"},
      {"$/22/2020", "5/22/2020"},
      {"T/27/2017", "7/27/2017"},
      {"T/T/2017", "T/T/2017"},
      {"Scan Date: 1 1-07-2025 14:54:56", "Scan Date: 11-07-2025 14:54:56"},
      {"Date: 1 2/07/2025", "Date: 12/07/2025"},
      {"ID 1 1-07-2025", "ID 1 1-07-2025"},
      {"Scan Date: 02 20/2017", "Scan Date: 02/20/2017"},
      {"Scan Date: 08/3 1/2025 07:36:26", "Scan Date: 08/31/2025 07:36:26"},
      {"08/3 1/2025", "08/31/2025"},
      {"5/192023", "5/19/2023"},
      {"1/123456", "1/123456"},
      {"08/3 12/2025", "08/3 12/2025"},
      {"Weight 72 20/2017", "Weight 72 20/2017"},
      {"LI1-L4", "L1-L4"},
      {"LI1-LA", "L1-L4"},
      // a range whose faint hyphen was lost, leaving a space; never two numbers, nor a range
      // that runs up the spine
      {"L1 L4", "L1-L4"},
      {"Ll L3", "L1-L3"},
      {"Li L4", "L1-L4"},
      {"11 14", "11 14"},
      {"L4 L1", "L4 L1"},
      {"Scan Date: 07 /06/'2020 07:24:39", "Scan Date: 07/06/2020 07:24:39"},
      {"07/\u201906/2020", "07/06/2020"},
      {"AP Spine: LI-L3", "AP Spine: L1-L3"},
      {"AP Spine: L114", "AP Spine: L1-L4"},
      // a region word with one letter read as its look-alike
      {"Lumhar Spine: Total", "Lumbar Spine: Total"},
      {"Left Fernur: Neck", "Left Femur: Neck"},
      {"Radins 33%", "Radius 33%"},
      {"Lumhar Lumber Spines", "Lumbar Lumber Spines"},
      {"Trend: L2l4", "Trend: L2-L4"},
      {"Patient ID L1143", "Patient ID L1143"},
      {"AP Spine: L114.5", "AP Spine: L114.5"},
      // a forearm site read with its space lost
      {"Radius33%", "Radius 33%"},
      {"Ulna33 %", "Ulna 33 %"},
      // a change header read with its spaces lost
      {"BMDChangevsPrevious(%)", "BMD Change vs Previous (%)"},
      {"ChangevsBaseline", "Change vs Baseline"},
      {"BMD Change vs Previous (%)", "BMD Change vs Previous (%)"},
      // a score header word with a c or o read as an e, inside a longer heading
      {"\u2014Young-Adult T-Seore", "\u2014Young-Adult T-Score"},
      {"Age-Matched Z-Scere", "Age-Matched Z-Score"},
      {"T-Seore", "T-Score"},
      {"\u2018T-scare", "\u2018T-Score"},
      {"T - Xore", "T - Score"},
      {"T-Secare", "T-Score"},
      {"T-store", "T-Score"},
      {"ZSoore", "Z-Score"},
      {"ZScore", "ZScore"},
      // its hyphen lost too, and its o read as a u
      {"T Scure", "T Score"},
      {"Age-Matched Z Scare", "Age-Matched Z Score"},
      {"AT Scure", "AT Scure"},
      // a row's "Total", its t read as an f or its l as a 1 (its side after it kept)
      {"Tofal", "Total"},
      {"Tota1 Left", "Total Left"},
      {"T0tal", "Total"},
      {"Tofal Diff.", "Tofal Diff."},
      // a hip row's side or difference, its f read as a t
      {"Neck Lett", "Neck Left"},
      {"Total Ditf.", "Total Diff."},
      {"Neck Ditt.", "Neck Diff."},
      {"Neck Left", "Neck Left"},
      {"Total Diff.", "Total Diff."},
      // a hip row's side glued to its region
      {"NeckRight", "Neck Right"},
      {"TotalLeft", "Total Left"},
      {"NeckDiff.", "Neck Diff."},
      {"NeckRighter", "NeckRighter"},
      {" Young-AdultT-Score", " Young-Adult T-Score"},
      {"Age-MatchedZ-Seore", "Age-Matched Z-Score"},
      // its hyphen read as a letter, inside its heading (alone, "TEScore" may be any word)
      {"Young-Adult TEScore", "Young-Adult T-Score"},
      {"Age-Matched ZIscore", "Age-Matched Z-score"},
      {"TEScore", "TEScore"},
      // its hyphen lost and a letter misread, inside its heading
      {"Young-Adult TSeore", "Young-Adult T-Score"},
      {"Age-Matched ZSoore", "Age-Matched Z-Score"},
      {"Young-Adult Tseore Neck", "Young-Adult T-Score Neck"},
      // a density header whose M was misread, told by its units
      {"BND (g'cm’)", "BMD (g/cm2)"},
      {"BHD (g/cm2)", "BMD (g/cm2)"},
      {"B0 [g/cm²]", "BMD (g/cm2)"},
      {"BMDi(gicem’?)", "BMD (g/cm2)"},
      {"uli (g/cm?)", "BMD (g/cm2)"},
      {"Mal: (g/cm?)", "BMD (g/cm2)"},
      {"0.8 (g/cm2)", "0.8 (g/cm2)"},
      {"Bone (g/cm2)", "Bone (g/cm2)"},
      // left alone: numbers (with or without their point), true labels, other words
      {"BMD (g/cm²)", "BMD (g/cm²)"},
      {"BMC (g)", "BMC (g)"},
      {"Bone (g/cm2) total", "Bone (g/cm2) total"},
      {"1121", "1121"},
      {"14", "14"},
      {"-1.2", "-1.2"},
      {"0.963", "0.963"},
      {"L1-L4", "L1-L4"},
      {"Z-score", "Z-score"},
      {"2-Scores", "2-Scores"},
      {"AZ2-score", "AZ2-score"},
      {"Neck Left", "Neck Left"},
      {"1/3", "1/3"},
      {"12/08/1936", "12/08/1936"},
      {"4/17/2023", "4/17/2023"},
      {"1.2-", "1.2-"},
      {"12 / 08 / 1936 ", "12/08/1936 "},
      {"Trend: Total", "Trend: Total"},
      {"07 (24 (2023", "07 (24 (2023"},
      {"CLI-L4", "CLI-L4"},
      {"Seore", "Seore"},
      {"AT-Seore", "AT-Seore"},
  };
  for (const auto& c : cases) EXPECT_EQ(repair_table_word(c.text), c.want) << c.text;
}

TEST(ocr_words, table_vocabulary_is_recognised_as_whole_words) {
  for (const char* text : {"BMD (g/cm\u00B2)", "T - Score", "z-score", "Neck Left", "Ward's",
                           "Change vs Previous (%)", "Young-Adult", "T score", "Zscore"}) {
    EXPECT_TRUE(holds_table_word(text)) << text;
  }
  for (const char* text : {"", "0.963", "Totally", "oT}", "BMDX", "Pe eg"}) {
    EXPECT_FALSE(holds_table_word(text)) << text;
  }
}

ocr_line label_at(const char* text, double left, double top) {
  return ocr_line{{ocr_point{left, top}, ocr_point{left + 20, top}, ocr_point{left + 20, top + 10},
                   ocr_point{left, top + 10}},
                  text, 0.9};
}

TEST(ocr_words, a_garbled_density_header_above_its_units_is_bmd) {
  std::vector<ocr_line> lines = {
      label_at("Biuld", 200, 100), label_at("(gicm*)", 200, 114),  // the density's: repaired
      label_at("Area", 100, 100),  label_at("(cm\u00B2)", 100, 114),  // another unit
      label_at("EvuID", 300, 100), label_at("(g)", 300, 114),    // BMC's unit
      label_at("BMD", 400, 100),   label_at("(g/cm2)", 400, 114),  // right already
      label_at("0.812", 500, 100), label_at("(g/cm2)", 500, 114),  // a number is no header
      label_at("Ward", 600, 60),   label_at("(g/cm2)", 600, 114)};  // too far above
  EXPECT_EQ(repair_density_headers(lines), 1);
  std::vector<std::string> got;
  for (const ocr_line& l : lines) got.push_back(l.text);
  EXPECT_EQ(got, (std::vector<std::string>{"BMD", "(gicm*)", "Area", "(cm\u00B2)", "EvuID",
                                           "(g)", "BMD", "(g/cm2)", "0.812", "(g/cm2)", "Ward",
                                           "(g/cm2)"}));
}

TEST(ocr_words, a_one_third_label_that_lost_its_slash_is_repaired_in_the_label_column_only) {
  struct case_t {
    std::vector<ocr_line> lines;
    const char* want;  // what the first line becomes
  };
  const std::vector<case_t> cases = {
      // The row-label column of a forearm table: "UD" or "Mid" below, left edges in line.
      {{label_at("13", 20, 100), label_at("Mid", 20, 120), label_at("UD", 20, 140)}, "1/3"},
      {{label_at("1 3", 21, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("1|3", 19, 100), label_at("MID", 20, 118)}, "1/3"},
      {{label_at("18", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("183", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("143", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("143", 20, 100), label_at("Total", 20, 118)}, "143"},
      // a stray glyph where the slash meets the 3
      {{label_at("1/43", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("3", 20, 100), label_at("Mid", 20, 118)}, "1/3"},
      // a serif 3 read as a 5 after the slash; without the slash it may be a value
      {{label_at("1/5", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("15", 20, 100), label_at("UD", 20, 118)}, "15"},
      // both its glyphs read as letters, a serif face's 1 as an L
      {{label_at("L/S", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("L/S", 20, 100), label_at("Total", 20, 118)}, "L/S"},
      // a bold 1 and its slash read as one letter
      {{label_at("U3", 20, 100), label_at("MID", 20, 118)}, "1/3"},
      {{label_at("U3", 20, 100), label_at("Total", 20, 118)}, "U3"},
      {{label_at("u3", 20, 100), label_at("Mid", 20, 118)}, "1/3"},  // a small sans face's
      {{label_at("W/3", 20, 100), label_at("UD", 20, 118)}, "1/3"},
      {{label_at("W/3", 20, 100), label_at("Total", 20, 118)}, "W/3"},
      // the 1 lost before its slash (a small serif face)
      {{label_at("/3", 20, 100), label_at("Mid", 20, 118)}, "1/3"},
      {{label_at("/3", 20, 100), label_at("Total", 20, 118)}, "/3"},
      // "13" elsewhere is a value: a cell right of the labels, one above them, one far off.
      {{label_at("13", 120, 100), label_at("UD", 20, 120)}, "13"},
      {{label_at("3", 40, 100), label_at("UD", 20, 120)}, "3"},
      {{label_at("13", 20, 140), label_at("UD", 20, 120)}, "13"},
      {{label_at("13", 20, 100), label_at("UD", 20, 300)}, "13"},
      // No forearm row label at all, or a text that is no lost slash.
      {{label_at("13", 20, 100), label_at("Total", 20, 120)}, "13"},
      {{label_at("113", 20, 100), label_at("UD", 20, 120)}, "113"},
      {{label_at("1.3", 20, 100), label_at("UD", 20, 120)}, "1.3"},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<ocr_line> lines = cases[c].lines;
    repair_one_third_labels(lines);
    EXPECT_EQ(lines[0].text, cases[c].want) << "case " << c;
    for (std::size_t k = 1; k < lines.size(); ++k) EXPECT_EQ(lines[k].text, cases[c].lines[k].text);
  }
}

TEST(ocr_words, a_lumbar_label_that_lost_its_l_is_told_by_its_neighbours_in_the_column) {
  // A grid table's label column, rows 20 apart: "L1", "2", "3", "L4", "Lit4"; values to the
  // right, one of them a bare digit too.
  std::vector<ocr_line> lines = {label_at("L1", 30, 100),  label_at("2", 30, 120),
                                 label_at("3", 30, 140),   label_at("L4", 30, 160),
                                 label_at("Lit4", 30, 180), label_at("2", 120, 120)};
  EXPECT_EQ(repair_lumbar_digits(lines), 3);
  std::vector<std::string> got;
  for (const ocr_line& l : lines) got.push_back(l.text);
  EXPECT_EQ(got, (std::vector<std::string>{"L1", "L2", "L3", "L4", "L1-L4", "2"}));
  // Out of sequence, out of line, or too far off: no label; nor a chart's tick "1" alone.
  for (auto column : std::vector<std::vector<ocr_line>>{
           {label_at("Neck", 30, 100), label_at("1", 30, 120)},
           {label_at("1", 30, 120), label_at("Total", 30, 140)},
           {label_at("L1", 30, 100), label_at("3", 30, 120)},
           {label_at("L1", 30, 100), label_at("2", 40, 120)},
           {label_at("L1", 30, 100), label_at("2", 30, 160)},
           {label_at("L3", 30, 100), label_at("Lit4", 30, 120)}}) {
    EXPECT_EQ(repair_lumbar_digits(column), 0) << column[1].text;
  }
}

TEST(ocr_words, numbers_with_letters_in_them_are_told_from_labels) {
  for (const char* text :
       {"2A", "-2A", "0.5a", "1O", "L.175", "-I.2", "O5", "-Q8", "A).1", ").5", "-T4", "-L.t", "L0",
        "l6", "B5%", "-4)", "L047", "I13"}) {
    EXPECT_TRUE(looks_like_lettered_number(text)) << text;
  }
  for (const char* text :
       {"L1", "L1-L4", "1/3", "7]", "-1.6", "12%", "Neck", "-L5", "0.8125ab", "Oct", "O", "-.5",
        "(%)", "L5"}) {
    EXPECT_FALSE(looks_like_lettered_number(text)) << text;
  }
}

// What no reading left a clean number, a date or a word: the value rules would make a number
// of its digits alone ("O79?" is 0.79 to them).
TEST(ocr_words, damaged_numbers_are_told_from_numbers_dates_and_words) {
  for (const char* text :
       {"O79?", "OAT7", "O882", "O8RS", "0.7#", "-1.2'", "1..2", "\u20131.2", "4)1"}) {
    EXPECT_TRUE(looks_like_damaged_number(text)) << text;
  }
  for (const char* text :
       {"0.797", "-1.2", "+0.4", "~1.3", "0,812", "12.5%", "1.2-", "?", "7Z-Score", "1/3",
        "02/20/2021", "12.03.2020", "07-05-2025", "12:39", "86.1 kg", "L1-L4", "Neck", "(%)"}) {
    EXPECT_FALSE(looks_like_damaged_number(text)) << text;
  }
}

TEST(ocr_words, a_score_header_that_lost_its_letter_is_named_by_the_other_one_on_its_row) {
  struct case_t {
    std::vector<ocr_line> lines;
    const char* want;  // what the first line becomes
  };
  const std::vector<case_t> cases = {
      {{label_at("- Score", 100, 50), label_at("Z-score", 200, 50)}, "T-score"},
      {{label_at("Score", 200, 50), label_at("T - Score", 100, 50)}, "Z-score"},
      // The letter read as a speck: ". - Score" beside "Z - Score".
      {{label_at(". - Score", 100, 50), label_at("Z - Score", 200, 50)}, "T-score"},
      // A letter is no speck.
      {{label_at("a - Score", 100, 50), label_at("Z - Score", 200, 50)}, "a - Score"},
      // The letter and its hyphen read as other letters, glued to the word.
      {{label_at("\u2018FEscore", 100, 50), label_at("Z-score", 200, 50)}, "T-score"},
      {{label_at("\u2018FEscore", 100, 50), label_at("BMD", 200, 50)}, "\u2018FEscore"},
      // Both there, neither there, the other one on another row, or on the wrong side.
      {{label_at("- Score", 300, 50), label_at("T-score", 100, 50), label_at("Z-score", 200, 50)},
       "- Score"},
      {{label_at("- Score", 100, 50), label_at("BMD", 200, 50)}, "- Score"},
      {{label_at("- Score", 100, 50), label_at("Z-score", 200, 90)}, "- Score"},
      {{label_at("- Score", 300, 50), label_at("Z-score", 200, 50)}, "- Score"},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<ocr_line> lines = cases[c].lines;
    repair_bare_score_headers(lines);
    EXPECT_EQ(lines[0].text, cases[c].want) << "case " << c;
  }
}

}  // namespace
}  // namespace dxa
