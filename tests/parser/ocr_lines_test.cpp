// Word boxes become cell lines: words of one visual line join across a word gap only.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>

#include <string>
#include <tuple>
#include <vector>

#include "dxa_parser/ocr_lines.hpp"

namespace dxa {
namespace {

// A word on a text line 10 px high (top 100), from `left` to `right`.
ocr_word word(const std::string& text, double left, double right, double top = 100,
              double conf = 90) {
  return {left, top, right, top + 10, text, conf};
}

std::vector<std::string> texts(const std::vector<ocr_line>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(ocr_lines, words_join_across_a_word_gap_and_split_at_a_column_gap) {
  struct case_t {
    const char* what;
    std::vector<ocr_word> words;
    std::vector<ocr_rule> rules;
    std::vector<std::string> want;
  };
  const std::vector<case_t> cases = {
      {"two-word label, value a column away",
       {word("Neck", 10, 40), word("Left", 44, 70), word("0.812", 120, 150)}, {},
       {"Neck Left", "0.812"}},
      {"words given right to left",
       {word("0.812", 120, 150), word("Left", 44, 70), word("Neck", 10, 40)}, {},
       {"Neck Left", "0.812"}},
      {"gap of exactly the limit joins, just over it splits",
       {word("a", 0, 10), word("b", 19, 30), word("c", 39.5, 50)}, {}, {"a b", "c"}},
      {"two words of letters take a wider space, a number does not",
       {word("Left", 10, 30), word("Femur:", 42, 70), word("Total", 82, 100),
        word("0.812", 112, 140)},
       {},
       {"Left Femur: Total", "0.812"}},
      {"a forearm site's third and a trend's region take the wider space too, a value not",
       {word("Radius", 10, 50), word("33%", 61, 80), word("Ulna", 10, 40, 130),
        word("1/3", 51, 70, 130), word("Total", 10, 40, 160), word("33%", 51, 70, 160),
        word("Trend:", 10, 40, 190), word("L1-L4", 51, 80, 190), word("Spine:", 10, 40, 220),
        word("L1-L4", 51, 80, 220), word("Age:", 10, 40, 250), word("83", 51, 80, 250)},
       {},
       {"Radius 33%", "Ulna 1/3", "Total", "33%", "Trend: L1-L4", "Spine: L1-L4", "Age:", "83"}},
      {"so does a side's abbreviation after its site (a monospaced face's space)",
       {word("Neck", 10, 40), word("Diff.", 51, 80), word("0.129", 112, 140)}, {},
       {"Neck Diff.", "0.129"}},
      {"nor do letters past the wider space",
       {word("Measured", 10, 50), word("Date", 63, 80)}, {}, {"Measured", "Date"}},
      {"a grid line between close words splits them",
       {word("Neck", 10, 40), word("0.812", 44, 70)}, {{42, 90, 120}}, {"Neck", "0.812"}},
      {"a grid line of another row does not",
       {word("Neck", 10, 40), word("Left", 44, 70)}, {{42, 0, 80}}, {"Neck Left"}},
      {"words of different rows stay apart",
       {word("Neck", 10, 40), word("Left", 44, 70, 130)}, {}, {"Neck", "Left"}},
      {"a minus sign word joins its number",
       {{20, 104, 24, 106, "-", 80}, word("1.6", 25, 40)}, {}, {"- 1.6"}},
      {"empty words are dropped", {word(" ", 10, 20), word("L1", 30, 40)}, {}, {"L1"}},
      // grid lines the eraser missed come back as words of bars; they part cells
      {"a bar word between close headers splits them and goes",
       {word("BMD", 10, 30), word("(g/cm2)", 33, 60), word("|", 63, 65),
        word("Young-Adult", 68, 110)},
       {},
       {"BMD (g/cm2)", "Young-Adult"}},
      {"bars and tildes between headers split them and go",
       {word("AM%", 10, 30), word("_~", 33, 40), word("Z-score", 43, 80)}, {},
       {"AM%", "Z-score"}},
      {"a long dash before a header is no part of it",
       {word("\u2014", 10, 16), word("Age-Matched", 19, 70)}, {}, {"\u2014", "Age-Matched"}},
      {"a spaced hyphen stays inside its header",
       {word("T", 10, 16), word("-", 19, 23), word("Score", 26, 60)}, {}, {"T - Score"}},
      {"a monospaced header's spaced hyphen takes the wider space, a label's minus not",
       {word("T", 10, 16), word("-", 27, 31), word("Score", 42, 70), word("Neck", 10, 40, 130),
        word("-", 51, 55, 130), word("1.6", 58, 80, 130)},
       {},
       {"T - Score", "Neck", "- 1.6"}},
      {"so does one whose letter was read twice or whose hyphen was glued to the letter",
       {word("TT", 10, 22), word("-", 33, 37), word("Score\u2019", 48, 80),
        word("Z-", 10, 22, 130), word("Score", 33, 60, 130), word("UU", 10, 22, 160),
        word("-", 33, 37, 160), word("Total", 48, 70, 160)},
       {},
       {"TT - Score\u2019", "Z- Score", "UU", "-", "Total"}},
      {"a tilde before a number joins it",
       {word("~", 10, 14), word("1.3", 16, 30)}, {}, {"~ 1.3"}},
      {"a run of marks made of an empty header gap parts the headers and goes",
       {word("(g/cm2)", 10, 60), word("\u2014_\u2014\u2018", 64, 72), word("T-score", 76, 110)}, {},
       {"(g/cm2)", "T-score"}},
      {"two headers glued into one word over an underscore run are parted",
       {word("{g/cm\u2019)__\u2018T", 10, 120), word("-", 124, 128), word("Score", 131, 160)},
       {},
       {"{g/cm\u2019)", "T - Score"}},
      {"a double dash before a number still joins it (a minus sign read twice)",
       {word("--", 10, 16), word("1.6", 18, 30)}, {}, {"-- 1.6"}},
      {"a header line of its own that is all marks stays",
       {word("(%)", 10, 30)}, {}, {"(%)"}},
      {"a copyright sign made of an empty header gap parts the headers and goes",
       {word("T-Score", 10, 60), word("\u00A9", 72, 80), word("Age-Matched", 92, 150)}, {},
       {"T-Score", "Age-Matched"}},
      {"a bar and a gap mark between two headers part them and go",
       {word("T-score", 10, 40), word("|=", 50, 56), word("Age-Matched", 60, 110)}, {},
       {"T-score", "Age-Matched"}},
      {"a word read with a space about it is trimmed: an underscore there is a bar",
       {word("BMD", 10, 40), word(" _", 46, 52), word("Young-Adult", 58, 120),
        word(" 0.812 ", 10, 40, 130)},
       {},
       {"BMD", "Young-Adult", "0.812"}},
      {"a bar glued to the front of a word goes",
       {word("\u00A7Age-Matched", 10, 70)}, {}, {"Age-Matched"}},
      {"a hash made of an empty header gap parts the headers and goes",
       {word("AM%", 10, 30), word("#", 44, 50), word("Z-Score", 64, 110)}, {},
       {"AM%", "Z-Score"}},
      {"a lone digit made of an empty gap between a percentage's and a score's header parts them "
       "and goes; one between a label and its value stays",
       {word("AM%", 10, 30), word("8", 36, 40), word("Z-Score", 46, 90),
        word("Age", 10, 30, 130), word("8", 36, 40, 130), word("Z-Score", 46, 90, 130)},
       {},
       {"AM%", "Z-Score", "Age 8 Z-Score"}},
      {"a score header and the next column's heading a space apart are two headers; a "
       "heading and its score header are one",
       {word("Young-AdultT-Score", 10, 90), word("Age-Matched", 97, 150),
        word("Z-Score", 154, 180), word("T-score", 10, 40, 130),
        word("Young-Adult", 45, 100, 130)},
       {},
       {"Young-AdultT-Score", "Age-Matched Z-Score", "T-score", "Young-Adult"}},
      {"a percent sign boxed inside its digits' word goes back to their end",
       {word("Radius", 43, 88), word("33", 92, 120), word("%", 110, 120)}, {},
       {"Radius 33%"}},
      {"a column's name and its unit in brackets take the wider space, a number and a unit "
       "apart do not",
       {word("BMD", 10, 30), word("(g/cm*)", 41, 80), word("0.812", 10, 40, 130),
        word("(%)", 51, 70, 130)},
       {},
       {"BMD (g/cm*)", "0.812", "(%)"}},
      {"a word's last letters boxed inside it go back to its end; a word past its box stays",
       {word("Total", 10, 40), word("Rig", 44, 70), word("ht", 62, 70.5),
        word("Neck", 10, 40, 130), word("Left", 44, 70, 130), word("ft", 66, 74, 130)},
       {},
       {"Total Right", "Neck Left ft"}},
      {"a percent sign past a word's box is a word of its own",
       {word("0.812", 10, 40), word("%", 42, 50)}, {}, {"0.812 %"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(group_words_into_lines(c.words, c.rules)), c.want) << c.what;
  }
}

TEST(ocr_lines, line_box_spans_its_words_and_confidence_is_their_mean_over_100) {
  const auto lines =
      group_words_into_lines({word("Young-Adult", 10, 80, 100, 90), word("T-score", 84, 130, 98, 60)});
  ASSERT_EQ(lines.size(), 1u);
  const ocr_line& l = lines[0];
  EXPECT_EQ(l.text, "Young-Adult T-score");
  EXPECT_DOUBLE_EQ(l.confidence, 0.75);
  EXPECT_EQ(l.box[0].x, 10);
  EXPECT_EQ(l.box[0].y, 98);
  EXPECT_EQ(l.box[1].x, 130);
  EXPECT_EQ(l.box[1].y, 98);
  EXPECT_EQ(l.box[2].x, 130);
  EXPECT_EQ(l.box[2].y, 110);
  EXPECT_EQ(l.box[3].x, 10);
  EXPECT_EQ(l.box[3].y, 110);
}

TEST(ocr_lines, reading_order_is_rows_from_the_top_then_left_to_right) {
  // A row whose cells sit a pixel or two apart vertically is still one row.
  const auto lines = group_words_into_lines({
      word("-1.6", 200, 230, 141), word("Total", 10, 40, 170), word("0.812", 100, 130, 140),
      word("Neck", 10, 40, 142), word("Region", 10, 50, 110), word("BMD", 100, 130, 111)});
  EXPECT_EQ(texts(lines),
            (std::vector<std::string>{"Region", "BMD", "Neck", "0.812", "-1.6", "Total"}));
}


// A cell line at (x, row) of a table with 30 px rows, 10 px text.
ocr_line cell_at(const std::string& text, double x, int row, double width = 30) {
  const double top = 20 + 30.0 * row;
  return ocr_line{{ocr_point{x, top}, ocr_point{x + width, top}, ocr_point{x + width, top + 10},
                   ocr_point{x, top + 10}},
                  text, 0.9};
}

std::vector<std::size_t> misshapen_lines(const std::vector<ocr_line>& lines) {
  std::vector<std::size_t> out;
  for (const misshapen_number& m : find_misshapen_numbers(lines)) out.push_back(m.line);
  return out;
}

TEST(ocr_lines, percentages_below_a_cell_are_those_of_its_column_a_few_rows_down) {
  const std::vector<ocr_line> lines = {
      cell_at("21.3%", 200, 0),  // the cell
      cell_at("3.5%", 200, 1),   // below it: taken
      cell_at("4.1%", 200, 3),   // further down the column: taken
      cell_at("9.9%", 200, 14),  // far below: another block
      cell_at("12.0%", 100, 1),  // another column
      cell_at("0.812", 200, 2),  // no percentage
      cell_at("7.7%", 200, -1),  // above it
  };
  EXPECT_EQ(percents_below(lines, lines[0].box), (std::vector<std::size_t>{1, 2}));
  // A trend's changes are held in place by their rows: none below is taken.
  const std::vector<ocr_line> trend = {
      cell_at("Change vs Previous (%)", 200, -1, 60),
      cell_at("?", 200, 0),
      cell_at("-2.8%", 200, 1),
  };
  EXPECT_TRUE(percents_below(trend, trend[1].box).empty());
}

TEST(ocr_lines, number_decimals_tell_a_clean_number_and_its_shape) {
  struct row {
    const char* text;
    int decimals;
    bool percent;
  };
  for (const row& r : {row{"1.074", 3, false}, row{"-1.5", 1, false}, row{"+0.4", 1, false},
                       row{"074", 0, false}, row{"12.5%", 1, true}, row{"315%", 0, true}}) {
    bool percent = !r.percent;
    EXPECT_EQ(number_decimals(r.text, &percent), r.decimals) << r.text;
    EXPECT_EQ(percent, r.percent) << r.text;
  }
  bool percent = false;
  for (const char* text : {"?", "", "1.", ".5", "L1", "1/3", "1.2.3", "-", "12%%", "04/17/2023"}) {
    EXPECT_EQ(number_decimals(text, &percent), -1) << text;
  }
}

TEST(ocr_lines, a_cell_with_fewer_decimals_than_its_whole_column_is_misshapen) {
  // BMD column: a point read in the wrong place.
  std::vector<ocr_line> bmd = {cell_at("0.812", 100, 0), cell_at("0.74", 102, 1, 24),
                               cell_at("0.905", 100, 2), cell_at("-1.6", 160, 1)};
  const auto found = find_misshapen_numbers(bmd);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 1u);
  EXPECT_EQ(found[0].decimals, 3);
  EXPECT_EQ(found[0].column, (std::vector<std::size_t>{0, 2}));

  // No point and a digit fewer than every neighbour: the point merged with the digit after
  // it ("-1" for "-1.1"), not the milder kind.
  for (const std::vector<ocr_line>& column :
       {std::vector<ocr_line>{cell_at("-1.3", 100, 0), cell_at("-1", 100, 1),
                              cell_at("-1.1", 100, 2)},
        std::vector<ocr_line>{cell_at("0.812", 100, 0), cell_at("107", 100, 1),
                              cell_at("0.905", 100, 2)}}) {
    const auto lost = find_misshapen_numbers(column);
    ASSERT_EQ(lost.size(), 1u) << column[1].text;
    EXPECT_EQ(lost[0].line, 1u);
    EXPECT_FALSE(lost[0].point_lost);
  }

  // A density that lost a digit, below one pointed density and two that lost their point
  // only ("110" for 1.110): those count, having the pointed one's digits. A whole percentage
  // column of two and three digits is no such case.
  EXPECT_EQ(misshapen_lines({cell_at("1.182", 100, 0), cell_at("1121", 100, 1),
                             cell_at("1129", 100, 2), cell_at("110", 100, 3)}),
            (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_EQ(misshapen_lines({cell_at("1.182", 100, 0), cell_at("98", 100, 1),
                             cell_at("110", 100, 2)}),
            std::vector<std::size_t>{});

  // FRAX block: a percentage that lost its point, one neighbour is enough.
  EXPECT_EQ(misshapen_lines({cell_at("315%", 360, 0), cell_at("2.1%", 360, 1)}),
            std::vector<std::size_t>{0});
}

TEST(ocr_lines, right_aligned_scores_under_a_centred_header_are_its_columns) {
  // "Young-Adult" over "T-Score", both centred, and the scores right-aligned beside the
  // percentages: the scores miss the middle of the score header, not of the heading above it,
  // which would name the young-adult percentages' column.
  auto table = [](bool score_line) {
    std::vector<ocr_line> lines = {cell_at("Young-Adult", 191, 0, 95),
                                   cell_at("Young-Adult", 317, 0, 95),
                                   cell_at("(%)", 228, 1, 22),
                                   cell_at("61", 270, 2, 15),
                                   cell_at("-4.0", 381, 2, 30),
                                   cell_at("58", 268, 3, 18),
                                   cell_at("-4.2", 381, 3, 30)};
    if (score_line) lines.push_back(cell_at("T-Score", 334, 1, 60));
    return lines;
  };
  const std::vector<ocr_line> with = table(true), without = table(false);
  EXPECT_TRUE(under_score_header(with, 4));
  EXPECT_TRUE(under_score_header(with, 6));
  EXPECT_FALSE(under_score_header(with, 3));
  EXPECT_FALSE(under_score_header(without, 4));
}

TEST(ocr_lines, a_score_of_two_decimals_under_a_score_header_has_a_digit_made_up) {
  // "-0.35": a small serif 3 read as two digits. Scores have one decimal; a density under its
  // own header, and a score beside its header's column, are no such case.
  const std::vector<ocr_line> table = {
      cell_at("BMD", 100, 0), cell_at("T-score", 160, 0), cell_at("Z-Score", 220, 0),
      cell_at("0.848", 100, 1), cell_at("-0.35", 160, 1), cell_at("0.7", 220, 1),
      cell_at("0.436", 100, 2), cell_at("-0.6", 160, 2), cell_at("0.4", 220, 2)};
  const auto found = find_misshapen_numbers(table);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].line, 4u);
  EXPECT_TRUE(found[0].digit_made_up);
  EXPECT_EQ(found[0].decimals, 1);
}

TEST(ocr_lines, a_cell_that_lost_its_point_is_misshapen_of_the_milder_kind) {
  // A trend column where two cells lost their point: each is measured against the pointed
  // neighbour only, and both are found.
  const std::vector<ocr_line> trend = {cell_at("-11", 100, 0), cell_at("-13", 100, 1),
                                       cell_at("-1.0", 100, 2)};
  const auto found = find_misshapen_numbers(trend);
  ASSERT_EQ(found.size(), 2u);
  for (const misshapen_number& m : found) {
    EXPECT_TRUE(m.point_lost);
    EXPECT_EQ(m.decimals, 1);
    EXPECT_EQ(m.column, std::vector<std::size_t>{2});
  }
  // A point read in the wrong place is not of that kind.
  const auto misplaced = find_misshapen_numbers(
      {cell_at("0.812", 100, 0), cell_at("0.74", 100, 1), cell_at("0.905", 100, 2)});
  ASSERT_EQ(misplaced.size(), 1u);
  EXPECT_FALSE(misplaced[0].point_lost);
}

TEST(ocr_lines, cells_under_area_bmc_and_percent_headers_are_in_unused_columns) {
  // A Hologic-style table: two header rows, then one row of cells (row 2).
  const std::vector<ocr_line> table = {
      cell_at("Area", 100, 0), cell_at("BMD", 160, 0),  cell_at("PR", 220, 0),
      cell_at("(cm2)", 100, 1), cell_at("(g/cm2)", 160, 1), cell_at("T-score", 280, 1),
      cell_at("(%)", 220, 1),
      cell_at("5.80", 100, 2), cell_at("0.717", 160, 2), cell_at("84", 220, 2),
      cell_at("-1.2", 280, 2), cell_at("96", 340, 2)};
  struct case_t {
    const char* text;
    bool unused;
  };
  for (const case_t& c : {case_t{"5.80", true}, case_t{"84", true}, case_t{"0.717", false},
                          case_t{"-1.2", false}, case_t{"96", false}}) {
    std::size_t i = 0;
    while (table[i].text != c.text) ++i;
    EXPECT_EQ(in_unused_column(table, i), c.unused) << c.text;
  }
  // One header row, each unit on its name's line (and misread, as "Area (cn)").
  const std::vector<ocr_line> one_row = {
      cell_at("Area (cn)", 100, 0), cell_at("BMC (g)", 160, 0), cell_at("BMD (g/cm2)", 220, 0),
      cell_at("PR (%)", 280, 0),    cell_at("AM(%)", 340, 0),
      cell_at("5.82", 100, 1),      cell_at("3.50", 160, 1),    cell_at("0.602", 220, 1),
      cell_at("70", 280, 1),        cell_at("86", 340, 1)};
  for (const case_t& c : {case_t{"5.82", true}, case_t{"3.50", true}, case_t{"0.602", false},
                          case_t{"70", true}, case_t{"86", true}}) {
    std::size_t i = 0;
    while (one_row[i].text != c.text) ++i;
    EXPECT_EQ(in_unused_column(one_row, i), c.unused) << c.text;
  }
  // The nearest header counts: a T-score header under a stray "AM" above it.
  const std::vector<ocr_line> stacked = {cell_at("AM", 100, 0), cell_at("T-score", 100, 1),
                                         cell_at("-1.2", 100, 2)};
  EXPECT_FALSE(in_unused_column(stacked, 2));
}

TEST(ocr_lines, a_density_short_of_its_three_decimals_is_told_by_its_header) {
  // A two-line density header (its unit misread), a score and a mineral content beside it;
  // the densities' points lost but one's, which lost a digit far down the column.
  const std::vector<ocr_line> table = {
      cell_at("BMD", 100, 0),     cell_at("BMC", 160, 0),     cell_at("(g/cm?)", 100, 1),
      cell_at("(g)", 160, 1),     cell_at("T-Score", 220, 1), cell_at("1053", 100, 2),
      cell_at("45.67", 160, 2),   cell_at("-1.0", 220, 2),    cell_at("1105", 100, 3),
      cell_at("1.12", 100, 7),    cell_at("1.2", 100, 8),     cell_at("0.963", 100, 9)};
  struct case_t {
    const char* text;
    bool short_of_decimals;
  };
  for (const case_t& c : {case_t{"1.12", true}, case_t{"1.2", true}, case_t{"1053", false},
                          case_t{"0.963", false}, case_t{"45.67", false},
                          case_t{"-1.0", false}}) {
    std::size_t i = 0;
    while (table[i].text != c.text) ++i;
    EXPECT_EQ(density_short_of_decimals(table, i), c.short_of_decimals) << c.text;
  }
  // Three digits led by a 1 and no point ("112" for 1.112) are a digit short as well; four,
  // a mineral content's, or a score's are not.
  for (const auto& [text, column, short_one] :
       {std::tuple{"112", 100, true}, std::tuple{"1053", 100, false},
        std::tuple{"112", 160, false}, std::tuple{"-11", 220, false}}) {
    std::vector<ocr_line> with = table;
    with.push_back(cell_at(text, column, 4));
    EXPECT_EQ(density_a_digit_short(with, with.size() - 1), short_one) << text << " " << column;
  }
  // One header line with the unit on it.
  EXPECT_TRUE(density_short_of_decimals({cell_at("BMD (g/cm2)", 100, 0), cell_at("0.81", 100, 1)},
                                        1));
  EXPECT_FALSE(density_short_of_decimals({cell_at("Area (cm2)", 100, 0), cell_at("5.8", 100, 1)},
                                         1));
}

TEST(ocr_lines, a_density_whose_one_was_read_as_a_letter_is_told_by_its_header) {
  struct case_t {
    const char* header;  // one line, or a name over its unit
    const char* unit;
    const char* text;
    const char* want;
  };
  const std::vector<case_t> cases = {
      {"BMD (g/cm2)", nullptr, "L047", "1.047"},
      {"BMD (g\u2018cm\u2018*}", nullptr, "L047", "1.047"},  // the unit's bracket as a brace
      {"BMD", "(g/em?)", "L076", "1.076"},                  // the unit misread past knowing
      {"BMD(g/em?)", nullptr, "L073", "1.073"},               // so, glued to the name
      {"BMC(g)", nullptr, "L073", ""},
      {"BMD (g/cm2)", nullptr, "l015", "1.015"},
      {"BMC (g)", nullptr, "L154", ""},  // "11.54", two decimals: no density
      {"Area", "(cm2)", "L076", ""},
      {"BMD (g/cm2)", nullptr, "L3", ""},
      {"BMD (g/cm2)", nullptr, "L0475", ""},
      {"BMD (g/cm2)", nullptr, "1.047", ""},
  };
  for (const case_t& c : cases) {
    std::vector<ocr_line> lines = {cell_at(c.header, 100, 0)};
    if (c.unit) lines.push_back(cell_at(c.unit, 100, 1));
    lines.push_back(cell_at(c.text, 100, 3));
    EXPECT_EQ(density_with_its_one_as_a_letter(lines, lines.size() - 1), c.want)
        << c.header << " " << c.text;
  }
}

TEST(ocr_lines, a_density_is_told_by_its_rows_bmc_over_its_area) {
  struct case_t {
    const char* what;
    const char* area;
    const char* bmc;
    std::vector<std::string> readings;
    const char* want;
  };
  const std::vector<case_t> cases = {
      {"a 3 read as a 5, no reading doubting it", "63.04", "46.84", {"0.745"}, "0.743"},
      {"read right", "63.04", "46.84", {"0.743"}, "0.743"},
      {"left unreadable, its readings split", "16.36", "12.97", {"0.795", "0.793"}, "0.793"},
      {"every reading misread alike", "16.36", "12.97", {"0.795"}, "0.793"},
      // the area's 3 read as a 5 (6.05 for 6.03) would make 0.443 of a right 0.445
      {"the area may be the misread one", "6.05", "2.68", {"0.445"}, ""},
      // a small forearm area allows either of two partners
      {"the row allows two", "2.81", "1.51", {"0.538"}, ""},
      {"no partner allowed: the area or BMC may be misread", "15.33", "9.98", {"0.615"}, ""},
      {"no readings", "63.04", "46.84", {}, ""},
      // 25.09 g, not 25: the point of a BMC read as a comma is its point
      {"a BMC's point read as a comma", "35.94", "25,09", {"0.698"}, "0.698"},
  };
  for (const case_t& c : cases) {
    const std::vector<ocr_line> lines = {
        cell_at("Region", 20, 0),      cell_at("Area (cm2)", 100, 0), cell_at("BMC (g)", 160, 0),
        cell_at("BMD (g/cm2)", 220, 0), cell_at("T-score", 280, 0),   cell_at("Total", 20, 1),
        cell_at(c.area, 100, 1),       cell_at(c.bmc, 160, 1),        cell_at("?", 220, 1),
        cell_at("-1.2", 280, 1)};
    EXPECT_EQ(density_by_bmc_over_area(lines, 8, c.readings), c.want) << c.what;
  }
  // A cell that stands as read, nothing doubting it: the BMC's 3 read as an 8 (23.18 g for
  // 23.13) would make 0.695 of a right 0.693. A cell left unreadable is told as before.
  std::vector<ocr_line> read = {
      cell_at("Area (cm2)", 100, 0), cell_at("BMC (g)", 160, 0), cell_at("BMD (g/cm2)", 220, 0),
      cell_at("33.37", 100, 1),      cell_at("23.18", 160, 1),   cell_at("0.693", 220, 1)};
  EXPECT_EQ(density_by_bmc_over_area(read, 5, {"0.693"}), "");
  read[5].text = "?";
  EXPECT_EQ(density_by_bmc_over_area(read, 5, {"0.693"}), "0.695");
  read[5].text = "0.745";
  read[3].text = "63.04";
  read[4].text = "46.84";
  EXPECT_EQ(density_by_bmc_over_area(read, 5, {"0.745"}), "0.743");
  // Two header rows, the units below the names; and a table with no BMC beside its densities.
  const std::vector<ocr_line> two_rows = {
      cell_at("Area", 100, 0),   cell_at("BMC", 160, 0),   cell_at("BMD", 220, 0),
      cell_at("(cm?)", 100, 1),  cell_at("(g)", 160, 1),   cell_at("(g/cm?)", 220, 1),
      cell_at("63.04", 100, 2),  cell_at("46.84", 160, 2), cell_at("0.745", 220, 2)};
  EXPECT_EQ(density_by_bmc_over_area(two_rows, 8, {"0.745"}), "0.743");
  const std::vector<ocr_line> no_bmc = {
      cell_at("Region", 20, 0), cell_at("BMD (g/cm2)", 100, 0), cell_at("T-Score", 160, 0),
      cell_at("Neck", 20, 1),   cell_at("0.745", 100, 1),       cell_at("-1.2", 160, 1)};
  EXPECT_EQ(density_by_bmc_over_area(no_bmc, 4, {"0.745"}), "");
}

TEST(ocr_lines, a_score_whose_sign_its_rows_percentage_contradicts_is_found) {
  // A GE-style table: density, YA %, T-score, AM %, Z-score.
  const std::vector<std::vector<std::string>> rows = {
      {"BMD", "YA %", "T-score", "AM %", "Z-score"},
      {"0.828", "83", "14", "94", "-05"},       // the T-score's minus lost
      {"0.972", "97", "-0.2", "110", "0.8"},    // both agree
      {"0.144", "14", "1.2", "16", "1.3"},      // a difference row: all positive
      {"1.013", "101", "-0.1", "111", "0.9"},   // a minus read where none is
      {"0.911", "100", "0.0", "99", "-0.1"},    // 0 and 100 contradict nothing
      {"0.900", "90", "-0.8", "?", "0.2"},      // no percentage to go by
      {"0.868", "87", "1.1", "92", "-0.7"}};    // far below the header
  std::vector<ocr_line> ge;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      ge.push_back(cell_at(rows[r][c], 100 + 60.0 * static_cast<double>(c), static_cast<int>(r)));
    }
  }
  ge.push_back(cell_at("Neck Diff.", 10, 3, 50));
  auto at = [&](std::size_t r, std::size_t c) { return r * 5 + c; };
  struct case_t {
    std::size_t row, column;
    bool against;
  };
  for (const case_t& c : {case_t{1, 2, true}, case_t{1, 4, false}, case_t{2, 2, false},
                          case_t{2, 4, false}, case_t{3, 2, false}, case_t{3, 4, false},
                          case_t{4, 2, true}, case_t{4, 4, false}, case_t{5, 2, false},
                          case_t{5, 4, false}, case_t{6, 4, false}, case_t{7, 2, true},
                          case_t{7, 4, false}, case_t{1, 1, false}, case_t{1, 3, false}}) {
    EXPECT_EQ(sign_against_its_percentage(ge, at(c.row, c.column)), c.against)
        << ge[at(c.row, c.column)].text;
  }
  // A Hologic-style table: stacked "PR" / "(%)" headers right of each score.
  const std::vector<ocr_line> hologic = {
      cell_at("PR", 280, 0),   cell_at("AM", 400, 0),
      cell_at("T-Score", 220, 1), cell_at("(%)", 280, 1), cell_at("Z - Score", 340, 1),
      cell_at("(%)", 400, 1),
      cell_at("1.2", 220, 2),  cell_at("85", 280, 2), cell_at("0.3", 340, 2),
      cell_at("104", 400, 2),
      cell_at("-2.0", 220, 3), cell_at("30", 280, 3), cell_at("-1.1", 340, 3),
      cell_at("102", 400, 3)};
  EXPECT_TRUE(sign_against_its_percentage(hologic, 6));
  EXPECT_FALSE(sign_against_its_percentage(hologic, 8));
  EXPECT_FALSE(sign_against_its_percentage(hologic, 10));  // 30 % is no percentage of a mean
  EXPECT_TRUE(sign_against_its_percentage(hologic, 12));
  // Two-line headers each read as one line: the score's names its score last.
  const std::vector<ocr_line> one_line_headers = {
      cell_at("Young-Adult (%)", 100, 0), cell_at("Young-Adult T-score", 220, 0),
      cell_at("83", 100, 1), cell_at("1.4", 220, 1)};
  EXPECT_TRUE(sign_against_its_percentage(one_line_headers, 3));
  EXPECT_FALSE(sign_against_its_percentage(one_line_headers, 2));
}

TEST(ocr_lines, a_spines_score_is_scaled_by_its_rows_percentage_as_the_other_vertebrae) {
  // Label, young-adult %, T-score: the vertebrae give some 10 per 100 % below the mean.
  auto table = [](const std::vector<std::array<const char*, 3>>& rows) {
    std::vector<ocr_line> lines = {cell_at("Region", 10, 0), cell_at("YA %", 100, 0),
                                   cell_at("T-score", 160, 0)};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < 3; ++c) {
        lines.push_back(cell_at(rows[r][c], c == 0 ? 10 : 40 + 60.0 * static_cast<double>(c),
                                static_cast<int>(r) + 1));
      }
    }
    return lines;
  };
  const std::vector<std::array<const char*, 3>> spine = {
      {"L1", "76", "-2.4"}, {"L2", "84", "-1.5"}, {"L3", "82", "-1.8"},
      {"L4", "85", "-1.5"}, {"L1-L2", "80", "-2.0"}, {"L1-L4", "82", "-1.8"}};
  struct case_t {
    const char* what;
    std::size_t row;
    const char* label;
    const char* share;
    const char* score;
    bool against;
  };
  for (const case_t& c : {
           case_t{"as read", 4, "L1-L2", "80", "-2.0", false},
           case_t{"a dotted 0 read as a 9", 4, "L1-L2", "80", "-2.9", true},
           case_t{"the total's row, as read", 5, "Total", "82", "-1.8", false},
           case_t{"the total's row, a 1 read as a 2", 5, "Total", "82", "-2.8", true},
           case_t{"off by less than 0.3", 4, "L1-L2", "80", "-2.2", false},
           case_t{"a share too near the mean to tell", 4, "L1-L2", "95", "-1.5", false},
           case_t{"a hip's row", 4, "Neck", "80", "-2.9", false},
           case_t{"a sign the sign check tells", 4, "L1-L2", "80", "2.0", false},
       }) {
    auto rows = spine;
    rows[c.row] = {c.label, c.share, c.score};
    const std::vector<ocr_line> lines = table(rows);
    EXPECT_EQ(score_against_the_spines_percentages(lines, 3 + 3 * c.row + 2), c.against)
        << c.what;
  }
  // Two other vertebrae are too few to scale by; so are four whose scales do not agree (two
  // shares misread, "69" for 89 and "68" for 88).
  const std::vector<ocr_line> short_table =
      table({{"L1", "76", "-2.4"}, {"L2", "84", "-1.5"}, {"L1-L2", "80", "-2.9"}});
  EXPECT_FALSE(score_against_the_spines_percentages(short_table, 3 + 3 * 2 + 2));
  const std::vector<ocr_line> misread_shares = table({{"L1", "69", "-0.9"}, {"L2", "90", "-0.9"},
                                                      {"L3", "68", "-1.2"}, {"L4", "91", "-0.9"},
                                                      {"Total", "91", "-0.8"}});
  EXPECT_FALSE(score_against_the_spines_percentages(misread_shares, 3 + 3 * 4 + 2));
  // Nor shares misread alike (8s read as 6s), whose scale no reference has (3.5).
  const std::vector<ocr_line> sixes_for_eights = table(
      {{"L1", "64", "-1.3"}, {"L2", "69", "-1.0"}, {"L4", "69", "-1.1"}, {"Total", "90", "-0.9"}});
  EXPECT_FALSE(score_against_the_spines_percentages(sixes_for_eights, 3 + 3 * 3 + 2));
  // With the densities beside them: a row whose density over its share gives another
  // reference mean than the others' (some 1.12 g/cm² here) has its share misread, not its
  // score.
  auto with_densities = [](const std::vector<std::array<const char*, 4>>& rows) {
    std::vector<ocr_line> lines = {cell_at("Region", 10, 0), cell_at("BMD", 60, 0),
                                   cell_at("YA %", 120, 0), cell_at("T-score", 180, 0)};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t c = 0; c < 4; ++c) {
        lines.push_back(cell_at(rows[r][c], c == 0 ? 10 : 60.0 * static_cast<double>(c),
                                static_cast<int>(r) + 1));
      }
    }
    return lines;
  };
  const std::vector<std::array<const char*, 4>> rows = {
      {"L1", "0.852", "76", "-2.4"}, {"L2", "0.947", "84", "-1.5"},
      {"L3", "0.920", "82", "-1.8"}, {"L4", "0.952", "85", "-1.5"}};
  auto with_row = [&](std::array<const char*, 4> row) {
    auto all = rows;
    all.push_back(row);
    return with_densities(all);
  };
  EXPECT_TRUE(score_against_the_spines_percentages(with_row({"L1-L4", "0.899", "80", "-2.9"}),
                                                   4 + 4 * 4 + 3));
  EXPECT_FALSE(score_against_the_spines_percentages(with_row({"L1-L4", "0.899", "60", "-2.0"}),
                                                    4 + 4 * 4 + 3));
}

TEST(ocr_lines, a_four_with_a_minus_touching_it_is_told_by_its_rows_percentage) {
  struct case_t {
    const char* share;
    const char* score;
    const char* want;
  };
  for (const case_t& c : {case_t{"46", "4.5", "-4.5"}, case_t{"62", "-4.1", "-4.1"},
                          case_t{"96", "4.3", "-0.3"}, case_t{"93", "-4.6", "-0.6"},
                          case_t{"88", "4.2", ""},     // -1.2 as like as -0.2: not told
                          case_t{"70", "4.1", ""},     // -2.x or -3.x, which is no 4
                          case_t{"104", "4.3", ""},    // above the mean, yet a minus
                          case_t{"150", "4.4", ""},    // no minus would touch a +4.4
                          case_t{"96", "-40.3", "-0.3"},  // its 0 read after the 4 too
                          case_t{"60", "-40.3", ""},    // a 0 no -4.x shows
                          case_t{"46", "4.55", ""},    // no score of two decimals
                          case_t{"46", "1.5", ""},     // no 4 to tell
                          case_t{"51", "41", "-4.1"},  // its point lost too
                          case_t{"96", "43", "-0.3"},
                          case_t{"70", "41", ""},
                          case_t{"51", "4", ""},       // no tenths
                          case_t{"51", "411", ""}}) {
    const std::vector<ocr_line> row = {cell_at("YA %", 100, 0), cell_at("T-score", 180, 0),
                                       cell_at("AM %", 260, 0), cell_at(c.share, 100, 1),
                                       cell_at(c.score, 180, 1), cell_at("30", 260, 1)};
    EXPECT_EQ(minus_four_by_its_percentage(row, 4), c.want) << c.share << " " << c.score;
  }
  // A Z-score goes by the age-matched percentage; a cell under no score header by none.
  const std::vector<ocr_line> z = {cell_at("YA %", 100, 0), cell_at("AM %", 180, 0),
                                   cell_at("Z-score", 260, 0), cell_at("97", 100, 1),
                                   cell_at("50", 180, 1), cell_at("4.2", 260, 1)};
  EXPECT_EQ(minus_four_by_its_percentage(z, 5), "-4.2");
  const std::vector<ocr_line> no_header = {cell_at("50", 100, 0), cell_at("4.2", 180, 0)};
  EXPECT_EQ(minus_four_by_its_percentage(no_header, 1), "");
}

TEST(ocr_lines, a_zero_score_whose_sign_merged_into_it_is_signed_by_its_percentage) {
  // The page pass read "4.7" (or "40.7"), the re-read "0.7": the percentage tells the sign.
  struct case_t {
    const char* share;
    const char* reread;
    const char* want;
  };
  for (const case_t& c : {case_t{"92", "0.7", "-0.7"}, case_t{"99", "0.1", "-0.1"},
                          case_t{"106", "0.5", "0.5"}, case_t{"95", "04", "-0.4"},
                          case_t{"100", "0.0", ""},    // no sign to tell
                          case_t{"85", "0.7", ""},     // too far below for a 0.x
                          case_t{"115", "0.7", ""},    // too far above
                          case_t{"92", "-0.7", ""},    // a sign read already
                          case_t{"92", "1.7", ""}}) {  // no 0 first
    const std::vector<ocr_line> row = {cell_at("YA %", 100, 0), cell_at("T-score", 180, 0),
                                       cell_at(c.share, 100, 1), cell_at("4.7", 180, 1)};
    EXPECT_EQ(zero_score_signed_by_its_percentage(row, 3, c.reread), c.want)
        << c.share << " " << c.reread;
  }
  const std::vector<ocr_line> no_header = {cell_at("92", 100, 0), cell_at("4.7", 180, 0)};
  EXPECT_EQ(zero_score_signed_by_its_percentage(no_header, 1, "0.7"), "");
}

TEST(ocr_lines, a_four_with_a_minus_touching_it_is_told_by_its_rows_other_score) {
  // Rows of region, T-score, Z-score; the first row holds the cell in doubt.
  auto table = [](std::vector<std::array<const char*, 3>> rows) {
    std::vector<ocr_line> lines = {cell_at("Region", 40, 0), cell_at("T-score", 220, 0),
                                   cell_at("Z-Score", 340, 0)};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int row = static_cast<int>(r) + 1;
      lines.push_back(cell_at(rows[r][0], 40, row));
      lines.push_back(cell_at(rows[r][1], 220, row));
      lines.push_back(cell_at(rows[r][2], 340, row));
    }
    return lines;
  };
  const std::array<const char*, 3> troch{"Troch", "-0.7", "-0.1"}, inter{"Inter", "-1.5", "-0.9"},
      total{"Total", "-1.3", "-0.8"};
  struct case_t {
    std::vector<std::array<const char*, 3>> rows;
    std::size_t cell;
    const char* want;
  };
  for (const case_t& c : std::vector<case_t>{
           // The others' gaps are 0.5-0.6: -0.4 beside -1.1 keeps 0.7, -4.4 would be -3.3.
           {{{"Neck", "-1.1", "-4.4"}, troch, inter, total}, 5, "-0.4"},
           {{{"Neck", "-1.1", "4.4"}, troch, inter, total}, 5, "-0.4"},
           {{{"Neck", "-1.1", "-44"}, troch, inter, total}, 5, "-0.4"},
           // A T-score goes by its Z-score the other way: an old patient's gaps of 2.5-3.
           {{{"Neck", "-4.2", "-1.0"}, {"Troch", "-3.1", "-0.5"}, {"Total", "-3.9", "-0.9"}},
            4, "-4.2"},
           {{{"Neck", "-4.2", "-0.1"}, troch, inter}, 4, "-0.2"},
           // One other row is no measure of the gap; nor are gaps 2.5 apart.
           {{{"Neck", "-1.1", "-4.4"}, troch}, 5, ""},
           {{{"Neck", "-1.1", "-4.4"}, troch, {"Inter", "-2.5", "0.6"}}, 5, ""},
           // A partner that is itself a four beside a minus tells nothing.
           {{{"Neck", "-4.1", "-4.4"}, troch, inter, total}, 5, ""},
           // Gaps far apart enough to hold both readings: not told.
           {{{"Neck", "-2.6", "-4.4"}, {"Troch", "-0.7", "-0.7"}, {"Total", "-1.3", "0.6"}},
            5, ""},
           // Its 0 read after the 4 too: a -0.x alone, where the gap keeps it.
           {{{"Neck", "-1.1", "-40.4"}, troch, inter, total}, 5, "-0.4"},
           {{{"Neck", "-4.2", "-40.1"}, {"Troch", "-3.1", "-0.5"}, {"Total", "-3.9", "-0.9"}},
            5, ""},
           // Another row's T-score led by a 4 ("-40.4", its minus merged into the 0 as well)
           // is in doubt itself and measures no gap.
           {{{"Neck", "-40.3", "0.8"}, troch, inter, total, {"Shaft", "-40.4", "0.7"}}, 4,
            "-0.3"},
           // No four to tell, or two decimals.
           {{{"Neck", "-1.1", "-1.4"}, troch, inter, total}, 5, ""},
           {{{"Neck", "-1.1", "-4.45"}, troch, inter, total}, 5, ""}}) {
    EXPECT_EQ(minus_four_by_its_partner_scores(table(c.rows), c.cell), c.want)
        << c.rows[0][1] << " " << c.rows[0][2];
  }
  // A row of left-right differences holds no one age's scores.
  const std::vector<ocr_line> dual = {
      cell_at("T-score", 220, 0), cell_at("Z-Score", 340, 0),
      cell_at("Neck Diff.", 40, 1), cell_at("0.2", 220, 1), cell_at("4.4", 340, 1),
      cell_at("Troch", 40, 2), cell_at("-0.7", 220, 2), cell_at("-0.1", 340, 2),
      cell_at("Total", 40, 3), cell_at("-1.3", 220, 3), cell_at("-0.8", 340, 3)};
  EXPECT_EQ(minus_four_by_its_partner_scores(dual, 4), "");
}

TEST(ocr_lines, a_trend_change_whose_sign_the_densities_contradict_is_found) {
  // Newest first, the baseline's row last with no change; then oldest first; then a change
  // too small for its densities' rounding to tell; then a misread density between.
  const std::vector<std::vector<std::string>> tables[] = {
      {{"Scan Date", "BMD (g/cm2)", "Change vs Previous (%)", "Change vs Baseline (%)"},
       {"5/22/2020", "0.831", "3.5", "5.3"},
       {"6/8/2019", "0.803", "-1.8", "1.8"},  // 0.803 is up from 0.789
       {"7/27/2017", "0.789", "", ""}},
      {{"Measured", "BMD (g/cm2)", "BMD Change vs Previous (%)", "vs Baseline (%)"},
       {"3/1/2016", "0.900", "", ""},
       {"4/2/2018", "0.880", "-2.2", "-2.2"},
       {"5/3/2020", "0.890", "-1.1", "-1.1"}},  // up from 0.880, down from 0.900
      {{"Scan Date", "BMD", "Change vs Previous (%)", "Change vs Baseline (%)"},
       {"1/1/2021", "0.801", "-0.1", "-0.1"},
       {"1/1/2019", "0.800", "", ""}},
      // The previous row's density misread ("0832"): no row beyond it is taken instead.
      {{"Scan Date", "BMD (g/cm2)", "Change vs Previous (%)", "Change vs Baseline (%)"},
       {"11/7/2024", "0.829", "-0.4", "4.1"},
       {"5/20/2023", "0832", "4.5", "4.5"},
       {"12/26/2021", "0.796", "", ""}}};
  struct case_t {
    std::size_t table, row, column;
    bool against;
  };
  const case_t cases[] = {{0, 1, 2, false}, {0, 1, 3, false}, {0, 2, 2, true},
                          {0, 2, 3, false}, {1, 2, 2, false}, {1, 3, 2, true},
                          {1, 3, 3, false}, {2, 1, 2, false}, {2, 1, 3, false},
                          {3, 1, 2, false}, {3, 1, 3, false}};
  for (const case_t& c : cases) {
    std::vector<ocr_line> lines;
    std::size_t at = 0;
    const auto& table = tables[c.table];
    for (std::size_t r = 0; r < table.size(); ++r) {
      for (std::size_t k = 0; k < table[r].size(); ++k) {
        if (table[r][k].empty()) continue;
        if (r == c.row && k == c.column) at = lines.size();
        lines.push_back(cell_at(table[r][k], 100 + 80.0 * static_cast<double>(k),
                                static_cast<int>(r), 40));
      }
    }
    EXPECT_EQ(change_against_densities(lines, at), c.against)
        << "table " << c.table << " row " << c.row << ": " << lines[at].text;
  }
}

TEST(ocr_lines, a_trend_change_whose_minus_touches_a_four_is_told_by_the_densities) {
  // Newest first, the baseline last. The cells hold what was read: "-4.9" for the -0.9 that
  // 0.966 against 0.975 shows, "4.2" for a change the densities put at +0.4 (neither reading).
  const std::vector<std::vector<std::string>> table = {
      {"Measured Date", "BMD (g/cm2)", "BMD Change vs Previous (%)", "vs Baseline (%)"},
      {"9/23/2022", "0.927", "-4.0", "4.5"},
      {"3/26/2020", "0.966", "-4.9", "-0.5"},
      {"6/2/2019", "0.975", "4.2", "0.4"},
      {"11/1/2018", "0.971", "", ""}};
  std::vector<ocr_line> lines;
  for (std::size_t r = 0; r < table.size(); ++r) {
    for (std::size_t k = 0; k < table[r].size(); ++k) {
      if (!table[r][k].empty()) {
        lines.push_back(cell_at(table[r][k], 100 + 80.0 * static_cast<double>(k),
                                static_cast<int>(r), 40));
      }
    }
  }
  auto at = [&](std::size_t row, std::size_t column) {
    return static_cast<std::size_t>(
        std::find_if(lines.begin(), lines.end(),
                     [&](const ocr_line& l) { return l.text == table[row][column]; }) -
        lines.begin());
  };
  struct case_t {
    std::size_t row, column;
    const char* want;
  };
  for (const case_t& c : {case_t{1, 2, "-4.0"}, case_t{1, 3, "-4.5"}, case_t{2, 2, "-0.9"},
                          case_t{3, 2, ""}, case_t{3, 3, ""}, case_t{2, 3, ""}}) {
    EXPECT_EQ(minus_four_by_its_densities(lines, at(c.row, c.column)), c.want)
        << "row " << c.row << " column " << c.column;
  }
  // No minus at all: a serif 4's bar read as one ("-4.2" for the +4.2 of 0.959 to 0.999).
  const std::vector<ocr_line> gain = {
      cell_at("Scan Date", 100, 0, 40), cell_at("BMD (g/cm2)", 180, 0, 40),
      cell_at("Change vs Previous (%)", 260, 0, 40), cell_at("03/19/2019", 100, 1, 40),
      cell_at("0.959", 180, 1, 40), cell_at("05/04/2020", 100, 2, 40),
      cell_at("0.999", 180, 2, 40), cell_at("-4.2", 260, 2, 40)};
  EXPECT_EQ(minus_four_by_its_densities(gain, 7), "4.2");
  // A change shown with its percent sign keeps it.
  std::vector<ocr_line> gain_percent = gain;
  gain_percent[7].text = "-4.2%";
  EXPECT_EQ(minus_four_by_its_densities(gain_percent, 7), "4.2%");
  gain_percent[7].text = "42";  // its point lost too
  EXPECT_EQ(minus_four_by_its_densities(gain_percent, 7), "4.2");
  // A 4 under no change header: a density or a date is none of this rule's.
  const std::vector<ocr_line> scores = {cell_at("T-Score", 100, 0), cell_at("-4.0", 100, 1)};
  EXPECT_EQ(minus_four_by_its_densities(scores, 1), "");
}

TEST(ocr_lines, a_trend_change_the_densities_beside_it_do_not_show_is_in_doubt) {
  // Oldest first. On the newest row 0.635 against 0.672 is -5.5 %, against the baseline's
  // 0.650 -2.3 %; 0.672 against 0.650 is +3.4 % on the middle row.
  struct case_t {
    const char* previous_header;
    const char* previous;  // the newest row's two changes as read
    const char* baseline;
    bool against;  // the previous one given up
  };
  for (const case_t& c : {case_t{"Change vs Previous (%)", "-6.5", "-2.3", true},
                          case_t{"Change vs Previous (%)", "-5.5", "-2.3", false},
                          case_t{"Change vs Previous (%)", "-5.4%", "-2.3%", false},
                          // a header misread so as to name neither: either may match
                          case_t{"Change vs Prevlous", "-2.3", "-2.3", false},
                          case_t{"Change vs Prevlous", "-6.5", "-2.3", true},
                          // one whose "Change" was lost, naming the previous exam alone
                          case_t{"Previous (4%)", "-6.5", "-2.3", true},
                          // neither change matches: the row's density may be the misread one
                          case_t{"Change vs Previous (%)", "-6.5", "-2.9", false},
                          // no change column, and none of one decimal
                          case_t{"T-score", "-2.9", "-2.3", false},
                          case_t{"Change vs Previous (%)", "-65", "-2.3", false}}) {
    const std::vector<ocr_line> lines = {
        cell_at("Scan Date", 100, 0, 40), cell_at("BMD (g/cm2)", 180, 0, 40),
        cell_at(c.previous_header, 260, 0, 40), cell_at("Change vs Baseline (%)", 340, 0, 40),
        cell_at("2/21/2021", 100, 1, 40), cell_at("0.650", 180, 1, 40),
        cell_at("8/28/2023", 100, 2, 40), cell_at("0.672", 180, 2, 40),
        cell_at("3.4", 260, 2, 40), cell_at("3.4", 340, 2, 40),
        cell_at("11/24/2025", 100, 3, 40), cell_at("0.635", 180, 3, 40),
        cell_at(c.previous, 260, 3, 40), cell_at(c.baseline, 340, 3, 40)};
    EXPECT_EQ(change_value_against_densities(lines, 12), c.against)
        << c.previous_header << ": " << c.previous;
    for (std::size_t k : {8, 9, 13}) {
      EXPECT_FALSE(change_value_against_densities(lines, k)) << c.previous_header << " " << k;
    }
  }
}

// A whole change under a change header gets its point before its last digit, as the value
// rules read it; a cell under any other header, or one the value rules take as it is, does not.
TEST(ocr_lines, a_whole_trend_change_gets_its_point_where_its_value_is_read) {
  struct case_t {
    const char* header;
    const char* cell;
    const char* want;
  };
  for (const case_t& c : {case_t{"Change vs Previous (%)", "-33", "-3.3"},
                          case_t{"Change vs Baseline (%)", "125%", "12.5%"},
                          case_t{"Change vs Baseline (%)", "+12", "+1.2"},
                          case_t{"Previous (4%)", "-41", "-4.1"},  // "Change" lost
                          case_t{"Change vs Previous (%)", "-3.3", ""},
                          case_t{"Change vs Previous (%)", "-5", ""},
                          case_t{"Change vs Previous (%)", "-05", ""},
                          case_t{"Change vs Previous (%)", "-1234", ""},
                          case_t{"Age", "85", ""},
                          case_t{"T-Score", "-33", ""},
                          case_t{"BMD (g/cm2)", "767", ""}}) {
    const std::vector<ocr_line> lines = {cell_at("Scan Date", 100, 0, 40),
                                         cell_at(c.header, 260, 0, 40),
                                         cell_at("01/05/2024", 100, 1, 40),
                                         cell_at(c.cell, 260, 1, 40)};
    EXPECT_EQ(change_with_its_point(lines, 3), c.want) << c.header << ": " << c.cell;
  }
}

TEST(ocr_lines, a_trend_change_is_shown_by_its_densities_within_a_tenth) {
  // Oldest first: on the newest row 0.635 against 0.672 is -5.51 %, against the baseline's
  // 0.650 -2.31 %.
  struct case_t {
    std::size_t cell;  // 12 under the previous-exam header, 13 under the baseline's
    const char* read;
    bool shown;
  };
  for (const case_t& c : {case_t{12, "-5.5", true}, case_t{12, "-5.5%", true},
                          case_t{12, "-5.8", false}, case_t{12, "5.5", false},
                          // a number of no decimal is none of this rule's
                          case_t{12, "-55", false}, case_t{13, "-2.3", true},
                          case_t{13, "-2.8", false}}) {
    std::vector<ocr_line> lines = {
        cell_at("Scan Date", 100, 0, 40), cell_at("BMD (g/cm2)", 180, 0, 40),
        cell_at("Change vs Previous (%)", 260, 0, 40),
        cell_at("Change vs Baseline (%)", 340, 0, 40), cell_at("2/21/2021", 100, 1, 40),
        cell_at("0.650", 180, 1, 40), cell_at("8/28/2023", 100, 2, 40),
        cell_at("0.672", 180, 2, 40), cell_at("3.4", 260, 2, 40), cell_at("3.4", 340, 2, 40),
        cell_at("11/24/2025", 100, 3, 40), cell_at("0.635", 180, 3, 40),
        cell_at("?", 260, 3, 40), cell_at("?", 340, 3, 40)};
    lines[c.cell].text = c.read;
    EXPECT_EQ(densities_show_change(lines, c.cell, c.read), c.shown) << c.cell << " " << c.read;
  }
}

TEST(ocr_lines, a_trend_rows_changes_at_odds_with_each_other_are_in_doubt) {
  // The middle row's changes, then the newest row's, as read; the baseline 1.010, then 1.000
  // (-1.0 % both ways) and 0.970 (-3.0 % against it, -4.0 % against the baseline).
  struct case_t {
    std::vector<std::string> middle, newest;
    std::vector<bool> want;  // for the middle row's two, then the newest row's
  };
  const std::vector<case_t> cases = {
      {{"-1.0", "-1.0"}, {"-3.0", "-4.0"}, {false, false, false, false}},
      {{"-1.0", "-1.0"}, {"-3.0%", "-3.9%"}, {false, false, false, false}},  // rounding
      {{"-1.0", "-1.0"}, {"-3.9", "-4.0"}, {false, false, true, true}},
      {{"-1.0", "-1.0"}, {"-3.0", "-4.9"}, {false, false, true, true}},
      // the middle row's two differ: it is next to the baseline, both against the same exam,
      // and one number shown twice (a tenth apart is no rounding there)
      {{"-1.0", "-1.6"}, {"-3.0", "-4.0"}, {true, true, true, true}},
      {{"-1.0", "-1.1"}, {"-3.0", "-4.0"}, {true, true, false, false}},
      // the middle row's changes unreadable: the newest row's are told by nothing
      {{"?", "?"}, {"-0.3", "-4.0"}, {false, false, false, false}},
      // a value past 8 % is never checked; a misread one of no decimal neither
      {{"-1.0", "-1.0"}, {"-8.0", "-4.0"}, {false, false, false, false}},
      {{"-1.0", "-1.0"}, {"-39", "-4.0"}, {false, false, false, false}}};
  for (bool newest_first : {false, true}) {
    for (const case_t& c : cases) {
      const std::vector<std::vector<std::string>> rows = {
          {"06/21/2017", "1.010", "", ""},
          {"01/08/2019", "1.000", c.middle[0], c.middle[1]},
          {"08/09/2021", "0.970", c.newest[0], c.newest[1]}};
      std::vector<ocr_line> lines = {
          cell_at("Measured Date", 100, 0, 40), cell_at("BMD (g/cm2)", 180, 0, 40),
          cell_at("BMD Change vs Previous (%)", 260, 0, 40),
          cell_at("BMD Change vs Baseline (%)", 340, 0, 40)};
      std::vector<std::size_t> changes;  // middle then newest, previous then baseline
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const int y = newest_first ? static_cast<int>(rows.size() - r) : static_cast<int>(r + 1);
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
          if (rows[r][k].empty()) continue;
          if (k >= 2) changes.push_back(lines.size());
          lines.push_back(cell_at(rows[r][k], 100 + 80.0 * static_cast<double>(k), y, 40));
        }
      }
      for (std::size_t n = 0; n < changes.size(); ++n) {
        EXPECT_EQ(changes_against_each_other(lines, changes[n]), c.want[n])
            << (newest_first ? "newest first: " : "oldest first: ") << lines[changes[n]].text
            << " among " << c.middle[0] << " " << c.middle[1] << " " << c.newest[0] << " "
            << c.newest[1];
      }
    }
  }
}

TEST(ocr_lines, a_trend_change_read_in_letters_is_told_by_the_densities) {
  // Newest first, the baseline last; the newest row's change is the one misread, so that the
  // row shows its change only in letters ("34" below it lost its point).
  struct case_t {
    const char* read;
    const char* newest;  // the newest row's density
    const char* want;
  };
  for (const case_t& c : {case_t{"L9", "0.953", "1.9"}, case_t{"L.9%", "0.953", "1.9%"},
                          case_t{"-L9", "0.917", "-1.9"},
                          // 0.953 against 0.935 is +1.9: no -1.9
                          case_t{"-L9", "0.953", ""},
                          // 0.960 against 0.935 is +2.7: the L is no 1 and its point
                          case_t{"L9", "0.960", ""}, case_t{"L94", "0.953", ""},
                          // a serif 0 read as a letter O: 0.943 against 0.935 is +0.9
                          case_t{"O.8%", "0.943", "0.8%"}, case_t{"-O.8%", "0.943", ""},
                          // a clean number is none of this rule's
                          case_t{"1.9", "0.953", ""}}) {
    const std::vector<ocr_line> lines = {
        cell_at("Scan Date", 100, 0, 40), cell_at("BMD (g/cm2)", 180, 0, 40),
        cell_at("BMD Change vs Previous (%)", 260, 0, 40), cell_at("09/05/2021", 100, 1, 40),
        cell_at(c.newest, 180, 1, 40), cell_at(c.read, 260, 1, 40),
        cell_at("07/09/2020", 100, 2, 40), cell_at("0.935", 180, 2, 40),
        cell_at("34", 260, 2, 40), cell_at("01/01/2019", 100, 3, 40),
        cell_at("0.904", 180, 3, 40)};
    EXPECT_EQ(lettered_change_by_its_densities(lines, 5), c.want)
        << c.read << " beside " << c.newest;
  }
}

TEST(ocr_lines, a_two_sided_tables_cell_follows_from_the_rest_of_its_column) {
  // Each case's cell is "?" in this table; the mean is the sides' mean, the difference their
  // distance, each rounded.
  const std::vector<std::vector<std::string>> table = {
      {"Region", "BMD (g/cm2)", "T-score", "Z-score"},
      {"Neck Left", "0.754", "-2.1", "-1.5"},
      {"Neck Right", "0.929", "-0.6", "-0.1"},
      {"Neck Mean", "0.842", "-1.4", "-0.8"},
      {"Neck Diff.", "0.175", "1.5", "i4"},
      {"Total Left", "0.867", "-1.1", "?"},
      {"Total Right", "0.900", "?", "0.3"},
      {"Total Mean", "0.884", "?", "?"},
      {"Total Diff.", "0.275", "0.6", "0.4"},
      {"Neck", "0.812", "-1.0", "-0.5"}};
  struct case_t {
    std::size_t row, column;
    std::vector<std::string> want;
  };
  const std::vector<case_t> cases = {
      // the other side and the difference, the mean checking: -2.1 + 1.5 only
      {2, 2, {"-0.7", "-0.6"}},
      {1, 2, {"-2.2", "-2.1"}},
      // the difference unreadable: the mean alone, 2 * -0.8 + 1.5
      {2, 3, {"-0.2", "-0.1", "0.0"}},
      {3, 1, {"0.841", "0.842"}},
      {3, 2, {"-1.4", "-1.3"}},
      // a difference's own cell, signed or not as the scanner chooses
      {4, 1, {}},
      {4, 2, {}},
      // the difference shown disagrees with the sides (0.867 and 0.900 are 0.033 apart)
      {7, 1, {}},
      // the other side and the difference, no mean to choose: both signs stay
      {5, 3, {"-0.2", "-0.1", "0.0", "0.6", "0.7", "0.8"}},
      // the mean unreadable as well as the cell: its side follows from the difference alone
      {6, 2, {"-1.8", "-1.7", "-1.6", "-0.6", "-0.5", "-0.4"}},
      // the mean of a column whose side is unreadable
      {7, 3, {}},
      // no two-sided row
      {9, 2, {}},
  };
  for (const case_t& c : cases) {
    std::vector<ocr_line> lines;
    std::size_t at = 0;
    for (std::size_t r = 0; r < table.size(); ++r) {
      for (std::size_t k = 0; k < table[r].size(); ++k) {
        if (r == c.row && k == c.column) at = lines.size();
        const std::string text = r == c.row && k == c.column ? "?" : table[r][k];
        lines.push_back(cell_at(text, k == 0 ? 10 : 60 + 60.0 * static_cast<double>(k),
                                static_cast<int>(r), k == 0 ? 45 : 30));
      }
    }
    EXPECT_EQ(dual_row_values(lines, at), c.want) << "row " << c.row << " column " << c.column;
  }
  // Two rows of one side: the table is not read so.
  const std::vector<ocr_line> twice = {cell_at("Neck Left", 10, 0, 45), cell_at("?", 120, 0),
                                       cell_at("Neck Right", 10, 1, 45), cell_at("-0.6", 120, 1),
                                       cell_at("Neck Right", 10, 2, 45), cell_at("-0.7", 120, 2),
                                       cell_at("Neck Mean", 10, 3, 45), cell_at("-1.4", 120, 3)};
  EXPECT_EQ(dual_row_values(twice, 1), std::vector<std::string>{});
}

TEST(ocr_lines, the_exams_own_trend_row_in_doubt_takes_the_headers_date) {
  struct case_t {
    std::vector<std::string> header;  // label and value, or one line
    std::vector<std::string> column;  // the trend's dates, the first in doubt
    const char* seen;
    const char* want;
  };
  const std::vector<case_t> cases = {
      {{"Scan Date:", "5/13/2019 09:43:45"}, {"5/13/2019", "3/29/2018", "6/7/2016"}, "5/1?/2019",
       "5/13/2019"},
      {{"Measured: 05-13-2019"}, {"05/15/2019", "03/29/2018"}, "05/1?/2019", "05/13/2019"},
      // a digit the glyphs did not doubt differs from the header's
      {{"Scan Date:", "5/23/2019"}, {"5/13/2019", "3/29/2018"}, "5/1?/2019", ""},
      // another row of the column no earlier than the exam: this one need not be its row
      {{"Scan Date:", "5/13/2019"}, {"5/13/2019", "5/13/2019"}, "5/1?/2019", ""},
      {{"Birth Date:", "5/13/1949"}, {"5/13/2019", "3/29/2018"}, "5/1?/2019", ""},
      // the header's own date cell in doubt: no column, and it would vouch for itself
      {{"Measured:", "05-06-2025"}, {}, "05-06-202?", ""},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<ocr_line> lines;
    for (std::size_t k = 0; k < cases[c].header.size(); ++k) {
      lines.push_back(cell_at(cases[c].header[k], 10 + 120.0 * static_cast<double>(k), 0, 110));
    }
    const std::size_t at = cases[c].column.empty() ? 1 : lines.size();
    for (std::size_t r = 0; r < cases[c].column.size(); ++r) {
      lines.push_back(cell_at(cases[c].column[r], 10, static_cast<int>(r) + 3, 60));
      lines.push_back(cell_at("0.9" + std::to_string(r) + "1", 100, static_cast<int>(r) + 3));
    }
    EXPECT_EQ(exam_row_date_in_doubt(lines, at, cases[c].seen), cases[c].want) << "case " << c;
  }
}

TEST(ocr_lines, the_exams_own_trend_row_split_two_ways_takes_the_date_the_age_vouches_for) {
  struct case_t {
    const char* age;
    std::vector<std::string> column;  // the trend's dates, the first split between the two
    const char* a;
    const char* b;
    const char* want;
  };
  const std::vector<case_t> cases = {
      {"92", {"02/14/2023", "04/07/2021"}, "02/14/2025", "02/14/2023", "02/14/2023"},
      {"92", {"02/14/2025", "04/07/2021"}, "02/14/2023", "02/14/2025", "02/14/2023"},
      // the age denies the header's date: it may be the misread one
      {"94", {"02/14/2023", "04/07/2021"}, "02/14/2025", "02/14/2023", ""},
      // neither reading the header's date, or two apart other than a serif face's 3 and 5
      {"92", {"02/14/2023", "04/07/2021"}, "02/14/2025", "02/14/2029", ""},
      {"92", {"02/14/2023", "04/07/2021"}, "02/14/2023", "02/14/2024", ""},
      // not the newest row: another date of the column is the exam's
      {"92", {"02/14/2023", "02/14/2023"}, "02/14/2025", "02/14/2023", ""},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<ocr_line> lines = {cell_at("Birth Date: 07/26/1930", 10, 0, 150),
                                   cell_at(std::string("Age: ") + cases[c].age, 10, 1, 60),
                                   cell_at("Scan Date: 02/14/2023", 10, 2, 150)};
    const std::size_t at = lines.size();
    for (std::size_t r = 0; r < cases[c].column.size(); ++r) {
      lines.push_back(cell_at(cases[c].column[r], 10, static_cast<int>(r) + 5, 60));
      lines.push_back(cell_at("0.9" + std::to_string(r) + "1", 100, static_cast<int>(r) + 5));
    }
    EXPECT_EQ(exam_row_date_by_the_age(lines, at, cases[c].a, cases[c].b), cases[c].want)
        << "case " << c;
  }
}

TEST(ocr_lines, a_trend_date_in_doubt_keeps_the_one_reading_its_columns_order_allows) {
  struct case_t {
    std::vector<std::string> column;  // top down
    std::size_t row;                  // the cell in doubt
    const char* seen;
    const char* want;
    std::vector<std::size_t> also_in_doubt;
  };
  const std::vector<case_t> cases = {
      // oldest first: 2025 would come after the exam below it
      {{"10-12-2019", "06-04-2021", "12-23-2025", "12-15-2024"}, 2, "12-23-202?", "12-23-2023", {}},
      // newest first, a 9 the glyphs doubt (5 and 9 alike): only 5 keeps the order
      {{"3/2/2016", "5/7/2019", "1/4/2014"}, 1, "5/7/201?", "5/7/2015", {}},
      // a day's 3 or 5: both keep the order
      {{"10-12-2019", "12-25-2023", "12-15-2024"}, 1, "12-2?-2023", "", {}},
      // the column's last row: nothing bounds it below
      {{"10-12-2019", "06-04-2021", "12-23-2025"}, 2, "12-23-202?", "", {}},
      // a neighbour in doubt too, or not read whole, or the column out of order
      {{"10-12-2019", "06-04-2021", "12-23-2025", "12-15-2024"}, 2, "12-23-202?", "", {3}},
      {{"10-12-2019", "06-04-2021", "12-23-2025", "12-15-20"}, 2, "12-23-202?", "", {}},
      {{"10-12-2019", "06-04-2018", "12-23-2025", "12-15-2024"}, 2, "12-23-202?", "", {}},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    std::vector<ocr_line> lines;
    for (std::size_t r = 0; r < cases[c].column.size(); ++r) {
      lines.push_back(cell_at(cases[c].column[r], 10, static_cast<int>(r), 60));
    }
    EXPECT_EQ(date_in_doubt_by_its_neighbours(lines, cases[c].row, cases[c].seen,
                                              cases[c].also_in_doubt),
              cases[c].want)
        << "case " << c;
  }
}

TEST(ocr_lines, a_header_date_the_patients_age_denies_is_found) {
  using found = std::vector<std::pair<std::size_t, std::string>>;
  // Label and value as one line.
  const std::vector<ocr_line> joined = {cell_at("Birth Date: 01/12/1944", 10, 0, 150),
                                        cell_at("Age: 79", 10, 1, 60),
                                        cell_at("Measured: 01/19/2025 09:24:55", 10, 2, 200)};
  EXPECT_EQ(header_dates_against_age(joined), (found{{2, "01/19/2025"}}));
  // Apart: the value cell right of its label; the age whole years from the birthday, one
  // year's slack either way.
  const auto apart = [](const char* birth, const char* age, const char* measured,
                        const char* analyzed) {
    std::vector<ocr_line> lines = {cell_at("DOB:", 10, 0, 40),       cell_at(birth, 100, 0, 70),
                                   cell_at("Age:", 10, 1, 40),       cell_at(age, 100, 1, 20),
                                   cell_at("Scan Date:", 10, 2, 70), cell_at(measured, 100, 2, 70)};
    if (*analyzed) {
      lines.push_back(cell_at("Analyzed:", 10, 3, 70));
      lines.push_back(cell_at(analyzed, 100, 3, 70));
    }
    return lines;
  };
  EXPECT_EQ(header_dates_against_age(apart("01/12/1944", "79", "01/19/2023", "")), found{});
  EXPECT_EQ(header_dates_against_age(apart("01/12/1944", "79", "01/19/2025", "01/19/2023")),
            (found{{5, "01/19/2025"}}));
  EXPECT_EQ(header_dates_against_age(apart("06/30/1944", "78", "01/19/2023", "")), found{});
  EXPECT_EQ(header_dates_against_age(apart("06/30/1944", "79", "01/19/2023", "")), found{});
  // 6 and 8 in the year: two years off.
  EXPECT_EQ(header_dates_against_age(apart("3/2/1950", "68", "3/9/2016", "3/9/2018")),
            (found{{5, "3/9/2016"}}));
  // An exam date that no digit a serif face confuses would bring in line stands: the birth
  // date or the age may be the one misread (a serif 3 read as a 5 or a 4, an age's 8 as a 6).
  EXPECT_EQ(header_dates_against_age(apart("06-22-1945", "82", "07-05-2025", "")), found{});
  EXPECT_EQ(header_dates_against_age(apart("02/26/1944", "86", "06/24/2020", "")), found{});
  EXPECT_EQ(header_dates_against_age(apart("06/30/1944", "76", "01/19/2023", "")), found{});
  EXPECT_EQ(header_dates_against_age(apart("01/12/1944", "79", "01/19/2027", "")), found{});
  // A digit in doubt: the one reading, as read or its serif partner, the age allows.
  const auto doubted = apart("08-24-1948", "74", "05-06-2025", "");
  EXPECT_EQ(header_date_in_doubt_by_the_age(doubted, 5, "05-06-202?"), "05-06-2023");
  EXPECT_EQ(header_date_in_doubt_by_the_age(apart("08-24-1948", "76", "05-06-2025", ""), 5,
                                            "05-06-202?"),
            "05-06-2025");
  EXPECT_EQ(header_date_in_doubt_by_the_age(apart("08-24-1948", "74", "05-06-2023", ""), 5,
                                            "0?-06-2023"),
            "");  // 03, 05 and 09 all fit
  EXPECT_EQ(header_date_in_doubt_by_the_age(doubted, 5, "05-06-2?2?"), "");
  EXPECT_EQ(header_date_in_doubt_by_the_age(doubted, 1, "08-24-194?"), "");  // no exam date
  EXPECT_EQ(header_date_in_doubt_by_the_age(apart("08-24-1948", "70", "05-06-2025", ""), 5,
                                            "05-06-202?"),
            "");  // neither fits
  // The age unreadable too, its readings split between serif partners: the one date an age
  // reading allows.
  const auto unsure_age = apart("06/02/1937", "?", "06/23/2016", "");
  struct age_case {
    std::vector<std::string> readings;
    const char* want;
  };
  for (const age_case& c : std::vector<age_case>{
           {{"61", "81", "81", "61"}, "06/23/2018"},  // 81 allows 2018; 61 neither
           {{"79", "81"}, ""},                       // no partners: 79 would allow 2016
           {{"61"}, ""},                             // one reading: the rule above's
           {{"61", "81", "87"}, ""},                 // a third age read
           {{"6.1", "8.1"}, ""}}) {                  // no whole years
    EXPECT_EQ(header_date_by_an_age_in_doubt(unsure_age, 5, "06/23/201?", 3, c.readings), c.want)
        << c.readings.size();
  }
  // Not the age's cell, or an age read on the page: nothing told here.
  EXPECT_EQ(header_date_by_an_age_in_doubt(unsure_age, 5, "06/23/201?", 1, {"61", "81"}), "");
  EXPECT_EQ(header_date_by_an_age_in_doubt(apart("06/02/1937", "81", "06/23/2016", ""), 5,
                                           "06/23/201?", 3, {"61", "81"}),
            "");
  // Whether a date fits the age, for two header dates one confusable digit apart.
  EXPECT_EQ(agrees_with_the_patients_age(doubted, "03/19/2023"), std::optional<bool>(true));
  EXPECT_EQ(agrees_with_the_patients_age(doubted, "03/19/2025"), std::optional<bool>(false));
  EXPECT_EQ(agrees_with_the_patients_age({}, "03/19/2023"), std::nullopt);
  // No age, or an age no patient has (a misread "19"): nothing told.
  std::vector<ocr_line> no_age = apart("01/12/1944", "79", "01/19/2025", "");
  no_age[2].text = "Sex:";
  EXPECT_EQ(header_dates_against_age(no_age), found{});
  EXPECT_EQ(header_dates_against_age(apart("01/12/1944", "19", "01/19/2025", "")), found{});
}

TEST(ocr_lines, a_trend_date_read_two_ways_is_told_by_its_rows_age) {
  // Born 04/30/1945; the trend's ages to a tenth. Row 2's date is the one in doubt.
  const auto trend = [](const char* born, const char* first_age, const char* age_header) {
    std::vector<ocr_line> lines = {cell_at(born, 10, 0, 150), cell_at("Scan Date", 10, 2, 60),
                                   cell_at(age_header, 100, 2), cell_at("BMD", 160, 2)};
    const std::vector<std::array<const char*, 3>> rows = {
        {"06/22/2022", first_age, "0.747"}, {"1/11/2023", "78.5", "0.742"},
        {"06/30/2025", "80.2", "0.731"}};
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const int row = 3 + static_cast<int>(r);
      lines.push_back(cell_at(rows[r][0], 10, row, 60));
      lines.push_back(cell_at(rows[r][1], 100, row));
      lines.push_back(cell_at(rows[r][2], 160, row));
    }
    return lines;
  };
  const auto page = trend("Birth Date: 04/30/1945", "77.1", "Age");
  const std::size_t cell = 7;
  ASSERT_EQ(page[cell].text, "1/11/2023");
  struct case_t {
    std::vector<std::string> readings;
    const char* want;
  };
  for (const case_t& c : std::vector<case_t>{
           {{"1/11/2023", "11/11/2023"}, "11/11/2023"},  // 77.7 against 78.5
           {{"11/11/2023", "11/11/2023"}, "11/11/2023"},
           {{"11/13/2023", "11/11/2023"}, ""},  // two days apart: the age cannot tell
           {{"1/11/2023", "7/11/2023"}, ""},    // neither fits
           {{"1/11/2023", "11/1?/2023"}, ""}}) {
    EXPECT_EQ(trend_date_by_its_age(page, cell, c.readings), c.want) << c.readings[0];
  }
  const std::vector<std::string> split = {"1/11/2023", "11/11/2023"};
  // An age misread on the other row (71.1): its date and age disagree, so nothing tells.
  EXPECT_EQ(trend_date_by_its_age(trend("Birth Date: 04/30/1945", "71.1", "Age"), cell, split),
            "");
  // No birth date, or no age column.
  EXPECT_EQ(trend_date_by_its_age(trend("Sex: Female", "77.1", "Age"), cell, split), "");
  EXPECT_EQ(trend_date_by_its_age(trend("Birth Date: 04/30/1945", "77.1", "BMC"), cell, split),
            "");
}

TEST(ocr_lines, a_lumbar_range_read_as_no_label_is_known_by_the_ranges_around_it) {
  // A label column, rows evenly apart, each row with its density; the second label is the one
  // misread.
  const auto column = [](std::vector<const char*> labels, double confidence = 0.04) {
    std::vector<ocr_line> lines;
    for (std::size_t r = 0; r < labels.size(); ++r) {
      lines.push_back(cell_at(labels[r], 35, static_cast<int>(r), 24));
      lines.push_back(cell_at("1.209", 103, static_cast<int>(r), 22));
    }
    lines[2].confidence = confidence;
    return lines;
  };
  struct case_t {
    std::vector<const char*> labels;
    const char* want;
  };
  for (const case_t& c : std::vector<case_t>{
           {{"L1-L3", "LLIA", "L2-L3"}, "L1-L4"},
           {{"L1-L2", "ul", "L1-L4"}, "L1-L3"},
           {{"L1-L4", "nw", "L2-L4"}, "L2-L3"},
           {{"L2-L4", "Dl", "L1-L2"}, ""},     // not the table's order
           {{"L1-L3", "LLIA", "L2-L4"}, ""},   // a row between them missing
           {{"L1-L3", "L1-L4", "L2-L3"}, ""},  // read as it is
           {{"L1-L3", "LLIA", "Total"}, ""}}) {
    EXPECT_EQ(lumbar_range_between(column(c.labels), 2), c.want) << c.labels[1];
  }
  // Read with some confidence, it is what it is, but for a 1 read as a letter; a page with an
  // L5 may list other ranges.
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "LLIA", "L2-L3"}, 0.6), 2), "");
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "LL-L4", "L2-L3"}, 0.81), 2), "L1-L4");
  EXPECT_EQ(lumbar_range_between(column({"L1-L2", "Ll-L3", "L1-L4"}, 0.9), 2), "L1-L3");
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "LL-LL", "L2-L3"}, 0.81), 2), "");
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "LL-L3", "L2-L3"}, 0.81), 2), "");
  // (Its hyphen and second L read as a digit: its L and digits at the ends tell, when they are
  // the range's own.)
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "L144", "L2-L3"}, 0.52), 2), "L1-L4");
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "L134", "L2-L3"}, 0.52), 2), "L1-L4");
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "L143", "L2-L3"}, 0.52), 2), "");
  EXPECT_EQ(lumbar_range_between(column({"L1-L3", "L244", "L2-L3"}, 0.52), 2), "");
  // Loose rows, three text heights apart and more.
  std::vector<ocr_line> loose = column({"L1-L3", "LL-L4", "L2-L3"}, 0.81);
  for (ocr_line& l : loose) {
    const double shift = l.box[0].y * 0.2;
    for (ocr_point& p : l.box) p.y += shift;
  }
  EXPECT_EQ(lumbar_range_between(loose, 2), "L1-L4");
  std::vector<ocr_line> with_fifth = column({"L1-L3", "LLIA", "L2-L3"});
  with_fifth.push_back(cell_at("L5", 35, 3, 24));
  EXPECT_EQ(lumbar_range_between(with_fifth, 2), "");
  // Rows unevenly apart: the neighbour below belongs to another table.
  std::vector<ocr_line> apart = column({"L1-L3", "LLIA"});
  apart.push_back(cell_at("L2-L3", 35, 6, 24));
  EXPECT_EQ(lumbar_range_between(apart, 2), "");
}

TEST(ocr_lines, cells_share_a_header_only_within_one_table) {
  // Two tables one above the other: the first's percentages sit over the second's scores.
  const std::vector<ocr_line> page = {
      cell_at("YA %", 100, 0), cell_at("81", 100, 1), cell_at("78", 100, 2),
      cell_at("T-Score", 100, 4), cell_at("-2.3", 100, 5), cell_at("-2.0", 100, 6),
      cell_at("-1.8", 100, 7)};
  EXPECT_TRUE(under_one_header(page, 1, {2}));
  EXPECT_TRUE(under_one_header(page, 4, {5, 6}));
  EXPECT_FALSE(under_one_header(page, 2, {4, 5}));
  EXPECT_FALSE(under_one_header(page, 0, {1}));  // a header has none above it
}

TEST(ocr_lines, a_patient_details_value_is_known_by_its_label) {
  const std::vector<ocr_line> header = {
      cell_at("Height:", 10, 0), cell_at("159.0cm", 60, 0), cell_at("Patient ID:", 120, 0, 50),
      cell_at("8613344", 180, 0), cell_at("Age", 10, 1), cell_at("79", 60, 1),
      cell_at("Weight:", 10, 2), cell_at("Neck", 10, 3), cell_at("0.602", 60, 3),
      cell_at("Age:", 10, 4), cell_at("72", 600, 4)};
  struct case_t {
    const char* text;
    bool detail;
  };
  for (const case_t& c : {case_t{"159.0cm", true}, case_t{"8613344", true}, case_t{"79", false},
                          case_t{"0.602", false}, case_t{"72", false}}) {
    std::size_t i = 0;
    while (header[i].text != c.text) ++i;
    EXPECT_EQ(is_patient_detail(header, i), c.detail) << c.text;
  }
}

TEST(ocr_lines, a_fracture_risk_of_a_hundred_percent_or_more_is_impossible) {
  const std::vector<ocr_line> page = {
      cell_at("Major Osteoporotic Fracture", 10, 0, 150), cell_at("103%", 600, 0),
      cell_at("Hip Fracture", 10, 1, 80),                 cell_at("4.1%", 600, 1),
      cell_at("FRAX risk", 10, 2, 60),                    cell_at("100 %", 90, 2),
      cell_at("Neck", 10, 3),                             cell_at("103%", 90, 3),
      cell_at("10.3%", 600, 4)};
  struct case_t {
    std::size_t line;
    bool impossible;
  };
  // A reference percentage of 103 is a fact; a lone percentage has no row to tell.
  for (const case_t& c : {case_t{1, true}, case_t{3, false}, case_t{5, true}, case_t{7, false},
                          case_t{8, false}}) {
    EXPECT_EQ(is_impossible_risk(page, c.line), c.impossible) << c.line;
  }
}

TEST(ocr_lines, a_density_of_three_or_more_is_impossible) {
  for (const char* impossible : {"8.819", "6.835", "-8.750", "3.000", " 9.918 "}) {
    EXPECT_TRUE(is_impossible_density(impossible)) << impossible;
  }
  // Densities of 0 to 2, other fields' decimals, and whole numbers pass.
  for (const char* possible : {"0.819", "1.158", "2.012", "8.8", "80.5", "12.345", "819",
                               "8.82", "18.819"}) {
    EXPECT_FALSE(is_impossible_density(possible)) << possible;
  }
}

TEST(ocr_lines, a_percentage_among_plain_numbers_is_misread_digits) {
  const std::vector<ocr_line> page = {
      // A density column whose last cell's "56" was read as "%".
      cell_at("0.810", 100, 0), cell_at("0.819", 100, 1), cell_at("0.7%", 100, 2),
      // A column of changes, all percentages.
      cell_at("-7.5%", 300, 0), cell_at("-0.4%", 300, 1), cell_at("1.2%", 300, 2),
      // A lone percentage, no column to tell.
      cell_at("12.3%", 500, 5),
      // A risk block's percentage three rows below a table's scores: another block.
      cell_at("-2.1", 700, 0), cell_at("-2.9", 700, 1), cell_at("24.3%", 700, 4),
      // A major fracture risk above scores and the hip's risk misread as a plain number: a
      // fracture's risk whatever stands below it.
      cell_at("Major Osteoporotic Fracture", 750, 8, 150), cell_at("-2.6", 920, 6),
      cell_at("-3.1", 920, 7), cell_at("26.7%", 920, 8), cell_at("Hip Fracture", 750, 9, 80),
      cell_at("7.196", 920, 9)};
  struct case_t {
    std::size_t line;
    bool stray;
  };
  for (const case_t& c : {case_t{2, true}, case_t{0, false}, case_t{5, false}, case_t{6, false},
                          case_t{9, false}, case_t{13, false}}) {
    EXPECT_EQ(is_stray_percent(page, c.line), c.stray) << page[c.line].text;
  }
}

TEST(ocr_lines, a_lumbar_label_after_a_number_in_its_row_is_no_row_label) {
  const std::vector<ocr_line> page = {
      cell_at("77.9", 100, 0), cell_at("L4", 200, 0), cell_at("L4", 300, 0),
      cell_at("L4", 100, 1),   cell_at("0.912", 200, 1),
      cell_at("Total", 100, 2), cell_at("L3", 200, 2)};
  struct case_t {
    std::size_t line;
    bool after_number;
  };
  // (The second "L4" of the first row follows another misread value.)
  for (const case_t& c : {case_t{1, true}, case_t{2, true}, case_t{3, false}, case_t{6, false}}) {
    EXPECT_EQ(follows_a_number(page, c.line), c.after_number) << c.line;
  }
}

TEST(ocr_lines, a_lumbar_range_right_of_its_rows_values_is_no_row_label) {
  const std::vector<ocr_line> page = {
      // a trend row: its date, its age, its density misread as a range
      cell_at("11/20/2018", 10, 0, 70), cell_at("85.6", 100, 0), cell_at("L1-L4", 200, 0),
      // an unreadable value passed over
      cell_at("0.915", 100, 1), cell_at("?", 150, 1), cell_at("72.1", 200, 1),
      cell_at("L1-L4", 300, 1),
      // a chart's tick left of the table: one number, then the range as its row's label
      cell_at("1.2", 10, 2), cell_at("L1-L4", 100, 2), cell_at("1.042", 200, 2),
      // a label first in its row, and one after a word
      cell_at("L1-L4", 10, 3), cell_at("Trend:", 10, 4), cell_at("0.9", 100, 4),
      cell_at("L2-L4", 200, 4)};
  struct case_t {
    std::size_t line;
    bool after_values;
  };
  for (const case_t& c : {case_t{2, true}, case_t{6, true}, case_t{8, false}, case_t{10, false},
                          case_t{13, false}}) {
    EXPECT_EQ(follows_two_values(page, c.line), c.after_values) << c.line;
  }
}

TEST(ocr_lines, a_risk_no_reading_can_give_its_value_is_told) {
  struct case_t {
    const char* major;
    const char* hip;
    bool whole;  // the major risk a whole two digits with no pointed risk beside it
    bool no_number;
  };
  for (const case_t& c : {case_t{"93%", "16%", true, false}, case_t{"93%", "?", true, false},
                          case_t{"93 %", "16%", true, false},
                          // a risk beside shows the decimal: the point goes back there instead
                          case_t{"93%", "1.6%", false, false},
                          // one digit, or a decimal: no point lost
                          case_t{"9%", "16%", false, false}, case_t{"9.3%", "16%", false, false},
                          // letters for digits, which no reading makes a number of
                          case_t{"TA%", "1.3%", false, true}, case_t{"?", "1.3%", false, false},
                          case_t{"7.4 %", "1.3%", false, false},
                          // a mark after the sign is none of the number's
                          case_t{"23.4%o", "7.0%", false, false}}) {
    const std::vector<ocr_line> page = {
        cell_at("Major Osteoporotic Fracture", 10, 0, 150), cell_at(c.major, 600, 0),
        cell_at("Hip Fracture", 10, 1, 80), cell_at(c.hip, 600, 1)};
    EXPECT_EQ(whole_risk_with_no_pointed_one(page, 1), c.whole) << c.major << " " << c.hip;
    EXPECT_EQ(risk_not_a_number(page, 1), c.no_number) << c.major << " " << c.hip;
  }
  // A percentage right of no fracture's label is none of these rules'.
  const std::vector<ocr_line> other = {cell_at("Young-Adult", 10, 0, 80), cell_at("93%", 600, 0),
                                       cell_at("Ratio", 10, 1, 80), cell_at("TA%", 600, 1)};
  EXPECT_FALSE(whole_risk_with_no_pointed_one(other, 1));
  EXPECT_FALSE(risk_not_a_number(other, 3));
}

TEST(ocr_lines, an_impossible_risk_gets_its_point_back_where_the_other_risks_show_it) {
  struct case_t {
    const char* other_risk;  // the hip fracture risk below
    const char* restored;    // of "113%"
  };
  // (Every risk whole, one of them 113 %: all lost their points alike.)
  for (const case_t& c : {case_t{"3.0%", "11.3%"}, case_t{"30%", "11.3%"}, case_t{"3.05%", ""},
                          case_t{"?", ""}}) {
    const std::vector<ocr_line> page = {
        cell_at("Major Osteoporotic Fracture", 10, 0, 150), cell_at("113%", 600, 0),
        cell_at("Hip Fracture", 10, 1, 80), cell_at(c.other_risk, 600, 1)};
    EXPECT_EQ(risk_with_its_point(page, 1), c.restored) << c.other_risk;
  }
  // A whole risk of two digits beside one that shows its decimal lost its point too.
  const std::vector<ocr_line> two = {
      cell_at("Major Osteoporotic Fracture", 10, 0, 150), cell_at("99%", 600, 0),
      cell_at("Hip Fracture", 10, 1, 80), cell_at("2.1%", 600, 1)};
  EXPECT_EQ(risk_with_its_point(two, 1), "9.9%");
  EXPECT_EQ(risk_with_its_point(two, 3), "");
  // Both whole: the hip's "73%" gets its point where the major risk is 100 % or more, and
  // neither does where both could be (no risk of the page is impossible).
  for (const auto& [major, hip] : {std::pair{"185%", "7.3%"}, std::pair{"85%", ""}}) {
    const std::vector<ocr_line> whole = {
        cell_at("Major Osteoporotic Fracture", 10, 0, 150), cell_at(major, 600, 0),
        cell_at("Hip Fracture", 10, 1, 80), cell_at("73%", 600, 1)};
    EXPECT_EQ(risk_with_its_point(whole, 3), hip) << major;
  }
  // A risk whose "%" was lost gets it back where the page's other risks show theirs: a bare
  // number would be passed over for the next risk below it.
  struct sign_case {
    const char* major;
    const char* hip;
    const char* restored;  // of the major risk
  };
  for (const sign_case& c : {sign_case{"19.1", "2.5%", "19.1%"}, sign_case{"19.1", "2.5", ""},
                             sign_case{"19.1%", "2.5%", ""}, sign_case{"191", "2.5%", ""},
                             sign_case{"19.12", "2.5%", ""}}) {
    const std::vector<ocr_line> risks = {
        cell_at("Major Osteoporotic Fracture", 10, 0, 150), cell_at(c.major, 600, 0),
        cell_at("Hip Fracture", 10, 1, 80), cell_at(c.hip, 600, 1)};
    EXPECT_EQ(risk_with_its_percent(risks, 1), c.restored) << c.major << " " << c.hip;
  }
  // A number after another risk word is no fracture's risk: "BMI 30.3" beside "Risk Factors".
  const std::vector<ocr_line> factors = {
      cell_at("Hip Fracture", 10, 0, 80), cell_at("2.5%", 600, 0),
      cell_at("Reported Risk Factors: BMI", 10, 1, 150), cell_at("30.3", 600, 1)};
  EXPECT_EQ(risk_with_its_percent(factors, 3), "");
  // Not in a risk row, or more than three digits: nothing to put back.
  const std::vector<ocr_line> page = {
      cell_at("Neck", 10, 0), cell_at("113%", 90, 0), cell_at("Hip Fracture", 10, 1, 80),
      cell_at("1034%", 600, 1), cell_at("FRAX risk", 10, 2, 60), cell_at("3.1%", 600, 2)};
  EXPECT_EQ(risk_with_its_point(page, 1), "");
  EXPECT_EQ(risk_with_its_point(page, 3), "");
}

TEST(ocr_lines, whole_dates_have_a_day_a_month_and_a_year) {
  for (const char* date : {"9/20/2019", "08-14-2017", "31.12.2020", "12/31/1999", "1/1/2000"}) {
    EXPECT_TRUE(is_full_date(date)) << date;
  }
  for (const char* not_date : {"9/2019", "@8-14-2617", "08-14-2617", "13/13/2020", "0/5/2020",
                               "10/32/2020", "9/20-2019", "2019-09-20", "1/31/17", "0.836"}) {
    EXPECT_FALSE(is_full_date(not_date)) << not_date;
  }
}

// A page writes its dates one way round: where some can only be month first and some only
// day first, the fewer are misread (both kinds where as many).
TEST(ocr_lines, dates_against_the_pages_order_of_day_and_month_are_doubted) {
  for (const auto& [date, order] : std::vector<std::pair<const char*, int>>{
           {"01-29-2017", 1}, {"16-08-2018", -1}, {"10-08-2018", 0}, {"12/12/2020", 0},
           {"13/13/2020", 0}, {"9/2019", 0}}) {
    EXPECT_EQ(day_month_order(date), order) << date;
  }
  struct case_t {
    std::vector<std::string> texts;
    int in_doubt;
  };
  const std::vector<case_t> cases = {
      {{"Measured: 10-08-2018", "16-08-2018", "01-29-2017", "07-09-2015"}, 2},
      {{"Scan Date: 05/23/2021 13:50", "16/08/2018", "01/29/2017"}, -1},  // a header counts
      {{"16-08-2018", "01-29-2017", "02-14-2016"}, -1},
      {{"16-08-2018", "29-01-2017", "02-14-2016"}, 1},
      {{"01-29-2017", "02-14-2016", "10-08-2018"}, 0},  // one order, or none shown
      {{"10-08-2018", "07-09-2015"}, 0},
  };
  for (const case_t& c : cases) {
    std::vector<ocr_line> lines;
    for (std::size_t k = 0; k < c.texts.size(); ++k) {
      lines.push_back(cell_at(c.texts[k], 10, static_cast<int>(k), 80));
    }
    EXPECT_EQ(date_order_in_doubt(lines), c.in_doubt) << c.texts[1];
  }
  EXPECT_TRUE(date_order_doubted("16-08-2018", -1));
  EXPECT_FALSE(date_order_doubted("01-29-2017", -1));
  EXPECT_TRUE(date_order_doubted("01-29-2017", 2));
  EXPECT_FALSE(date_order_doubted("10-08-2018", 2));  // either way round a date
  EXPECT_FALSE(date_order_doubted("16-08-2018", 0));
}

TEST(ocr_lines, the_doubtful_cells_of_a_column_of_dates_are_found) {
  auto cell = [](const std::string& text, double x, int row, double confidence) {
    ocr_line l = cell_at(text, x, row, 50);
    l.confidence = confidence;
    return l;
  };
  // A trend table: a date lost a part, one was read unsurely, one is right; a number column
  // beside it, and a lone unsure date with no column.
  const std::vector<ocr_line> table = {
      cell("9/26/2017", 10, 0, 0.96), cell("0.824", 80, 0, 0.5),
      cell("9/2019", 10, 1, 0.04),    cell("0.818", 80, 1, 0.3),
      cell("1/31/2017", 10, 2, 0.47), cell("-0.836", 80, 2, 0.3),
      cell("$/23/2026", 12, 3, 0.61), cell("1.0345", 80, 3, 0.3),
      cell("07'28'2017", 10, 4, 0.82), cell("02 /04 2020", 10, 5, 0.68),
      cell("Height / Weight: 170.5 cm", 10, 6, 0.5), cell("5/3/2020", 400, 9, 0.3)};
  EXPECT_EQ(doubtful_date_cells(table), (std::vector<std::size_t>{2, 4, 6, 8, 9}));
  EXPECT_EQ(date_column(table, 4), (std::vector<std::size_t>{0, 2, 4, 6, 8, 9}));
  // (The sure 9/26/2017 above needs nothing.) A column with no whole date in it has no
  // doubtful cell: nothing to vote against.
  const std::vector<ocr_line> unsure = {cell("9/2019", 10, 0, 0.04), cell("$/23/2026", 10, 1, 0.6)};
  EXPECT_TRUE(doubtful_date_cells(unsure).empty());
  // Three of them are a column of dates all the same, each misread (a small serif face's 0s
  // and slashes): left as read, the trend's next row would stand for the previous exam.
  const std::vector<ocr_line> misread = {cell("Ow 10/2019", 10, 0, 0.51),
                                         cell("OS/24/2018", 10, 1, 0.84),
                                         cell("(3/20/2017", 10, 2, 0.47)};
  EXPECT_EQ(doubtful_date_cells(misread), (std::vector<std::size_t>{0, 1, 2}));
  // Dates smashed into letters and digits ("0422019", "OSIY21I7" for 05/12/2017, "OLOA2020"
  // for 01/06/2020, "LVN 017" for 10/15/2017), each with its row's age to the right; a
  // patient's ID above, in the same column but with no number to its right, is none, nor is
  // a text of two spaces.
  const std::vector<ocr_line> smashed = {
      cell("01864773", 10, 0, 0.95),
      cell("10/29/2015", 10, 1, 0.96), cell("62.9", 80, 1, 0.95),
      cell("OSIY21I7", 10, 2, 0.3),    cell("64.5", 80, 2, 0.94),
      cell("0422019", 10, 3, 0.0),     cell("66.4", 80, 3, 0.62),
      cell("OLOA2020", 10, 4, 0.29),   cell("70.2", 80, 4, 0.87),
      cell("LVN 017", 10, 5, 0.31),    cell("71.0", 80, 5, 0.42),
      cell("L 1 017", 10, 6, 0.31),    cell("72.0", 80, 6, 0.42)};
  EXPECT_EQ(doubtful_date_cells(smashed), (std::vector<std::size_t>{3, 5, 7, 9}));
  EXPECT_EQ(date_column(smashed, 1), (std::vector<std::size_t>{1, 3, 5, 7}));
  EXPECT_EQ(date_column(smashed, 3), (std::vector<std::size_t>{1, 3, 5, 7, 9}));
  // A chart's ticks read as a date above a trend table: its heading and its column's header
  // part them, and the trend's dates are not lost with it.
  const std::vector<ocr_line> chart = {
      cell("0.655 40", 10, 0, 0.88), cell("Trend: Total", 10, 1, 0.96),
      cell("Measured Date", 10, 2, 0.96), cell("8/9/2024", 10, 3, 0.97),
      cell("9/20/2021", 10, 4, 0.97)};
  EXPECT_EQ(date_column(chart, 3), (std::vector<std::size_t>{3, 4}));
  EXPECT_EQ(date_column(chart, 0), std::vector<std::size_t>{0});
}

TEST(ocr_lines, a_doubted_trend_date_takes_its_column_unless_below_the_two_newest) {
  auto date = [](const std::string& text, int row) { return cell_at(text, 10, row, 60); };
  // A trend listed newest first; the doubted cell is row 3 (index 2 here).
  const std::vector<ocr_line> newest_first = {date("12/09/2024", 0), date("08/02/2022", 1),
                                              date("9/4/2020", 2), date("06/11/2018", 3)};
  const std::vector<std::size_t> whole = {0, 1, 2, 3};
  EXPECT_EQ(dates_lost_with(newest_first, 2), std::vector<std::size_t>{2});
  EXPECT_EQ(dates_lost_with(newest_first, 3), std::vector<std::size_t>{3});
  // The exam's row or the previous exam's: the next row down would stand for it.
  EXPECT_EQ(dates_lost_with(newest_first, 0), whole);
  EXPECT_EQ(dates_lost_with(newest_first, 1), whole);
  // A row above it in doubt too, or already unreadable.
  EXPECT_EQ(dates_lost_with(newest_first, 3, {1, 3}), whole);
  std::vector<ocr_line> page = newest_first;
  page[1].text = "?";
  EXPECT_EQ(dates_lost_with(page, 3), (std::vector<std::size_t>{0, 2, 3}));
  // Rows that are not newest first, above or below it: which is the previous exam is unsure.
  for (const auto& [row, text] : {std::pair{3, "01/01/2023"}, std::pair{1, "01/01/2025"},
                                  std::pair{0, "01/01/2019"}}) {
    page = newest_first;
    page[static_cast<std::size_t>(row)].text = text;
    EXPECT_EQ(dates_lost_with(page, 2), whole) << text;
  }
  // A row below unreadable holds its place and says nothing of the order.
  page = newest_first;
  page[3].text = "?";
  EXPECT_EQ(dates_lost_with(page, 2), std::vector<std::size_t>{2});
  // Oldest first, the two newest are the last two rows.
  const std::vector<ocr_line> oldest_first = {date("06/11/2018", 0), date("9/4/2020", 1),
                                              date("08/02/2022", 2), date("12/09/2024", 3)};
  EXPECT_EQ(dates_lost_with(oldest_first, 0), std::vector<std::size_t>{0});
  EXPECT_EQ(dates_lost_with(oldest_first, 1), std::vector<std::size_t>{1});
  EXPECT_EQ(dates_lost_with(oldest_first, 2), whole);
  EXPECT_EQ(dates_lost_with(oldest_first, 3), whole);
  EXPECT_EQ(dates_lost_with(oldest_first, 1, {1, 2}), whole);
}

TEST(ocr_lines, a_trend_row_whose_date_reads_as_no_date_takes_its_column) {
  // A trend's date cell whose slashes touch, read unsurely as letters ("IWIN" for
  // 12/13/2017): the next row's date would be taken for the previous exam's.
  auto trend = [](const std::vector<std::pair<std::string, double>>& dates) {
    std::vector<ocr_line> lines = {cell_at("Scan Date", 10, 0, 60), cell_at("Age", 90, 0),
                                   cell_at("BMD (g/cm2)", 150, 0, 60)};
    for (std::size_t r = 0; r < dates.size(); ++r) {
      const int row = static_cast<int>(r) + 1;
      lines.push_back(cell_at(dates[r].first, 10, row, 60));
      lines.back().confidence = dates[r].second;
      lines.push_back(cell_at(std::to_string(85 - static_cast<int>(r)) + ".1", 90, row));
      lines.push_back(cell_at("0.6" + std::to_string(70 + static_cast<int>(r)), 150, row));
    }
    return lines;
  };
  const std::vector<ocr_line> lost_row =
      trend({{"12/20/2018", 0.9}, {"IWIN", 0.04}, {"04/01/2016", 0.8}});
  EXPECT_EQ(date_column(lost_row, 3), (std::vector<std::size_t>{3, 9}));
  EXPECT_EQ(dates_lost_with_undated_rows(lost_row), (std::vector<std::size_t>{3, 6, 9}));
  // Below the two newest rows, read whole, it is neither exam's row: it goes alone.
  const std::vector<ocr_line> oldest_lost = trend(
      {{"12/20/2018", 0.9}, {"12/13/2017", 0.9}, {"LOOIN", 0.3}, {"04/01/2014", 0.9}});
  EXPECT_EQ(dates_lost_with_undated_rows(oldest_lost), std::vector<std::size_t>{9});
  // A row label read surely, or a column with no whole date, is no such row; nor is a cell
  // with a digit, a date with a mark after it.
  EXPECT_TRUE(dates_lost_with_undated_rows(
                  trend({{"12/20/2018", 0.9}, {"12/13/2017,", 0.3}, {"04/01/2016", 0.8}}))
                  .empty());
  for (const auto& [text, confidence] : {std::pair{"Total", 0.9}, std::pair{"IWIN", 0.04}}) {
    std::vector<ocr_line> labels = trend({{"Neck", 0.9}, {text, confidence}, {"Ward's", 0.9}});
    EXPECT_TRUE(dates_lost_with_undated_rows(labels).empty()) << text;
  }
  EXPECT_TRUE(dates_lost_with_undated_rows(
                  trend({{"12/20/2018", 0.9}, {"Total", 0.9}, {"04/01/2016", 0.8}}))
                  .empty());
}

TEST(ocr_lines, trend_dates_after_the_headers_exam_date_are_found) {
  auto date = [](const std::string& text, int row) { return cell_at(text, 10, row, 60); };
  const ocr_line header = cell_at("Scan Date: 08/19/2025", 300, -3, 120);
  // A slashed 0 read as an 8: "11/15/2028" in a trend of an exam of 2025. The exam's own
  // row and earlier ones stand.
  const std::vector<ocr_line> trend = {header, date("08/19/2025", 0), date("05/27/2023", 1),
                                       date("11/15/2028", 2)};
  EXPECT_EQ(dates_after_exam(trend), std::vector<std::size_t>{3});
  struct case_t {
    const char* header;
    std::size_t found;
  };
  for (const case_t& c : {case_t{"Measured: 19-08-2025", 1}, case_t{"Scan Date:", 0},
                          case_t{"Birth Date: 08/19/2025", 0}, case_t{"Scan Date: 12/01/2028", 0},
                          case_t{"Exam Date: 1/2/2020", 3}}) {
    std::vector<ocr_line> page = trend;
    page[0].text = c.header;
    EXPECT_EQ(dates_after_exam(page).size(), c.found) << c.header;
  }
  // A header's date a digit short of the trend's newest ("1/05/2017", "11/05/2017") lost it:
  // the trend's dates stand, but for one after the exam's whole date.
  std::vector<ocr_line> short_header = {cell_at("Scan Date: 1/05/2017", 300, -3, 120),
                                        date("11/05/2017", 0), date("10/17/2016", 1)};
  EXPECT_TRUE(dates_after_exam(short_header).empty());
  short_header.push_back(date("11/15/2028", 2));
  EXPECT_EQ(dates_after_exam(short_header), std::vector<std::size_t>{3});
  // The header's exam date in a cell of its own, damaged or not, right of its label.
  const std::vector<ocr_line> header_cells = {
      cell_at("Scan Date:", 10, 0, 50), cell_at("10/13 2023", 70, 0, 50),
      cell_at("Birth Date:", 10, 1, 50), cell_at("05/07/1933", 70, 1, 50),
      cell_at("Measured:", 10, 2, 50), cell_at("\u2014\u201812-07-2018", 70, 2, 50),
      cell_at("Scan Date:", 10, 3, 50), cell_at("Total", 70, 3, 50), cell_at("0.812", 130, 3),
      cell_at("Patient ID:", 10, 4, 50), cell_at("105560", 70, 4, 50)};
  for (std::size_t i = 0; i < header_cells.size(); ++i) {
    EXPECT_EQ(is_exam_date_cell(header_cells, i), i == 1 || i == 5) << header_cells[i].text;
    // (Any label's date in a cell of its own is a header's: "Birth Date:" too.)
    EXPECT_EQ(is_header_date_cell(header_cells, i), i == 1 || i == 3 || i == 5)
        << header_cells[i].text;
  }
  // The exam's own trend row read with a digit lost ("1-10-2017" for 11/10/2017) takes the
  // header's date, in its own separators; not where the exam's row reads right (the short
  // one is then an earlier exam's), nor where two rows are short of it.
  const ocr_line exam = cell_at("Scan Date: 11/10/2017", 300, -3, 120);
  using fixes = std::vector<std::pair<std::size_t, std::string>>;
  EXPECT_EQ(exam_row_date_misread({exam, date("1-10-2017", 0), date("01-13-2017", 1)}),
            (fixes{{1, "11-10-2017"}}));
  EXPECT_TRUE(exam_row_date_misread(
                  {exam, date("11-10-2017", 0), date("1-10-2017", 1), date("01-13-2017", 2)})
                  .empty());
  EXPECT_TRUE(
      exam_row_date_misread({exam, date("1-10-2017", 0), date("11-1-2017", 1)}).empty());
  // So does one with a digit misread into a date after the exam's ("11/16/2017"); an earlier
  // one a digit apart ("11/10/2016") is a previous exam.
  EXPECT_EQ(exam_row_date_misread({exam, date("11/16/2017", 0), date("01/13/2017", 1)}),
            (fixes{{1, "11/10/2017"}}));
  EXPECT_TRUE(
      exam_row_date_misread({exam, date("11/10/2016", 0), date("01/13/2015", 1)}).empty());
  // Not one that two re-reads read alike: the header's date may be the one misread, and it is
  // then in doubt itself. (Not so for the row that lost a digit, nor where none was re-read.)
  const std::vector<ocr_line> later = {exam, date("11/16/2017", 0), date("01/13/2017", 1)};
  const std::vector<bool> alike = {false, true, false};
  EXPECT_TRUE(exam_row_date_misread(later, alike).empty());
  using in_doubt = std::optional<std::pair<std::size_t, std::string>>;
  EXPECT_EQ(exam_date_against_its_row(later, alike), (in_doubt{{0, "11/10/2017"}}));
  EXPECT_EQ(exam_date_against_its_row(later, {}), std::nullopt);
  const std::vector<ocr_line> short_row = {exam, date("1-10-2017", 0), date("01-13-2017", 1)};
  EXPECT_EQ(exam_row_date_misread(short_row, alike), (fixes{{1, "11-10-2017"}}));
  EXPECT_EQ(exam_date_against_its_row(short_row, alike), std::nullopt);
  // A lone date (no column of dates) is the header's business, not a trend row.
  EXPECT_TRUE(dates_after_exam({header, cell_at("11/15/2028", 400, 5, 60)}).empty());
}

TEST(ocr_lines, cells_the_value_rules_or_the_column_cannot_decide_are_not_misshapen) {
  const std::vector<std::vector<ocr_line>> cases = {
      // No point and a digit more than the column: no lost point.
      {cell_at("-1.3", 100, 0), cell_at("-135", 100, 1), cell_at("-1.1", 100, 2)},
      // A digit fewer, beside one pointed neighbour only.
      {cell_at("-1.3", 100, 0), cell_at("-1", 100, 1)},
      // A column of whole numbers only.
      {cell_at("88", 100, 0), cell_at("85", 100, 1), cell_at("87", 100, 2)},
      // One neighbour is too few for a column of plain numbers.
      {cell_at("0.812", 100, 0), cell_at("0.74", 100, 1)},
      // The neighbours disagree (an Age column under a T-score column).
      {cell_at("-1.3", 100, 0), cell_at("0.74", 100, 1), cell_at("67", 100, 2)},
      // A percentage of 100 or less may be a whole percent (YA %).
      {cell_at("85%", 360, 0), cell_at("2.1%", 360, 1)},
      // Neighbours in another column, or too far below, or of another text size.
      {cell_at("0.812", 100, 0), cell_at("0.74", 160, 1), cell_at("0.905", 100, 2)},
      {cell_at("0.74", 100, 0), cell_at("0.812", 100, 11), cell_at("0.905", 100, 12)},
      {cell_at("0.74", 100, 0),
       ocr_line{{ocr_point{100, 50}, ocr_point{130, 50}, ocr_point{130, 70}, ocr_point{100, 70}},
                "0.812", 0.9},
       ocr_line{{ocr_point{100, 80}, ocr_point{130, 80}, ocr_point{130, 100}, ocr_point{100, 100}},
                "0.905", 0.9}},
      // More decimals than the column is not a lost point.
      {cell_at("-1.3", 100, 0), cell_at("-1.35", 100, 1), cell_at("-1.1", 100, 2)},
  };
  for (std::size_t c = 0; c < cases.size(); ++c) {
    EXPECT_TRUE(find_misshapen_numbers(cases[c]).empty()) << "case " << c;
  }
}

TEST(ocr_lines, a_charts_tick_labels_are_told_from_table_columns) {
  struct case_t {
    const char* what;
    std::vector<ocr_line> lines;
    std::vector<bool> ticks;
  };
  auto row_of = [](std::vector<const char*> texts, double x0, double dx, int row) {
    std::vector<ocr_line> out;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      out.push_back(cell_at(texts[k], x0 + dx * static_cast<double>(k), row, 20));
    }
    return out;
  };
  auto column_of = [](std::vector<const char*> texts, double x, int row0) {
    std::vector<ocr_line> out;
    for (std::size_t k = 0; k < texts.size(); ++k) {
      out.push_back(cell_at(texts[k], x, row0 + static_cast<int>(k)));
    }
    return out;
  };
  auto with = [](std::vector<ocr_line> a, const std::vector<ocr_line>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<case_t> cases = {
      {"an age axis", row_of({"20", "40", "60", "80", "100"}, 40, 70, 0), {1, 1, 1, 1, 1}},
      {"a BMD axis with tick marks", column_of({"1.4", "1.2-", "1.0-", "0.8-"}, 30, 0),
       {1, 1, 1, 1}},
      {"an axis with one tick misread: the rest still step evenly",
       column_of({"1.4", "1.2", "1.0", "0.8", "a8-"}, 30, 0), {1, 1, 1, 1, 0}},
      {"three ticks are too few", row_of({"20", "40", "60"}, 40, 70, 0), {0, 0, 0}},
      {"a column of T-scores", column_of({"-1.6", "-1.4", "-1.7", "-1.2"}, 30, 0), {0, 0, 0, 0}},
      {"values that step evenly at uneven places",
       with(row_of({"20", "40"}, 40, 70, 0), row_of({"60", "80"}, 300, 70, 0)), {0, 0, 0, 0}},
      {"a row of a table (label, BMD, T, Z)",
       {cell_at("L1", 20, 0), cell_at("0.889", 80, 0), cell_at("-2.1", 140, 0),
        cell_at("-0.8", 200, 0)},
       {0, 0, 0, 0}},
  };
  for (const case_t& c : cases) {
    const std::vector<bool> got = axis_ticks(c.lines);
    EXPECT_EQ(got, c.ticks) << c.what;
  }
}

}  // namespace
}  // namespace dxa
