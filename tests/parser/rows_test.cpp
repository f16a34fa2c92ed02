// Scanner make, body parts, dates, row selection and the rules that accept or drop items.
#include <gtest/gtest.h>

#include "common/files.hpp"
#include "dxa_parser/page_extraction.hpp"
#include "parser_support.hpp"

namespace dxa {
namespace {

using test::cell;
using test::page_json;

// The header row of a GE Lunar results table.
std::vector<ocr_line> header_row(double y = 110) {
  // The x positions here set the columns that add_row fills: BMD at 255 in both, T-score at 425
  // here and 420 there, Z-score at 595 in both. Move them together, or the values no longer sit
  // under their headings. The default y of 110 keeps the header above the first data rows, which
  // start at 150.
  return {cell("Region", 75, y), cell("BMD (g/cm\u00b2)", 255, y), cell("Young-Adult T-score", 425, y),
          cell("Z-score", 595, y)};
}

// An empty value adds no cell at all, so the parser meets a real gap in that column and not a cell
// with empty text. The label is added in any case.
void add_row(std::vector<ocr_line>& page, const std::string& label, double y, const std::string& bmd,
             const std::string& t, const std::string& z) {
  page.push_back(cell(label, 85, y));
  if (!bmd.empty()) page.push_back(cell(bmd, 255, y));
  if (!t.empty()) page.push_back(cell(t, 420, y));
  if (!z.empty()) page.push_back(cell(z, 595, y));
}

// The page names no maker. The tests that use it expect GE_LUNAR, which is therefore what the
// parser reports when the text does not say Hologic.
std::vector<ocr_line> lunar_femur_page() {
  auto page = header_row();
  add_row(page, "Neck Left", 150, "0.812", "-1.6", "-0.4");
  add_row(page, "Total Left", 180, "0.905", "-0.8", "0.1");
  return page;
}

// The summary that the page leaves in a debug directory.
class RowsTrace : public test::temp_dir_test {
 protected:
  // Runs the parser for its debug files and drops its result. The parser has to create the
  // directory itself, since directory_iterator throws when it does not exist. If no summary was
  // written, the placeholder text makes the caller's search fail with a readable message.
  std::string summary(const std::vector<ocr_line>& lines) {
    // A new subdirectory for each call keeps a second summary in the same test from picking up the
    // file of the first.
    const auto sub = dir_ / std::to_string(runs_++);
    process_dxa_lines(lines, sub);
    for (const auto& e : std::filesystem::directory_iterator(sub))
      if (e.path().string().ends_with("_3_summary.txt")) return normalize_newlines(read_file(e.path()));
    return "<no summary>";
  }
  // GoogleTest builds a new fixture for each test, so the numbering starts again at 0 every time.
  int runs_ = 0;
};

TEST(MeasurementRows, LunarFemurPageGivesOneItemPerRow) {
  const auto text = process_dxa_lines(lunar_femur_page(), std::nullopt);
  ASSERT_TRUE(text);
  // The whole text is compared, so key order, indentation and number format count as well. The
  // page has no date, and the items carry no date keys.
  EXPECT_EQ(*text, R"([
  {
    "Manufacturer": "GE_LUNAR",
    "BodyPart": "FEMUR",
    "TargetRow": "Neck Left",
    "BMD": 0.812,
    "T-Score": -1.6,
    "Z-Score": -0.4
  },
  {
    "Manufacturer": "GE_LUNAR",
    "BodyPart": "FEMUR",
    "TargetRow": "Total Left",
    "BMD": 0.905,
    "T-Score": -0.8,
    "Z-Score": 0.1
  }
])");
}

// The detected parts are read from the summary, because the returned items show just the parts for
// which a row was found.
TEST_F(RowsTrace, ManufacturerAndBodyPartDetection) {
  struct row {
    std::vector<std::string> texts;
    std::string want;  // the Detected Body Parts line, or the abort line
  };
  const std::string none = "ABORT: No valid Body Part (Neck, Radius, L1-L4/Axial) found in OCR text.";
  // One text adds at most one part here: "Neck Radius" gives FEMUR alone, but a second text "neck
  // radius" adds RADIUS once FEMUR is known. "Total" means AXIAL until another part turns up, so
  // "Total" with "Radius" leaves RADIUS. On a Hologic page the list stops at the first part, in
  // page order: "spine" before "Femoral neck" gives AXIAL.
  const std::vector<row> rows = {
      {{"l1-l4"}, "['AXIAL']"},
      {{"AP Spine"}, "['AXIAL']"},
      {{"Axial"}, "['AXIAL']"},
      {{"l1l4"}, none},
      {{"necklace"}, none},
      {{"lumbar"}, none},
      {{"Neck Radius"}, "['FEMUR']"},
      {{"Neck", "neck radius"}, "['FEMUR', 'RADIUS']"},
      {{"L2", "Neck"}, "['AXIAL', 'FEMUR']"},
      {{"Total"}, "['AXIAL']"},
      {{"Total", "Radius"}, "['RADIUS']"},
      {{"HOLOGIC", "Neck", "L1"}, "['FEMUR']"},
      {{"hOlOgIc QDR", "spine", "Femoral neck"}, "['AXIAL']"},
  };
  for (const auto& r : rows) {
    std::vector<ocr_line> lines;
    double y = 100;
    // The y value grows before it is used, so the texts stand at 140, 180 and so on, each on a
    // line of its own and in the order of the case.
    for (const auto& t : r.texts) lines.push_back(cell(t, 100, y += 40));
    const std::string s = summary(lines);
    if (r.want == none) {
      EXPECT_NE(s.find("\n" + none), std::string::npos) << r.texts[0] << "\n" << s;
      continue;
    }
    EXPECT_NE(s.find("\nDetected Body Parts: " + r.want + "\n"), std::string::npos) << r.texts[0] << "\n" << s;
    // The expected maker is derived from the first text, so a Hologic case must name the maker
    // there. Lower-casing is needed for "hOlOgIc QDR".
    const bool hologic = to_lower(r.texts[0]).find("hologic") != std::string::npos;
    EXPECT_NE(s.find(hologic ? "\nManufacturer: HOLOGIC\n" : "\nManufacturer: GE_LUNAR\n"), std::string::npos);
  }
}

// "Neck" comes first on the page, so FEMUR is the one part searched and the L1-L4 row gives no
// item although it has values.
TEST(MeasurementRows, HologicPageReadsOnlyItsFirstBodyPart) {
  auto page = header_row();
  page.push_back(cell("Hologic", 600, 30));
  add_row(page, "Neck", 150, "0.700", "-2.1", "-0.9");
  add_row(page, "L1-L4", 190, "0.950", "-1.0", "0.2");
  add_row(page, "Total", 230, "0.990", "-0.7", "0.4");
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  // Femur queries only; its total row is a femur total here.
  ASSERT_EQ(items->size(), 2u);
  for (const auto& item : *items) {
    EXPECT_EQ(item["Manufacturer"], "HOLOGIC");
    EXPECT_EQ(item["BodyPart"], "FEMUR");
  }
  EXPECT_EQ((*items)[0]["TargetRow"], "Neck");
  EXPECT_EQ((*items)[1]["TargetRow"], "Total");
}

// The same page is parsed twice. Adding the maker's name is the single change, and it moves the
// spine query from "L1-L4" to "Total", so the row at 150 is found.
TEST(MeasurementRows, TotalOnlyPageIsAxialAndItsRowDependsOnTheMake) {
  auto page = header_row();
  add_row(page, "Total", 150, "1.012", "-0.5", "0.6");
  // GE Lunar looks for "L1-L4", which is not there.
  EXPECT_FALSE(process_dxa_lines(page, std::nullopt));
  page.push_back(cell("HOLOGIC", 600, 30));
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1u);
  EXPECT_EQ((*items)[0]["BodyPart"], "AXIAL");
  EXPECT_EQ((*items)[0]["BMD"], 1.012);
}

// Matching ignores case and the trailing colon, while the output keeps the label as it was read.
// The missing Z-score cell becomes null.
TEST(MeasurementRows, RowLabelKeepsItsOnScreenSpelling) {
  auto page = header_row();
  add_row(page, "NECK LEFT:", 150, "0.812", "-1.6", "");
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  EXPECT_EQ((*items)[0]["TargetRow"], "NECK LEFT:");
  EXPECT_TRUE((*items)[0]["Z-Score"].is_null());
}

// The page lists spine, radius and femur from top to bottom, yet the items come out as femur,
// radius and spine. Output order follows the queries and not the y positions.
TEST(MeasurementRows, RowQueriesRunInFixedOrderWhateverTheDetectionOrder) {
  auto page = header_row();
  add_row(page, "L1-L4", 150, "1.050", "-1.2", "0.3");
  add_row(page, "Radius 33%", 190, "0.700", "-1.0", "0.1");
  add_row(page, "Neck Right", 230, "0.800", "-1.5", "-0.2");
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0]["BodyPart"], "FEMUR");
  EXPECT_EQ((*items)[1]["BodyPart"], "RADIUS");
  EXPECT_EQ((*items)[2]["BodyPart"], "AXIAL");
}

TEST(Dates, ReadMonthFirstThenDayFirst) {
  struct row {
    const char* text;
    std::vector<std::string> want;
  };
  // Month first is tried before day first: "03/04/23" is March 4, while "13/04/2023" has no month
  // 13 and becomes April 13. "29/02/2023" fails both ways, as 2023 is no leap year. Short years
  // land in the 2000s, so 98 gives 2098 and 0023 gives 2023. A letter or further digit touching
  // the date rejects it, and a year in front is not read.
  const std::vector<row> rows = {
      {"03/04/23", {"2023-03-04"}},
      {"13/04/2023", {"2023-04-13"}},
      {"04/13/2023", {"2023-04-13"}},
      {"12/31/98", {"2098-12-31"}},
      {"1/2/0023", {"2023-01-02"}},
      {"31/31/2023", {}},
      {"29/02/2023", {}},
      {"02/29/2024", {"2024-02-29"}},
      {"2-9-2024", {"2024-02-09"}},
      {"1/2-2023", {"2023-01-02"}},
      {"Measured 12/08/1936 and 04/17/2023", {"1936-12-08", "2023-04-17"}},
      {"a1/2/2023", {}},
      {"123/4/2023", {}},
      {"1/2/12345", {}},
      {"2023-04-17", {}},
      {"\u0660\u0663/\u0660\u0664/\u0662\u0663", {"2023-03-04"}},  // Arabic-Indic digits
      {"\uff10\uff13/\uff10\uff14/2023", {"2023-03-04"}},          // full-width digits
  };
  for (const auto& r : rows) {
    std::vector<std::string> got;
    for (const auto& d : dates_in_text(r.text)) got.push_back(d.text());
    EXPECT_EQ(got, r.want) << r.text;
  }
  // Built directly to check the padding of the year to four digits.
  EXPECT_EQ((calendar_date{987, 3, 4}).text(), "0987-03-04");
}

TEST(Dates, BirthDatesAreNotExamDates) {
  using test::box_line;
  // The numbers are left, top, right and bottom. The 1936 date falls out because its own text has
  // the birth label. The 1961 date falls out because "DOB:" is its nearest left neighbour, and a
  // difference of 2 px in height still counts as one line.
  const std::vector<annotation> anns = parse_ocr_data({
      box_line("Birth Date: 12/08/1936", 10, 10, 230, 30),
      box_line("Measured: 04/17/2023", 260, 12, 460, 32),  // right of a label that has its own date
      box_line("DOB:", 10, 50, 50, 70),
      box_line("10/23/1961", 60, 52, 160, 72),
      box_line("Sex: F", 200, 50, 260, 70),
      box_line("06/01/2022", 300, 51, 400, 71),  // nearest left label is "Sex: F"
      box_line("Date of birth", 10, 100, 140, 120),
      box_line("Name", 150, 100, 190, 120),
      box_line("01/02/1950", 200, 100, 300, 120),  // "Name" is nearer than the birth label
      box_line("dob", 10, 150, 40, 170),
      box_line("03/03/1940", 60, 165, 160, 185),  // 15 px lower: not the same line
  });
  std::vector<std::string> got;
  for (const auto& d : find_table_dates(anns)) got.push_back(d.date.text());
  EXPECT_EQ(got, (std::vector<std::string>{"2023-04-17", "2022-06-01", "1950-01-02", "1940-03-03"}));
}

// Both birth dates lie after the exam date of 2023. If one slipped through, a choice of the latest
// date would make it the scan date and push the exam into PreviousScanDate, which is why that key
// must be absent.
TEST(Dates, BirthDateDoesNotBecomeTheScanDate) {
  auto page = lunar_femur_page();
  page.push_back(cell("DOB:", 700, 30));
  page.push_back(cell("10/23/2061", 800, 30));
  page.push_back(cell("Birth Date: 12/08/2050", 800, 60));
  page.push_back(cell("04/17/2023", 800, 400));
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  EXPECT_EQ((*items)[0]["ScanDate"], "2023-04-17");
  EXPECT_FALSE((*items)[0].contains("PreviousScanDate"));
}

// Two "Neck Left" rows (a trend table): which one is read depends on the scan date's line.
TEST(RowSelection, SeveralIdenticalRowsFollowTheScanDate) {
  struct row {
    const char* what;
    std::optional<double> date_y;
    std::vector<double> want_bmds;
  };
  // A date at 280 is 20 px from the row at 300 and selects it. A date at 215 is 65 px from one row
  // and 85 px from the other, too far to select by line, and the upper row is read. With no date
  // both rows are kept.
  const std::vector<row> rows = {
      {"date 20 px from the lower row", 280, {0.85}},
      {"date near neither row", 215, {0.812}},
      {"no date on the page", std::nullopt, {0.812, 0.85}},
  };
  for (const auto& r : rows) {
    auto page = header_row();
    add_row(page, "Neck Left", 150, "0.812", "-1.6", "");
    add_row(page, "Neck Left", 300, "0.850", "-1.3", "");
    // At x 850 the date stands to the right of the Z-score column and cannot be taken for a value.
    if (r.date_y) page.push_back(cell("04/17/2023", 850, *r.date_y));
    const auto items = page_json(page);
    ASSERT_TRUE(items) << r.what;
    std::vector<double> bmds;
    for (const auto& item : *items) bmds.push_back(item["BMD"].get<double>());
    EXPECT_EQ(bmds, r.want_bmds) << r.what;
  }
}

// 151 and 159.9 both fall in the band from 150 to 160, so the second "Neck Left" is skipped
// although its BMD differs. "Neck Right" at 160.1 is in the next band.
TEST(RowSelection, RowsInOneTenPixelBandAreReadOnce) {
  auto page = header_row();
  add_row(page, "Neck Left", 151, "0.812", "-1.6", "");
  add_row(page, "Neck Left", 159.9, "0.850", "-1.3", "");
  add_row(page, "Neck Right", 160.1, "0.790", "-1.8", "");  // another target, another band
  const auto items = page_json(page);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0]["TargetRow"], "Neck Left");
  EXPECT_EQ((*items)[1]["TargetRow"], "Neck Right");
}

TEST_F(RowsTrace, UpperNeckGivesASyntheticNeckRowPerFemurQuery) {
  // The synthetic row lies 14 px above its label: the label is at 200 and the summary shows
  // y=186.0. That is why the T-score is placed at 186.
  auto page = header_row();
  page.push_back(cell("Upper Neck", 85, 200));
  page.push_back(cell("-2.0", 420, 186));
  // Only the T-score is read: both synthetic rows stay.
  auto items = page_json(page);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 2u);
  for (const auto& item : *items) {
    EXPECT_EQ(item["TargetRow"], "Neck");
    EXPECT_TRUE(item["BMD"].is_null());
    EXPECT_EQ(item["T-Score"], -2.0);
  }
  EXPECT_NE(summary(page).find("\n\nProcessing matching row: 'Neck' (y=186.0)\n"), std::string::npos);
  // With a BMD the two rows carry equal BMDs, and the femur rule drops both.
  page.push_back(cell("0.700", 255, 186));
  EXPECT_FALSE(process_dxa_lines(page, std::nullopt));
}

TEST(FemurRule, EqualBmdsOnSeveralFemurRowsDropEveryFemurItem) {
  struct row {
    const char* what;
    std::string third_bmd;
    std::vector<std::string> want_rows;
  };
  // Null BMDs are left out of the comparison. In the first case 0.812 and 0.812 remain, so all
  // three femur items go, the one without a BMD included, and the radius item stays. In the second
  // case 0.9 differs and nothing is dropped.
  const std::vector<row> rows = {
      {"0.812, 0.812 and null", "", {"Radius 33%"}},
      {"0.812, 0.812 and 0.9", "0.900", {"Neck Left", "Neck Right", "Total Left", "Radius 33%"}},
  };
  for (const auto& r : rows) {
    auto page = header_row();
    add_row(page, "Neck Left", 150, "0.812", "-1.6", "");
    // The T-score keeps this row an item when its BMD is empty; without it the null case would not
    // be tested.
    add_row(page, "Neck Right", 190, r.third_bmd, "-1.1", "");
    add_row(page, "Total Left", 230, "0.812", "-1.0", "");
    add_row(page, "Radius 33%", 270, "0.700", "-1.0", "");
    const auto items = page_json(page);
    ASSERT_TRUE(items) << r.what;
    std::vector<std::string> got;
    for (const auto& item : *items) got.push_back(item["TargetRow"]);
    EXPECT_EQ(got, r.want_rows) << r.what;
  }
  // A single femur item always stays.
  auto single = header_row();
  add_row(single, "Neck Left", 150, "0.812", "-1.6", "");
  ASSERT_TRUE(page_json(single));
}

TEST(RadiusCorrection, OnlyAThirtyThreePercentRowWithBothValues) {
  struct row {
    const char* label;
    std::string t;
    double want_bmd;
  };
  // 0.696 becomes 0.963 just for the "Radius 33%" label with a T-score of 1.0. The other cases
  // change one condition at a time: the label, a missing T-score, and a T-score of 1.1.
  const std::vector<row> rows = {
      {"Radius 33%", "1.0", 0.963},
      {"1/3", "1.0", 0.696},
      {"Radius 33%", "", 0.696},
      {"Radius 33%", "1.1", 0.696},
  };
  for (const auto& r : rows) {
    auto page = header_row();
    // The label "1/3" does not name a body part, so this line supplies RADIUS for that case.
    page.push_back(cell("Left Forearm Radius", 600, 40));
    add_row(page, r.label, 150, "0.696", r.t, "");
    const auto items = page_json(page);
    ASSERT_TRUE(items) << r.label;
    EXPECT_EQ((*items)[0]["BodyPart"], "RADIUS");
    EXPECT_EQ((*items)[0]["BMD"], r.want_bmd) << r.label << " T " << r.t;
  }
}

// A Z-score alone is not enough for an item, and "n/a" and "--" do not parse as numbers. The rows
// are still found, so the run ends with the message about missing metrics and not the one about
// body parts.
TEST_F(RowsTrace, RowsWithoutBmdAndTScoreMakeNoItem) {
  auto page = header_row();
  add_row(page, "Neck Left", 150, "", "", "-0.4");  // a Z-score alone
  add_row(page, "Total Left", 200, "n/a", "--", "");
  EXPECT_FALSE(process_dxa_lines(page, std::nullopt));
  const std::string s = summary(page);
  EXPECT_NE(s.find("  Raw Extracted -> BMD: 'None', T-Score: 'None', Z-Score: '-0.4'\n"
                   "  Result -> DISCARDED (No valid float metrics)"),
            std::string::npos)
      << s;
  EXPECT_TRUE(s.ends_with("\nABORT: Found target rows but no valid numeric metrics (BMD/T-Score/Z-Score) "
                          "could be intersected near them."))
      << s;
}

TEST(MeasurementRows, NothingUsableReturnsNothing) {
  auto faint = lunar_femur_page();
  // The same page gives two items at the normal confidence of its cells, so the low confidence is
  // the sole cause of the empty result.
  for (auto& l : faint) l.confidence = 0.09;
  EXPECT_FALSE(process_dxa_lines(faint, std::nullopt));
  EXPECT_FALSE(process_dxa_lines({}, std::nullopt));
  EXPECT_FALSE(process_dxa_lines({cell("Patient report", 100, 100)}, std::nullopt));
}

}  // namespace
}  // namespace dxa
