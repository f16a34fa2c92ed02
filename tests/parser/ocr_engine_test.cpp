// The Tesseract engine on small rendered screens: what the extraction needs of its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/regex.hpp"
#include "common/text.hpp"
#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/ocr_lines.hpp"
#include "dxa_parser/ocr_tesseract.hpp"
#include "dxa_parser/page.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

const fs::path fixtures = fs::path(DXA_SOURCE_DIR) / "tests/parser/fixtures/ocr";

struct truth_cell {
  std::string text;
  double cx, cy;
};

std::vector<truth_cell> read_truth(const std::string& name) {
  std::ifstream in(fixtures / (name + ".truth.json"));
  std::vector<truth_cell> out;
  for (const auto& c : nlohmann::json::parse(in)) {
    out.push_back({c[0].get<std::string>(), c[1].get<double>(), c[2].get<double>()});
  }
  return out;
}

double cx(const ocr_line& l) { return (l.box[0].x + l.box[2].x) / 2; }
double cy(const ocr_line& l) { return (l.box[0].y + l.box[2].y) / 2; }

// The last line whose centre lies within `tolerance` pixels of the truth cell's, or null.
const ocr_line* line_at(const std::vector<ocr_line>& lines, const truth_cell& want,
                        double tolerance) {
  const ocr_line* found = nullptr;
  for (const ocr_line& l : lines) {
    if (std::abs(cx(l) - want.cx) <= tolerance && std::abs(cy(l) - want.cy) <= tolerance) {
      found = &l;
    }
  }
  return found;
}

class ocr_engine_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine_ = make_tesseract_engine().release(); }
  static void TearDownTestSuite() {
    delete engine_;
    engine_ = nullptr;
  }
  static std::vector<ocr_line> read(const std::string& name) {
    const ocr_result result = engine_->recognize(load_image(fixtures / (name + ".png")));
    return result ? *result : std::vector<ocr_line>{};
  }
  static ocr_engine* engine_;

 public:
  static std::vector<ocr_line> read_fixture(const std::string& name) { return read(name); }
};
ocr_engine* ocr_engine_test::engine_ = nullptr;
using ocr_engine_test_reader = std::vector<ocr_line> (*)(const std::string&);

// Every cell of each screen is one line of its own, with its exact text (minus signs kept,
// labels neither split nor glued to values, grid lines not read as glyphs, light text on dark
// bars and shaded rows read, bold dark header words not mistaken for dark bars), its centre
// within 3 capture pixels of the drawn text, and a confidence that the extraction keeps (at
// least 0.1).
TEST_F(ocr_engine_test, reads_every_cell_as_one_line_in_capture_pixels) {
  for (const std::string name : {"minus_row", "hologic_grid", "shaded_rows", "bold_header"}) {
    const auto lines = read(name);
    for (const truth_cell& want : read_truth(name)) {
      const ocr_line* found = line_at(lines, want, 3);
      ASSERT_NE(found, nullptr) << name << ": nothing read at " << want.text;
      EXPECT_EQ(found->text, want.text) << name;
      EXPECT_GE(found->confidence, 0.1) << name << ": " << want.text;
      EXPECT_LE(found->confidence, 1.0) << name << ": " << want.text;
    }
  }
}

// Faces and layouts the page pass misreads: light text touching the edge of a tight accent
// strip, bold serif lumbar labels ("14" for L4), small serif digits whose minus sign touches a
// 0 (read as a 4), a risk percentage whose point is dropped ("168%"). Labels must be read
// exactly; a number cell may be left unreadable ("?", which gives no value) but never read as
// another number or with another sign.
TEST_F(ocr_engine_test, hard_cells_are_read_or_left_unreadable_never_misread) {
  static const dxa::regex number(R"(^-?[0-9]+(\.[0-9]+)?%?$)");
  for (const std::string name : {"title_strip", "bold_lumbar", "serif_minus", "frax_point"}) {
    const auto lines = read(name);
    for (const truth_cell& want : read_truth(name)) {
      const ocr_line* found = line_at(lines, want, 4);
      ASSERT_NE(found, nullptr) << name << ": nothing read at " << want.text;
      EXPECT_GE(found->confidence, 0.1) << name << ": " << want.text;
      if (number.search(want.text)) {
        EXPECT_TRUE(found->text == want.text || found->text == "?")
            << name << ": " << want.text << " read as " << found->text;
      } else {
        EXPECT_EQ(found->text, want.text) << name;
      }
    }
  }
}

// Whole generated screens where the page pass barely saw a T-score (confidence 0.09, so the row
// would take the row above's), lost part of a trend date ("9/2019", and the previous exam's
// date came from the next row), read a 0 as a 6 in a year ("@8-14-2617"), garbled a column of
// dates on a dark row, lost the point of a risk into its 3 ("103%"), or read a date's 3 as a 5
// that the page's 3s match closely ("06-20-2025"), or read Z-scores' minus merged into the 0 as a
// 4 ("4.3") where every re-read lost the sign ("0.3"), or read a monospaced face's slashed 0s
// as 8s where they lead a density ("8.819") and as 0s elsewhere, or read a density's "56" as a
// percent sign ("0.7%"), or a change of 1.4 as a lumbar label ("L4"), or lost a risk's point
// into a serif 1 ("113%", the page's other risk "3.0%" showing where it stands), or split two
// readings to two on a small serif 3 or 5 that the page's own 3s in one line match to a pixel
// ("0.705" against "0.703"), or read a Z-score of 0.2 that only an unsure re-read and a third
// reading (its 0 dropped) confirm, or read a small sans face's header year 2023 as 2025, its 3
// like none of the page's 5s and like its one 3, or lost the faint minus signs of T-scores
// drawn in colour ("14" for -1.4, its row's young-adult percentage 83), or read a trend date's
// two touching 1s as one ("1/11/2023" in both binarised readings), or read a serif "1.1" as
// "1]", or an age's "1." as an L ("7L3", taken for a row label), or a forearm's Z-score
// "-1.3", which the extraction takes for the "1/3" row's label, as "-13" (its point merged
// into the 1's foot and the 3; the column's other scores show where it goes), or a Z-score
// "+0.8" as "+4).8" (the plus sign merged into the 0), or a fracture risk of 9.9 % as "99%"
// beside one of "2.1%", or smashed a trend's dates into letters ("OSIY21I7", "0422019") but
// the first, "1/29/2015" for 10/29/2015, which the previous exam's date came from, or read
// every density's slashed 0 as an 8 ("8.551"; the glyph is none of the page's 1s and 2s, the
// other digits a density starts with), or read a serif "-1.1" whose feet and point run into
// one blob as "-ll" (the whitelisted re-reads see "-1"; the ink shows two upright stems and
// nothing else), or a positive "1.1" so as "11", taken for a lumbar label (re-read alone
// "1]" or "-ll"), or a T-score "-2.0" that the whitelisted readings lost digits of ("0",
// "-"), the grey reading and the ink confirming the page pass, or read a column of plus-signed
// Z-scores "+1.3" as "+13", nearly all of them, the point in the serif 1's foot (the one
// "+1.0" and the points put back show where it goes). Every
// date, percentage and
// density is read right or left unreadable, never read as another, no score is read with
// another sign or other digits, and no value as a label; the cells a second reading or the
// ink can tell are read right.
TEST_F(ocr_engine_test, screens_numbers_and_dates_are_right_or_unreadable_never_another) {
  static const dxa::regex percent(R"(^-?[0-9]+(\.[0-9]+)?%$)");
  static const dxa::regex density(R"(^-?[0-9]\.[0-9]{3}$)");
  static const dxa::regex lumbar(R"(^L[1-5]$)");
  static const dxa::regex score(R"(^[-+]?[0-9]\.[0-9]$)");
  // What the value rules would make a score of: its digits, whatever marks are among them
  // ("1]" is a 1, "+4).8" is 4.8); a chart's tick keeps its mark ("1.4-"), and is no score.
  static const dxa::regex score_like(R"(^[-+]?[0-9][^-\s]{0,4}$)");
  const std::map<std::string, std::vector<std::string>> read_right = {
      {"unsure_score", {"-1.7"}},
      {"trend_date_short", {"9/20/2019", "9/26/2017", "12/4/2021"}},
      {"trend_dates_zero", {"08-14-2017", "08-16-2015", "07-04-2016"}},
      {"trend_dates_dark", {}},
      {"date_three_read_five", {"06-20-2023"}},
      {"minus_in_zero_votes", {"-0.3", "-0.7", "-0.5"}},
      {"frax_point_in_three", {}},
      {"slashed_zero_named_eight", {"0.819", "0.766", "0.735", "0.750"}},
      {"slashed_zero_density", {}},
      {"percent_for_digits", {}},
      {"change_read_as_label", {}},
      {"risk_point_in_one", {"11.3%", "3.0%"}},
      {"glyph_exact_in_one_line", {"0.531", "0.703", "-1.3"}},
      {"unsure_reread_agrees", {"0.2"}},
      {"date_three_like_one_three", {}},
      {"sign_lost_in_colour", {}},
      {"date_ones_touching", {}},
      {"one_read_as_bracket", {}},
      {"age_one_point_as_l", {"71.3"}},
      {"forearm_value_read_pointless", {"-1.3", "0.583", "-1.9"}},
      {"plus_merged_into_zero", {}},
      {"risk_point_lost_two_digits", {"9.9%", "2.1%"}},
      {"trend_dates_smashed", {}},
      {"slashed_zero_every_density", {"0.428", "0.551", "0.617"}},
      {"serif_ones_run_together", {"-1.1"}},
      {"ones_read_as_lumbar_label", {"1.1"}},
      {"ones_as_label_reread_letters", {"-1.1"}},
      {"whitelist_loses_digits", {"-2.0"}},
      {"plus_scores_points_in_serif_feet", {"+1.1", "+1.9", "+1.8", "+1.6", "+1.3", "+1.0"}}};
  for (const auto& [name, must_read] : read_right) {
    const auto lines = read(name);
    const std::vector<truth_cell> truth = read_truth(name);
    // (A chart's tick labels, "0.4 0.6 0.8", are no scores: the drawn cells tell which.)
    std::vector<ocr_line> drawn;
    for (const truth_cell& c : truth) {
      const double half = 3.0 * static_cast<double>(c.text.size());
      drawn.push_back({{ocr_point{c.cx - half, c.cy - 5}, ocr_point{c.cx + half, c.cy - 5},
                        ocr_point{c.cx + half, c.cy + 5}, ocr_point{c.cx - half, c.cy + 5}},
                       c.text, 1.0});
    }
    const std::vector<bool> ticks = axis_ticks(drawn);
    for (std::size_t t = 0; t < truth.size(); ++t) {
      const truth_cell& want = truth[t];
      const ocr_line* found = line_at(lines, want, 4);
      const bool must = std::find(must_read.begin(), must_read.end(), want.text) !=
                        must_read.end();
      if (must) {
        ASSERT_NE(found, nullptr) << name << ": nothing read at " << want.text;
        EXPECT_EQ(found->text, want.text) << name;
        EXPECT_GE(found->confidence, 0.1) << name << ": " << want.text;
      } else if (found && found->confidence >= 0.1 && lumbar.search(found->text)) {
        ADD_FAILURE() << name << ": " << want.text << " read as the label " << found->text;
      } else if (found && found->confidence >= 0.1 && score.search(want.text) && !ticks[t] &&
                 score_like.search(found->text)) {
        auto digits = [](const std::string& text) {
          std::string out;
          for (char c : text) {
            if (std::isdigit(static_cast<unsigned char>(c))) out += c;
          }
          return out;
        };
        EXPECT_TRUE(digits(want.text) == digits(found->text) &&
                    want.text.starts_with('-') == found->text.starts_with('-'))
            << name << ": " << want.text << " read as " << found->text;
      } else if (found && found->confidence >= 0.1 && found->text != "?" &&
                 (is_full_date(found->text) || percent.search(found->text) ||
                  density.search(found->text))) {
        // (Scores and changes that lost their point only, "-18", "-04%", are the value
        // rules' to mend.)
        std::string pointless = want.text;
        std::erase(pointless, '.');
        if (found->text == pointless) continue;
        EXPECT_EQ(found->text, want.text) << name << ": " << want.text << " read as "
                                          << found->text;
      }
    }
  }
}

// A monospaced face whose dotted 0s the page pass and the re-read both read as 9s in a spine's
// scores: "-2.9" for -2.0 beside 80 %, where the other vertebrae give some 10 per 100 % from
// the mean, and "-1.9" for -1.0 beside 90 % (wrong values of the L1-L2 row, once). Every
// score is read right or left unreadable.
TEST_F(ocr_engine_test, a_spines_scores_are_right_or_unreadable_as_their_percentages_scale) {
  static const dxa::regex score(R"(^-?[0-9]\.[0-9]$)");
  const std::string name = "spine_dotted_zeros_read_as_nines";
  const auto lines = read(name);
  for (const truth_cell& want : read_truth(name)) {
    if (!score.search(want.text)) continue;
    const ocr_line* found = line_at(lines, want, 4);
    if (found && found->confidence >= 0.1) {
      EXPECT_TRUE(found->text == want.text || found->text == "?")
          << want.text << " read as " << found->text;
    }
  }
}

// A two-sided femur table in a monospaced face, whose space in "Neck Diff." is as wide as a
// letter: read as two cells, the label "Neck" made a row of the differences (a density of
// 0.129). The rows are the table's four sides, each with its own density.
TEST_F(ocr_engine_test, a_monospaced_two_sided_tables_difference_rows_stay_one_label) {
  const auto result = process_dxa_lines(read("monospaced_sides_difference_row"), std::nullopt);
  ASSERT_TRUE(result.has_value());
  std::map<std::string, double> densities;
  for (const auto& item : nlohmann::json::parse(*result)) {
    densities[item.value("TargetRow", "")] = item.value("BMD", 0.0);
  }
  const std::map<std::string, double> want = {
      {"Neck Left", 0.917}, {"Neck Right", 0.788}, {"Total Left", 0.782}, {"Total Right", 0.883}};
  EXPECT_EQ(densities, want);
}

// A header's scan date whose 3 touches the slash, which the page pass reads as a 4 with little
// confidence ("09/24/2016") and no other reading confirms: it is left unreadable in its line,
// never reported as another day.
TEST_F(ocr_engine_test, a_doubtful_header_date_no_reading_confirms_is_left_unreadable) {
  static const dxa::regex date(R"([0-9]{1,2}/[0-9]{1,2}/[0-9]{4})");
  const auto lines = read("header_date_three_touching");
  const auto header = std::find_if(lines.begin(), lines.end(), [](const ocr_line& l) {
    return l.text.starts_with("Scan Date:");
  });
  ASSERT_NE(header, lines.end());
  if (const auto m = date.first(header->text)) {
    EXPECT_EQ(*m->groups[0], "09/23/2016") << header->text;
  } else {
    EXPECT_EQ(header->text, "Scan Date: ?");
  }
}

// A light-on-dark serif face whose 8s the page pass reads as 6s as often as not ("12.64" for
// 12.84): a header's "06/23/2018 14:28:28" was read "06/23/2016". The page names that shape
// 6 and 8, and shows a 6 and an 8 of other shapes too: the year is read right or left
// unreadable.
TEST_F(ocr_engine_test, a_header_dates_digit_the_page_names_two_ways_is_told_by_the_names) {
  static const dxa::regex date(R"([0-9]{1,2}/[0-9]{1,2}/[0-9]{4})");
  const auto lines = read("header_date_eight_as_six");
  const auto header = std::find_if(lines.begin(), lines.end(), [](const ocr_line& l) {
    return l.box[0].y > 135 && l.box[2].y < 160 && l.box[0].x > 340 && l.box[0].x < 380;
  });
  ASSERT_NE(header, lines.end());
  if (const auto m = date.first(header->text)) {
    EXPECT_EQ(*m->groups[0], "06/23/2018") << header->text;
  } else {
    EXPECT_NE(header->text.find('?'), std::string::npos) << header->text;
  }
}

// A monospaced face's slashed 0s read as 8s and 6s where they lead densities ("8.592"): the
// page's own 0s show the total's first glyph is a 0, and clearly not its 8s, so it is read
// 0.592; no density of the page is read as another, and none is 3 or more.
TEST_F(ocr_engine_test, a_densitys_slashed_zero_the_pages_zeros_show_is_read_as_the_zero) {
  static const dxa::regex density(R"(^-?[0-9]\.[0-9]{3}$)");
  const auto lines = read("slashed_zero_leads_density");
  for (const truth_cell& want : read_truth("slashed_zero_leads_density")) {
    if (!density.search(want.text)) continue;
    const ocr_line* found = line_at(lines, want, 4);
    if (want.cx == 222 && want.cy == 563.5) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->text, "0.592");
    } else if (found && found->text != "?") {
      EXPECT_EQ(found->text, want.text);
    }
  }
}

// Whole screens whose misreads once gave a wrong value of the page result: a density "1.110"
// read "110" (its "1." lost, below densities that lost their points only), taken as 1.1; a
// density header read "BND (g'cm')", which left the footer's "Total BMD CV" to stand for
// the BMD column, so the total took its area (0.613 for 0.768); a trend's oldest date
// "11/15/2020" read "11/15/2028" (a slashed 0 as an 8), after the header's exam date of
// 2025, which became the scan date; a major fracture risk "24.3%" taken for a misread density
// of the table above, and the hip risk "7.4%" read "7A%" standing in for it (7.0). And the
// header's exam date in a cell of its own, read with a mark before it ("—'12-07-2018") or its
// second slash lost ("10/13 2023"): no scan date at all, once. And risks that all lost their
// points ("205%", "91%"), none of the page's showing one: no risk at all, once. And T-score
// headers read "Young-AdultT-Score" (confidence 0, dropped) and "'T-scare": no T-score, once,
// and a whole row lost with the second. And a serif 3 read as a 5 by every reading ("1.5" for
// a Z-score of 1.3; the page's true 5s show a stem it lacks), and a forearm's "1/3" label
// read "183" (no row at all, once). And a monospaced face's densities whose slashed 0 the
// readings split between 0 and 8, 6 or 9 ("0.913", "6.913", "8.913"): no density, once, where
// only the 0 makes one. And a sans face whose 1s the page pass reads as 4s now and then, so
// that the page's glyph names call its 1s both ways: the names once made "-4.9" of a right
// "-1.9", and a risk of 20.4 % of 20.1 %. And a Z-score "-1.2" read "71.2" by the page pass,
// "-1.2" by both whitelisted re-reads and "\u201C1.2" by the grey reading, whose quote is its
// minus sign: no score, once. And a density header read "Biuld" and "EvuID" above its units
// "(gicm*)", so that the footer's "Total BMD CV" stood for the BMD column (0.645, the area,
// for 1.031); and a trend change "-7.4" read "-T4", which the value rules made -4.0. And a
// density "0.929" read "8.929" whose first glyph the page's own 0s show: no density, once.
// And a density "0.599" that both whitelisted re-reads read ".599", the page pass and the grey
// reading "0.599" (the page's 0s not telling): no density, once. And a serif face's major
// fracture risk read "19.1", its "%" lost, which let the hip's "2.5%" stand for it; and a
// trend's date "01/06/2020" read "OLOA2020", which no rule took for a date, so the exam
// before it became the previous one (2017 for 2020). And a risk "10.6%" that both
// whitelisted re-reads read "10.66", its "%" taken for a 6: no risk, once; a major risk
// "26.7%" above the hip's misread "7.196", taken for a stray percentage of a column of plain
// numbers: no risk, once; and a trend date read "O7/2 1/2018", its day split in two, so that
// its column's dates were all left unreadable. And a trend's one change "-1.1" read "-L.t",
// which let the row's density stand for it (0.657); a T-score header read "T - Xore", which
// left no hip table at all; a header's exam date read "1/05/2017", a digit short, before
// which the trend's right dates seemed later than the exam and were all left unreadable; and
// the exam's own trend row "5/12/2023" read "9/12/2023" (no previous exam, once). And a
// header's "Analyzed:" date "05/16/2023" read "05/16/2025" by the page pass and the grey
// reading (a serif 3 as a 5), which became the scan date, the exam's own becoming the
// previous one. And a trend date "08/09/2020" read "08'09,'2020" (no previous exam, once).
// And a small serif face whose densities' digits touch ("0.685", its "685" one blob): the
// whitelisted re-reads read "0.085", and the page's glyphs could not tell, the number not
// cutting into glyphs (no density, once); a T-score header read "T-Secare" (no T-score, once);
// and a change "-1.6" read "-L6", both whitelisted re-reads reading "-1.6", in a one-row
// table whose column shows no decimals (no change, once). And Z-scores "+0.5" whose plus
// touches the 0, read "+).5" (none, once); and a serif face's dates read "\u00A7/22/2020" and
// "T/27/2017" (no scan date nor previous exam, once). And a serif "-1.4" that the whitelisted
// re-reads read "14" and "-4", the grey reading "-l4" (no Z-score, once). And a flat-topped
// serif 3 that every reading took for a 5 ("-1.5" for a T-score of -1.3), its glyph the page's
// 3s to a pixel, and 0.275 from the page's stemmed 5s. And a T-score "-2.1" read "-2.)",
// which the value rules made -2.0; a trend date "08/28/2020" read "08/26/2020" at confidence
// 0.78, its glyphs touching the slashes so that the page's glyphs could not tell (2020-08-26
// for the previous exam); and a row label "Neck Left" read "Neck Lett" (no row, once). And
// the headers "Young-Adult T-score" and "Age-Matched Z-score" glued into one line by a grid
// line read "|=", so that the total's T-score was its Z-score (-0.4 for -1.5); a header date
// "11-07-2025" read "1 1-07-2025" (2025-01-07); and a density "0.620" read "0.420" by every
// reading, its 6 touching the 2, so that the page's glyphs could not tell, once. And a trend
// date "5/17/2017" that both binarised re-reads read "9/17/2017", the grey reading and the
// page's glyphs "5/17/2017": two against two, the column's dates were all left unreadable.
// And a Z-score header read "ZSoore" (no Z-score, once); a header's "Scan Date: 02/20/2017"
// read "02 20/2017", and a row label "L1-L4" read "LI1-L4" (none, once); and a monospaced
// face's Z-scores whose slashed 0 the readings split between 0, 8 and 9. And a trend date
// "6/18/2022" read "6/16/2022" at confidence 0.90 in a small face whose glyphs all touch, so
// that the page's glyphs could not check it (2022-06-16 for the previous exam, once). And a
// monospaced face's trend date "09/30/2023" read "89/30/2023" by all but one reading (no
// previous exam, once), and its Z-score "-0.6" read "-8.6" by the page pass and the grey
// reading, "-0.6" by the whitelisted re-reads. And a T-score "-1.9" in orange whose faint
// minus sign the page pass and the re-reads lost, a dot at the usual ink level (1.9, a flipped
// sign); a change "-1.3%" read "-1.35%", its percent sign's ring taken for a 5; and a serif
// density "0.833" read "0.835" by every reading, its 8 and 3 touching, the page's true 5s
// with their stem all in columns no value is read from. And a serif density "0.953" that the
// page pass and the grey reading read "0.955", the whitelisted ones "0.953", the page's 3s
// and 5s too like each other to tell (its 3 lacks a 5's stem); a change "-4.4" whose minus
// touches the 4, which the page's 4s cover within a row and its 0s far less (none, once);
// and a sans face's Z-scores "-1.9" and "-1.3" whose 1s the page's glyph names call 4s, the
// page pass reading some 1s as 4s elsewhere (their ink a lone stem; none, once). And a major
// fracture risk "20.1%" read "20.1", its "%" lost, whose digits the page's glyphs put in
// doubt: left unreadable, it let the hip's "5.0%" below stand for it. And a serif face's
// exam date whose flat-topped 3 the page pass read as a 5 in the header alone, surely
// ("Measured: 09-05-2016", "Scan Date: 09/05/2018"), the trend's own row "09-03-2016" read
// right: the exam's date was wrong, and the previous exam's was the exam's own. And a
// trend date "5/15/2019" on a dark page whose 5 the page pass and both binarised readings
// took for a 9, the grey reading alone reading the 5 (2019-09-15 for the previous exam).
// And a forearm's "1/3" read "U3", its 1 and slash one letter (no row). And a trend date
// "08-28-2021" read "06-28-2021" at 0.92, its row's age "86.5" read "66.5" by the page pass
// alone (2021-06-28 for the previous exam). And a trend change "-1.1" read "1:1", its minus
// lost, the re-read unsure of "1.1" (1.1, a flipped sign); a trend's exam row "5/15/2022"
// read right but unsurely, which the label re-read changed to "9/15/2022" (2022-09-15 for
// the scan date); a small serif T-score "-0.3" read "-0.35", its 3 read as two digits; the
// headers "AM %" and "Z-Score" glued by a "#" read between them, so that the Z-scores were
// the AM percentages with a point put in (1.13 for 1.1); a one-row trend's change "-1.3"
// read "123", its point read as a 2, the re-read unsure of "-1.3" (-12.3); and a trend
// date two rows below the previous exam's read "9/4/2020" for 5/4/2020, which left the
// whole column unreadable (no previous exam, once). And a T-score header read "Young-Adult
// TEScore", its hyphen an E (no T-score, once). And a header's "Measured: 11-28-2024 16:50:21"
// read "1-28-2024 16:50:21", its first 1 dropped (2024-01-28 for the scan date), above a
// trend whose previous row's re-reads read "12-24-2023" once and "02-24-2023" thrice, the
// first taken for a digit more (no previous exam, once). And a T-score "-1.1" read "1.", its
// sign and last digit lost, the re-read unsure of "1.1" (1.0, a flipped sign). And a serif
// major fracture risk "7.0%" read "70%", its point touching the 0 corner to corner and the 0
// its percent sign (70.0); a dark grid table's last two cells "1.7" and "119" read as one word
// across a grid line the rule finder missed, dropped, so that the row's Z-score was its
// density (1.09; parted there, the cell's readings agree on 1.7); a header's "Scan Date:
// 08/28/2020" read in pieces, which the label re-read made "06/28/2020" (2020-06-28); a bold
// "Radius 33%" whose "%" the engine gave a word of its own inside the digits' box (no
// "Radius 33%" row); and "L1-L4" read "L1 L4", its faint hyphen lost (no spine row). And a
// major fracture risk "17.8%" that every reading read "1.78%" (1.78). And Z-scores "+1.2"
// whose plus sign, apart from the 1, the page pass and both whitelisted readings (which have
// no "+") read as a 4, "41.2", the grey reading "+12" (none, once). And a density header
// read "BMDi(gicem’?)" at confidence 0.01, so that the footer's "Total BMD CV" stood for
// the BMD column (0.615 for 0.796); and a serif header's "Scan Date: 12/23/2016" read
// "12/25/2016" surely, its glyphs touching so that the page's glyphs could not check it. And
// a header's date in a cell of its own, "5/19/2023", read "5/19/2025" at 0.86 the same way.
// And a trend's exam row "08-13-2023" read "08-13-2025" at 0.88, its last 3 the page's
// misread "105" (for 103, in a percentage column no reading checks) to a pixel and the page's
// other 3s a subpixel shift off (2025-08-13 for the scan date). And a serif face's T-scores
// all read "-L6" under the one-line header "Young-Adult T-score", taken for the young-adult
// percentage's, so that no rule read the "L" as a 1 and its point (no T-score, once). And a
// small serif face's T-scores "-4.5" and "-4.3" whose minus touches the 4, the page's 4s and
// 0s not telling it from a minus merged into a 0 (none, once; the young-adult 46 % beside
// each tells). And a header's "Scan Date: 03-23-2017" read "03-25-2017", which only the 3s
// of columns no value is read from show (which the other glyphs do not confirm: none). And a
// forearm's "Measured:" and "Analyzed:" dates "12/03/2019" one above the other, read rightly
// and surely, taken for a column of dates and outvoted by two re-reads reading "12/08/2019";
// and a serif "1/3" row label read "1/5" (no forearm row, so no page at all). And a small
// sans face's density "0.613" read rightly, whose 6 the page's glyphs took for one of its 0s, as a
// slashed 0 read as a 6 would be, though it is only like them, not theirs to a pixel (0.013).
// And a trend's change "-4.0" whose minus touches the 4, which the page's glyphs cannot tell
// from a minus merged into a 0 and no percentage stands beside (none, once; the densities
// tell). And a bold "1/3" row label read "U3" (no forearm row, so no page at all). And
// two-sided femur tables' cells that the readings left unreadable or read with a stray mark:
// "-0.6" read "0.6" and "40.6" (its minus merged into the 0), "-0.1" read "-00.1" and "-0.1",
// "-1.2" read "-1,.2", "0.890" read "089", "0890" and "08%"; the other rows of their column
// (the sides' mean and difference) leave each few values, of which the readings read one.
// And a two-line header "Age-Matched / Z-score" read as one line "Age-Matched 2-score" (no
// Z-score, once). And a trend's exam row "01/31/2021" read "OL31/2021", its slash lost beside
// a letter look-alike, whose doubt took its column's dates with it.
// And a "1/3" row label read "W/3" that its ink did not tell, so that the Total row's T-score
// "-1.3" was taken for the row's label (its density for the 1/3 row's).
// And a header's "04/08/2021 08:56:11" read with the space lost, "04/08/202108:56:11" (no
// scan date, once).
// And a serif face's trend whose exam row "5/13/2019" the page's glyphs left in doubt at its
// 3 (a 5's partner there), which took the column with it, under the header's "Scan Date:"
// cell "5/13/2019 09:43:45".
// And a serif face's header "02/06/2023", read rightly, whose 3 the page's glyphs took for a
// 5: its 5s were 3s misread in a percentage column no value is read from (2025-02-06, once).
// And a header "Scan Date: 07/06/2025" read surely for 07/06/2023 above "Analyzed:
// 07/06/2023" (2025-07-06, once).
// And a serif face's row label "Radius 33%" read "Radius 35%" (no radius row, once).
// And a two-sided table's Z-score "-1.3" read "-1.5" by every reading, the glyphs doubting the
// 5, where its column's mean and difference allow both (-1.5, once). And a serif trend
// change "4.2" whose 4's bar was read as a minus touching it (none, once; the densities
// tell). And a chart's tick read as a date above a trend table, whose doubt took the trend's
// dates with it (no previous exam, once). And a serif trend date "12-23-2023" whose 3 the
// glyphs left in doubt, between rows of 2021 and 2024, which took its column with it (none).
// And a major fracture risk "12.8%" read "28%", its "12.8" one blob of ink, whose point the
// page's other risk put back (2.8). And a serif risk "24.5%" that both whitelisted readings
// read "24.9%", the page's glyphs vouching for the 9 with a 5 misread as a 9 elsewhere (24.9).
// And a spine total's density "1.074" read "LO74" (0.74). And a header's "Measured:
// 01/19/2023" read "01/19/2025" beside "Age: 79" and a birth date in 1944 (2025-01-19).
// And, each once unreadable: a serif Z-score "-0.4" read "-4.4", its minus touching the 0,
// whose row's percentage was unread (its T-score and the other rows' tell); one "-0.5" read
// "-45", its point lost too; trend changes "-4.3%" read "4.3%" and "-4.5" read "45"; a
// header's "06/23/2018" whose 8 the glyphs left in doubt beside an age read "61" and "81";
// and a trend date "11/11/2023" that three readings read "1/11/2023", its row's age 78.5.
// And, each once a wrong value: a monospaced face's trend change "-3.0" read "-3.9", its dotted
// 0 taken for a 9 (its row's "-4.0" and the row before's "-1.0" say -3.0; none now); a
// monospaced face's headers "T - Score" and "Z - Score", each read as three lines, so that
// the Z-scores were the T-scores' (-2.6 for -1.8); headers "BMD (g/cm²)" and "Young-Adult
// T-Score" glued into one line by dashes read in their gap, so that the densities were taken
// for scores of two decimals and the T-scores for densities (-0.8); a T-score "1.4" and the
// percentage beside it read as one word "14-1", dropped as noise, so that the row's density
// stood for its T-score (1.149, none now); a risk "15.4%" read "5.4%", its 1 touching the 5
// (none now).
// And a spine table whose "L1-L4" row label was read "LLIA" (no spine row, once). And a
// header's "10/03/2022" that a re-read read "10/43/2022", the slash touching the 0 (none).
// And a two-sided table's eight Z-scores "2.5", one ink, of which the page pass read two as
// "2.9" surely (2.9, none now; the densities beside them stand); and a Z-score "1.0" read
// "L0", its 1 a letter and its point lost (0.0, once; 1.0 now). And a risk "13.5%" read "B5%"
// (5.0), and a T-score "-4.1" read "-4)" (-4.0): none now. And a shaded header's "T-Score"
// read "—_‘_T-Score" with no confidence, dropped (no T-scores, once). And a light-on-dark
// Z-score "-0.7" read "-0).7", its re-read unsure (none, once). And a light-on-dark trend's
// one change "1.9" read "L9", the serif 1 and its point one glyph (none, once; the densities
// beside it show 1.9). And a Z-score "+0.5" read "40.5", the plus's bar touching the 0 (none,
// once). And a monospaced face's forearm label "Radius 33%" read as two cells (its row named
// "33%", once). And a monospaced face's header "T - Score" read as three lines "TT", "-" and
// "Score’", so that the bare "Score" stood for the Z-scores' header and the forearm's
// Z-score was its T-score (-0.3 for 0.9, once). And a Z-score "+0.1" read "+0.]" (0.0; none
// now). And a serif Z-score "-0.3" read "-0.5" by every reading, as the birth date's 3 was;
// the page's only 5s that show a stem stand in the exam date and a density whose glyphs touch
// (none now). And a density "0.797" read "O79?", its 0 a letter and its last digit a mark
// (0.79, once; none now). And a Z-score "-0.1" read "-1", whose larger re-read read "-4.1",
// the minus joined to the 0 (once). And a header "Z-Score" read with a stray mark before it,
// "7Z-Score", which is no number to give up. And a Z-score "-2.7" read "27", "-2.", "-2."
// and "-2.7", each a part of the last (none, once). And a trend change "-2.8%" below a
// "-6.6%" left unreadable, given up with it as a risk below one would be (none, once). And a
// T-score "-3.7" read "37", "3.7", "-3." and "-37", each a part of the join of the second
// and last (none, once). And a density "0.750" read "0750", "073", "0.70" and "0750", whose
// BMC over its area allows 0.750 alone (none, once). And a change "-4.2" read "-4,2" by the
// page pass and the grey reading, "-4.2" by the others (none, once). And a header's exam
// date "05/31/2017" read so three times and "6/31/2017" once, a digit lost (none, once).
// And a T-score "-1.5" read "L5", its minus and point lost (1.5, once, a flipped sign). And a
// density "0.477" read "OAT7" (7.0, once). And a light-on-dark density "1.110" read "1.10",
// its serif 1s touching at their feet (1.1, once: none now). And risks "11.3%" read "1.3%",
// their two 1s one glyph (one beside a percent sign taller than the digits), read from the
// two stems the glyph shows (none, once). And a narrow face's header "Young-Adult T-Score" a
// space from "Age-Matched Z-Score", read as one line (the Z-score for the T-score, once). And
// a small monospaced face's Z-score "1.0" read "1.9" by every reading, its dotted 0 to a
// pixel the page's 0s and the 9s it names elsewhere (1.9, once). And a light-on-dark trend's
// previous exam "10/15/2017" read "LVN 017", the dates below it read whole once a small
// face's thin strokes were darkened for their re-reads ("2016-09-19", the next row's, once).
// And a risk "11.5%" read "1.5%", its 1s and point one glyph and its 5 one with the percent
// sign (1.5, once), and one read whole whose 1s are one glyph, its 5 and percent sign apart
// (111.5, once, by a first version of that reading). And a narrow face's T-score "-2.7" read
// "-1.7", its 2 one glyph with the point, as steep as a 1 (-1.7, once). And dark headers'
// exam dates "08/11/2023" and "10/6/2025" read "O81 1/2023" and "LO/G/2025" beside their
// labels, read again (none, once). And a short trend's change "-1.0%" read "LO" at 0.0 right
// of its row's density, its column two cells long (the density 0.915 for the change, once).
// And a header's exam date "11/2/2019" whose serif 1s touch at their feet, read so by the
// page pass and "1/2/2019" by all three re-reads (2019-01-02, once). And a header "Z-score"
// read with two marks before it, re-read "Z-acore" (the AM % column's "101" for the Z-scores,
// 1.01, once). And a range label "L1-L4" read "L144" between "L1-L3" and "L2-L3" (no spine
// row, once). And scores "-1.1" read "ll" (re-read "-ll"), "-Ll", "\u2018ll", and "11"
// re-read "-1" twice and "i" (none, once). And range labels "L1-L3" and "L1-L4" read
// "LL-L3" and "LL-L4", one above the other (no spine row, once). And a header's exam date
// cell "11-26-2025" read "1-26-2025", its first 1 outside the box (none, once). And a serif
// T-score "-0.7" read "4.7", re-read "0.7", its minus merged into the 0 beyond the ink's
// telling, beside a percentage of 92 (none, once). And a sans Z-score "-1.1" read "-1.4",
// whose last glyph the page's 1s show (none, once). And T- and Z-scores "0.1" and "+0.7"
// whose thin serif 0 the label re-read read as brackets, "().1" and "+().7" (none, once). And
// a header's "Measured: 06/05/2026" read "0405/2026", a slash lost and a 6 read as a 4, which
// its line held mended and so was never read again (2026-04-05, once). And a serif header's
// "Scan Date: 5/3/2022" that both binarised re-reads read "9/3/2022", two against two (none,
// once). And a serif T-score "-1.1" read "-L.t" (none, once). And a density "1.076" read
// "L076", its point merged into the serif 1's foot, under "BMD" over "(g/em?)" (none, once).
// And T-scores "-1.6" read "L6", the minus lost too, under a score header (none, once). And a
// sans face's densities "0.861" whose 0s, touching their points, the page's glyphs showed as
// 8s (none, once). And T-scores "-0.3" and "-0.6" read "-40.3" and "-40.6" in a table whose
// other "-40.7" measured a gap of 40.9 between its row's scores (none, once). And a serif
// T-score "-4.1" read "-4)", its point and 1 one bracket (none, once). And a forearm trend's
// change "-3.3" read "-33", the cell the row's label (another item, "-33", once). And two-line
// headers read as one: one whose block reading left "Previous" and "Baseline" two lines tall
// (a density 0.931 for the change -1.0, once); one whose sure "Young-Adult" and "Age Matched"
// were each two lines read short (a T-score -0.2 for the BMD 1.153, once); one whose band cut
// "Age-Matched" over "Z-score" short of its "-Matched" (none, once); and one whose block
// reading held unsure leavings (none, once). And header dates read alike by three readings,
// "10/26/2018", and by the page pass and the grey reading, "06/04/2021", against one reading
// a digit apart (none, once each). And a range "L1-L4" read "L1-L4" at 0.0, re-read "LI1-LA"
// (no spine row, once). And a major risk "22.5%" read at 0.0, re-read as surely (the hip risk
// 4.9, once). And a density 0.693 whose BMC 23.13 was read "23.18", which made it its partner
// 0.695 (0.695, once). And a risk "25.5%" whose 5s the whitelisted readings took for 9s, one
// of them both ("25.9%", "29.9%"; none, once). And a T-score "-1.1" read "-11" by the page
// pass and the grey reading, "-1." by both whitelisted ones (none, once). And a sure header
// date that one re-read reads otherwise, the grey reading ":02-10-2019" with the label's colon
// (right; the rule for such a date would drop it). And a density "0.654" re-read "0.084", the
// third reading ".654" (none, once). And a coloured serif T-score "-3.3" whose thin minus is a
// faint speck, read "3.3" by every reading (3.3, a flipped sign, once). And densities whose 8s
// the page pass and the whitelisted re-read both read as 6s, "0.641" (0.641, once), beside a
// true 6 all read alike. And a hip row "NeckRight" (another item, once). And a T-score
// "-0.2" read "-().2", re-read "0.2" (none, once). And a header's exam date each re-read read
// with the label's colon before it, "-12/02/2019" (none, once). And a plus sign read as a 4,
// "4+1.4" by the grey reading (none, once). And a trend change "~4.0%", its minus touching the
// 4 (none, once). And slashed 0s leading densities read as 8s by two readings, 6s by two
// (none, once). And scores whose point the page pass and the grey reading read as a 0 ("004",
// "\u201CO04"; "001", "O01"), both whitelisted readings "0.4" (none, once each). And a T-score
// "-0.7" read "0.7", re-read "-0.7" twice, the third reading "-" (none, once). And a Z-score
// "-1.1" read "-11", re-read "-1", "-" and "-1l" (none, once). And a density "0.682" the grey
// reading read "0.662" on a page whose 8s read as 6s (right; the first check of such 6s lost
// it). And a shaded header's "BMD (g/cm²)" read "uli (g/cm?)", re-read "Mal: (g/cm?)", so
// that a chart's "BMD (g/cm²)" above the table stood for the column (0.86, the AM % 86,
// once). And a bold serif "L1-L4" read "LL-LA" (no spine row, once). And a Z-score "-0.7"
// read "0.7", re-read "-0.7" by the re-read and the grey reading, "-.7" by the third (none,
// once). And coloured serif T-scores "-4.1" and "-4.3" read "41" and "43", the minus touching
// the 4 and the point lost, beside young-adult percentages of 51 and 48 (none, once). And a
// narrow face's risk "15.7%" whose 7 touches the percent sign, the two no wider than the
// digits are tall (none, once). And a large serif trend's exam date "05/03/2026" whose 5,
// showing its stem, the page's glyphs left in doubt for being like its 3s, the page's other
// 5s a chart's ticks (no page at all, once). And a serif Z-score "+0.3" read "+0.5", its flat
// topped 3 without the page's 5s' stem and nearer the page's one 3 (0.5, once: plus-signed
// cells went unmeasured). And a serif Z-score "+0.3" whose plus sign's bar runs into the 0,
// read "-0.3" by every reading, the merged start taken for a minus touching the 0 (-0.3, a
// flipped score, once). And a serif risk "9.1%" whose point joins the left end of the 1's
// foot, read "91%" as is the hip's "1.2%" (none, once; a percent sign reaching below the
// digits hid the hip's point too, whose risk now shows the page's point: "93%" is 9.3 % on
// the page whose risks all lost theirs). And a monospaced trend heading "AP
// Spine: L1-L4" read as two words, its range "Li-L4", left apart ("ap spine:", once). And
// forearm "1/3" labels read "u3" and "143" (no forearm row, so no page, once each). And a
// serif header's "Scan Date: 11/12/2017" whose date the page pass read "LL/L 2/2017" at
// confidence 0, its line then another text, so that no re-read took place (no scan date,
// once). And a geometric sans T-score "-2.1" whose plain 1 both whitelisted readings dropped
// ("-2."), the grey reading reading it (none, once). And a monospaced header date
// "01-10-2025" that the page pass read right and two re-reads "01-16-2025", the dotted 0 taken
// for a 6 (2025-01-16, once). And forearm "1/3" labels read "143" where the ink could not
// tell it, and "L/S" in a serif face, each with the site's other labels below it (no forearm
// row, once each). And a monospaced trend date "10-08-2018" read "16-08-2018" by the page pass
// and the grey reading, on a page whose "01-29-2017" shows its dates month first
// (2018-08-16 as the previous exam's date, once). And a serif trend date "08/26/2017" that
// the page pass read "O08/26/2017", its leading 0 twice (no scan date, once). And a serif
// density "1.073" read "L073" under a header read "BMD(g/em?)" (none, once). And a serif
// T-score "-1.1" that the page pass and the re-read read alike, the third reading "-.1" and
// the grey one "-1l.l" (none, once). And a serif density "0.845" that the page pass read
// "O.B45", taken for a 4 read where the re-read's 0 stands (none, once). And a serif trend
// header "BMD Change vs Previous (%)" read with its spaces lost at confidence 0 (no change,
// once). And a serif risk "14.8%" whose 1 touches its 4, read "144.8%" by the page pass and
// the grey reading (no risk, and none for the hip below it, once); not so a risk "11.6%"
// read "116%", "11.6%" by the grey reading and "1.6%" by both whitelisted ones, its touching
// serif 1s read as one (1.6, once, by a first version). And monospaced T-scores
// "-2.0" read "-2.9" by two readings, the dotted 0 the same to a pixel as the page's 0s and
// 0.175 from its 9s (none, twice). And a forearm site "Radius 33%" read "Radius33%" (no such
// row, once). And a narrow face's grid table whose "L2" and "L3" read "2" and "3", its range
// "Lit4" (no spine row, once). Each value is right, or none where `must` is false.
// (Split in two by field, so that the two halves run side by side.)
struct misread_case {
  const char* fixture;
  const char* row;
  const char* field;
  nlohmann::json want;
  bool must;
};

const std::vector<misread_case>& misread_cases() {
  static const std::vector<misread_case> cases = {
      {"density_digit_lost", "L1-L4", "BMD", 1.11, false},
      {"density_header_misread", "Total", "BMD", 0.768, true},
      {"score_header_read_with_marks", "Neck", "T-Score", -1.3, true},
      {"score_header_read_with_marks", "Total", "T-Score", -0.8, true},
      {"score_zero_split_by_a_bracket", "Neck Left", "Z-Score", -0.7, true},
      {"trend_change_serif_one_told_by_densities", "GLOBAL", "RegionChanges",
       {{"trend: total", 1.9}}, true},
      {"plus_bar_touching_its_zero", "Neck Left", "Z-Score", 0.5, true},
      {"monospaced_score_headers_spaced", "Neck", "Z-Score", -1.8, true},
      {"monospaced_score_headers_spaced", "Total", "Z-Score", -1.9, true},
      {"monospaced_forearm_site_spaced", "Radius 33%", "T-Score", -0.9, true},
      {"monospaced_trend_change_zero_read_as_nine", "GLOBAL", "RegionChanges", nullptr, true},
      {"trend_date_after_exam", "Neck", "ScanDate", "2025-08-19", true},
      {"trend_date_after_exam", "Neck", "PreviousScanDate", "2023-05-27", false},
      {"risk_below_a_table", "Neck Left", "FRAXScore", 24.3, true},
      {"exam_date_junk_before", "Total", "ScanDate", "2018-12-07", true},
      {"exam_date_slash_lost", "1/3", "ScanDate", "2023-10-13", true},
      {"risks_all_pointless", "Neck", "FRAXScore", 20.5, true},
      {"score_header_glued", "Radius 33%", "T-Score", -1.1, true},
      {"score_zero_read_alone_as_brackets", "Total", "T-Score", 0.1, true},
      {"score_zero_read_alone_as_brackets_after_a_plus", "Neck", "Z-Score", 0.7, true},
      {"header_date_slash_lost_and_a_six_read_as_a_four", "GLOBAL", "ScanDate", "2026-06-05",
       false},
      {"header_date_five_read_as_nine_by_both_binarised_rereads", "Neck", "ScanDate",
       "2022-05-03", true},
      {"score_ones_read_as_an_l_and_a_t", "L1-L4", "T-Score", -1.1, true},
      {"density_one_read_as_a_letter_under_a_misread_unit", "Total Left", "BMD", 1.076, true},
      {"scores_ones_read_as_ls_their_minus_signs_lost", "L1-L4", "T-Score", -1.6, true},
      {"densities_zeros_shown_by_the_pages_glyphs_as_eights", "L1-L4", "BMD", 0.861, true},
      {"scores_minus_touching_a_four_and_zero_beside_others_so_read", "Neck Right", "T-Score",
       -0.3, true},
      {"scores_minus_touching_a_four_and_zero_beside_others_so_read", "Total Right", "T-Score",
       -0.6, true},
      {"score_point_and_one_read_as_a_bracket", "Total", "T-Score", -4.1, true},
      {"score_header_misread", "Neck", "T-Score", -0.3, true},
      {"three_read_as_five", "Total", "Z-Score", 1.3, false},
      {"one_third_slash_as_eight", "1/3", "T-Score", -1.1, true},
      {"slashed_zero_votes_split", "Neck Right", "BMD", 0.913, true},
      {"slashed_zero_votes_split", "Total Left", "BMD", 0.91, false},
      {"ones_named_fours", "Neck", "Z-Score", -1.9, false},
      {"ones_named_fours", "Total", "Z-Score", -1.3, false},
      {"ones_named_fours", "Neck", "FRAXScore", 20.1, false},
      {"grey_reads_minus_as_quote", "Total Right", "Z-Score", -1.2, true},
      {"density_header_above_units", "Total", "BMD", 1.031, true},
      {"seven_read_as_t", "GLOBAL", "RegionChanges", {{"left hip: total", -7.4}}, false},
      {"slashed_zero_shown_by_glyphs", "Total Right", "BMD", 0.929, true},
      {"whitelist_drops_leading_zero", "Neck", "BMD", 0.599, true},
      {"risk_percent_lost", "Neck", "FRAXScore", 19.1, true},
      {"trend_date_lettered", "GLOBAL", "PreviousScanDate", "2020-01-06", false},
      {"risk_percent_read_as_digit", "GLOBAL", "FRAXScore", 10.6, true},
      {"risk_above_a_misread_risk", "Neck Right", "FRAXScore", 26.7, true},
      {"trend_date_part_split", "GLOBAL", "PreviousScanDate", "2018-07-21", true},
      {"trend_change_lettered", "GLOBAL", "RegionChanges", {{"left hip: total", -1.1}}, false},
      {"score_header_letters_merged", "Neck", "T-Score", -1.6, true},
      {"exam_date_digit_lost_in_header", "L1-L4", "PreviousScanDate", "2016-10-17", true},
      {"exam_row_date_misread", "Total", "PreviousScanDate", "2020-09-07", true},
      {"analyzed_date_misread", "GLOBAL", "ScanDate", "2023-05-16", true},
      {"analyzed_date_misread", "GLOBAL", "PreviousScanDate", "2021-04-16", false},
      {"trend_date_slashes_as_marks", "Total", "PreviousScanDate", "2020-08-09", true},
      {"density_digits_touching", "Neck", "BMD", 0.685, true},
      {"density_digits_touching", "Total", "BMD", 0.768, true},
      {"score_header_secare", "Neck", "T-Score", -2.5, true},
      {"score_header_secare", "Total", "T-Score", -2.5, true},
      {"change_serif_one_as_l", "Total Right", "PreviousBMDChange", -1.6, true},
      {"plus_merged_into_zero", "Neck Left", "Z-Score", 0.5, true},
      {"plus_merged_into_zero", "Total Right", "Z-Score", 0.8, true},
      {"dates_with_letter_digits", "Total", "ScanDate", "2020-05-22", true},
      {"dates_with_letter_digits", "Total", "PreviousScanDate", "2019-06-08", true},
      {"score_one_lost_by_rereads", "Total", "Z-Score", -1.4, true},
      {"score_one_lost_by_rereads", "Total", "BMD", 0.649, true},
      {"three_like_the_pages_threes", "Total", "T-Score", -1.3, false},
      {"score_bracket_after_point", "Radius 33%", "T-Score", -2.1, false},
      {"trend_date_eight_as_six", "GLOBAL", "PreviousScanDate", "2020-08-28", false},
      {"side_label_f_as_t", "Neck Left", "BMD", 0.848, true},
      {"score_headers_glued_by_a_bar", "Total", "T-Score", -1.5, true},
      {"score_headers_glued_by_a_bar", "Neck", "T-Score", -1.3, true},
      {"exam_date_ones_spaced", "Radius 33%", "ScanDate", "2025-11-07", true},
      {"density_six_touching_as_four", "Total", "BMD", 0.62, false},
      {"trend_date_five_as_nine", "1/3", "PreviousScanDate", "2021-06-08", true},
      {"score_header_hyphen_lost", "Neck Left", "Z-Score", -2.9, true},
      {"exam_date_slash_as_space", "Neck Left", "ScanDate", "2017-02-20", true},
      {"range_label_one_read_twice", "L1-L4", "BMD", 0.848, true},
      {"score_slashed_zero_split", "Neck Left", "Z-Score", -0.2, false},
      {"trend_date_glyphs_touching", "Neck", "PreviousScanDate", "2022-06-18", false},
      {"trend_date_slashed_zero_as_eight", "Neck", "PreviousScanDate", "2023-09-30", true},
      {"score_slashed_zero_as_eight", "Total", "Z-Score", -0.6, false},
      {"score_minus_in_faint_colour", "Neck Right", "T-Score", -1.9, true},
      {"change_percent_ring_read_as_five", "Total Left", "PreviousBMDChange", -1.3, false},
      {"density_three_as_stemless_five", "Neck", "BMD", 0.833, false},
      {"density_three_split_with_five", "Total", "BMD", 0.953, true},
      {"change_minus_touching_a_four", "Total", "PreviousBMDChange", -4.4, true},
      {"scores_ones_named_fours", "Neck", "Z-Score", -1.9, true},
      {"scores_ones_named_fours", "Total", "Z-Score", -1.3, true},
      {"risk_digits_in_doubt_percent_lost", "Neck", "FRAXScore", 20.1, false},
      {"one_third_slash_touching_three", "1/3", "T-Score", 0.0, true},
      {"one_third_slash_touching_three", "1/3", "BMD", 0.692, true},
      {"score_ones_read_as_fours", "L1-L4", "T-Score", -2.1, false},
      {"trend_dates_all_misread", "Total", "PreviousScanDate", "2018-05-24", false},
      {"score_header_letter_and_hyphen_misread", "L1-L4", "T-Score", 0.2, true},
      {"change_minus_merged_no_fours", "GLOBAL", "RegionChanges", {{"trend: l1-l4", -1.5}},
       true},
      {"density_three_like_a_three_to_a_pixel", "1/3", "BMD", 0.613, false},
      {"risk_point_lost_above_a_pointed_risk", "Neck", "FRAXScore", 13.2, true},
      {"trend_date_word_inside_its_cell", "Total", "PreviousScanDate", "2017-11-29", false},
      {"header_date_three_as_five_above_its_row", "Total Right", "ScanDate", "2016-09-03", false},
      {"header_date_three_as_five_above_its_row", "Total Right", "PreviousScanDate", "2016-04-16",
       false},
      {"scan_date_three_as_five_in_the_trend", "Total", "ScanDate", "2018-09-03", false},
      {"scan_date_three_as_five_in_the_trend", "Total", "PreviousScanDate", "2017-02-07", false},
      {"trend_date_five_as_nine_on_a_dark_page", "Total", "PreviousScanDate", "2019-05-15", false},
      {"trend_date_five_as_nine_on_a_dark_page", "Neck", "ScanDate", "2022-04-17", true},
      {"one_third_read_as_a_letter_and_three", "1/3", "BMD", 0.641, true},
      {"trend_date_eight_as_six_beside_an_age_misread", "L1-L4", "PreviousScanDate",
       "2021-08-28", false},
      {"change_read_with_a_colon_its_sign_lost", "Total", "PreviousBMDChange", -1.1, true},
      {"trend_date_five_as_nine_by_the_label_reread", "Neck", "ScanDate", "2022-05-15", true},
      {"score_three_read_as_two_digits", "Radius 33%", "T-Score", -0.3, false},
      {"score_headers_glued_by_a_hash", "Neck", "Z-Score", 1.1, true},
      {"score_headers_glued_by_a_hash", "Total", "Z-Score", 1.9, true},
      {"change_point_read_as_a_two", "Total", "PreviousBMDChange", -1.3, true},
      {"trend_date_in_doubt_below_the_previous", "Total", "PreviousScanDate", "2022-08-02", true},
      {"score_header_hyphen_read_as_a_letter", "Neck Left", "T-Score", -3.1, true},
      {"score_header_hyphen_read_as_a_letter", "Total Right", "T-Score", -4.1, true},
      {"header_date_first_one_dropped", "Neck", "ScanDate", "2024-11-28", false},
      {"header_date_first_one_dropped", "Total", "PreviousScanDate", "2023-02-24", true},
      {"score_read_with_nothing_after_its_point", "Total", "T-Score", -1.1, false},
      {"risk_point_touching_the_digit_after_it", "Neck Left", "FRAXScore", 7.0, true},
      {"score_cells_read_as_one_across_a_missed_grid_line", "Total", "Z-Score", 1.7, true},
      {"score_cells_read_as_one_across_a_missed_grid_line", "Total", "T-Score", 0.8, true},
      {"scan_date_in_pieces_eight_as_six_by_the_label_reread", "Neck", "ScanDate", "2020-08-28",
       false},
      {"row_label_percent_boxed_inside_its_digits", "Radius 33%", "BMD", 0.81, true},
      {"range_label_hyphen_lost_as_a_space", "L1-L4", "BMD", 0.967, true},
      {"risk_point_read_after_the_wrong_digit", "L1-L4", "FRAXScore", 17.8, true},
      {"score_plus_sign_read_as_a_four", "Total", "Z-Score", 1.2, true},
      {"score_plus_sign_read_as_a_four", "L1-L4", "Z-Score", 1.2, true},
      {"density_header_glued_to_its_misread_units", "Total", "BMD", 0.796, true},
      {"scan_date_three_as_five_its_glyphs_touching", "1/3", "ScanDate", "2016-12-23", false},
      {"scan_date_cell_three_as_five_its_glyphs_touching", "Total", "ScanDate", "2023-05-19",
       false},
      {"trend_date_three_as_five_vouched_by_an_unused_column", "L1-L4", "ScanDate",
       "2023-08-13", false},
      {"serif_scores_under_a_one_line_score_header", "L1-L4", "T-Score", -1.6, true},
      {"score_minus_touching_a_four_beside_its_percentage", "Neck Left", "T-Score", -4.5, true},
      {"score_minus_touching_a_four_beside_its_percentage", "Total Left", "T-Score", -4.3, true},
      {"scan_date_three_as_five_told_by_an_unused_columns_threes", "Total", "ScanDate",
       "2017-03-23", false},
      {"header_dates_one_above_the_other_outvoted_by_rereads", "1/3", "ScanDate", "2019-12-03",
       false},
      {"one_third_label_three_read_as_a_five", "1/3", "BMD", 0.871, true},
      {"density_six_only_like_the_pages_zeros", "1/3", "BMD", 0.613, false},
      {"change_minus_touching_a_four_told_by_the_densities", "Radius 33%",
       "PreviousBMDChange", -4.0, true},
      {"one_third_bold_read_as_a_letter", "1/3", "BMD", 0.559, true},
      {"dual_score_minus_merged_into_its_zero", "Neck Right", "T-Score", -0.6, true},
      {"dual_score_minus_merged_into_its_zero", "Neck Right", "Z-Score", -0.1, true},
      {"dual_score_read_with_a_comma", "Total Left", "T-Score", -1.2, true},
      {"dual_density_readings_split", "Neck Left", "BMD", 0.89, true},
      {"dual_density_readings_split", "Total Right", "BMD", 0.915, false},
      {"score_header_z_read_as_two_on_one_line", "Neck Right", "Z-Score", -1.6, true},
      {"trend_date_slash_lost_beside_a_letter", "Total", "PreviousScanDate", "2019-09-25",
       true},
      {"one_third_letter_and_slash_read_alone", "1/3", "BMD", 0.807, true},
      {"scan_date_glued_to_its_time", "Neck Left", "ScanDate", "2021-04-08", true},
      {"trend_exam_row_date_in_doubt_as_the_headers", "Total", "PreviousScanDate", "2018-03-29",
       true},
      {"trend_exam_row_date_in_doubt_as_the_headers", "Total", "PreviousBMDChange", -4.2, true},
      {"scan_date_three_made_a_five_by_unused_columns_glyphs", "Total", "ScanDate",
       "2023-02-06", false},
      {"scan_date_five_beside_an_analyzed_three", "L1-L4", "ScanDate", "2023-07-06", false},
      {"forearm_site_third_as_thirty_five", "Radius 33%", "BMD", 0.923, true},
      {"dual_score_three_read_as_five_by_every_reading", "Total Right", "Z-Score", -1.3, false},
      {"change_serif_four_bar_read_as_a_minus", "Total", "PreviousBMDChange", 4.2, true},
      {"trend_dates_below_a_chart_tick_read_as_a_date", "GLOBAL", "PreviousScanDate",
       "2021-09-20", true},
      {"trend_date_three_as_five_between_its_neighbours", "Total Left", "PreviousScanDate",
       "2023-12-23", true},
      {"risk_digits_touching_one_lost", "GLOBAL", "FRAXScore", 12.8, false},
      {"risk_digits_each_a_glyph_in_a_wide_face", "GLOBAL", "FRAXScore", 27.4, true},
      {"risk_digits_one_blob_in_a_wide_face", "GLOBAL", "FRAXScore", 25.4, true},
      {"risk_five_as_nine_vouched_by_a_misread_nine", "Neck", "FRAXScore", 24.5, false},
      {"density_first_digits_read_as_letters", "L1-L4", "BMD", 1.074, false},
      {"scan_date_three_as_five_against_the_age", "Neck Left", "ScanDate", "2023-01-19", false},
      {"birth_date_three_as_five_beside_the_age", "Radius 33%", "ScanDate", "2025-07-05", true},
      {"birth_date_three_as_five_beside_the_age", "Radius 33%", "Z-Score", -0.3, false},
      {"header_date_read_larger_with_a_point_for_a_slash", "Total", "ScanDate", "2026-04-13",
       true},
      {"one_third_its_one_lost_before_the_slash", "1/3", "BMD", 0.611, true},
      {"header_date_in_doubt_told_by_the_age", "Total Right", "ScanDate", "2023-05-06", true},
      {"trend_exam_row_split_two_ways_told_by_the_age", "GLOBAL", "PreviousScanDate",
       "2021-04-07", true},
      {"header_dates_one_digit_apart_told_by_the_age", "Neck", "ScanDate", "2018-03-19", true},
      {"score_minus_read_as_a_quote_before_letters", "Neck Left", "Z-Score", -1.5, true},
      {"score_minus_touching_a_four_told_by_its_rows_other_score", "Neck", "Z-Score", -0.4,
       true},
      {"score_minus_touching_a_four_its_point_lost", "Total", "Z-Score", -0.5, true},
      {"trend_change_minus_touching_a_four_with_its_percent_sign", "Total",
       "PreviousBMDChange", -4.3, true},
      {"trend_change_minus_touching_a_four_its_point_lost", "GLOBAL", "RegionChanges",
       {{"trend: total", -4.5}}, true},
      {"header_date_in_doubt_told_by_an_age_in_doubt", "Total", "ScanDate", "2018-06-23", true},
      {"trend_date_split_told_by_its_rows_age", "GLOBAL", "PreviousScanDate", "2023-11-11",
       true},
      {"headers_glued_by_dashes_in_their_gap", "Neck Left", "BMD", 0.905, true},
      {"two_cells_read_as_one_with_a_stray_mark", "Total", "T-Score", nullptr, true},
      {"risk_one_touching_its_five", "Neck Left", "FRAXScore", nullptr, true},
      {"lumbar_ranges_read_as_marks", "L1-L4", "BMD", 1.209, true},
      {"header_date_zero_read_as_four_beside_its_slash", "L1-L4", "ScanDate", "2022-10-03",
       true},
      {"one_ink_read_two_ways", "Total Right", "Z-Score", nullptr, true},
      {"one_ink_read_two_ways", "Neck Left", "BMD", 1.223, true},
      {"score_one_read_as_a_letter_its_point_lost", "L1-L4", "Z-Score", 1.0, true},
      {"risk_digits_read_as_a_letter", "Neck", "FRAXScore", nullptr, true},
      {"score_digit_read_as_a_bracket", "L1-L4", "T-Score", -4.1, true},
      {"risk_serif_ones_touching_read_as_one", "GLOBAL", "FRAXScore", 11.3, true},
      {"score_one_and_point_merged_read_as_l", "Neck", "Z-Score", 1.4, true},
      {"score_one_and_point_merged_read_as_l", "Total", "Z-Score", 1.5, true},
      {"trend_change_one_lost_by_the_whitelisted_readings", "GLOBAL", "RegionChanges",
       {{"trend: l1-l4", -4.1}}, true},
      {"risks_all_whole_their_points_merged", "Neck Right", "FRAXScore", 9.3, false},
      {"risk_read_as_letters_above_the_hip_risk", "Neck", "FRAXScore", nullptr, true},
      {"monospaced_score_header_letter_read_twice", "1/3", "Z-Score", 0.9, true},
      {"monospaced_score_header_letter_read_twice", "1/3", "T-Score", -0.3, true},
      {"plus_score_one_read_as_a_bracket", "Neck Left", "Z-Score", 0.1, false},
      {"score_plus_read_for_a_minus_zero_its_point_lost", "Radius 33%", "Z-Score", -0.4,
       false},
      {"score_plus_read_for_a_minus_zero_its_point_lost", "Radius 33%", "T-Score", -1.0, true},
      {"dual_score_three_read_as_five_its_column_denying_it", "Neck Left", "Z-Score", 0.3,
       false},
      {"dual_score_three_read_as_five_its_column_denying_it", "Neck Right", "Z-Score", 0.1,
       true},
      {"scan_date_read_in_two_words_three_as_eight", "1/3", "ScanDate", "2020-03-22", false},
      {"density_header_glued_to_its_neighbour_by_a_spaced_underscore", "Neck Right", "BMD",
       0.975, true},
      {"density_header_glued_to_its_neighbour_by_a_spaced_underscore", "Total Right", "BMD",
       0.866, true},
      {"risk_read_too_unsurely_to_keep", "GLOBAL", "FRAXScore", 22.5, true},
      {"density_beside_its_bmc_three_read_as_an_eight", "Total", "BMD", 0.693, true},
      {"risk_fives_read_as_nines_by_the_whitelisted_readings", "Neck", "FRAXScore", 25.5, true},
      {"score_ones_point_seen_by_the_whitelisted_readings", "Total", "T-Score", -1.1, true},
      {"header_date_backed_by_a_grey_reading_after_its_colon", "Neck", "ScanDate", "2019-02-10",
       true},
      {"density_third_reading_without_its_zero", "Total Right", "BMD", 0.654, true},
      {"density_one_and_point_read_as_l", "L1-L4", "BMD", 1.047, false},
      {"forearm_title_read_in_short_pieces", "1/3", "BMD", 0.538, true},
      {"score_header_hyphen_lost_its_o_read_as_u", "Radius 33%", "T-Score", -1.5, true},
      {"change_read_with_a_comma_before_its_point", "GLOBAL", "RegionChanges",
       {{"lumbar spine: total", -4.2}}, true},
      {"header_date_dotted_zero_read_as_six", "Neck", "ScanDate", "2022-10-04", true},
      {"header_dates_dotted_zero_read_as_six", "Neck Left", "ScanDate", "2019-07-10", true},
      {"trend_date_nine_only_nearer_the_zeros", "Neck", "PreviousScanDate", "2017-01-19", true},
      {"trend_changes_next_to_the_baseline_read_apart", "Total", "PreviousBMDChange", 2.5, false},
      {"total_label_t_read_as_f", "Total", "BMD", 0.872, true},
      {"density_three_as_five_told_by_bmc_over_area", "Total", "BMD", 0.743, true},
      {"density_split_told_by_bmc_over_area_beside_an_area_misread", "1/3", "BMD", 0.523, true},
      {"density_zero_disputed_told_by_bmc_over_area", "Total", "BMD", 0.741, true},
      {"score_in_letters_all_after_its_point_lost", "Neck Left", "Z-Score", -1.1, true},
      {"density_zero_as_a_letter_its_last_digit_a_mark", "Total", "BMD", 0.797, false},
      {"score_minus_and_zero_read_as_a_four_by_the_larger_reread", "Neck Left", "Z-Score",
       -0.1, false},
      {"score_header_with_a_stray_mark_before_it", "L1-L4", "Z-Score", -0.3, true},
      {"score_readings_each_a_part_of_one_whole", "Neck", "Z-Score", -2.7, true},
      {"trend_change_below_a_change_left_unreadable", "Total", "PreviousBMDChange", -2.8, true},
      {"score_readings_each_a_part_of_a_join_of_two", "Neck", "T-Score", -3.7, true},
      {"density_split_its_point_lost_told_by_bmc_over_area", "Total", "BMD", 0.75, true},
      {"change_read_with_a_comma_by_the_whole_model_readings", "Total Right",
       "PreviousBMDChange", -4.2, true},
      {"header_date_dissent_that_lost_a_digit_beside_three_votes", "Neck", "ScanDate",
       "2017-05-31", true},
      {"score_one_read_as_an_l_its_minus_and_point_lost", "L1-L4", "T-Score", -1.5, true},
      {"density_read_in_three_letters_and_a_digit", "Total", "BMD", 0.477, false},
      {"one_shape_read_as_two_digits", "1/3", "Z-Score", 2.5, false},
      {"lumbar_range_one_read_as_a_letter_in_loose_rows", "L1-L4", "BMD", 1.081, true},
      {"lumbar_range_one_read_as_a_letter_in_loose_rows", "L1-L4", "T-Score", -0.8, true},
      {"trend_change_ones_their_point_merged_on_a_highlighted_row", "Total",
       "PreviousBMDChange", -1.1, true},
      {"score_given_up_by_its_glyphs_read_by_its_like_cells", "Total Right", "Z-Score", -1.1,
       true},
      {"score_eight_nearest_the_pages_threes", "Total Right", "T-Score", -0.8, true},
      {"score_three_nearest_the_pages_eights", "Neck Left", "T-Score", 0.3, true},
      {"score_read_a_digit_more_by_the_page_pass", "Neck", "T-Score", -2.5, true},
      {"density_slashed_zero_named_another_digit_elsewhere", "Radius 33%", "BMD", 0.697, true},
      {"score_header_glued_to_a_percentage_header_by_a_stray_digit", "Radius 33%", "Z-Score",
       0.6, true},
      {"score_zero_split_by_a_bracket_its_sign_lost_by_the_reread", "Total Left", "Z-Score",
       -0.2, true},
      {"density_two_touching_ones_read_as_one", "L1-L4", "BMD", 1.11, false},
      {"risk_two_touching_ones_read_as_one", "Neck", "FRAXScore", 11.3, true},
      {"risk_ones_one_glyph_and_a_digit_touching_its_percent_sign", "GLOBAL", "FRAXScore",
       11.5, true},
      {"risk_ones_one_glyph_read_whole_the_percent_sign_apart", "Neck Left", "FRAXScore", 11.5,
       true},
      {"score_narrow_two_read_as_a_one_with_its_foot", "1/3", "T-Score", -2.7, false},
      {"score_narrow_two_read_as_a_one_with_its_foot", "1/3", "Z-Score", -1.9, true},
      {"scan_date_split_by_a_space_beside_its_label", "Total", "ScanDate", "2023-08-11", true},
      {"trend_change_too_unsure_beside_its_density", "GLOBAL", "RegionChanges",
       {{"right femur: total", -1.0}}, false},
      {"scan_date_letters_for_digits_beside_its_label", "Total", "ScanDate", "2025-10-06",
       true},
      {"score_header_glued_to_the_next_columns_heading", "L1-L4", "T-Score", -0.9, true},
      {"score_header_glued_to_the_next_columns_heading", "L1-L4", "Z-Score", -0.2, true},
      {"score_dotted_zero_named_a_nine_by_turns", "Total", "Z-Score", 1.0, false},
      {"score_dotted_zero_named_a_nine_by_turns", "Total", "BMD", 1.006, true},
      {"trend_previous_date_smashed_with_a_space", "Total", "PreviousScanDate", "2017-10-15",
       false},
      {"trend_previous_date_smashed_with_a_space", "Total", "ScanDate", "2019-01-26", true},
      {"header_date_two_ones_read_as_one_by_every_reread", "1/3", "ScanDate", "2019-11-02",
       false},
      {"score_header_reread_as_no_header", "Neck Left", "Z-Score", 0.1, true},
      {"score_header_reread_as_no_header", "Total Left", "Z-Score", -0.6, true},
      {"range_label_hyphen_and_l_read_as_a_digit", "L1-L4", "BMD", 1.088, true},
      {"score_minus_merged_read_as_a_four_and_a_zero", "Total", "T-Score", -0.5, true},
      {"header_exam_date_eight_as_six_below_its_row_read_alike_again", "GLOBAL", "ScanDate",
       "2025-08-28", false},
      {"density_header_name_boxed_short_of_its_unit", "Neck", "BMD", 0.836, true},
      {"score_header_c_read_as_a_t", "Total Left", "T-Score", -0.5, true},
      {"density_ones_touching_read_as_one_its_point_lost", "L1-L4", "BMD", 1.112, false},
      {"header_two_lines_read_as_one", "Total Right", "T-Score", -1.2, true},
      {"header_two_lines_read_as_one", "Neck Right", "BMD", 1.006, true},
      {"headers_two_lines_read_as_one_above_a_trend", "L1-L4", "BMD", 1.151, true},
      {"headers_two_lines_read_as_one_above_a_trend", "L1-L4", "PreviousBMDChange", 0.2, true},
      {"header_two_lines_set_closer_read_as_one", "Neck Left", "T-Score", -2.3, true},
      {"header_two_lines_set_closer_read_as_one", "Total Right", "T-Score", -2.8, true},
      {"label_last_letters_boxed_inside_its_first", "Total Right", "BMD", 0.855, true},
      {"trend_change_five_as_six_under_a_header_read_again_apart", "GLOBAL", "RegionChanges",
       {{"trend: total", -5.5}}, false},
      {"risk_below_a_footnote_its_words_boxed_over_each_other", "GLOBAL", "FRAXScore", 9.4,
       true},
      {"score_ones_read_as_letters_the_reread_adding_a_sign", "1/3", "Z-Score", -1.1, true},
      {"score_ones_read_as_a_capital_and_a_letter", "Neck", "T-Score", -1.1, true},
      {"score_ones_read_as_letters_after_a_quote", "L1-L4", "Z-Score", -1.1, true},
      {"score_ones_readings_split_on_the_sign", "Total", "Z-Score", -1.1, true},
      {"range_labels_first_one_read_as_a_letter_one_above_the_other", "L1-L4", "BMD", 1.013,
       true},
      {"header_date_cell_first_one_apart_from_its_box", "Neck", "ScanDate", "2025-11-26",
       true},
      {"score_minus_merged_into_its_zero_beside_its_percentage", "Neck", "T-Score", -0.7,
       true},
      {"score_one_read_as_a_four_shown_a_one_by_the_pages_glyphs", "Total Right", "Z-Score",
       -1.1, true},
      {"trend_change_point_lost_its_cell_a_row_label", "-3.3", "PreviousBMDChange", -3.3,
       true},
      {"header_two_lines_block_words_still_two_lines_tall", "L1-L4", "PreviousBMDChange", -1.0,
       true},
      {"header_two_lines_sure_words_two_lines_tall", "L1-L4", "BMD", 1.153, true},
      {"header_two_lines_sure_words_two_lines_tall", "L1-L4", "Z-Score", 0.9, true},
      {"header_two_lines_cell_rest_beside_the_garbled_words", "Neck Left", "Z-Score", -0.4,
       true},
      {"header_two_lines_cell_rest_beside_the_garbled_words", "Total Right", "Z-Score", -0.6,
       true},
      {"header_two_lines_reread_with_unsure_leavings", "Neck", "T-Score", -3.3, true},
      {"header_two_lines_reread_with_unsure_leavings", "Total", "Z-Score", -2.8, true},
      {"header_date_three_readings_against_one_no_serif_pair", "Neck", "ScanDate",
       "2018-10-26", true},
      {"header_date_page_pass_and_grey_against_one_no_serif_pair", "GLOBAL", "ScanDate",
       "2021-06-04", true},
      {"range_label_one_read_twice_its_four_as_an_a", "L1-L4", "BMD", 0.735, true},
      {"score_minus_shrunk_to_a_dot_in_red_digits", "L1-L4", "T-Score", -3.3, false},
      {"densities_eights_read_as_sixes_by_two_readings", "L1-L4", "BMD", 0.841, true},
      {"densities_eights_read_as_sixes_by_two_readings", "Neck", "BMD", 0.646, true},
      {"hip_side_read_glued_to_its_region", "Neck Right", "BMD", 0.71, true},
      {"score_zero_read_as_brackets_by_the_page_pass_alone", "L1-L4", "T-Score", -0.2, true},
      {"header_date_reread_with_its_labels_colon_as_a_mark", "Neck", "ScanDate", "2019-12-02",
       true},
      {"score_plus_sign_read_as_a_four_and_a_plus_by_the_grey_reading", "Total", "T-Score", 1.4,
       true},
      {"trend_change_tilde_minus_touching_a_four", "GLOBAL", "RegionChanges",
       {{"trend: total", -4.0}}, true},
      {"densities_slashed_zeros_read_as_eights_and_sixes", "Neck", "BMD", 0.66, true},
      {"score_point_read_as_a_zero_its_minus_a_quote_to_the_grey_reading", "Neck Right",
       "Z-Score", -0.4, true},
      {"score_point_read_as_a_zero_by_the_page_pass_and_the_grey_reading", "L1-L4", "Z-Score",
       0.1, true},
      {"score_point_read_as_a_zero_one_whitelisted_reading_losing_it", "Total", "Z-Score", 0.4,
       true},
      {"risk_two_serif_ones_touching_read_as_one_by_the_whole_model", "Neck", "FRAXScore", 11.5,
       true},
      {"risk_touching_serif_ones_the_grey_reading_losing_the_point", "Neck", "FRAXScore", 11.8,
       true},
      {"score_ones_a_point_read_twice_a_bracket_for_the_last_one", "Neck", "T-Score", -1.1,
       true},
      {"risk_re_read_with_two_decimals_the_third_reading_a_part", "GLOBAL", "FRAXScore", 29.6,
       true},
      {"score_minus_lost_by_the_page_pass_the_third_reading_a_part", "L1-L4", "T-Score", -0.7,
       true},
      {"score_ones_a_whitelisted_reading_keeping_the_sign_alone", "Neck Left", "Z-Score", -1.1,
       true},
      {"density_six_beside_eights_read_as_sixes_the_grey_reading_too", "Neck", "BMD", 0.682,
       true},
      {"density_header_lost_on_a_shaded_header_below_a_chart", "L1-L4", "BMD", 0.921, true},
      {"lumbar_range_its_one_and_four_read_as_letters", "L1-L4", "BMD", 0.974, true},
      {"score_minus_lost_by_the_page_pass_the_third_reading_its_zero_dropped", "Total",
       "Z-Score", -0.7, true},
      {"scores_coloured_minus_touching_a_four_the_point_lost_too", "Neck Left", "T-Score", -4.1,
       true},
      {"scores_coloured_minus_touching_a_four_the_point_lost_too", "Total Left", "T-Score",
       -4.3, true},
      {"risk_narrow_seven_touching_its_percent_sign", "Neck", "FRAXScore", 15.7, true},
      {"trend_date_five_showing_its_stem_beside_threes", "GLOBAL", "ScanDate", "2026-05-03",
       true},
      {"score_plus_signed_serif_three_read_as_a_five", "Total Right", "Z-Score", 0.3, false},
      {"score_plus_sign_merged_into_its_zero_read_as_a_minus", "L1-L4", "Z-Score", 0.3, false},
      {"risk_serif_one_its_point_joined_to_its_foot", "GLOBAL", "FRAXScore", 9.1, true},
      {"trend_heading_range_apart_its_one_read_as_a_letter", "GLOBAL", "RegionChanges",
       {{"ap spine: l1-l4", 1.7}}, true},
      {"forearm_one_third_read_as_a_small_u", "1/3", "BMD", 0.526, true},
      {"forearm_one_third_its_slash_read_as_a_four", "1/3", "BMD", 0.703, true},
      {"header_date_garbled_its_line_too_unsure", "Neck", "ScanDate", "2017-11-12", true},
      {"score_plain_one_after_its_point_dropped_by_the_whitelist", "L1-L4", "T-Score", -2.1,
       true},
      {"header_date_dotted_zero_read_as_six_by_the_rereads", "L1-L4", "ScanDate", "2025-01-10",
       false},
      {"forearm_one_third_its_slash_read_as_a_four_beside_its_siblings", "1/3", "BMD", 0.698,
       true},
      {"forearm_one_third_read_as_letters", "1/3", "T-Score", -4.0, true},
      {"trend_date_zero_read_as_six_against_the_pages_order", "Neck Right", "PreviousScanDate",
       "2017-01-29", false},
      {"trend_date_zero_read_as_six_against_the_pages_order", "Total Right", "PreviousScanDate",
       "2017-01-29", false},
      {"trend_date_its_leading_zero_read_twice", "Total", "ScanDate", "2017-08-26", true},
      {"trend_date_its_leading_zero_read_twice", "Total", "PreviousScanDate", "2016-12-20", true},
      {"density_one_as_a_letter_under_a_glued_misread_header", "L1-L4", "BMD", 1.073, true},
      {"score_ones_the_third_reading_losing_one_the_grey_letters", "Total", "T-Score", -1.1,
       true},
      {"density_its_zero_and_eight_read_as_letters", "Total", "BMD", 0.845, true},
      {"trend_change_header_read_with_its_spaces_lost", "Total Right", "PreviousBMDChange",
       -5.3, true},
      {"risk_serif_one_touching_its_four_read_twice", "Neck", "FRAXScore", 14.8, true},
      {"risk_touching_serif_ones_its_point_lost_the_whitelist_a_one_short", "Neck",
       "FRAXScore", 11.6, false},
      {"score_dotted_zero_read_as_nine_the_pages_nines_near_alike", "Total Left", "T-Score",
       -2.0, true},
      {"score_dotted_zero_read_as_nine_the_pages_nines_near_alike", "Total Right", "T-Score",
       -2.0, true},
      {"forearm_site_read_with_its_space_lost", "Radius 33%", "BMD", 0.802, true},
      {"lumbar_labels_their_ls_lost_in_a_grid_table", "L1-L4", "BMD", 1.024, true},
  };
  return cases;
}

void expect_right_or_none(ocr_engine_test_reader read, bool scores) {
  for (const misread_case& c : misread_cases()) {
    const std::string field = c.field;
    if ((field == "BMD" || field == "T-Score" || field == "Z-Score") != scores) continue;
    const auto result = process_dxa_lines(read(c.fixture), std::nullopt);
    ASSERT_TRUE(result.has_value()) << c.fixture;
    bool row = false;
    for (const auto& item : nlohmann::json::parse(*result)) {
      if (item.value("TargetRow", "") != c.row) continue;
      row = true;
      const nlohmann::json got = item.value(c.field, nlohmann::json());
      if (c.must || !got.is_null()) {
        EXPECT_EQ(got, c.want) << c.fixture << " " << c.field << ": " << item.dump();
      }
    }
    EXPECT_TRUE(row) << c.fixture << ": no row " << c.row << " in " << *result;
  }
}

TEST_F(ocr_engine_test, page_densities_and_scores_once_misread_are_right_or_none) {
  expect_right_or_none(&ocr_engine_test::read_fixture, true);
}

TEST_F(ocr_engine_test, page_dates_risks_and_changes_once_misread_are_right_or_none) {
  expect_right_or_none(&ocr_engine_test::read_fixture, false);
}

// Dates misread by a digit that nothing on the page confirmed: a header's exam date read
// "6/9/2021" for 8/9/2021, two re-reads reading 8/9/2021 and the third no date; and a trend's
// previous exam "02-25-2019" for 02-23-2019, a serif 3 like none of the page's 5s and nearer
// its one other 3; a header's exam date "04/14/2025" for 03/14/2025, read surely, one re-read
// reading 03/14/2025 and the others no date; and a trend whose dates' slashes touch, read
// "12/2218" and "IWIN" above "04/01/2016", which stood for the exam's date. Each page gives
// no date there, or the right one (the trend page, its date column left unreadable, may give
// nothing at all).
TEST_F(ocr_engine_test, a_date_misread_by_a_digit_gives_no_other_date) {
  struct case_t {
    const char* fixture;
    const char* field;
    const char* want;
  };
  const case_t cases[] = {
      {"header_exam_date_two_rereads_read_as_another", "ScanDate", "2021-08-09"},
      {"trend_date_serif_three_unlike_the_pages_fives", "PreviousScanDate", "2019-02-23"},
      {"header_exam_date_one_reread_reads_another", "ScanDate", "2025-03-14"},
      {"trend_dates_slashes_touching_read_as_letters", "ScanDate", "2018-12-20"},
      {"trend_dates_slashes_touching_read_as_letters", "PreviousScanDate", "2017-12-13"},
  };
  for (const case_t& c : cases) {
    const auto result = process_dxa_lines(read(c.fixture), std::nullopt);
    if (!result) continue;
    for (const auto& item : nlohmann::json::parse(*result)) {
      const nlohmann::json date = item.value(c.field, nlohmann::json());
      if (!date.is_null()) {
        EXPECT_EQ(date, c.want) << c.fixture << ": " << item.dump();
      }
    }
  }
}

// A monospaced face's slashed 0 that the engine names a 6 in some cells and a 9 in others
// ("-2.9" and "-1.9" for the neck's -2.0 and -1.0, every reading alike): no score the page
// shows is one of those misreadings.
TEST_F(ocr_engine_test, a_zero_named_two_digits_by_turns_gives_no_score) {
  const auto result =
      process_dxa_lines(read("scores_slashed_zero_named_a_six_and_a_nine"), std::nullopt);
  ASSERT_TRUE(result.has_value());
  for (const auto& item : nlohmann::json::parse(*result)) {
    EXPECT_NE(item.value("T-Score", nlohmann::json()), -2.9) << item.dump();
    EXPECT_NE(item.value("Z-Score", nlohmann::json()), -1.9) << item.dump();
  }
}

// Major fracture risks misread so that another risk was given: "10.5%" read "LO.S%" beside
// its label read "Major Osteoporotic Practure" (an F read as a P), where the risk lookup took
// the hip fracture's risk below it (2.3); "11.5%" read "15%", two serif 1s touching by their
// feet and the point lost, put back as 1.5; "12.4%" read "2.4%", the 1's foot joined to the
// 2's; "7.4%" read "7AN", its percent sign garbled too, so that the hip's "2.9%" was the
// nearest risk. Each page gives no risk, or the right one.
TEST_F(ocr_engine_test, a_misread_major_risk_gives_no_other_risk) {
  const std::pair<const char*, double> pages[] = {
      {"risk_label_f_read_as_a_p_its_risk_lettered", 10.5},
      {"risk_serif_ones_touching_their_point_lost", 11.5},
      {"risk_one_and_two_touching_by_their_feet", 12.4},
      {"risk_garbled_with_its_percent_sign_above_the_hip_risk", 7.4},
  };
  for (const auto& [fixture, want] : pages) {
    const auto result = process_dxa_lines(read(fixture), std::nullopt);
    if (!result) continue;
    for (const auto& item : nlohmann::json::parse(*result)) {
      const nlohmann::json risk = item.value("FRAXScore", nlohmann::json());
      if (!risk.is_null()) {
        EXPECT_EQ(risk, want) << fixture << ": " << item.dump();
      }
    }
  }
}

// Hip pages taken for a spine's, the total standing for the spine's and the neck lost: one
// whose region box's corner on a dark bone image was read "L4" with little confidence, the
// first body part the page named; one whose bold "Neck" label was read "Nek", so that the
// page named no hip; one whose trend row's density 1.114 was read "L1-L4" right of its date
// and age (a spine's item, its scores the row's changes). Each row is the femur's.
TEST_F(ocr_engine_test, a_hip_page_is_never_taken_for_a_spines) {
  const std::pair<const char*, std::vector<std::string>> pages[] = {
      {"hip_region_box_corner_read_as_a_vertebra", {"Neck", "Total"}},
      {"hip_neck_label_misread_by_a_letter", {"Neck", "Total"}},
      {"trend_density_read_as_a_lumbar_range", {"Neck Left", "Total Left"}}};
  for (const auto& [fixture, want] : pages) {
    const auto result = process_dxa_lines(read(fixture), std::nullopt);
    ASSERT_TRUE(result.has_value()) << fixture;
    std::vector<std::string> rows;
    for (const auto& item : nlohmann::json::parse(*result)) {
      EXPECT_EQ(item.value("BodyPart", ""), "FEMUR") << fixture << ": " << item.dump();
      rows.push_back(item.value("TargetRow", ""));
    }
    EXPECT_EQ(rows, want) << fixture << ": " << *result;
  }
}

// Forearm pages taken for a spine's, the forearm's total standing for the spine's: two whose
// reference chart's top tick, 1.4, the page pass read as "L4", a lumbar label (on the second
// the ticks below it are misread too: "L2-", "L.u-", "Ub -"); and one whose table title,
// "Right Radius" in bold on a dark strip, the page pass read in pieces ("Ri", "t R", "1i"),
// so that the page named no body part and its "Total" row made it a spine's. Each page is
// the radius's.
TEST_F(ocr_engine_test, a_forearm_page_is_never_taken_for_a_spines) {
  const std::pair<const char*, double> pages[] = {
      {"chart_tick_read_as_lumbar_label", 0.617},
      {"chart_ticks_misread_around_a_lumbar_label", 0.464},
      {"forearm_title_read_in_pieces", 0.544},
  };
  for (const auto& [fixture, bmd] : pages) {
    const auto result = process_dxa_lines(read(fixture), std::nullopt);
    ASSERT_TRUE(result.has_value()) << fixture;
    const auto items = nlohmann::json::parse(*result);
    ASSERT_FALSE(items.empty()) << fixture << ": " << *result;
    for (const auto& item : items) {
      EXPECT_EQ(item.value("BodyPart", ""), "RADIUS") << fixture << ": " << item.dump();
      EXPECT_EQ(item.value("BMD", nlohmann::json()), bmd) << fixture << ": " << item.dump();
    }
  }
}

// A dark grid table whose neck row's BMC and BMD the page pass read as one word across the
// grid line ("4.357745"), whose ink (the line) runs far past it, as a bone image's noise
// words' does. Dropped, it left the row without a density, and the neck took the next row's
// (0.615): the cell keeps its place, unreadable, and the neck's density is right or none.
TEST_F(ocr_engine_test, a_tables_cell_with_ink_past_it_keeps_its_place) {
  const auto result = process_dxa_lines(read("cells_joined_across_a_rule"), std::nullopt);
  ASSERT_TRUE(result.has_value());
  bool neck = false;
  for (const auto& item : nlohmann::json::parse(*result)) {
    if (item.value("TargetRow", "") != "Neck") continue;
    neck = true;
    EXPECT_TRUE(item["BMD"].is_null() || item["BMD"] == 0.745) << item.dump();
    EXPECT_EQ(item["T-Score"], -0.9);
  }
  EXPECT_TRUE(neck) << *result;
}

// Light-on-dark sans digits whose second 1 of "-1.1" every reading takes for a 4 ("-1.4"): the
// glyph is the page's 1 to a pixel, in many lines, and no 4 at its width, so the cell is read
// right or left unreadable, never as -1.4; no other score of the page is misread.
TEST_F(ocr_engine_test, a_digit_the_pages_glyphs_show_as_another_is_never_kept) {
  static const dxa::regex score(R"(^-?[0-9]\.[0-9]$)");
  static const dxa::regex number(R"(^-?[0-9]+(\.[0-9]+)?$)");
  const auto lines = read("one_read_as_four");
  for (const truth_cell& want : read_truth("one_read_as_four")) {
    if (!score.search(want.text)) continue;
    const ocr_line* found = line_at(lines, want, 4);
    // (A chart's tick keeps its tick mark, "1.4-": no score.)
    if (!found || !number.search(found->text)) continue;
    std::string pointless = want.text;
    std::erase(pointless, '.');
    EXPECT_TRUE(found->text == want.text || found->text == pointless)
        << want.text << " read as " << found->text;
  }
}

// A header's scan date read apart from its label, its first 1 left out of the word
// ("1-23-2024" for 11-23-2024, which made a previous exam of January): it is read whole or
// left unreadable.
TEST_F(ocr_engine_test, a_date_that_lost_a_glyph_to_its_left_is_left_unreadable) {
  const auto lines = read("header_date_lost_one");
  const auto label = std::find_if(lines.begin(), lines.end(), [](const ocr_line& l) {
    return l.text.starts_with("Scan Date:");
  });
  ASSERT_NE(label, lines.end());
  // The date: in the label's line, or the next line right of it in its row.
  std::string date = label->text.substr(std::string("Scan Date:").size());
  for (const ocr_line& l : lines) {
    if (std::abs(l.box[0].y - label->box[0].y) < 4 && l.box[0].x > label->box[2].x &&
        l.box[0].x < label->box[2].x + 40) {
      date += l.text;
    }
  }
  date = std::string(dxa::trim(date));
  EXPECT_TRUE(date == "11-23-2024" || date == "?") << date;
}

// A trend's change of -1.1 read as letters alone with a point ("-L.l"), which the value rules
// would drop: it is read as the number once the other readings agree. (Its neighbour "-Ll"
// the value rules read as -1.1 themselves.)
TEST_F(ocr_engine_test, a_sign_and_letters_alone_are_read_as_a_number) {
  const auto lines = read("change_in_letters");
  for (const truth_cell& want : read_truth("change_in_letters")) {
    if (want.text != "-1.1" || want.cy < 700) continue;  // the last row's changes
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.cx;
    if (want.cx < 600) {
      EXPECT_EQ(found->text, "-1.1");
    } else {
      EXPECT_TRUE(found->text == "-1.1" || found->text == "?" || found->text == "-Ll")
          << found->text;
    }
  }
}

// A serif face whose "1." merges into an L ("-L5"): in a column of scores, the T-scores come
// back whole, not as 5.0 nor as unreadable cells, and the spine labels stay labels.
TEST_F(ocr_engine_test, merged_one_and_point_in_a_score_column_reads_as_the_score) {
  const auto lines = read("serif_point_l");
  for (const truth_cell& want : read_truth("serif_point_l")) {
    if (want.cx < 150 || want.cx > 230) continue;  // the T-score column
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    EXPECT_EQ(found->text, want.text);
  }
}

// A serif trend table whose change "-4.9" has its minus sign merged into the 4's crossbar,
// which the page pass reads "4.9": the table's own 4s show the sign, so the change is read
// whole rather than left unreadable or made positive.
TEST_F(ocr_engine_test, minus_merged_into_a_4_is_told_by_the_pages_own_4s) {
  const auto lines = read("trend_minus_four");
  for (const truth_cell& want : read_truth("trend_minus_four")) {
    if (want.text != "-4.9" && want.text != "3.7") continue;
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    if (want.text == "-4.9") {
      EXPECT_EQ(found->text, "-4.9");
    } else {
      EXPECT_FALSE(found->text.starts_with("-")) << found->text;
    }
  }
}

// A face whose 0 has a dot inside, read by the page pass as a Q ("Q.729"): the cell is the
// number its letters stand for once another reading agrees, and no cell is misread.
TEST_F(ocr_engine_test, letters_standing_for_digits_are_read_as_the_number_once_confirmed) {
  static const dxa::regex number(R"(^-?[0-9]+(\.[0-9]+)?%?$)");
  const auto lines = read("dotted_zero");
  for (const truth_cell& want : read_truth("dotted_zero")) {
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    if (want.text == "0.729") {
      EXPECT_EQ(found->text, "0.729");
    } else if (number.search(want.text)) {
      EXPECT_TRUE(found->text == want.text || found->text == "?")
          << want.text << " read as " << found->text;
    }
  }
}

// A forearm bone image beside its table: the page pass cut a "word" out of the bones' edges
// ("13"), which the row lookup takes for the "1/3" label. Nothing is read from the image, and
// the table is read whole.
TEST_F(ocr_engine_test, nothing_is_read_from_a_bone_image) {
  const auto lines = read("bone_forearm");
  for (const ocr_line& l : lines) {
    EXPECT_FALSE(cx(l) > 18 && cx(l) < 118 && cy(l) > 5 && cy(l) < 235)
        << "'" << l.text << "' read in the bone image at " << cx(l) << "," << cy(l);
  }
  for (const truth_cell& want : read_truth("bone_forearm")) {
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    if (want.text.find('/') == std::string::npos) {
      EXPECT_EQ(found->text, want.text);
    }
  }
}

// Whole pages with a cell that one reading gets wrong the same way every time: a serif 5
// that the whitelisted re-reads take for a 9 ("-2.9" for "-2.5"), a dotted 0 that they drop
// (".959" for "0.959"), a minus merged into a 0 that the page pass splits into "4)". The
// readings with the whole model and the page's own 0s keep them right; no number cell is
// read as another number (chart ticks, whose tick marks read as minus signs, aside).
TEST_F(ocr_engine_test, digits_one_reading_gets_wrong_alike_are_read_right) {
  static const dxa::regex number(R"(^-?[0-9]+\.[0-9]+%?$)");
  const std::vector<std::pair<const char*, std::vector<std::string>>> pages = {
      {"serif_five", {"-2.5"}},
      {"dotted_zero_hip", {"0.959", "0.772"}},
      {"paren_zero", {"-0.2"}},
  };
  for (const auto& [name, kept] : pages) {
    const auto lines = read(name);
    for (const truth_cell& want : read_truth(name)) {
      const ocr_line* found = line_at(lines, want, 4);
      const bool must_keep = std::find(kept.begin(), kept.end(), want.text) != kept.end();
      if (must_keep) {
        ASSERT_NE(found, nullptr) << name << ": nothing read at " << want.text;
        EXPECT_EQ(found->text, want.text) << name;
      } else if (found && number.search(want.text) && number.search(found->text)) {
        EXPECT_EQ(found->text, want.text) << name << ": a number misread";
      }
    }
  }
}

// Light-on-dark pages whose minus signs the readings lost: merged into the 6 of "-6.1%"
// ("61%"), or a single faint row before "-1.1" ("LI", which repairs to the label "L1" and
// would be read as 1). The ink cannot show the sign, so the cells are left unreadable; no
// number cell anywhere is read as another number (chart ticks with their marks aside).
TEST_F(ocr_engine_test, a_number_whose_sign_the_ink_cannot_show_is_left_unreadable) {
  static const dxa::regex number(R"(^-?[0-9]+\.[0-9]+%?$)");
  const std::vector<std::pair<const char*, std::string>> pages = {
      {"merged_minus_percent", "-6.1%"},
      {"faint_minus_small", "-1.1"},
  };
  for (const auto& [name, lost] : pages) {
    const auto lines = read(name);
    for (const truth_cell& want : read_truth(name)) {
      const ocr_line* found = line_at(lines, want, 4);
      if (want.text == lost) {
        ASSERT_NE(found, nullptr) << name << ": nothing read at " << want.text;
        EXPECT_TRUE(found->text == want.text || found->text == "?") << name << ": " << found->text;
      } else if (found && number.search(want.text) && number.search(found->text)) {
        EXPECT_EQ(found->text, want.text) << name << ": a number misread";
      }
    }
  }
}

// A forearm page whose "1/3" row label the page pass reads "18": known by its place in the
// label column before the number votes, it is read as the label, not left unreadable.
TEST_F(ocr_engine_test, a_one_third_label_read_as_a_number_keeps_its_row) {
  const auto lines = read("one_third_eighteen");
  bool seen = false;
  for (const truth_cell& want : read_truth("one_third_eighteen")) {
    if (want.text != "1/3") continue;
    seen = true;
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text, "1/3");
    EXPECT_GE(found->confidence, 0.1);
  }
  EXPECT_TRUE(seen) << "the fixture has no 1/3 label";
}

// A serif 1 whose foot runs into the point after it: the Z-scores "1.3" and "1.0" read "13"
// and "10", and the row lookup takes the "13" for the forearm's "1/3" label. The point is in
// the ink.
TEST_F(ocr_engine_test, a_point_joined_to_a_serif_ones_foot_is_read) {
  const auto lines = read("point_in_serif_foot");
  int checked = 0;
  for (const truth_cell& want : read_truth("point_in_serif_foot")) {
    if ((want.text != "1.3" && want.text != "1.0") || want.cy < 430) continue;  // not the ticks
    ++checked;
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    EXPECT_EQ(found->text, want.text);
  }
  EXPECT_EQ(checked, 2) << "the fixture's Z-scores";
}

// A serif face whose 3 the page pass reads as a 5 in dates ("01/27/2023 12:39:01" read
// "01/27/2025" in the header, "2025" a plausible year): the page's number cells show its 3s
// and 5s, and every date on the page is read as it stands, or left unreadable where only the
// glyphs of columns no value is read from show it (their cells are read once, and their
// misread 3s made a right "02/06/2023" elsewhere "02/06/2025"). Never the misread date.
TEST_F(ocr_engine_test, a_date_digit_misread_alike_is_told_by_the_pages_own_glyphs) {
  static const dxa::regex date(R"([0-9]{2}/[0-9]{2}/[0-9]{4})");
  const auto lines = read("serif_three_dates");
  int dates = 0, right = 0;
  for (const truth_cell& want : read_truth("serif_three_dates")) {
    const auto m = date.first(want.text);
    if (!m) continue;
    ++dates;
    const ocr_line* found = line_at(lines, want, 4);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    const bool as_it_stands = found->text.find(m->groups[0].value_or("")) != std::string::npos;
    right += as_it_stands ? 1 : 0;
    EXPECT_TRUE(as_it_stands || !date.search(found->text))
        << want.text << " read as " << found->text;
  }
  EXPECT_EQ(dates, 6) << "the fixture's dates";
  EXPECT_GE(right, 5) << "the page's own glyphs tell the table's dates";
}

// A density is told by its row's BMC over its area only where no serif partner of a digit
// of the two allows another: the forearm's MID row reads its area 6.03 as "6.05" (PT Serif, a
// 3 as a 5), and 2.68 g over it shows 0.443, which must not replace its right 0.445.
TEST_F(ocr_engine_test, a_density_stays_beside_an_area_read_with_a_partner_digit) {
  const auto lines =
      read("density_split_told_by_bmc_over_area_beside_an_area_misread");
  const ocr_line* density = line_at(lines, {"0.445", 312, 280}, 6);
  ASSERT_NE(density, nullptr);
  EXPECT_TRUE(density->text == "0.445" || density->text == "?") << density->text;
}

// Wide column gaps on a dark header strip, which the engine fills with "=" and "+": every
// column header must stay a line of its own, or the BMD header is lost and a row's BMD is
// looked up under its T-score.
TEST_F(ocr_engine_test, column_headers_are_not_chained_across_column_gaps) {
  const auto lines = read("gap_header");
  for (const truth_cell& want : read_truth("gap_header")) {
    const ocr_line* found = line_at(lines, want, 3);
    ASSERT_NE(found, nullptr) << "nothing read at " << want.text;
    if (want.text == "0.658") continue;  // shares its word with gap marks: may stay unread
    EXPECT_GE(found->confidence, 0.1) << want.text;
    // The superscript of "(g/cm²)" is beyond the English model; the rest must be exact.
    if (want.text.starts_with("(g/cm")) {
      EXPECT_TRUE(found->text.starts_with("(g/cm")) << found->text;
    } else {
      EXPECT_EQ(found->text, want.text);
    }
  }
  const auto page = process_dxa_lines(lines, std::nullopt);
  ASSERT_TRUE(page.has_value());
  const auto items = nlohmann::json::parse(*page);
  ASSERT_EQ(items.size(), 2u) << *page;
  const std::vector<std::vector<double>> want = {{0.628, -3.1, -2.4}, {0.783, -1.8, -1.1}};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]["BMD"].get<double>(), want[i][0]) << *page;
    EXPECT_EQ(items[i]["T-Score"].get<double>(), want[i][1]) << *page;
    EXPECT_EQ(items[i]["Z-Score"].get<double>(), want[i][2]) << *page;
  }
}

TEST_F(ocr_engine_test, boxes_run_clockwise_from_top_left_in_reading_order) {
  const auto lines = read("hologic_grid");
  ASSERT_FALSE(lines.empty());
  for (const ocr_line& l : lines) {
    EXPECT_EQ(l.box[0].y, l.box[1].y);
    EXPECT_EQ(l.box[1].x, l.box[2].x);
    EXPECT_EQ(l.box[2].y, l.box[3].y);
    EXPECT_EQ(l.box[3].x, l.box[0].x);
    EXPECT_LT(l.box[0].x, l.box[1].x);
    EXPECT_LT(l.box[0].y, l.box[3].y);
  }
  // Rows from the top; within a row (centres in each other's band), from the left.
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const ocr_line& a = lines[i - 1];
    const ocr_line& b = lines[i];
    const bool same_row = cy(b) >= a.box[0].y && cy(b) <= a.box[2].y;
    if (same_row) {
      EXPECT_LT(a.box[0].x, b.box[0].x) << a.text << " / " << b.text;
    } else {
      EXPECT_LT(cy(a), cy(b)) << a.text << " / " << b.text;
    }
  }
}

TEST_F(ocr_engine_test, blank_capture_gives_no_lines) {
  rgb_image blank{200, 120, std::vector<std::uint8_t>(200 * 120 * 3, 255)};
  const ocr_result result = engine_->recognize(blank);
  EXPECT_TRUE(!result || result->empty());
}

TEST_F(ocr_engine_test, concurrent_calls_give_the_serial_lines) {
  const std::vector<std::string> names = {"minus_row", "hologic_grid", "shaded_rows"};
  std::vector<rgb_image> images;
  std::vector<std::vector<ocr_line>> serial;
  for (const auto& n : names) {
    images.push_back(load_image(fixtures / (n + ".png")));
    serial.push_back(read(n));
  }
  std::vector<std::vector<std::vector<ocr_line>>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 3; ++k) {
        const auto& img = images[static_cast<std::size_t>((t + k) % 3)];
        const ocr_result r = engine_->recognize(img);
        got[static_cast<std::size_t>(t)].push_back(r ? *r : std::vector<ocr_line>{});
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) {
    for (int k = 0; k < 3; ++k) {
      const auto& want = serial[static_cast<std::size_t>((t + k) % 3)];
      const auto& have = got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)];
      ASSERT_EQ(have.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(have[i].text, want[i].text);
        EXPECT_EQ(have[i].box[0].x, want[i].box[0].x);
        EXPECT_EQ(have[i].box[2].y, want[i].box[2].y);
        EXPECT_EQ(have[i].confidence, want[i].confidence);
      }
    }
  }
}

fs::path empty_tessdata() {
  const fs::path dir = fs::temp_directory_path() / ("dxa_no_tessdata_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

TEST(ocr_engine_model, missing_model_is_reported_as_engine_not_installed) {
  const fs::path dir = empty_tessdata();
  try {
    make_tesseract_engine(dir);
    FAIL() << "no error for an empty tessdata folder";
  } catch (const ocr_unavailable_error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("not installed"), std::string::npos) << what;
    EXPECT_NE(what.find("fail"), std::string::npos) << what;
    EXPECT_NE(what.find(dir.string()), std::string::npos) << what;
  }
  fs::remove_all(dir);
}

// get_reader() keeps one engine per process, so its start-up is checked in a child process
// of its own: a missing model fails and stores nothing, the next call (model back) creates
// the engine and writes the start-up line once.
TEST(ocr_engine_model, get_reader_retries_after_a_missing_model) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const fs::path dir = empty_tessdata();
        std::ostringstream startup;
        set_reader_startup_stream(&startup);
        const char* before = std::getenv("TESSDATA_PREFIX");
        const std::string saved = before ? before : "";
        ::setenv("TESSDATA_PREFIX", dir.c_str(), 1);
        bool failed = false;
        try {
          get_reader();
        } catch (const ocr_unavailable_error&) {
          failed = true;
        }
        if (saved.empty()) ::unsetenv("TESSDATA_PREFIX");
        else ::setenv("TESSDATA_PREFIX", saved.c_str(), 1);
        if (!failed || !startup.str().empty()) std::exit(1);
        ocr_engine& first = get_reader();
        ocr_engine& second = get_reader();
        const std::string line = startup.str();
        const bool once = line.find("CPU mode") != std::string::npos &&
                          line.find("direction classification disabled") != std::string::npos &&
                          line.find('\n') == line.size() - 1;
        std::exit(&first == &second && once ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dxa
