// Multi-page merge: normalisation, keys, carry-over, the 12 % rule and the global hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/merge.hpp"

namespace dxa {
namespace {

// Checks how merge_page_items folds the items of successive pages into one merged_results, and how
// row labels are normalised for it. The merge tests parse literal JSON through J, hand the items
// over page by page with a page index, and pass the same results and overwritten flag to each
// call, so a later page meets what an earlier one left. The results are an ordered list of key and
// item pairs; the place of an entry and the order of fields inside an item are therefore part of
// what is compared.
dxa_item J(const char* text) { return ordered_json::parse(text); }

// Keeps the order given, which matters: within one page a later item with the same key replaces an
// earlier one.
std::vector<dxa_item> items(std::initializer_list<const char*> texts) {
  std::vector<dxa_item> out;
  for (const char* t : texts) out.push_back(J(t));
  return out;
}

// The final list as compact JSON, one item per line: order of items and of fields shows.
std::string dump(const merged_results& all) {
  // ordered_json keeps fields in insertion order, so a field appended at the wrong place changes
  // the text. The last item also ends in a newline, and an empty result gives an empty string.
  std::string out;
  for (const auto& item : all.final_list()) out += item.dump() + "\n";
  return out;
}

// Two rewrites are covered: the gap before 33% after "Radius" becomes one space, and a
// free-standing 1/3 or "one third" becomes "Radius 33%". The second ignores a "Radius" already
// there, so "Radius 1/3 Left" ends up with the word twice. The hyphen in "one-third" stops the
// match, a bare "33%" is left as it is, and outer blanks are trimmed.
TEST(NormalizeTargetRow, Table) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Radius33%", "Radius 33%"},
      {"Radius  33%", "Radius 33%"},
      {"Radius\t33%", "Radius 33%"},
      {"RADIUS 33%", "RADIUS 33%"},  // step 1 is case-sensitive, no boundary after a final %
      {"1/3", "Radius 33%"},
      {" 1/3", "Radius 33%"},
      {"1/3 ", "Radius 33%"},
      {"One Third", "Radius 33%"},
      {"ONETHIRD", "Radius 33%"},
      {"one-third", "one-third"},
      {"33%", "33%"},
      {"(1/3)", "(Radius 33%)"},
      {"33 (1/3)", "33 (Radius 33%)"},
      {"Radius 1/3 Left", "Radius Radius 33% Left"},
      {"11/3", "11/3"},  // no word boundary before the 1/3
      {"Neck Left", "Neck Left"},
      {"Total", "Total"},
      {"L1-L4", "L1-L4"},
      {"  Neck  ", "Neck"},
      {"", ""},
  };
  // The input goes into the message because many cases share the output "Radius 33%".
  for (const auto& c : cases) EXPECT_EQ(normalize_target_row(c.in), c.out) << "input: " << c.in;
}

// A row is dropped when, blanks aside, it is only a number: an optional minus, digits, and
// optionally a point with digits after it. So "1." and ".5" stay for lack of digits on one side,
// "+3" because only a minus counts as a sign, and "33%" because of the percent sign.
TEST(MergePageItems, NumericLabelsAreDroppedOthersKeyedByNormalisedRow) {
  const struct {
    const char* row;
    bool kept;
  } cases[] = {
      {"33", false},           {"-1.5", false}, {"2.0", false}, {" 12 ", false},
      {"\u0663\u0663", false},  // Arabic-Indic digits are decimal digits too
      {"33%", true},           {"1.", true},    {".5", true},   {"+3", true},
      {"--1", true},           {"1.2.3", true}, {"Neck", true},
  };
  for (const auto& c : cases) {
    // Fresh results per case: a row kept by an earlier case would otherwise be counted again
    // below.
    merged_results all;
    bool overwritten = false;
    dxa_item item = J(R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","BMD":0.8})");
    // Assigned from a C string, so even "33" arrives as JSON text and not as a number.
    item["TargetRow"] = c.row;
    merge_page_items(all, overwritten, 0, {item});
    EXPECT_EQ(all.entries.size(), c.kept ? 1u : 0u) << "row: " << c.row;
    EXPECT_FALSE(overwritten);
  }
}

// All three rows give the key {"AXIAL", ""}, so each item replaces the one before and the last
// BMD, 1.02, remains. The BMD values differ by about 1 %, which keeps the 12 % rule out of play.
TEST(MergePageItems, MissingNullOrEmptyRowKeysAsEmptyText) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"AXIAL","TargetRow":"","BMD":1.0})",
                          R"({"BodyPart":"AXIAL","TargetRow":null,"BMD":1.01})",
                          R"({"BodyPart":"AXIAL","BMD":1.02})"}));
  ASSERT_EQ(all.entries.size(), 1u);
  EXPECT_EQ(all.entries[0].first, (merge_key{"AXIAL", ""}));
  EXPECT_TRUE(overwritten);
  // The last one lacked TargetRow: it gains it, appended.
  EXPECT_EQ(dump(all), "{\"BodyPart\":\"AXIAL\",\"BMD\":1.02,\"TargetRow\":\"\"}\n");
}

// Without a body part there is no key. Both items name the row Neck, yet they neither get an entry
// nor count as an overlap.
TEST(MergePageItems, ItemsWithoutBodyPartAreIgnored) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"TargetRow":"Neck","BMD":1.0})",
                          R"({"BodyPart":null,"TargetRow":"Neck","BMD":1.0})"}));
  EXPECT_TRUE(all.empty());
  EXPECT_FALSE(overwritten);
}

// Page 0 stores "1/3" as "Radius 33%", so the row on page 1 meets the same key although its text
// was different. The entry stays ahead of AXIAL instead of moving to the end. From 0.7 to 0.71 is
// about 1.4 %, so the new values win.
TEST(MergePageItems, SameSiteOnLaterPageReplacesInPlaceAndRaisesFlag) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"RADIUS","TargetRow":"1/3","BMD":0.7,"T-Score":-1.0})",
                          R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.1})"}));
  // Checked between the pages, so that the flag seen afterwards can only come from the second
  // call.
  EXPECT_FALSE(overwritten);
  merge_page_items(all, overwritten, 1,
                   items({R"({"BodyPart":"RADIUS","TargetRow":"Radius 33%","BMD":0.71,)"
                          R"("T-Score":-0.9})"}));
  EXPECT_TRUE(overwritten);
  EXPECT_EQ(dump(all),
            "{\"BodyPart\":\"RADIUS\",\"TargetRow\":\"Radius 33%\",\"BMD\":0.71,\"T-Score\":-0.9}\n"
            "{\"BodyPart\":\"AXIAL\",\"TargetRow\":\"L1-L4\",\"BMD\":1.1}\n");
}

// "Neck " is trimmed before the key is built, so the second item replaces the first and raises the
// flag even though both came from one page. The stored row is the trimmed text too.
TEST(MergePageItems, TwoItemsOfOnePageWithOneKey) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":0.80})",
                          R"({"BodyPart":"FEMUR","TargetRow":"Neck ","BMD":0.81})"}));
  EXPECT_TRUE(overwritten);
  EXPECT_EQ(dump(all), "{\"BodyPart\":\"FEMUR\",\"TargetRow\":\"Neck\",\"BMD\":0.81}\n");
}

// The replaced item passes on a page-wide field only where the new item lacks it. The old item
// lists PreviousScanDate before FRAXScore, so the expected order cannot come from copying fields
// in the order they were found.
TEST(MergePageItems, PageWideFieldsCarriedByPresenceAppendedInFixedOrder) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(
      all, overwritten, 0,
      items({R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":0.8,"ScanDate":"2023-04-17",)"
             R"("PreviousScanDate":"2021-03-01","FRAXScore":null,"PreviousBMDChange":-1.5})"}));
  merge_page_items(
      all, overwritten, 1,
      items({R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":0.81,"ScanDate":"2023-05-01"})"}));
  // ScanDate stays the new one's; the others are appended FRAXScore, PreviousBMDChange,
  // PreviousScanDate; a null FRAXScore counts as present.
  EXPECT_EQ(
      dump(all),
      "{\"BodyPart\":\"FEMUR\",\"TargetRow\":\"Neck\",\"BMD\":0.81,\"ScanDate\":\"2023-05-01\","
      "\"FRAXScore\":null,\"PreviousBMDChange\":-1.5,\"PreviousScanDate\":\"2021-03-01\"}\n");
}

// Covers a new item without a ScanDate of its own, which the test above does not. The old item has
// ScanDate before FRAXScore, and the merged one has them the other way round.
TEST(MergePageItems, OldScanDateAndFraxAppendedFraxFirst) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.0,"T-Score":-0.5,)"
                          R"("Z-Score":0.1,"ScanDate":"2023-04-17","FRAXScore":12.5})"}));
  merge_page_items(all, overwritten, 1,
                   items({R"({"BodyPart":"AXIAL","TargetRow":"L1-L4","BMD":1.01,"T-Score":-0.4,)"
                          R"("Z-Score":0.2})"}));
  EXPECT_EQ(dump(all),
            "{\"BodyPart\":\"AXIAL\",\"TargetRow\":\"L1-L4\",\"BMD\":1.01,\"T-Score\":-0.4,"
            "\"Z-Score\":0.2,\"FRAXScore\":12.5,\"ScanDate\":\"2023-04-17\"}\n");
}

// The change is measured against the old BMD, and only a quotient above 0.12 brings the old values
// back. From 0.5 to 0.3 gives 0.2 / 0.5 = 0.4, so the old ones stay; 1.0 to 1.05 gives 0.05, so
// the new ones do. From 0.0 to 0.05 gives 0.05 / 0.001 = 50, and two zeros give 0.
TEST(MergePageItems, TwelvePercentRule) {
  const struct {
    double old_bmd;
    double new_bmd;
    bool old_values_stay;
  } cases[] = {
      {1.0, 1.12, true},   // quotient just above 0.12 in double precision
      {1.0, 0.88, false},  // exactly 0.12
      {0.0, 0.05, true},   // divisor 0.001
      {0.0, 0.0, false},  {1.0, 1.05, false}, {0.5, 0.3, true},
  };
  for (const auto& c : cases) {
    merged_results all;
    bool overwritten = false;
    dxa_item old_item =
        J(R"({"BodyPart":"FEMUR","TargetRow":"Neck","T-Score":-2.0,"Z-Score":-1.0})");
    old_item["BMD"] = c.old_bmd;
    // ScanDate and Manufacturer are only in the new item. They must survive in every case, since
    // the rule takes back BMD, T-Score and Z-Score and leaves the rest of the new item alone.
    dxa_item new_item = J(R"({"BodyPart":"FEMUR","TargetRow":"Neck","T-Score":-1.0,"Z-Score":0.5,)"
                          R"("ScanDate":"2024-01-01","Manufacturer":"HOLOGIC"})");
    new_item["BMD"] = c.new_bmd;
    merge_page_items(all, overwritten, 0, {old_item});
    merge_page_items(all, overwritten, 1, {new_item});
    // at() throws if the merge left no entry, where plain indexing would read past the end.
    const dxa_item& got = all.entries.at(0).second;
    const char* what = c.old_values_stay ? "old" : "new";
    // Exact comparison of doubles is right here, because the merge copies one of the two values
    // and computes none.
    EXPECT_EQ(got["BMD"].get<double>(), c.old_values_stay ? c.old_bmd : c.new_bmd)
        << c.old_bmd << " -> " << c.new_bmd << " should keep " << what;
    EXPECT_EQ(got["T-Score"].get<double>(), c.old_values_stay ? -2.0 : -1.0) << c.new_bmd;
    EXPECT_EQ(got["Z-Score"].get<double>(), c.old_values_stay ? -1.0 : 0.5) << c.new_bmd;
    EXPECT_EQ(got["ScanDate"], "2024-01-01");
    EXPECT_EQ(got["Manufacturer"], "HOLOGIC");
  }
}

// From 0.8 to 1.0 is a change of 0.25, so the old values return. Presence decides, not content:
// the old null T-Score replaces the new -1.2.
TEST(MergePageItems, TwelvePercentRuleTakesOldNullTScore) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":0.8,"T-Score":null})"}));
  merge_page_items(all, overwritten, 1,
                   items({R"({"BodyPart":"FEMUR","TargetRow":"Neck","BMD":1.0,"T-Score":-1.2,)"
                          R"("Z-Score":0.3})"}));
  // The old item has no Z-Score field, so the new one keeps its own.
  EXPECT_EQ(dump(all),
            "{\"BodyPart\":\"FEMUR\",\"TargetRow\":\"Neck\",\"BMD\":0.8,\"T-Score\":null,"
            "\"Z-Score\":0.3}\n");
}

// In the new item null counts as missing, so all three measurements come from the old one. This
// differs from the page-wide fields, where a null in the old item is carried over as a value.
TEST(MergePageItems, NullNewMeasurementsTakeOldOnes) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"FEMUR","TargetRow":"Total","BMD":0.9,"T-Score":-1.1,)"
                          R"("Z-Score":0.2})"}));
  merge_page_items(
      all, overwritten, 1,
      items({R"({"BodyPart":"FEMUR","TargetRow":"Total","BMD":null,"Z-Score":null})"}));
  // BMD and Z-Score keep their places; the missing T-Score is appended.
  EXPECT_EQ(dump(all),
            "{\"BodyPart\":\"FEMUR\",\"TargetRow\":\"Total\",\"BMD\":0.9,\"Z-Score\":0.2,"
            "\"T-Score\":-1.1}\n");
}

// The rows are chosen to match the labels of the global item below: "Neck Left" takes the change
// for "neck", "Total Left" the one for "total hip".
const char* const FEMUR_PAGE[] = {
    R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","TargetRow":"Neck Left","BMD":0.8})",
    R"({"Manufacturer":"GE_LUNAR","BodyPart":"FEMUR","TargetRow":"Total Left","BMD":0.9})",
};
// Has both things a hand-over needs, a filled RegionChanges and a non-empty PreviousScanDate.
const char* const GLOBAL_WITH_CHANGES =
    R"({"ScanDate":"2023-04-17","PreviousScanDate":"2021-03-01",)"
    R"("RegionChanges":{"neck":-2.1,"total hip":1.0},"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})";

// The global page adds to items already in the list without replacing them, so the flag stays
// down. It becomes an entry of its own at the end.
TEST(MergePageItems, GlobalPageLastHandsChangesToEarlierItems) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0, items({FEMUR_PAGE[0], FEMUR_PAGE[1]}));
  merge_page_items(all, overwritten, 1, items({GLOBAL_WITH_CHANGES}));
  EXPECT_FALSE(overwritten);
  const auto list = all.final_list();
  // Fatal on a mismatch, because the lines below index the list up to 2.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].dump(),
            "{\"Manufacturer\":\"GE_LUNAR\",\"BodyPart\":\"FEMUR\",\"TargetRow\":\"Neck Left\","
            "\"BMD\":0.8,\"PreviousBMDChange\":-2.1,\"PreviousScanDate\":\"2021-03-01\"}");
  EXPECT_EQ(list[1]["PreviousBMDChange"], 1.0);
  EXPECT_EQ(list[1]["PreviousScanDate"], "2021-03-01");
  // Handing the changes over takes nothing away from the global item.
  EXPECT_EQ(list[2], J(GLOBAL_WITH_CHANGES));
  // The second half of the key comes from the page index, while the stored item keeps the row
  // GLOBAL.
  EXPECT_EQ(all.entries[2].first, (merge_key{"GLOBAL_PAGE", "page_1"}));
}

// Change and date are decided separately. The first row keeps its own -0.5 but gains the 2021
// date; the second keeps its 2020 date but gains 1.0, as "Total" without a side also matches
// "total hip".
TEST(MergePageItems, GlobalHandOverKeepsExistingChangeAndDateButFillsTheOther) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(
      all, overwritten, 0,
      items({R"({"BodyPart":"FEMUR","TargetRow":"Neck Left","PreviousBMDChange":-0.5})",
             R"({"BodyPart":"FEMUR","TargetRow":"Total","PreviousScanDate":"2020-01-01"})",
             R"({"BodyPart":"FEMUR","TargetRow":"Troch"})"}));
  merge_page_items(all, overwritten, 1, items({GLOBAL_WITH_CHANGES}));
  const auto list = all.final_list();
  EXPECT_EQ(list[0]["PreviousBMDChange"], -0.5);
  EXPECT_EQ(list[0]["PreviousScanDate"], "2021-03-01");
  EXPECT_EQ(list[1]["PreviousBMDChange"], 1.0);
  EXPECT_EQ(list[1]["PreviousScanDate"], "2020-01-01");
  // No label applies to the trochanter row: only the date is passed.
  EXPECT_FALSE(list[2].contains("PreviousBMDChange"));
  EXPECT_EQ(list[2]["PreviousScanDate"], "2021-03-01");
}

// Both labels fit the row "Radius 33%". The total label stands first in the JSON, so taking the
// first match would give 3.0 instead of -1.0.
TEST(MergePageItems, RadiusTotalLabelYieldsToA33Label) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0,
                   items({R"({"BodyPart":"RADIUS","TargetRow":"Radius 33%","BMD":0.7})"}));
  merge_page_items(all, overwritten, 1,
                   items({R"({"PreviousScanDate":"2021-03-01","RegionChanges":{"radius total":3.0,)"
                          R"("radius 33%":-1.0},"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})"}));
  EXPECT_EQ(all.entries[0].second["PreviousBMDChange"], -1.0);
}

// The hand-over happens when the global page is merged and reaches only the entries present by
// then. Page order therefore matters, and the femur items come out unchanged.
TEST(MergePageItems, GlobalPageFirstGivesLaterItemsNothing) {
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0, items({GLOBAL_WITH_CHANGES}));
  merge_page_items(all, overwritten, 1, items({FEMUR_PAGE[0], FEMUR_PAGE[1]}));
  EXPECT_EQ(dump(all), J(GLOBAL_WITH_CHANGES).dump() + "\n" + J(FEMUR_PAGE[0]).dump() + "\n" +
                           J(FEMUR_PAGE[1]).dump() + "\n");
}

// Each variant lacks one half of what is needed: RegionChanges is absent or empty, or the date is
// empty or absent. The date is not passed on by itself either, so the femur item must equal its
// input.
TEST(MergePageItems, GlobalWithoutChangesOrDatePassesNothing) {
  const char* globals[] = {
      R"({"ScanDate":"2023-04-17","PreviousScanDate":"2021-03-01","BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
      R"({"PreviousScanDate":"2021-03-01","RegionChanges":{},"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
      R"({"PreviousScanDate":"","RegionChanges":{"neck":1.0},"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
      R"({"RegionChanges":{"neck":1.0},"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})",
  };
  for (const char* g : globals) {
    merged_results all;
    bool overwritten = false;
    merge_page_items(all, overwritten, 0, items({FEMUR_PAGE[0]}));
    merge_page_items(all, overwritten, 1, items({g}));
    EXPECT_EQ(all.entries[0].second, J(FEMUR_PAGE[0])) << g;
  }
}

// With the page index in the key, two identical global items on different pages stay separate and
// do not count as an overlap. The index is the caller's, not a count of calls: the third call
// passes 3 and gives "page_3".
TEST(MergePageItems, GlobalItemsAreNeverMergedWithEachOther) {
  const char* global = R"({"FRAXScore":12.5,"BodyPart":"GLOBAL_PAGE","TargetRow":"GLOBAL"})";
  merged_results all;
  bool overwritten = false;
  merge_page_items(all, overwritten, 0, items({global}));
  merge_page_items(all, overwritten, 1, items({FEMUR_PAGE[0]}));
  // Page 2 yielded nothing; page indexes still count it.
  merge_page_items(all, overwritten, 3, items({global}));
  EXPECT_FALSE(overwritten);
  ASSERT_EQ(all.entries.size(), 3u);
  EXPECT_EQ(all.entries[0].first, (merge_key{"GLOBAL_PAGE", "page_0"}));
  EXPECT_EQ(all.entries[1].first, (merge_key{"FEMUR", "Neck Left"}));
  EXPECT_EQ(all.entries[2].first, (merge_key{"GLOBAL_PAGE", "page_3"}));
  EXPECT_EQ(all.entries[2].second, J(global));
}

}  // namespace
}  // namespace dxa
