// OCR lines to annotations, cleaning, the similarity ratio, label matching and cell lookup.
#include <gtest/gtest.h>

#include "dxa_parser/annotations.hpp"
#include "parser_support.hpp"

namespace dxa {
namespace {

using test::ann;
using test::at;
using test::box_line;

// Two of the four lines drop out: one is blank after trimming, whatever its confidence of 0.99,
// and one lies below the floor. The rest keep their input order, which matters because the column
// and cell lookups settle ties in favour of the earlier annotation.
TEST(ParseOcrData, KeepsTrimmedTextsAboveTheConfidenceFloorInOrder) {
  const std::vector<ocr_line> lines = {
      box_line("  Neck Left \t", 40, 140, 130, 160, 0.5),
      box_line("   ", 0, 0, 10, 10, 0.99),  // white space only
      box_line("0.812", 230, 141, 280, 159, 0.09),
      box_line("-1.6", 400, 141, 440, 159, 0.1),  // exactly the floor passes
  };
  const auto anns = parse_ocr_data(lines);
  ASSERT_EQ(anns.size(), 2u);
  EXPECT_EQ(anns[0].desc, "Neck Left");
  EXPECT_EQ(anns[0].cx, 85);
  EXPECT_EQ(anns[0].cy, 150);
  // The box is stored as x min, x max, y min, y max, while box_line takes two corners as x, y, x,
  // y. So 40, 140, 130, 160 goes in and 40, 130, 140, 160 comes out.
  EXPECT_EQ(anns[0].bbox, (std::array<double, 4>{40, 130, 140, 160}));
  EXPECT_EQ(anns[1].desc, "-1.6");
}

// No corner can be taken for the top left one. Each side is the smallest or largest value over all
// four corners: x runs from 20 to 110 and y from 95 to 125, which puts the centre at (65, 110).
TEST(ParseOcrData, TiltedOrReorderedCornersGiveTheEnclosingUprightBox) {
  ocr_line tilted{{{{110, 95}, {30, 100}, {100, 125}, {20, 120}}}, "Total", 0.9};
  const auto anns = parse_ocr_data({tilted});
  ASSERT_EQ(anns.size(), 1u);
  EXPECT_EQ(anns[0].bbox, (std::array<double, 4>{20, 110, 95, 125}));
  EXPECT_EQ(anns[0].cx, 65);
  EXPECT_EQ(anns[0].cy, 110);
}

TEST(CleanText, KeepsOnlyAsciiLettersAndDigitsLowerCased) {
  // Cleaning lets differently printed labels compare equal, but also merges some, such as "1/3"
  // with "13". The superscript two is deleted, not turned into a 2, so this header does not
  // contain a label ending in cm2. Lower-casing by Unicode rules would turn the Kelvin sign into a
  // k.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"BMD (g/cm\u00b2)", "bmdgcm"}, {"1/3", "13"},  {"33%", "33"},  {"L1 - L4", "l1l4"},
      {"%/()-", ""},                   {"\u212aelvin", "elvin"},  // the Kelvin sign is deleted
      {"N\u00e9ck", "nck"},            {"T-Score", "tscore"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clean_text(in), out) << in;
}

TEST(SimilarityRatio, MatchesTheWorkedRatios) {
  struct row {
    const char* text;
    const char* label;
    double ratio;
  };
  // The ratio is twice the number of matched characters over the summed lengths of the cleaned
  // texts. "necklett" and "neckleft" share "neckle" and the last "t", so it is 2 * 7 / 16. Two
  // empty texts have no length to divide by and count as equal.
  const row rows[] = {
      {"Neck Lett", "Neck Left", 14.0 / 16},  {"Upper Neek", "Upper Neck", 16.0 / 18},
      {"Z-score", "T-score", 10.0 / 12},      {"BMD (g/cm\u00b2)", "BMD[g/cm2]", 12.0 / 13},
      {"L1-L3", "L1-L4", 0.75},               {"Neck", "Neck Left", 8.0 / 12},
      {"13", "1/3", 1.0},                     {"", "", 1.0},
      {"", "Neck", 0.0},                      {"xyz", "abc", 0.0},
  };
  for (const auto& r : rows)
    EXPECT_DOUBLE_EQ(similarity_ratio(clean_text(r.text), clean_text(r.label)), r.ratio) << r.text;
}

TEST(SimilarityRatio, TieBreaksOnEarliestBlockInTheFirstText) {
  // Both "aa" and "ba" are longest common blocks. Scanning "aaba" first takes "aa" and leaves one
  // more "a" to match, 2 * 3 / 8. With the arguments swapped "ba" comes first and leaves nothing,
  // 2 * 2 / 8, so argument order is part of the contract.
  EXPECT_DOUBLE_EQ(similarity_ratio("aaba", "baaa"), 0.75);
  EXPECT_DOUBLE_EQ(similarity_ratio("baaa", "aaba"), 0.5);
}

TEST(SimilarityRatio, NoCharacterIsTreatedAsJunk) {
  // A long text full of one frequent character still counts every match.
  const std::string a(250, 'a');
  const std::string b = std::string(200, 'a') + "b";
  EXPECT_DOUBLE_EQ(similarity_ratio(a, b), 400.0 / 451);
}

// The worked page: header row, two femur rows and a change header further down.
std::vector<annotation> worked_page() {
  // The helper takes x min, x max, y min, y max. The last entry contains "BMD" as well, so a
  // search for the BMD column finds two candidates and the row position has to decide between
  // them.
  return {
      ann("Region", 40, 110, 100, 120),
      ann("BMD (g/cm\u00b2)", 200, 310, 100, 120),
      ann("Young-Adult T-score", 330, 520, 100, 120),
      ann("Z-score", 560, 630, 100, 120),
      ann("Neck Left", 40, 130, 140, 160),
      ann("0.812", 230, 280, 141, 159),
      ann("-1.6", 400, 440, 141, 159),
      ann("-0.4", 575, 615, 141, 159),
      ann("Total Left", 40, 140, 170, 190),
      ann("0.905", 230, 280, 171, 189),
      ann("BMD Change vs Previous", 400, 620, 300, 320),
  };
}

TEST(FindAllMatches, WorkedExampleHeaders) {
  const auto anns = worked_page();
  // The first label would reach a ratio of 12/13 here, above 0.85, yet the third one names the
  // match. Containment is therefore tried over the whole label list before any ratio, and it
  // replaces the text by the label.
  const auto bmds = find_all_matches({"BMD[g/cm2]", "BMD(g/cm2)", "BMD(g/cm)", "BMD"}, anns, 0.85, true, false);
  ASSERT_EQ(bmds.size(), 2u);
  EXPECT_EQ(bmds[0].desc, "BMD(g/cm)");
  EXPECT_EQ(bmds[0].cx, 255);
  EXPECT_EQ(bmds[0].cy, 110);
  EXPECT_EQ(bmds[1].desc, "BMD");
  EXPECT_EQ(bmds[1].cx, 510);
  EXPECT_EQ(bmds[1].cy, 310);

  // The floor of 0.9 keeps the two score columns apart, since "Z-score" against "T-score" already
  // reaches 10/12, about 0.83.
  const auto ts = find_all_matches({"T-score", "Tscore"}, anns, 0.9, true, false);
  ASSERT_EQ(ts.size(), 1u);
  EXPECT_EQ(ts[0].desc, "T-score");
  EXPECT_EQ(ts[0].cx, 425);
  const auto zs = find_all_matches({"Z-score", "Zscore"}, anns, 0.9, true, false);
  ASSERT_EQ(zs.size(), 1u);
  EXPECT_EQ(zs[0].desc, "Z-score");
  EXPECT_EQ(zs[0].cx, 595);
}

TEST(FindAllMatches, ChangeHeadersGetASyntheticCentre) {
  const auto anns = worked_page();
  const auto q1 = find_all_matches({"Change vs Previous (%)", "Previous (%)", "Previous(%)"}, anns, 0.75, true, true);
  ASSERT_EQ(q1.size(), 1u);
  EXPECT_EQ(q1[0].desc, "Change vs Previous (%)");
  // The 4 is where "Change" starts in the uncleaned text, and the 8 is half of the 16 characters
  // left after cleaning the label. The shift moves the centre from the middle of the whole header
  // to the part that names the column.
  EXPECT_DOUBLE_EQ(q1[0].cx, 520);  // char_width 220 / 22 = 10; 400 + 10 * (4 + 8)
  EXPECT_EQ(q1[0].cy, 310);
  EXPECT_EQ(q1[0].bbox, anns.back().bbox);
  const auto q2 = find_all_matches({"BMD Change vs Previous", "Change vs Previous"}, anns, 0.8, true, true);
  ASSERT_EQ(q2.size(), 1u);
  EXPECT_EQ(q2[0].desc, "BMD Change vs Previous");
  EXPECT_DOUBLE_EQ(q2[0].cx, 495);  // 400 + 10 * (0 + 9.5)
}

TEST(FindAllMatches, SubstringEdgeCases) {
  // The second occurrence of the label does not move the centre; every character counts for
  // the width, and positions are counted in characters, not bytes.
  auto twice = find_all_matches({"abc"}, {ann("abc abc", 0, 70, 0, 10)}, 0.9, true, true);
  ASSERT_EQ(twice.size(), 1u);
  // Seven characters over 70 px give 10 px each, and half of the three label characters is 1.5.
  EXPECT_DOUBLE_EQ(twice[0].cx, 15);
  auto accented = find_all_matches({"abc"}, {ann("\u00e9\u00e9abc", 0, 50, 0, 10)}, 0.9, true, true);
  ASSERT_EQ(accented.size(), 1u);
  EXPECT_DOUBLE_EQ(accented[0].cx, 35);  // p = 2 characters in, width 10 per character
  // A zero-width box puts the synthetic centre on its left edge.
  auto flat = find_all_matches({"Previous (%)"}, {ann("Previous (%)", 300, 300, 0, 10)}, 0.75, true, true);
  ASSERT_EQ(flat.size(), 1u);
  EXPECT_EQ(flat[0].cx, 300);
  // Without the shift the centre stays even in substring mode.
  auto kept = find_all_matches({"abc"}, {ann("xx abc", 0, 60, 0, 10)}, 0.9, true, false);
  ASSERT_EQ(kept.size(), 1u);
  // With the shift the centre would be 10 * (3 + 1.5) = 45 instead of the box middle.
  EXPECT_EQ(kept[0].cx, 30);
  EXPECT_EQ(kept[0].desc, "abc");
}

// The second label equals the text exactly and still loses, so callers decide by list order which
// name a match gets.
TEST(FindAllMatches, FirstLabelFoundWinsOverRatiosAndLongerLabels) {
  // A label found earlier in the list names the match, even when a later one is longer.
  const auto m = find_all_matches({"Previous (%)", "Change vs Previous (%)"},
                                  {ann("Change vs Previous (%)", 0, 220, 0, 10)}, 0.75, true, false);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].desc, "Previous (%)");
}

TEST(FindAllMatches, RatioModeAndShortLabels) {
  const std::vector<annotation> anns = {
      ann("13", 0, 20, 0, 10),     ann("33", 0, 20, 20, 30),    ann("%%", 0, 20, 40, 50),
      ann("L1-L3", 0, 50, 60, 70), ann("Neck Lett", 0, 90, 80, 90),
  };
  // "1/3" cleans to 2 characters: never a substring, but equal cleaned texts give 1.0.
  auto thirds = find_all_matches({"1/3"}, {ann("x13x", 0, 40, 0, 10), anns[0]}, 0.9, true, true);
  // "x13x" contains "13" but is left out: labels this short are compared by ratio alone, and 2 * 2
  // / 6 is below 0.9.
  ASSERT_EQ(thirds.size(), 1u);
  EXPECT_EQ(thirds[0].desc, "13");
  auto pct = find_all_matches({"33%"}, anns, 0.9);
  ASSERT_EQ(pct.size(), 1u);
  EXPECT_EQ(pct[0].desc, "33");
  // An empty cleaned text matches nothing.
  EXPECT_TRUE(find_all_matches({"Neck"}, {anns[2]}, 0.0).empty());
  // min_ratio is inclusive.
  EXPECT_EQ(find_all_matches({"L1-L4"}, anns, 0.75).size(), 1u);
  EXPECT_TRUE(find_all_matches({"L1-L4"}, anns, 0.9).empty());
  // Ratio mode returns the annotation unchanged, whichever label scored.
  auto neck = find_all_matches({"Neck Right", "Neck Left"}, anns, 0.85);
  ASSERT_EQ(neck.size(), 1u);
  // The misread text survives in ratio mode, whereas a contained label would have replaced it.
  // Code that compares desc with a label must allow for both.
  EXPECT_EQ(neck[0].desc, "Neck Lett");
}

TEST(GetNearestCol, ChoosesTheClosestHeaderLineAboveTheRow) {
  const std::vector<annotation> cols = {at("A", 255, 110), at("B", 510, 310)};
  // Header B lies below the row at y 310, so a table further down the page cannot claim this row.
  const auto c = get_nearest_col(cols, {85, 150});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->desc, "A");
  EXPECT_FALSE(get_nearest_col({}, {85, 150}));
}

TEST(GetNearestCol, BoundsAndTies) {
  struct row {
    const char* what;
    std::vector<annotation> cols;
    position row;
    const char* want;
  };
  // Two filters run first: cx must exceed the row's cx - 60, and cy must be below the row's cy +
  // 10. A filter that would leave no header is ignored. Among the rest the smallest vertical
  // distance wins; horizontal distance plays no part, as the tie between cx 200 and 300 shows.
  const std::vector<row> rows = {
      {"cx exactly row cx - 60 is left out", {at("left", 40, 95), at("right", 200, 60)}, {100, 100}, "right"},
      {"all left of the row: all count", {at("far", 10, 60), at("near", 20, 90)}, {200, 100}, "near"},
      {"cy exactly row cy + 10 is not above", {at("below", 200, 110), at("above", 200, 50)}, {100, 100}, "above"},
      {"all below: the nearest below", {at("lower", 200, 160), at("low", 200, 130)}, {100, 100}, "low"},
      {"equal distance: the earlier", {at("first", 200, 80), at("second", 300, 80)}, {100, 100}, "first"},
      {"equal distance above and below", {at("up", 200, 95), at("down", 200, 105)}, {100, 100}, "up"},
      {"row cx 0 admits cx above -60", {at("in", -59, 50), at("out", -60, 99)}, {0, 100}, "in"},
  };
  for (const auto& r : rows) {
    const auto c = get_nearest_col(r.cols, r.row);
    ASSERT_TRUE(c) << r.what;
    EXPECT_EQ(c->desc, r.want) << r.what;
  }
}

TEST(FindIntersection, WorkedExampleCells) {
  const auto anns = worked_page();
  const auto bmd = find_all_matches({"BMD[g/cm2]", "BMD(g/cm2)", "BMD(g/cm)", "BMD"}, anns, 0.85, true, false);
  const auto ts = find_all_matches({"T-score", "Tscore"}, anns, 0.9, true, false);
  const position neck{85, 150};
  // The lookup aims at the point with the header's x and the row's y, here (255, 150).
  EXPECT_EQ(find_intersection(neck, get_nearest_col(bmd, neck), anns), "0.812");
  EXPECT_EQ(find_intersection(neck, get_nearest_col(ts, neck), anns), "-1.6");
  EXPECT_FALSE(find_intersection(std::nullopt, bmd[0], anns));
  EXPECT_FALSE(find_intersection(neck, std::nullopt, anns));
}

TEST(FindIntersection, WindowDistanceAndHeaderExclusion) {
  const annotation col = at("T-score", 300, 100);
  const annotation header_near_row = at("T-score", 300, 195);
  struct row {
    const char* what;
    annotation col;
    position row;
    std::vector<annotation> anns;
    std::optional<std::string> want;
  };
  // The target is (300, 200) in the first rows. A cell 10 px below it loses to one 25 px to the
  // right, so vertical offset costs more than horizontal. The window ends are inclusive, but the 5
  // px header exclusion is strict and needs the identical text.
  const std::vector<row> rows = {
      {"row line beats column centre below", col, {50, 200}, {at("below", 300, 210), at("right", 325, 200)}, "right"},
      {"offsets of exactly 120 and 30 are inside", col, {50, 200}, {at("edge", 420, 230)}, "edge"},
      {"just outside the window", col, {50, 200}, {at("x", 420.5, 200), at("y", 300, 230.5)}, std::nullopt},
      {"equal distances: the earlier", col, {50, 200}, {at("first", 290, 200), at("second", 310, 200)}, "first"},
      {"header text within 5 px of the header is skipped", header_near_row, {100, 200},
       {at("T-score", 300, 196), at("-2.5", 300, 210)}, "-2.5"},
      {"the same text 5 px off the header stays", header_near_row, {100, 200},
       {at("T-score", 300, 200), at("-2.5", 300, 210)}, "T-score"},
      {"a longer header text competes", header_near_row, {100, 200},
       {at("Young-Adult T-score", 300, 196), at("-2.5", 300, 210)}, "Young-Adult T-score"},
      {"the row label is a candidate", col, {200, 100}, {at("Neck", 200, 100)}, "Neck"},
      {"nothing near", col, {50, 200}, {}, std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(find_intersection(r.row, r.col, r.anns), r.want) << r.what;
}

}  // namespace
}  // namespace dxa
