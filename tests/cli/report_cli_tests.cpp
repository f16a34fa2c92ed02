// kelvora-dxa-cli report and render through the built binary: exact stdout bytes, stderr
// notification lines, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "common/json_text.hpp"
#include "dxa_parser/image.hpp"
#include "dxa_parser/recorded_ocr.hpp"
#include "report_generator/report_template.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::quoted;



// Page recordings, templates and contexts are written into one temporary directory per test, and
// the helpers return their paths as strings ready for the argument list. Writing the same name
// twice replaces the earlier file.
class CliReport : public ::testing::Test {
 protected:
  // env holds an environment assignment for the run, such as the TESSDATA_PREFIX one below; by
  // default nothing is added.
  run_result cli(const std::vector<std::string>& args, const std::string& env = "") {
    return testing_support::run_program(DXA_CLI_PATH, args, dir.path(), env);
  }

  std::string file(const std::string& name, const std::string& content) {
    const fs::path p = dir.path() / name;
    write_file_atomic(p, content);
    return p.string();
  }

  // The arguments are left, right, top, bottom, but the box lists corners clockwise from the top
  // left, with y growing downwards.
  static ocr_line line(const std::string& text, double l, double r, double t, double b) {
    ocr_line out;
    out.box = {ocr_point{l, t}, ocr_point{r, t}, ocr_point{r, b}, ocr_point{l, b}};
    out.text = text;
    out.confidence = 0.98;
    return out;
  }

  // A recorded table page with one row per (label, bmd, t, z), 30 pixels apart.
  std::string table_page(const std::string& name,
                         const std::vector<std::vector<std::string>>& rows) {
    // Headings span y 100 to 120. The values below must stay inside the x range of their heading
    // to be read as that column: BMD values at 230-280 under 200-310, T-scores at 400-440 under
    // 400-450, Z-scores at 575-615 under 560-630.
    std::vector<ocr_line> lines = {
        line("Region", 40, 110, 100, 120), line("BMD (g/cm\u00b2)", 200, 310, 100, 120),
        line("T-score", 400, 450, 100, 120), line("Z-score", 560, 630, 100, 120)};
    // The first row is centred at 150, so its label covers y 140 to 160; the next, centred at 180,
    // starts at 170. The gap of 10 pixels keeps rows apart.
    double cy = 150;
    // Every row needs all four strings, because they are indexed without a size check.
    for (const auto& r : rows) {
      lines.push_back(line(r[0], 40, 140, cy - 10, cy + 10));
      lines.push_back(line(r[1], 230, 280, cy - 9, cy + 9));
      lines.push_back(line(r[2], 400, 440, cy - 9, cy + 9));
      lines.push_back(line(r[3], 575, 615, cy - 9, cy + 9));
      cy += 30;
    }
    return file(name, recorded_ocr_text(lines));
  }

  std::string femur() {
    return table_page("femur.ocr.json", {{"Neck Left", "0.712", "-2.5", "-1.0"},
                                         {"Total Left", "0.845", "-1.6", "-0.5"}});
  }
  std::string spine() { return table_page("spine.ocr.json", {{"L1-L4", "1.105", "-0.6", "0.2"}}); }
  std::string blank() { return file("blank.ocr.json", "[]"); }

  temp_dir dir;
};

// The dump of the two rows that femur() records, so the two must change together. It has no
// brackets and no closing comma, which lets a test join it with SPINE_DUMP into a full array.
const char* const FEMUR_DUMP =
    "  {\n"
    "    \"Manufacturer\": \"GE_LUNAR\",\n"
    "    \"BodyPart\": \"FEMUR\",\n"
    "    \"TargetRow\": \"Neck Left\",\n"
    "    \"BMD\": 0.712,\n"
    "    \"T-Score\": -2.5,\n"
    "    \"Z-Score\": -1.0\n"
    "  },\n"
    "  {\n"
    "    \"Manufacturer\": \"GE_LUNAR\",\n"
    "    \"BodyPart\": \"FEMUR\",\n"
    "    \"TargetRow\": \"Total Left\",\n"
    "    \"BMD\": 0.845,\n"
    "    \"T-Score\": -1.6,\n"
    "    \"Z-Score\": -0.5\n"
    "  }";
// The dump of the single row from spine(); the L1-L4 label is what comes out as body part AXIAL.
const char* const SPINE_DUMP =
    "  {\n"
    "    \"Manufacturer\": \"GE_LUNAR\",\n"
    "    \"BodyPart\": \"AXIAL\",\n"
    "    \"TargetRow\": \"L1-L4\",\n"
    "    \"BMD\": 1.105,\n"
    "    \"T-Score\": -0.6,\n"
    "    \"Z-Score\": 0.2\n"
    "  }";

TEST_F(CliReport, PrintsClipboardTextExactlyAndNotificationsInOrder) {
  const auto tmpl = file("t.txt", "Impression {{ overall_impression }} of {{ study_types }}\n");
  // The third argument writes and names the same femur recording again, so its table counts as
  // captured twice.
  const auto r = cli({"report", "--template", tmpl, femur(), spine(), femur()});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The neck T-score of -2.5 just reaches the usual limit for osteoporosis. The template's own
  // final newline is dropped, so exactly the two newlines of the separator follow the text, and
  // nothing follows the closing bracket.
  EXPECT_EQ(r.out, std::string("Impression Osteoporosis of proximal femur and lumbar spine"
                               "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n[\n") +
                       FEMUR_DUMP + ",\n" + SPINE_DUMP + "\n]");
  // Two femur rows plus one spine row make 3: the repeated femur page replaces its rows instead of
  // adding to them. The overlap notice appears once, although two rows overlap.
  EXPECT_EQ(r.err,
            "Processing: Processing 3 pages...\n"
            "Kelvora-DXA Notice: Overlap found! Using the newest scan's data while preserving "
            "global context.\n"
            "Kelvora-DXA Success: Merged DXA Report (3 rows) copied to clipboard!\n");
}

TEST_F(CliReport, JsonOnlyPrintsTheDumpEvenWhenTheReportHoldsTheSeparator) {
  // The report text itself contains the separator, so cutting the output at its first occurrence
  // would print "b" and a second separator before the array.
  const auto tmpl = file("t.txt", "a\n\n--- DEBUG EXTRACTED DICTIONARY ---\nb");
  const auto r = cli({"report", "--json-only", "--template", tmpl, spine()});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, std::string("[\n") + SPINE_DUMP + "\n]");
}

TEST_F(CliReport, DebugDirReceivesTheTrace) {
  const auto tmpl = file("t.txt", "x");
  const fs::path debug = dir.path() / "trace";
  const auto r = cli({"report", "--template", tmpl, "--debug-dir", debug.string(), spine()});
  EXPECT_EQ(r.rc, 0) << r.err;
  ASSERT_TRUE(fs::is_directory(debug));
  EXPECT_FALSE(fs::is_empty(debug));
}

TEST_F(CliReport, NothingFound) {
  const auto tmpl = file("t.txt", "x");
  // Two valid but empty recordings: the page count is still announced, then a warning takes the
  // place of the success line.
  const auto r = cli({"report", "--template", tmpl, blank(), blank()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "Processing: Processing 2 pages...\n"
            "Kelvora-DXA Warning: No DXA report data was found.\n");
}

TEST_F(CliReport, TemplateSyntaxError) {
  // The expression is opened on the second line and never closed, which is the line the message
  // has to give.
  const std::string broken = "one\ntwo {{ \n";
  const auto tmpl = file("t.txt", broken);
  const auto r = cli({"report", "--template", tmpl, spine()});
  EXPECT_EQ(r.rc, 3);
  EXPECT_EQ(r.out, "");
  // rfind with position 0 can match only at the start, so this is a "starts with" test. The
  // processing notice comes first: the template is found to be broken only after the run has
  // begun.
  EXPECT_EQ(r.err.rfind("Processing: Processing 1 pages...\nerror: report template: ", 0), 0u)
      << r.err;
  EXPECT_NE(r.err.find(" at line 2\n"), std::string::npos) << r.err;
  // The user's broken template must be left as it was, not replaced by the built-in one.
  EXPECT_EQ(read_file(tmpl), broken);
}

// The bad page stands after a good one in some cases and before it in another, so the checks have
// to cover all inputs before work starts on the first.
TEST_F(CliReport, BadInputsFailBeforeAnyPageIsProcessed) {
  const auto tmpl = file("t.txt", "x");
  const auto good = spine();
  const auto not_json = file("broken.ocr.json", "[[[[0,0],[1,0],[1,1],[0,1]], \"x\"");
  const auto not_image = file("notes.png", "plain text");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string named;  // the message names this
  } cases[] = {
      {"missing page",
       {"report", "--template", tmpl, good, (dir.path() / "nope.png").string()},
       "nope.png"},
      {"malformed recording", {"report", "--template", tmpl, good, not_json}, "broken.ocr.json"},
      {"not an image", {"report", "--template", tmpl, not_image, good}, "notes.png"},
      {"missing template",
       {"report", "--template", (dir.path() / "none.txt").string(), good},
       "none.txt"},
      {"no page", {"report", "--template", tmpl}, "PAGE"},
  };
  for (const auto& c : cases) {
    const auto r = cli(c.args);
    EXPECT_EQ(r.rc, 2) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.name << ": " << r.err;
    // The absence of the notice shows that the run stopped before processing; compare the template
    // syntax error, where the notice is printed.
    EXPECT_EQ(r.err.find("Processing"), std::string::npos) << c.name << ": " << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "none.txt"));  // a named template is never created
}

TEST_F(CliReport, FailingPageIsNotifiedAndExitsFive) {
  const auto tmpl = file("t.txt", "x");
  // A regular file used as the parent of the debug directory makes creating that directory fail.
  // This happens during page processing, so it is notified and exits 5 rather than 2 as a bad
  // input would.
  const auto plain = file("plain", "not a directory");
  const auto r = cli({"report", "--template", tmpl, "--debug-dir", plain + "/debug", spine()});
  EXPECT_EQ(r.rc, 5) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err.rfind("Processing: Processing 1 pages...\nKelvora-DXA Error: An error occurred: ", 0),
      0u)
      << r.err;
  EXPECT_NE(r.err.find("plain"), std::string::npos) << r.err;
}

TEST_F(CliReport, EngineUnavailableExitsFour) {
  const fs::path png = dir.path() / "page.png";
  // A real PNG, all white, with 120 * 120 * 3 = 43200 bytes of pixels, passes the input check and
  // gets as far as starting the engine.
  save_png(rgb_image{120, 120, std::vector<std::uint8_t>(120 * 120 * 3, 255)}, png);
  const auto tmpl = file("t.txt", "x");
  const auto r = cli({"report", "--template", tmpl, png.string()},
                     "TESSDATA_PREFIX=" + quoted((dir.path() / "no-models").string()));
  EXPECT_EQ(r.rc, 4) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Kelvora-DXA Error: An error occurred: "), std::string::npos) << r.err;
}

// The bundled sessions, from their recorded engine results through page extraction, merge and
// the built-in template, give exactly the clipboard text of report.expected.txt.
TEST_F(CliReport, RecordedSessionSamplesGiveTheExpectedClipboardText) {
  const fs::path root = fs::path(DXA_SOURCE_DIR) / "samples" / "sessions";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no session samples in " << root;
  const auto tmpl = file("report_macro.txt", to_platform_newlines(DEFAULT_TEMPLATE));
  for (const auto& e : fs::directory_iterator(root)) {
    const fs::path expected = e.path() / "report.expected.txt";
    // A session without an expected text is passed over, not failed.
    if (!fs::exists(expected)) continue;
    std::vector<std::string> args = {"report", "--template", tmpl};
    // Pages are looked up by number because capture order decides which scan is newest, and
    // directory order is unspecified. Counting starts at 1 and stops at the first gap, so a
    // session must be numbered without holes.
    for (int i = 1; fs::exists(e.path() / ("page" + std::to_string(i) + ".truth.ocr.json")); ++i)
      args.push_back((e.path() / ("page" + std::to_string(i) + ".truth.ocr.json")).string());
    // The first three arguments are "report", "--template" and the template path: 5 arguments mean
    // 2 pages.
    const std::size_t pages = args.size() - 3;
    const auto r = cli(args);
    EXPECT_EQ(r.rc, 0) << e.path() << ": " << r.err;
    const std::string want = read_file(expected);
    EXPECT_EQ(r.out, want) << e.path();

    const std::string sep = "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n";
    // The row count comes from the expected dump itself. The last separator is the one that starts
    // it, even if the report text should contain another.
    const auto rows = parse_json_text(want.substr(want.rfind(sep) + sep.size()), "dump").size();
    std::string notifications = "Processing: Processing " + std::to_string(pages) + " pages...\n";
    if (e.path().filename() == "ge_femur_twice")  // the same table captured twice
      notifications +=
          "Kelvora-DXA Notice: Overlap found! Using the newest scan's data while preserving "
          "global context.\n";
    notifications += "Kelvora-DXA Success: Merged DXA Report (" + std::to_string(rows) +
                     " rows) copied to clipboard!\n";
    EXPECT_EQ(r.err, notifications) << e.path();
  }
}

// The whole road on real captures: the engine reads both drags of the same femur table.
TEST_F(CliReport, SameTableCapturedTwiceThroughTheEngine) {
  const fs::path session = fs::path(DXA_SOURCE_DIR) / "samples" / "sessions" / "ge_femur_twice";
  if (!fs::exists(session / "page2.png")) GTEST_SKIP() << "no sample session " << session;
  const auto tmpl = file("t.txt", "Neck {{ FEMORAL_NECK_LEFT_BMD }}");
  const auto r = cli({"report", "--template", tmpl, (session / "page1.png").string(),
                      (session / "page2.png").string()});
  EXPECT_EQ(r.rc, 0) << r.err;
  const std::string notice =
      "Kelvora-DXA Notice: Overlap found! Using the newest scan's data while preserving global "
      "context.\n";
  EXPECT_EQ(r.err.rfind("Processing: Processing 2 pages...\n", 0), 0u) << r.err;
  const auto at_notice = r.err.find(notice);
  ASSERT_NE(at_notice, std::string::npos) << r.err;
  // The success line must begin right where the notice ends, so nothing may be printed between
  // them.
  EXPECT_EQ(r.err.find("Kelvora-DXA Success: Merged DXA Report ("), at_notice + notice.size())
      << r.err;
  const std::string sep = "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n";
  const auto at_sep = r.out.find(sep);
  ASSERT_NE(at_sep, std::string::npos) << r.out;
  // Only the leading "0." of the value is fixed; the digits are left to what the engine reads.
  EXPECT_EQ(r.out.rfind("Neck 0.", 0), 0u) << r.out;
  const auto list = parse_json_text(r.out.substr(at_sep + sep.size()), "dump");
  ASSERT_TRUE(list.is_array());
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0]["BodyPart"], "FEMUR");
}

TEST_F(CliReport, RenderPrintsExactly) {
  // Covers how each kind of value prints: text is not HTML-escaped, the integer 2 becomes 2.0,
  // null prints None and counts as false, and an unknown name prints nothing. Of the two closing
  // newlines one is dropped.
  const auto tmpl = file("r.txt",
                         "{{ a }}|{{ n }}|{{ i }}|{{ z }}|{{ missing }}|"
                         "{% if z %}yes{% else %}no{% endif %}\n\n");
  const auto ctx = file("c.json", R"({"a": "x < & y", "n": 0.963, "i": 2, "z": null})");
  const auto r = cli({"render", tmpl, ctx});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "x < & y|0.963|2.0|None||no\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CliReport, RenderFailures) {
  const auto tmpl = file("r.txt", "{{ a }}");
  // Both the if block and the expression on the third line are left open, so the check at the end
  // asks for a line number without fixing which.
  const auto broken = file("b.txt", "fine\n{% if a %}\nunclosed {{ a }");
  // A context must be a JSON object, and booleans and nested objects are refused as values. Such
  // input errors exit 2, while a template that cannot be compiled exits 3.
  const struct {
    const char* name;
    std::vector<std::string> args;
    int rc;
    std::string in_err;
  } cases[] = {
      {"array context", {"render", tmpl, file("c1.json", "[1]")}, 2, "c1.json"},
      {"boolean value",
       {"render", tmpl, file("c2.json", R"({"a": "x", "flag": true})")},
       2,
       "flag"},
      {"object value", {"render", tmpl, file("c3.json", R"({"a": {"b": 1}})")}, 2, "c3.json"},
      {"not json", {"render", tmpl, file("c4.json", "{")}, 2, "c4.json"},
      {"missing context", {"render", tmpl, (dir.path() / "none.json").string()}, 2, "none.json"},
      {"missing template",
       {"render", (dir.path() / "none.txt").string(), file("c5.json", "{}")},
       2,
       "none.txt"},
      {"syntax error", {"render", broken, file("c6.json", "{}")}, 3, "error: report template: "},
  };
  for (const auto& c : cases) {
    const auto r = cli(c.args);
    EXPECT_EQ(r.rc, c.rc) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_NE(r.err.find(c.in_err), std::string::npos) << c.name << ": " << r.err;
  }
  // As with report, naming a missing template must not create it.
  EXPECT_FALSE(fs::exists(dir.path() / "none.txt"));
  const auto r = cli({"render", broken, file("c7.json", "{}")});
  EXPECT_NE(r.err.find(" at line "), std::string::npos) << r.err;
}

TEST_F(CliReport, HelpForEachSubcommand) {
  for (const char* sub : {"report", "render"}) {
    const auto r = cli({sub, "--help"});
    EXPECT_EQ(r.rc, 0) << sub;
    EXPECT_NE(r.out.find(sub), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace dxa
