// The built-in template rendered with report contexts: the exact lines of the report.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "report_generator/report_template.hpp"

namespace {

using dxa::DEFAULT_TEMPLATE;
using dxa::ordered_json;

// getline does not return the empty piece after a final line break, so it is added by hand: "a\n"
// gives "a" and "", while "a" gives just "a". The test of the template's last line relies on this.
// An empty text gives no lines.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  if (!text.empty() && text.back() == '\n') lines.push_back("");
  return lines;
}

// Renders straight from the built-in text, with no template file and no context builder between,
// so a failure here points to the template or the renderer.
std::string render_default(const std::string& context_json) {
  return dxa::render_report_template(DEFAULT_TEMPLATE, ordered_json::parse(context_json));
}

// The lines from "FINDINGS:" to "IMPRESSION:", both included.
std::vector<std::string> findings(const std::string& report) {
  auto lines = split_lines(report);
  std::vector<std::string> out;
  // The flag is set before the line is stored, which includes the heading. If "IMPRESSION:" were
  // missing, the rest of the report would be returned and the comparison would fail.
  bool in = false;
  for (const auto& l : lines) {
    if (l == "FINDINGS:") in = true;
    if (in) out.push_back(l);
    if (in && l == "IMPRESSION:") break;
  }
  return out;
}

// Turns a braced list into a vector, so that text lines, empty lines and stored vectors can be
// mixed in one call of join.
std::vector<std::string> lines_of(std::initializer_list<std::string> parts) { return parts; }

// The count must not be negative, as the cast would turn it into a huge size.
std::vector<std::string> empty_lines(int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), "");
}

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(DefaultTemplate, IsFiftySixAsciiLinesWithoutFinalLineBreak) {
  auto lines = split_lines(DEFAULT_TEMPLATE);
  // Must stop the test on a mismatch, because the fixed indexes below reach up to 46.
  ASSERT_EQ(lines.size(), 56u);
  EXPECT_EQ(lines.front(), "EXAM: BONE MINERAL DENSITOMETRY");
  EXPECT_EQ(lines.back(), "{% endif %}");
  EXPECT_NE(DEFAULT_TEMPLATE.back(), '\n');
  for (char c : DEFAULT_TEMPLATE) {
    // Plain char may be signed. Without the cast a byte of 0x80 or above would be negative and
    // pass the comparison.
    ASSERT_TRUE(static_cast<unsigned char>(c) < 0x80) << "non-ASCII byte in the built-in template";
    ASSERT_NE(c, '\r');
  }
  // The indexes count from 0, so these are the 9th, 11th and 47th lines.
  EXPECT_EQ(lines[8], "FINDINGS:");
  EXPECT_EQ(lines[10], "{% if AXIAL_BMD %}");
  EXPECT_EQ(lines[46], "IMPRESSION:");
}

struct findings_case {
  // Becomes the last part of the test's name, so it must be unique in the suite and use just
  // letters, digits and underscores.
  const char* name;
  std::string context;
  std::vector<std::string> expected;
};

class DefaultTemplateFindings : public ::testing::TestWithParam<findings_case> {};

TEST_P(DefaultTemplateFindings, RendersExactLines) {
  EXPECT_EQ(findings(render_default(GetParam().context)), GetParam().expected);
}

// Has no outer braces, so that a case can append more keys before closing the object.
const std::string spine =
    R"("AXIAL_BMD": 0.963, "AXIAL_T_SCORE": -1.2, "AXIAL_CATEGORY": "osteopenia")";
const std::vector<std::string> spine_lines = {"VERTEBRAE: 0.963 g/cm sq",
                                              "T-score: -1.2, consistent with osteopenia."};

// The empty lines are what remains of blocks that print nothing. The spine alone leaves 2 above it
// and 7 below; a change line adds itself without altering either count. With the left neck there
// are 3 between the sites and 6 after. In the last case the change keys are present but null, so
// their block is printed, with "None" for both values.
INSTANTIATE_TEST_SUITE_P(
    DefaultTemplate, DefaultTemplateFindings,
    ::testing::Values(
        findings_case{"spine_only", "{" + spine + "}",
                      join({lines_of({"FINDINGS:"}), empty_lines(2), spine_lines, empty_lines(7),
                            lines_of({"IMPRESSION:"})})},
        findings_case{"spine_with_change",
                      "{" + spine + R"(, "AXIAL_PREV_CHANGE": 2.3, "AXIAL_DIRECTION": "decrease"})",
                      join({lines_of({"FINDINGS:"}), empty_lines(2), spine_lines,
                            lines_of({"2.3% (decrease) from previous examination."}),
                            empty_lines(7), lines_of({"IMPRESSION:"})})},
        findings_case{"spine_and_left_neck",
                      "{" + spine +
                          R"(, "FEMORAL_NECK_LEFT_BMD": 0.712, "FEMORAL_NECK_LEFT_T_SCORE": -2.5,
                                 "FEMORAL_NECK_LEFT_CATEGORY": "osteoporosis"})",
                      join({lines_of({"FINDINGS:"}), empty_lines(2), spine_lines, empty_lines(3),
                            lines_of({"LEFT FEMORAL NECK: 0.712 g/cm sq",
                                      "T-score: -2.5, consistent with osteoporosis."}),
                            empty_lines(6), lines_of({"IMPRESSION:"})})},
        findings_case{"no_site", "{}",
                      join({lines_of({"FINDINGS:"}), empty_lines(7), lines_of({"IMPRESSION:"})})},
        // A change of zero is printed: its block tests presence, not truth.
        findings_case{
            "zero_change",
            "{" + spine + R"(, "AXIAL_PREV_CHANGE": 0.0, "AXIAL_DIRECTION": "no change"})",
            join({lines_of({"FINDINGS:"}), empty_lines(2), spine_lines,
                  lines_of({"0.0% (no change) from previous examination."}), empty_lines(7),
                  lines_of({"IMPRESSION:"})})},
        // A BMD of zero hides the whole site: its block tests truth.
        findings_case{"zero_bmd",
                      R"({"AXIAL_BMD": 0.0, "AXIAL_T_SCORE": -1.2, "AXIAL_CATEGORY": "osteopenia",
                          "AXIAL_PREV_CHANGE": 1.0, "AXIAL_DIRECTION": "increase"})",
                      join({lines_of({"FINDINGS:"}), empty_lines(7), lines_of({"IMPRESSION:"})})},
        findings_case{"radius_only_null_change",
                      R"({"RADIUS_BMD": 0.61, "RADIUS_T_SCORE": "N/A", "RADIUS_CATEGORY": "Unknown",
                          "RADIUS_PREV_CHANGE": null, "RADIUS_DIRECTION": null})",
                      join({lines_of({"FINDINGS:"}), empty_lines(7),
                            lines_of({"LEFT RADIUS 33%: 0.61 g/cm sq",
                                      "T-score: N/A, consistent with Unknown.",
                                      "None% (None) from previous examination."}),
                            empty_lines(2), lines_of({"IMPRESSION:"})})}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a line break at its end, so each expected text shows all the breaks that follow.
const std::string who_paragraph =
    "According to WHO, normal density is equal to or less than 1 standard deviation; osteopenia, "
    "between and 1 and 2.5 standard deviations; and osteoporosis, equal to or greater than 2.5 "
    "standard deviations below the mean for the young adult population (T-score). The WHO "
    "classification may be used for postmenopausal women and in men age 50 and older.";

TEST(DefaultTemplateFrax, EndingsByScore) {
  // Three line breaks stand before the sentence with a score and two before the other one, so the
  // two endings differ in spacing as well as in words.
  const std::string with_score =
      who_paragraph +
      "\n\n\nTen-year fracture probability by FRAX of >= 3% for hip fracture or >=20% for major "
      "osteoporotic fracture is 12.0%.\n";
  const std::string without =
      who_paragraph + "\n\nA FRAX 10-year fracture probability score was not calculated.\n";
  struct {
    const char* context;
    // A reference to one of the two strings above, which therefore have to be declared before the
    // table and outlive it.
    const std::string& ending;
  } cases[] = {
      {R"({"frax_score": 12.0})", with_score},
      {R"({"frax_score": null})", without},
      {R"({"frax_score": 0.0})", without},
      {R"({})", without},
  };
  for (const auto& c : cases) {
    auto report = render_default(c.context);
    // Guards the subtraction below: sizes are unsigned, so a shorter report would wrap around and
    // substr would throw.
    ASSERT_GE(report.size(), c.ending.size()) << c.context;
    EXPECT_EQ(report.substr(report.size() - c.ending.size()), c.ending) << c.context;
  }
}

TEST(DefaultTemplateReport, WholeReportForSpineAndLeftHip) {
  // The spine keys come last here but are printed first, as the template decides the order. The
  // total hip has no change keys, so its block ends after the T-score line.
  const auto context = R"({
    "study_types": "proximal femur and lumbar spine", "scanner": "GE Lunar",
    "old_date": "February 1, 2022", "frax_score": 14.0, "overall_impression": "Osteoporosis",
    "FEMORAL_NECK_LEFT_BMD": 0.712, "FEMORAL_NECK_LEFT_T_SCORE": -2.5,
    "FEMORAL_NECK_LEFT_CATEGORY": "osteoporosis", "FEMORAL_NECK_LEFT_PREV_CHANGE": 3.4,
    "FEMORAL_NECK_LEFT_DIRECTION": "decrease",
    "FEMORAL_TOTAL_LEFT_BMD": 0.845, "FEMORAL_TOTAL_LEFT_T_SCORE": -1.6,
    "FEMORAL_TOTAL_LEFT_CATEGORY": "osteopenia",
    "AXIAL_BMD": 1.105, "AXIAL_T_SCORE": -0.6, "AXIAL_CATEGORY": "normal bone density"})";
  const std::string expected =
      "EXAM: BONE MINERAL DENSITOMETRY\n"
      "\n"
      "CLINICAL STATEMENT: Evaluation of bone mineral density.\n"
      "\n"
      "TECHNIQUE: Dual-energy X-ray absorptiometry (DXA) scan of the proximal femur and lumbar "
      "spine was performed using the GE Lunar scanner.\n"
      "\n"
      "COMPARISON: February 1, 2022\n"
      "\n"
      "FINDINGS:\n"
      "\n"
      "\n"
      "VERTEBRAE: 1.105 g/cm sq\n"
      "T-score: -0.6, consistent with normal bone density.\n"
      "\n\n\n"
      "LEFT FEMORAL NECK: 0.712 g/cm sq\n"
      "T-score: -2.5, consistent with osteoporosis.\n"
      "3.4% (decrease) from previous examination.\n"
      "\n\n\n\n"
      "LEFT TOTAL HIP: 0.845 g/cm sq\n"
      "T-score: -1.6, consistent with osteopenia.\n"
      "\n\n\n\n"
      "IMPRESSION:\n"
      "Osteoporosis.\n"
      "\n" +
      who_paragraph +
      "\n\n\nTen-year fracture probability by FRAX of >= 3% for hip fracture or >=20% for major "
      "osteoporotic fracture is 14.0%.\n";
  EXPECT_EQ(render_default(context), expected);
}

// The report is plain text. HTML escaping would turn "&" into "&amp;" and change what the reader
// sees.
TEST(DefaultTemplateReport, ValuesAreCopiedWithoutEscaping) {
  auto report = render_default(R"({"study_types": "hip <left> & spine", "scanner": "A&B <x>"})");
  EXPECT_NE(report.find("scan of the hip <left> & spine was performed using the A&B <x> scanner."),
            std::string::npos);
}

// A name missing from the context renders as nothing and raises no error. The lone period after
// "IMPRESSION:" is the template's own text. Placeholders such as "Unknown" therefore have to come
// from the context builder.
TEST(DefaultTemplateReport, MissingNamesRenderEmpty) {
  auto report = render_default("{}");
  EXPECT_NE(report.find("\nCOMPARISON: \n"), std::string::npos);
  EXPECT_NE(report.find("\nIMPRESSION:\n.\n"), std::string::npos);
}

}  // namespace
