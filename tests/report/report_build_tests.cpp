// Report building: the context from a final list, and the report through the real template.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "report_generator/report.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

using testing_support::temp_dir;

// The parser throws on malformed JSON, so a typing error in a fixture fails its test at once. It
// is used for items and for whole expected contexts.
dxa_item J(const char* text) { return ordered_json::parse(text); }

// Keeps the order of the texts. That matters, because several report rules let the first suitable
// item decide.
std::vector<dxa_item> list_of(std::initializer_list<const char*> texts) {
  std::vector<dxa_item> out;
  for (const char* t : texts) out.push_back(J(t));
  return out;
}


// Ends with a line break of its own, so an expected text adds just the breaks that follow it. The
// wording has to match the template character by character.
const char* const WHO_PARAGRAPH =
    "According to WHO, normal density is equal to or less than 1 standard deviation; "
    "osteopenia, between and 1 and 2.5 standard deviations; and osteoporosis, equal to or "
    "greater than 2.5 standard deviations below the mean for the young adult population "
    "(T-score). The WHO classification may be used for postmenopausal women and in men age 50 "
    "and older.\n";

// Neighbouring raw strings without a comma between them join into one JSON object; the comma
// inside the quotes belongs to the JSON. The hip total has a previous date but no change, and the
// spine has neither, so the absence of those lines is tested too.
std::vector<dxa_item> worked_example() {
  return list_of({
      R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","TargetRow":"Neck Left","BMD":0.712,)"
      R"("T-Score":-2.5,"Z-Score":-1.0,"ScanDate":"2023-04-17","PreviousBMDChange":-3.4,)"
      R"("PreviousScanDate":"2022-02-01"})",
      R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","TargetRow":"Total Left","BMD":0.845,)"
      R"("T-Score":-1.6,"Z-Score":-0.5,"ScanDate":"2023-04-17","PreviousScanDate":"2022-02-01"})",
      R"({"Manufacturer":"GE_LUNAR","BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.105,)"
      R"("T-Score":-0.6,"Z-Score":0.2})",
      R"({"FRAXScore":14.0,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
  });
}

TEST(BuildReportContext, WorkedExample) {
  const auto ctx = build_report_context(worked_example());
  // The change of -3.4 is split into the size 3.4 and the word "decrease". The lowest T-score,
  // -2.5, sets the impression. Z-scores and the scan date do not reach the context.
  const report_context expected = J(R"({
    "study_types": "proximal femur and lumbar spine", "scanner": "GE Lunar",
    "old_date": "February 1, 2022", "frax_score": 14.0,
    "FEMORAL_NECK_LEFT_BMD": 0.712, "FEMORAL_NECK_LEFT_T_SCORE": -2.5,
    "FEMORAL_NECK_LEFT_CATEGORY": "osteoporosis", "FEMORAL_NECK_LEFT_PREV_CHANGE": 3.4,
    "FEMORAL_NECK_LEFT_DIRECTION": "decrease",
    "FEMORAL_TOTAL_LEFT_BMD": 0.845, "FEMORAL_TOTAL_LEFT_T_SCORE": -1.6,
    "FEMORAL_TOTAL_LEFT_CATEGORY": "osteopenia",
    "AXIAL_BMD": 1.105, "AXIAL_T_SCORE": -0.6, "AXIAL_CATEGORY": "normal bone density",
    "overall_impression": "Osteoporosis"})");
  // Equal sizes together with the loop below show that there are no extra keys and no missing
  // ones.
  ASSERT_EQ(ctx.size(), expected.size()) << ctx.dump();
  for (auto it = expected.begin(); it != expected.end(); ++it) {
    // This has to stop the test before the lookup below: reading a missing key through a const
    // JSON object is undefined in nlohmann's library.
    ASSERT_TRUE(ctx.contains(it.key())) << it.key();
    EXPECT_EQ(ctx[it.key()], it.value()) << it.key();
    // JSON equality treats 14 and 14.0 as the same, so the type is compared separately.
    EXPECT_EQ(ctx[it.key()].type(), it.value().type()) << it.key();  // doubles, not integers
  }
}

// Takes the whole path: no template file exists at first, build_report creates it with the default
// text, builds the context from the list and renders it.
TEST(BuildReport, WorkedExampleThroughTheDefaultTemplate) {
  temp_dir dir;
  const fs::path file = dir.path() / "report_macro.txt";
  const auto list = worked_example();
  const auto before = list;
  const std::string report = build_report(list, file);
  EXPECT_EQ(list, before);                                           // the final list is only read
  EXPECT_EQ(normalize_newlines(read_file(file)), DEFAULT_TEMPLATE);  // created when missing

  // The spine comes first although it is the third item, because the template fixes the order of
  // the sites. The runs of line breaks are left by template blocks that print nothing, so their
  // exact number is part of the result.
  const std::string expected =
      std::string(
          "EXAM: BONE MINERAL DENSITOMETRY\n\n"
          "CLINICAL STATEMENT: Evaluation of bone mineral density.\n\n"
          "TECHNIQUE: Dual-energy X-ray absorptiometry (DXA) scan of the proximal femur "
          "and lumbar spine was performed using the GE Lunar scanner.\n\n"
          "COMPARISON: February 1, 2022\n\n"
          "FINDINGS:\n\n\n"
          "VERTEBRAE: 1.105 g/cm sq\n"
          "T-score: -0.6, consistent with normal bone density.\n\n\n\n"
          "LEFT FEMORAL NECK: 0.712 g/cm sq\n"
          "T-score: -2.5, consistent with osteoporosis.\n"
          "3.4% (decrease) from previous examination.\n\n\n\n\n"
          "LEFT TOTAL HIP: 0.845 g/cm sq\n"
          "T-score: -1.6, consistent with osteopenia.\n\n\n\n\n"
          "IMPRESSION:\nOsteoporosis.\n\n") +
      WHO_PARAGRAPH +
      "\n\nTen-year fracture probability by FRAX of >= 3% for hip fracture or >=20% for major "
      "osteoporotic fracture is 14.0%.\n";
  EXPECT_EQ(report, expected);
}

// With no measurement the study types, scanner and impression all read "Unknown", but the
// comparison date is still taken from the global item.
TEST(BuildReport, GlobalItemsOnly) {
  temp_dir dir;
  const std::string report = build_report(
      list_of({R"({"ScanDate":"2023-04-17","PreviousScanDate":"2021-03-01",)"
               R"("RegionChanges":{"neck":-2.1},"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})"}),
      dir.path() / "report_macro.txt");
  EXPECT_NE(report.find("scan of the Unknown was performed using the Unknown scanner.\n"),
            std::string::npos);
  EXPECT_NE(report.find("COMPARISON: March 1, 2021\n"), std::string::npos);
  // Eight line breaks make the seven empty lines that remain when no site is printed.
  EXPECT_NE(report.find("FINDINGS:\n\n\n\n\n\n\n\nIMPRESSION:\nUnknown.\n"), std::string::npos);
  const std::string tail = std::string(WHO_PARAGRAPH) +
                           "\nA FRAX 10-year fracture probability score was not calculated.\n";
  EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
}

// The BMD is enough to print the site, and a null T-score then becomes the text "N/A". It has no
// category and takes no part in the impression, which stays "Unknown" as there is no other site.
TEST(BuildReport, NullTScorePrintsNotAvailableAndLeavesImpressionUnknown) {
  temp_dir dir;
  const auto list =
      list_of({R"({"Manufacturer":"HOLOGIC","BodyPart":"AXIAL","TargetRow":"Total","BMD":0.963,)"
               R"("T-Score":null,"Z-Score":null})"});
  const auto ctx = build_report_context(list);
  EXPECT_EQ(ctx["AXIAL_T_SCORE"], "N/A");
  EXPECT_EQ(ctx["AXIAL_CATEGORY"], "Unknown");
  EXPECT_EQ(ctx["overall_impression"], "Unknown");
  const std::string report = build_report(list, dir.path() / "report_macro.txt");
  EXPECT_NE(report.find("VERTEBRAE: 0.963 g/cm sq\nT-score: N/A, consistent with Unknown.\n"),
            std::string::npos);
  EXPECT_NE(report.find("IMPRESSION:\nUnknown.\n"), std::string::npos);
}

TEST(BuildReport, TemplateSyntaxErrorPassesThroughAndFileStays) {
  temp_dir dir;
  const fs::path file = dir.path() / "report_macro.txt";
  const std::string broken = "line one\n{% if AXIAL_BMD %}\nno end\n";
  // The file has to exist before the call, or build_report would write the default template, which
  // has no error. The last check shows that a broken template is not replaced by the default, so a
  // user's edits survive.
  write_file_atomic(file, broken);
  EXPECT_THROW(build_report(worked_example(), file), template_syntax_error);
  EXPECT_EQ(read_file(file), broken);
}

TEST(GetCategory, Thresholds) {
  // The T-score is held as JSON so that null can stand in the same column as the numbers.
  const struct {
    ordered_json t;
    const char* category;
  } cases[] = {
      {nullptr, "Unknown"},   {-1.0, "normal bone density"}, {0.4, "normal bone density"},
      {-1.01, "osteopenia"},  {-2.49, "osteopenia"},         {-2.5, "osteoporosis"},
      {-3.7, "osteoporosis"},
  };
  for (const auto& c : cases) EXPECT_EQ(get_category(c.t), c.category) << c.t.dump();
}

TEST(BuildReportContext, ImpressionFollowsLowestTScore) {
  const struct {
    // Kept as JSON text because the values are pasted into the item below, where "null" must
    // arrive as a real null and not as a string.
    const char* t_scores[2];
    const char* impression;
  } cases[] = {
      {{"-0.5", "0.2"}, "Normal bone density"},
      {{"-0.5", "-1.5"}, "Osteopenia"},
      {{"-2.6", "-1.5"}, "Osteoporosis"},
      {{"null", "-1.2"}, "Osteopenia"},
  };
  for (const auto& c : cases) {
    std::vector<dxa_item> list;
    list.push_back(
        J((std::string(R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.0,"T-Score":)") +
           c.t_scores[0] + "}")
              .c_str()));
    list.push_back(
        J((std::string(R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":0.8,"T-Score":)") +
           c.t_scores[1] + "}")
              .c_str()));
    EXPECT_EQ(build_report_context(list)["overall_impression"], c.impression)
        << c.t_scores[0] << ", " << c.t_scores[1];
  }
}

// A femur row without a side counts as left, and "Right" moves it to the right. "Neck" is tested
// before the total, so "Neck Total Right" is a neck, while "Tot" is enough for a total. "NECK
// LEFT" fails on its capitals. For the spine the label does not matter, even an empty one gives
// the site.
TEST(BuildReportContext, SiteKeysAreCaseSensitiveSubstringTests) {
  const struct {
    const char* body_part;
    const char* row;
    const char* site;  // nullptr: no site
  } cases[] = {
      {"FEMUR", "Neck", "FEMORAL_NECK_LEFT"},
      {"FEMUR", "Neck Left", "FEMORAL_NECK_LEFT"},
      {"FEMUR", "Neck Right", "FEMORAL_NECK_RIGHT"},
      {"FEMUR", "Total", "FEMORAL_TOTAL_LEFT"},
      {"FEMUR", "Total Hip", "FEMORAL_TOTAL_LEFT"},
      {"FEMUR", "Total Left", "FEMORAL_TOTAL_LEFT"},
      {"FEMUR", "Total Right", "FEMORAL_TOTAL_RIGHT"},
      {"FEMUR", "Tot Right", "FEMORAL_TOTAL_RIGHT"},
      {"FEMUR", "Neck Total Right", "FEMORAL_NECK_RIGHT"},
      {"FEMUR", "NECK LEFT", nullptr},
      {"FEMUR", "Troch", nullptr},
      {"RADIUS", "Radius 33%", "RADIUS"},
      {"RADIUS", "1/3 distal", "RADIUS"},
      {"RADIUS", "UD", nullptr},
      {"AXIAL", "L2-L3", "AXIAL"},
      {"AXIAL", "", "AXIAL"},
  };
  // Each case looks at all six sites, so an item that filled a second one by mistake would also
  // fail.
  const char* all_sites[] = {"AXIAL",
                             "FEMORAL_NECK_LEFT",
                             "FEMORAL_NECK_RIGHT",
                             "FEMORAL_TOTAL_LEFT",
                             "FEMORAL_TOTAL_RIGHT",
                             "RADIUS"};
  for (const auto& c : cases) {
    dxa_item item = J(R"({"Manufacturer":"GE_LUNAR","BMD":0.8,"T-Score":-1.2})");
    item["BodyPart"] = c.body_part;
    item["TargetRow"] = c.row;
    const auto ctx = build_report_context({item});
    for (const char* site : all_sites) {
      // The null test must come first, since building a std::string from a null pointer is
      // undefined.
      const bool want = c.site && std::string(c.site) == site;
      EXPECT_EQ(ctx.contains(std::string(site) + "_BMD"), want) << c.body_part << " " << c.row;
    }
    // Whether or not the row gives a site, the body part is examined.
    const std::string phrase = std::string(c.body_part) == "FEMUR"    ? "proximal femur"
                               : std::string(c.body_part) == "RADIUS" ? "radius"
                                                                      : "lumbar spine";
    EXPECT_EQ(ctx["study_types"], phrase);
    // The T-score of -1.2 reaches the impression just when the row has a site. Without one the
    // body part is named in the study types, but no value is reported.
    EXPECT_EQ(ctx["overall_impression"], c.site ? "Osteopenia" : "Unknown");
  }
}

// "Neck Left" and plain "Neck" lead to the same site. The first one claims it although its BMD is
// null, and the second is ignored although it has one. The impression then comes from the hip
// total of -0.2 alone.
TEST(BuildReportContext, FirstItemOfASiteStaysEvenWithoutBmd) {
  const auto ctx = build_report_context(
      list_of({R"({"BodyPart":"FEMUR","TargetRow":"Neck Left","BMD":null,"T-Score":-3.0})",
               R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":0.7,"T-Score":-2.0})",
               R"({"BodyPart":"FEMUR","TargetRow":"Total","BMD":0.9,"T-Score":-0.2})"}));
  EXPECT_FALSE(ctx.contains("FEMORAL_NECK_LEFT_BMD"));
  EXPECT_FALSE(ctx.contains("FEMORAL_NECK_LEFT_T_SCORE"));
  EXPECT_EQ(ctx["FEMORAL_TOTAL_LEFT_BMD"], 0.9);
  EXPECT_EQ(ctx["overall_impression"], "Normal bone density");  // the BMD-less -3.0 takes no part
}

TEST(BuildReportContext, ChangeAndDirection) {
  const struct {
    const char* change;
    double abs_change;
    const char* direction;
  } cases[] = {{"-3.4", 3.4, "decrease"},
               {"2.0", 2.0, "increase"},
               {"0.0", 0.0, "no change"},
               {"-0.0", 0.0, "no change"}};
  for (const auto& c : cases) {
    const auto ctx = build_report_context(
        {J((std::string(R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.0,"T-Score":0.1,)"
                        R"("PreviousBMDChange":)") +
            c.change + "}")
               .c_str())});
    EXPECT_EQ(ctx["AXIAL_PREV_CHANGE"], c.abs_change) << c.change;
    // -0.0 equals 0.0 in a comparison, so the check above would pass with the sign still there.
    // The sign bit is tested because a negative zero could be printed as "-0.0".
    EXPECT_FALSE(std::signbit(ctx["AXIAL_PREV_CHANGE"].get<double>())) << c.change;
    EXPECT_EQ(ctx["AXIAL_DIRECTION"], c.direction) << c.change;
  }
  // A null change is treated like a missing one: neither key is set, so the template prints no
  // comparison line for the site.
  const auto no_change = build_report_context(
      list_of({R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.0,"PreviousBMDChange":null})"}));
  EXPECT_FALSE(no_change.contains("AXIAL_PREV_CHANGE"));
  EXPECT_FALSE(no_change.contains("AXIAL_DIRECTION"));
}

TEST(BuildReportContext, FraxScore) {
  const struct {
    std::vector<const char*> items;
    ordered_json frax;
  } cases[] = {
      {{R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","FRAXScore":0.0})",
        R"({"FRAXScore":14.0,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})"},
       14.0},
      {{R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","FRAXScore":0.0})",
        R"({"BodyPart":"FEMUR","TargetRow":"Neck","FRAXScore":14.0})"},
       0.0},
      {{R"({"BodyPart":"AXIAL","TargetRow":"L1-L4"})",
        R"({"BodyPart":"FEMUR","TargetRow":"Neck","FRAXScore":9.5})",
        R"({"FRAXScore":14.0,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})"},
       9.5},
      {{R"({"FRAXScore":0.0,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
        R"({"FRAXScore":0.0,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})"},
       0.0},
      {{R"({"BodyPart":"AXIAL","TargetRow":"L1-L4"})"}, nullptr},
      {{R"({"FRAXScore":12,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})"}, 12.0},
  };
  for (const auto& c : cases) {
    std::vector<dxa_item> list;
    for (const char* t : c.items) list.push_back(J(t));
    const auto ctx = build_report_context(list);
    EXPECT_EQ(ctx["frax_score"], c.frax) << c.items.front();
    // Separates a missing score, which is null, from 0.0, and shows that the integer 12 is stored
    // as a double.
    EXPECT_EQ(ctx["frax_score"].type(), c.frax.type()) << c.items.front();
  }

  temp_dir dir;
  // The context keeps a score of 0.0, but the template treats it as false and prints the sentence
  // for a score that was not calculated.
  const std::string report =
      build_report(list_of({R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","FRAXScore":0.0})",
                            R"({"BodyPart":"FEMUR","TargetRow":"Neck","FRAXScore":14.0})"}),
                   dir.path() / "report_macro.txt");
  EXPECT_NE(report.find("\nA FRAX 10-year fracture probability score was not calculated.\n"),
            std::string::npos);
}

TEST(BuildReportContext, ComparisonDate) {
  const struct {
    const char* date;
    const char* old_date;
  } cases[] = {
      {"2022-02-01", "February 1, 2022"},
      {"2022-2-1", "February 1, 2022"},
      {"2022-12-31", "December 31, 2022"},
      {"2024-02-29", "February 29, 2024"},
      {"2000-02-29", "February 29, 2000"},
      {"1900-02-29", "1900-02-29"},
      {"2023-02-29", "2023-02-29"},
      {"2022-04-31", "2022-04-31"},
      {"2022-13-01", "2022-13-01"},
      {"2022-00-10", "2022-00-10"},
      {"2022-01-00", "2022-01-00"},
      {"2022-02-001", "2022-02-001"},
      {"22-02-01", "22-02-01"},
      {"02/01/2022", "02/01/2022"},
      {"2022-02-01 ", "2022-02-01 "},
      {"0000-01-01", "0000-01-01"},
      {"yesterday", "yesterday"},
  };
  for (const auto& c : cases) {
    dxa_item item = J(R"({"BodyPart":"AXIAL","TargetRow":"L1-L4"})");
    item["PreviousScanDate"] = c.date;
    EXPECT_EQ(build_report_context({item})["old_date"], c.old_date) << c.date;
  }
}

// An empty string does not count as a date. The global item is next in list order and decides,
// although a later item has a more recent date.
TEST(BuildReportContext, FirstNonEmptyPreviousDateDecidesGlobalItemsIncluded) {
  const auto ctx = build_report_context(list_of({
      R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","PreviousScanDate":""})",
      R"({"PreviousScanDate":"2020-05-06","BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
      R"({"BodyPart":"FEMUR","TargetRow":"Neck","PreviousScanDate":"2021-01-01"})",
  }));
  EXPECT_EQ(ctx["old_date"], "May 6, 2020");
  // With no date at all the value is the text "None" and not a JSON null.
  EXPECT_EQ(
      build_report_context(list_of({R"({"BodyPart":"AXIAL","TargetRow":"L1-L4"})"}))["old_date"],
      "None");
}

TEST(BuildReportContext, ScannerFromFirstMeasurementItemWithManufacturer) {
  const struct {
    std::vector<const char*> items;
    const char* scanner;
  } cases[] = {
      {{R"({"FRAXScore":1.0,"Manufacturer":"GE_LUNAR","BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
        R"({"Manufacturer":"HOLOGIC","BodyPart":"AXIAL","TargetRow":"Total"})",
        R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","TargetRow":"Neck"})"},
       "Hologic"},
      {{R"({"Manufacturer":"","BodyPart":"AXIAL","TargetRow":"Total"})",
        R"({"BodyPart":"AXIAL","TargetRow":"L1"})",
        R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","TargetRow":"Neck"})"},
       "GE Lunar"},
      {{R"({"Manufacturer":"OTHER","BodyPart":"AXIAL","TargetRow":"Total"})"}, "Hologic"},
      {{R"({"BodyPart":"AXIAL","TargetRow":"Total"})"}, "Unknown"},
  };
  for (const auto& c : cases) {
    std::vector<dxa_item> list;
    for (const char* t : c.items) list.push_back(J(t));
    EXPECT_EQ(build_report_context(list)["scanner"], c.scanner) << c.items.front();
  }
}

TEST(BuildReportContext, StudyTypesInFixedOrder) {
  const struct {
    std::vector<const char*> parts;
    const char* phrase;
  } cases[] = {
      {{}, "Unknown"},
      {{"RADIUS"}, "radius"},
      {{"AXIAL", "FEMUR"}, "proximal femur and lumbar spine"},
      {{"RADIUS", "AXIAL", "FEMUR", "AXIAL"}, "proximal femur, lumbar spine, and radius"},
      {{"RADIUS", "GLOBAL_PAGE"}, "radius"},
  };
  for (const auto& c : cases) {
    std::vector<dxa_item> list;
    for (const char* p : c.parts) {
      dxa_item item = J(R"({"TargetRow":"x"})");
      item["BodyPart"] = p;
      list.push_back(item);
    }
    EXPECT_EQ(build_report_context(list)["study_types"], c.phrase);
  }
}

TEST(BuildReportContext, DamagedMeasurementIsReported) {
  // The library's own JSON exceptions do not derive from std::runtime_error, so a raw type error
  // would not be caught here and would fail the test. The message must name the damaged field.
  try {
    build_report_context(list_of({R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":"0.9"})"}));
    FAIL() << "expected an error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("BMD"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace dxa
