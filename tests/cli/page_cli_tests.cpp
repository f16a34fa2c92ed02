// kelvora-dxa-cli page and ocr through the built binary: exact stdout bytes, exit codes, and
// the messages for bad input.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "dxa_parser/recorded_ocr.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

using testing_support::run_result;

const fs::path fixtures = fs::path(DXA_SOURCE_DIR) / "tests" / "parser" / "fixtures";
const fs::path samples = fs::path(DXA_SOURCE_DIR) / "samples";


// The fixture is built anew for each test, so files one test writes are not seen by another. Every
// run of the binary is handed this scratch directory, and write() returns a full path that can go
// straight onto the command line and later be searched for in stderr.
class CliPage : public ::testing::Test {
 protected:
  run_result cli(const std::vector<std::string>& args) {
    return testing_support::run_program(DXA_CLI_PATH, args, dir_);
  }
  fs::path write(const std::string& name, const std::string& content) {
    const auto p = dir_ / name;
    write_file_atomic(p, content);
    return p;
  }
  // Must stay above dir_: members are initialised in declaration order, and dir_ takes its value
  // from scratch_.path().
  testing_support::temp_dir scratch_{"kelvora-cli-page"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(CliPage, PrintsThePageResultExactly) {
  const auto r = cli({"page", (fixtures / "lunar_femur_trend.ocr.json").string()});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, read_file(fixtures / "lunar_femur_trend.expected.json"));
  // The result ends without a newline, so the expected file must not end in one either, or the
  // byte comparison above fails.
  EXPECT_NE(r.out.back(), '\n');
}

// Pairs each recording with its expected text by stem: "ge_spine.truth.ocr.json" leads to
// "ge_spine.expected.json". Other files in the directory are passed over, and subdirectories are
// not entered.
TEST_F(CliPage, BundledSamplesGiveTheirExpectedResults) {
  int checked = 0;
  for (const auto& e : fs::directory_iterator(samples)) {
    const std::string name = e.path().filename().string();
    if (!name.ends_with(".truth.ocr.json")) continue;
    const std::string stem = name.substr(0, name.size() - std::string(".truth.ocr.json").size());
    const std::string expected = read_file(samples / (stem + ".expected.json"));
    const auto r = cli({"page", e.path().string()});
    // An empty expected file stands for a page without a result, for which the command prints
    // nothing and exits 1.
    EXPECT_EQ(r.rc, expected.empty() ? 1 : 0) << stem << ": " << r.err;
    EXPECT_EQ(r.out, expected) << stem;
    ++checked;
  }
  if (checked == 0) GTEST_SKIP() << "no bundled samples";
}

TEST_F(CliPage, NothingFoundPrintsNothingAndExitsOne) {
  const auto r = cli({"page", (fixtures / "no_body_part.ocr.json").string()});
  EXPECT_EQ(r.rc, 1);
  EXPECT_EQ(r.out, "");
  // An empty array is a valid recording with no lines, so it exits 1. A file of zero bytes is bad
  // input and exits 2, as the table of bad inputs below shows.
  const auto empty = cli({"page", write("empty-page.ocr.json", "[]").string()});
  EXPECT_EQ(empty.rc, 1);
  EXPECT_EQ(empty.out, "");
}

TEST_F(CliPage, DebugDirGetsTheSummaryAndTheOutputStaysTheSame) {
  const auto page = (fixtures / "lunar_femur_trend.ocr.json").string();
  // Neither "trace" nor "debug" exists yet, so the command has to create both levels itself.
  const auto debug = dir_ / "trace" / "debug";
  const auto r = cli({"page", "--debug-dir", debug.string(), page});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, read_file(fixtures / "lunar_femur_trend.expected.json"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(debug)) names.push_back(e.path().filename().string());
  // ASSERT rather than EXPECT, because names[0] is read next. A recorded page leaves a single
  // trace file, and only the end of its name is fixed here.
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].ends_with("_3_summary.txt"));
  EXPECT_TRUE(read_file(debug / names[0]).ends_with("SUCCESS: Returning valid JSON array."));
}

TEST_F(CliPage, BadInputExitsTwoNamingTheFileAndTheFault) {
  struct row {
    const char* name;
    const char* content;  // nullptr: the file does not exist
    const char* fault;
  };
  const row rows[] = {
      {"missing.ocr.json", nullptr, "No such file"},
      {"empty.ocr.json", "", "empty"},
      {"text.ocr.json", "Neck Left 0.812", "not valid JSON"},
      {"object.ocr.json", "{\"lines\": []}", "expected a JSON array of OCR lines"},
      {"short.ocr.json", "[[[[0,0],[1,0],[1,1],[0,1]], \"a\"]]", "line 1 is not [corner points, text, confidence]"},
      {"points.ocr.json", "[[[[0,0],[1,0],[1,1]], \"a\", 0.9]]", "corner points are not four [x, y] pairs"},
      {"coord.ocr.json", "[[[[0,0],[1,0],[1,1],[0,\"y\"]], \"a\", 0.9]]", "not a number"},
      {"huge.ocr.json", "[[[[0,0],[1e400,0],[1,1],[0,1]], \"a\", 0.9]]", "number overflow"},
      {"text-kind.ocr.json", "[[[[0,0],[1,0],[1,1],[0,1]], [\"a\"], 0.9]]", "the text is an array, not a string"},
      {"conf.ocr.json", "[[[[0,0],[1,0],[1,1],[0,1]], \"a\", \"high\"]]", "the confidence is a string"},
      {"missing.png", nullptr, "file not found"},
      {"not-an-image.png", "plain text, not pixels", "not an image"},
  };
  for (const auto& r : rows) {
    // The test is on the pointer, not the text: "" still creates an empty file, while nullptr
    // leaves the path without one.
    const fs::path p = r.content ? write(r.name, r.content) : dir_ / r.name;
    const auto res = cli({"page", p.string()});
    EXPECT_EQ(res.rc, 2) << r.name << ": " << res.err;
    EXPECT_EQ(res.out, "") << r.name;
    // The whole path must appear in the message, not just the file name.
    EXPECT_NE(res.err.find(p.string()), std::string::npos) << r.name << ": " << res.err;
    EXPECT_NE(res.err.find(r.fault), std::string::npos) << r.name << ": " << res.err;
  }
  const auto ocr_bad = cli({"ocr", (dir_ / "missing.png").string()});
  EXPECT_EQ(ocr_bad.rc, 2);
  EXPECT_NE(ocr_bad.err.find((dir_ / "missing.png").string()), std::string::npos) << ocr_bad.err;
}

TEST_F(CliPage, UsageErrorsAndHelp) {
  // Usage errors share exit code 2 with unreadable input; asking for help is a success and prints
  // to stdout.
  EXPECT_EQ(cli({"page"}).rc, 2);
  EXPECT_EQ(cli({"page", "a.ocr.json", "b.ocr.json"}).rc, 2);
  for (const char* sub : {"page", "ocr"}) {
    const auto r = cli({sub, "--help"});
    EXPECT_EQ(r.rc, 0) << sub;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << sub << ": " << r.out;
  }
}

// The real engine over a real capture: its recording reads back and extracts like a page.
TEST_F(CliPage, OcrRecordsTheEngineLinesOfAnImage) {
  const fs::path image = samples / "ge_spine.png";
  if (!fs::exists(image)) GTEST_SKIP() << "no bundled sample image";
  const auto r = cli({"ocr", image.string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out.back(), '\n');
  // The engine's start message belongs on stderr, since stdout has to stay a recording that can be
  // parsed.
  EXPECT_NE(r.err.find("OCR engine initialised"), std::string::npos) << r.err;
  const auto lines = parse_recorded_ocr(r.out, "ocr output");
  ASSERT_FALSE(lines.empty());
  // Saving stdout unchanged and passing it to page shows that the recording can stand in for the
  // image: this second run reads the recorded lines, not the PNG.
  const auto recording = write("spine.ocr.json", r.out);
  const auto page = cli({"page", recording.string()});
  EXPECT_EQ(page.rc, 0) << page.err;
  EXPECT_NE(page.out.find("\"BodyPart\": \"AXIAL\""), std::string::npos) << page.out;
}

}  // namespace
}  // namespace dxa
