// Scan date, FRAX score, changes against the previous examination, the global page item, the
// region match rule and the JSON text of page results.
#include <gtest/gtest.h>

#include "dxa_parser/region_match.hpp"
#include "parser_support.hpp"

namespace dxa {
namespace {

using test::cell;
using test::page_json;

// A GE Lunar spine page with its trend table below: the L1-L4 row of the results table, then
// per exam a date, the BMD and the change.
std::vector<ocr_line> spine_page() {
  // The cells at y 110 and 150 form the results table and those from y 250 down form the trend
  // table. The printed date at y 20 is a third date on the page: newer than the 2021 exam but far
  // from the trend rows. Tests below use it to tell a date found near the scan date from one
  // picked merely because it is the latest remaining.
  return {
      cell("Region", 75, 110),      cell("BMD (g/cm\u00b2)", 255, 110), cell("T-score", 425, 110),
      cell("Z-score", 595, 110),    cell("L1-L4", 85, 150),             cell("1.050", 255, 150),
      cell("-1.2", 420, 150),       cell("0.3", 595, 150),              cell("Trend: L1-L4", 100, 250),
      cell("Measured", 100, 270),   cell("BMD (g/cm\u00b2)", 300, 270), cell("Change vs Previous (%)", 500, 270),
      cell("04/17/2023", 100, 300), cell("1.050", 300, 300),            cell("-2.1", 470, 300),
      cell("03/01/2021", 100, 320), cell("1.072", 300, 320),            cell("Printed 05/05/2022", 900, 20),
  };
}

// The latest date, 2023-04-17, becomes the scan date. 2022-05-05 is the next latest, yet
// 2021-03-01 wins because it stands 20 px below the scan date in the trend table. Comparing the
// whole text also fixes key order, indentation and number forms, such as 1.050 written as 1.05.
TEST(PageContext, TrendTableGivesChangeAndNearbyPreviousDate) {
  const auto text = process_dxa_lines(spine_page(), std::nullopt);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"([
  {
    "Manufacturer": "GE_LUNAR",
    "BodyPart": "AXIAL",
    "TargetRow": "L1-L4",
    "BMD": 1.05,
    "T-Score": -1.2,
    "Z-Score": 0.3,
    "ScanDate": "2023-04-17",
    "PreviousBMDChange": -2.1,
    "PreviousScanDate": "2021-03-01"
  }
])");
}

TEST(PageContext, OlderDateJustAboveTheScanDateIsNotNearby) {
  auto page = spine_page();
  // All four corners move by the same amount, so the box stays upright and its centre goes from
  // 320 to 294. The change at y 300 stays in the scan date's row and is still read as -2.1; the
  // previous date alone falls back.
  for (auto& l : page)
    if (l.text == "03/01/2021")
      for (auto& p : l.box) p.y -= 26;  // cy 294: 6 px above the scan date
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  EXPECT_EQ((*items)[0]["PreviousScanDate"], "2022-05-05");  // the latest other date
  EXPECT_EQ((*items)[0]["PreviousBMDChange"], -2.1);
}

// The header moves from y 270 to 331, which is 31 px below the scan date's row at 300, so -2.1 no
// longer counts as a change. The 2021 date has not moved, but without the change header the nearby
// date is not used either and the latest other date is taken.
TEST(PageContext, NoChangeHeaderAboveTheDateRowReadsNoChange) {
  auto page = spine_page();
  for (auto& l : page)
    if (l.text == "Change vs Previous (%)")
      for (auto& p : l.box) p.y += 61;  // cy 331: more than 30 px below the date row
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  EXPECT_FALSE((*items)[0].contains("PreviousBMDChange"));
  EXPECT_EQ((*items)[0]["PreviousScanDate"], "2022-05-05");
}

TEST(PageContext, PageWithOneDateHasNoPreviousExam) {
  auto page = spine_page();
  // Both other dates must go, since either one would serve as the previous exam. What remains is
  // one date seen twice, and a repeat of the scan date is no earlier exam. Without a previous date
  // the change is left out as well.
  std::erase_if(page, [](const ocr_line& l) { return l.text == "03/01/2021" || l.text.starts_with("Printed"); });
  page.push_back(cell("04/17/2023", 700, 20));  // the same date again
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  const auto& item = (*items)[0];
  EXPECT_EQ(item["ScanDate"], "2023-04-17");
  EXPECT_FALSE(item.contains("PreviousScanDate"));
  EXPECT_FALSE(item.contains("PreviousBMDChange"));  // although -2.1 was read
}

// A femur page without a results row: what it shows becomes the global page item.
std::vector<ocr_line> change_only_page(double first_date_y, double second_date_y) {
  // No BMD or T-score column exists here, so no results item is built and the page context has to
  // carry the output. The scan date appears twice, each time with its own change, and the callers
  // vary the two heights against the "Neck" label at y 250 and the "Total" label at y 300.
  return {
      cell("Neck", 100, 250),
      cell("Total", 700, 300),
      cell("Change vs Previous (%)", 500, 270),  // synthetic centre 470
      cell("04/17/2023", 100, first_date_y),
      cell("-2.1", 470, first_date_y),
      cell("04/17/2023", 100, second_date_y),
      cell("-3.4", 470, second_date_y),
      cell("03/01/2021", 100, 380),
  };
}

// A change takes the name of the lowest region label above its date row: at y 295 that is "Neck"
// (250), at 305 it is "Total" (300). The band numbers agree with y divided by 30 and rounded down,
// so 295 gives 9 and 305 gives 10. Rows at 301 and 329 both give 10, and just the first of them is
// read.
TEST(PageContext, DateBandsDecideWhichScanDateRowsAreRead) {
  struct row {
    const char* what;
    double y1, y2;
    ordered_json want;
  };
  const std::vector<row> rows = {
      {"295 and 305: bands 9 and 10", 295, 305, {{"neck", -2.1}, {"total", -3.4}}},
      {"301 and 329 share band 10", 301, 329, {{"total", -2.1}}},
      {"a label read again lower keeps its first value", 280, 340, {{"neck", -2.1}}},
  };
  for (const auto& r : rows) {
    auto page = change_only_page(r.y1, r.y2);
    // With "Total" at y 300 still present, the row at 340 would be named after it and "neck" would
    // not repeat. The condition goes by y2, so a further table row using 340 loses the label too.
    if (r.y2 == 340) std::erase_if(page, [](const ocr_line& l) { return l.text == "Total"; });
    const auto items = page_json(page);
    ASSERT_TRUE(items) << r.what;
    ASSERT_EQ(items->size(), 1u);
    const auto& g = (*items)[0];
    EXPECT_EQ(g["RegionChanges"], r.want) << r.what << "\n" << g.dump();
    EXPECT_EQ(g["BodyPart"], "GLOBAL_PAGE");
    EXPECT_EQ(g["PreviousScanDate"], "2021-03-01");
  }
}

// The context fields come first here and BodyPart and TargetRow last, whereas an item from a
// results row starts with Manufacturer, BodyPart and TargetRow. Region keys are the label texts in
// lower case.
TEST(PageContext, GlobalPageItemFieldOrder) {
  const auto text = process_dxa_lines(change_only_page(295, 305), std::nullopt);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"([
  {
    "ScanDate": "2023-04-17",
    "PreviousScanDate": "2021-03-01",
    "RegionChanges": {
      "neck": -2.1,
      "total": -3.4
    },
    "BodyPart": "GLOBAL_PAGE",
    "TargetRow": "GLOBAL"
  }
])");
}

// "Total" at y 250 is closer to the date row at 300 than the heading at 200, so by position alone
// it would name the change. The colon gives the heading precedence, and its whole text in lower
// case becomes the key.
TEST(PageContext, HeadingWithColonNamesTheRegion) {
  std::vector<ocr_line> page = {
      cell("Left Femur: Neck", 100, 200),  // a heading
      cell("Total", 100, 250),             // lower, but not a heading
      cell("Change vs Previous (%)", 500, 270),
      cell("04/17/2023", 100, 300),
      cell("-2.1", 470, 300),
      cell("03/01/2021", 100, 330),
  };
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  // The outer parentheses keep the comma inside the braces from splitting the macro argument.
  EXPECT_EQ((*items)[0]["RegionChanges"], (ordered_json{{"left femur: neck", -2.1}}));
}

// FRAX label at (100, 500) and the given percent texts.
std::optional<double> frax_of(const std::vector<ocr_line>& candidates,
                              const std::string& label = "Major Osteoporotic Fracture") {
  // The "Neck" cell gives the page a body part; without one a FRAX value yields no result at all.
  std::vector<ocr_line> page = {cell("Neck", 50, 50), cell(label, 100, 500)};
  page.insert(page.end(), candidates.begin(), candidates.end());
  const auto items = page_json(page);
  if (!items || !(*items)[0].contains("FRAXScore")) return std::nullopt;
  return (*items)[0]["FRAXScore"].get<double>();
}

// The named penalties fit horizontal distance plus five times vertical distance, plus 1000 for a
// value above the label. At (300, 502) that is 200 + 5 * 2 = 210, and at (100, 480) it is 5 * 20 +
// 1000 = 1100. A penalty must stay below 1000 to count. A value 50 px to the left costs the same
// as one 50 px to the right, but 101 px to the left is already too far.
TEST(Frax, PenaltiesChooseTheValueRightOfOrBelowTheLabel) {
  struct row {
    const char* what;
    std::vector<ocr_line> candidates;
    std::optional<double> want;
  };
  const std::vector<row> rows = {
      {"to the right: penalty 210", {cell("12.5%", 300, 502)}, 12.5},
      {"above: penalty 1100", {cell("9%", 100, 480)}, std::nullopt},
      {"penalty exactly 1000", {cell("7%", 1100, 500)}, std::nullopt},
      {"far left: penalty over 1000", {cell("7%", -1, 500)}, std::nullopt},
      {"equal penalties: the first", {cell("12%", 150, 500), cell("15%", 50, 500)}, 12.0},
      {"nearer wins", {cell("15%", 400, 500), cell("12%", 150, 510)}, 12.0},
      {"several points are skipped", {cell("1.2.3%", 120, 500), cell("4.5%", 400, 500)}, 4.5},
      {"a point alone is skipped", {cell(".%", 120, 500)}, std::nullopt},
      {"all digits are joined", {cell("10 and 12.5%", 200, 500)}, 1012.5},
      {"digits of any script", {cell("\u0661\u0662.\u0665%", 200, 500)}, 12.5},
      {"no percent sign", {cell("12.5", 200, 500)}, std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(frax_of(r.candidates), r.want) << r.what;
  // The label itself counts when it holds the percent sign.
  EXPECT_EQ(frax_of({}, "Major osteoporotic 20%"), 20.0);
  // "FRAX" alone is a label too.
  EXPECT_EQ(frax_of({cell("3.4%", 200, 500)}, "FRAX"), 3.4);
}

// The long label has "22%" exactly at its own centre, so anchoring there would give 22. The
// shorter "FRAX" is the anchor instead, and "18%" lies 100 px to its right. The score belongs to
// the page, so the neck and the total item both carry it, as the last key.
TEST(Frax, ShortestLabelAnchorsAndEveryItemIsStamped) {
  std::vector<ocr_line> page = {
      cell("Region", 75, 110),       cell("BMD", 255, 110),   cell("T-score", 425, 110),
      cell("Neck Left", 85, 150),    cell("0.812", 255, 150), cell("-1.6", 420, 150),
      cell("Total Left", 85, 180),   cell("0.905", 255, 180), cell("-0.8", 420, 180),
      cell("10-year probability of Major Osteoporotic Fracture", 300, 600),
      cell("FRAX", 100, 400),        cell("18%", 200, 400),   cell("22%", 300, 600),
      cell("04/17/2023", 700, 40),
  };
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  for (const auto& item : *items) {
    EXPECT_EQ(item["FRAXScore"], 18.0);
    std::vector<std::string> keys;
    for (auto it = item.begin(); it != item.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Manufacturer", "BodyPart", "TargetRow", "BMD", "T-Score",
                                              "Z-Score", "ScanDate", "FRAXScore"}));
  }
}

// A score alone is enough for a global item, and date keys are left out when no date was read. A
// label without a percent value leaves no context, so the result is empty rather than an item
// without data.
TEST(PageResult, GlobalPageItemOrNothing) {
  const auto frax_only = process_dxa_lines({cell("Neck", 50, 50), cell("FRAX", 100, 500), cell("12.5%", 300, 502)},
                                           std::nullopt);
  ASSERT_TRUE(frax_only);
  EXPECT_EQ(*frax_only, R"([
  {
    "FRAXScore": 12.5,
    "BodyPart": "GLOBAL_PAGE",
    "TargetRow": "GLOBAL"
  }
])");
  EXPECT_FALSE(process_dxa_lines({cell("Neck", 50, 50), cell("FRAX", 100, 500)}, std::nullopt));
  // Context without a body part yields nothing.
  EXPECT_FALSE(process_dxa_lines({cell("FRAX", 100, 500), cell("12.5%", 300, 502), cell("04/17/2023", 300, 40)},
                                 std::nullopt));
}

// The output is plain ASCII: the accented letter becomes one escape and the emoji, lying above
// U+FFFF, a surrogate pair. In the raw string these backslashes are literal characters. A whole
// number keeps its decimal, so "-1" becomes -1.0, and a missing Z-score is written as null instead
// of being dropped.
TEST(PageResult, JsonEscapesAndNumberForms) {
  std::vector<ocr_line> page = {
      cell("BMD", 255, 110),          cell("T-score", 425, 110),       cell("Neck Left", 85, 60),
      cell("Total \"\u00e9\"\t\U0001F600\\", 85, 150), cell("0.963", 255, 150), cell("-1", 420, 150),
  };
  const auto text = process_dxa_lines(page, std::nullopt);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"([
  {
    "Manufacturer": "GE_LUNAR",
    "BodyPart": "FEMUR",
    "TargetRow": "Total \"\u00e9\"\t\ud83d\ude00\\",
    "BMD": 0.963,
    "T-Score": -1.0,
    "Z-Score": null
  }
])");
}

// Case is ignored, and for the femur so is the side: "Total Right" accepts a plain "Total". A
// label naming the neck never serves a total row, and upper or lower neck does not serve the neck
// row. A spine row called "Total" accepts vertebra ranges and general spine words.
TEST(RegionMatchRule, DecidesByBodyPartRowAndLabel) {
  struct row {
    const char* part;
    const char* target_row;
    const char* label;
    // The region labels to weigh against this one, itself included. They matter in the radius
    // rows: "radius total" is accepted beside "ultradistal" but gives way once a 33% or 1/3 label
    // is present.
    std::vector<std::string> all;
    bool want;
  };
  const std::vector<row> rows = {
      {"FEMUR", "Neck Left", "left femur neck", {}, true},
      {"FEMUR", "Total Left", "left femur neck", {}, false},
      {"FEMUR", "Neck Left", "upper neck", {}, false},
      {"FEMUR", "Neck Left", "lower neck", {}, false},
      {"FEMUR", "Total Left", "total", {}, true},
      {"FEMUR", "Total Right", "Total", {}, true},
      {"FEMUR", "Total Left", "total neck", {}, false},
      {"FEMUR", "Troch", "total", {}, false},
      {"AXIAL", "L1-L4", "trend: l1-l4", {}, true},
      {"AXIAL", "L1-L4", "l2", {}, false},
      {"AXIAL", "Total", "l2-l3", {}, true},
      {"AXIAL", "Total", "Spine", {}, true},
      {"AXIAL", "Total", "vertebral", {}, true},
      {"AXIAL", "Total", "neck", {}, false},
      {"RADIUS", "anything", "33% radius", {}, true},
      {"RADIUS", "", "1/3", {}, true},
      {"RADIUS", "", "radius ultradistal", {}, true},
      {"RADIUS", "", "radius total", {"radius total", "ultradistal"}, true},
      {"RADIUS", "", "radius total", {"radius total", "radius 33%"}, false},
      {"RADIUS", "", "Radius Total", {"Radius Total", "1/3 radius"}, false},
      {"RADIUS", "", "forearm", {}, false},
      {"GLOBAL_PAGE", "GLOBAL", "total", {}, false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(region_match_rule(r.part, r.target_row, r.label, r.all), r.want)
        << r.part << " / " << r.target_row << " / " << r.label;
}

// The previous date applies to the whole page, so even the neck item gets it, while a change needs
// a matching region label. "Trend: Total" names no side and therefore serves the left and the
// right total row alike.
TEST(PageContext, OneRegionLabelCanServeSeveralItems) {
  std::vector<ocr_line> page = {
      cell("BMD", 255, 110),          cell("T-score", 425, 110),
      cell("Neck Left", 85, 150),     cell("0.812", 255, 150),   cell("-1.6", 420, 150),
      cell("Total Left", 85, 180),    cell("0.905", 255, 180),   cell("-0.8", 420, 180),
      cell("Total Right", 85, 210),   cell("0.915", 255, 210),   cell("-0.7", 420, 210),
      cell("Trend: Total", 100, 400), cell("Change vs Previous (%)", 500, 420),
      cell("04/17/2023", 100, 450),   cell("-1.5", 470, 450),    cell("03/01/2021", 100, 470),
  };
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  EXPECT_FALSE((*items)[0].contains("PreviousBMDChange"));  // a neck row takes no total label
  EXPECT_EQ((*items)[0]["PreviousScanDate"], "2021-03-01");
  EXPECT_EQ((*items)[1]["PreviousBMDChange"], -1.5);
  EXPECT_EQ((*items)[2]["PreviousBMDChange"], -1.5);
}

}  // namespace
}  // namespace dxa
