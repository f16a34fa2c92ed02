// Reading and writing recorded OCR results, and loading pages from files.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/errors.hpp"
#include "common/files.hpp"
#include "dxa_parser/recorded_ocr.hpp"
#include "parser_support.hpp"

namespace dxa {
namespace {

// Corners run from top left clockwise, so index 2 is the bottom right one. Whole numbers are
// accepted wherever a decimal is, for coordinates as well as for the confidence. An empty array is
// a valid page without lines, unlike empty text, which is refused.
TEST(RecordedOcr, ParsesLinesInOrder) {
  const auto lines = parse_recorded_ocr(
      R"([[[[40, 140], [130, 140], [130, 160], [40, 160]], "Neck Left", 0.97],
          [[[230.5, 141], [280, 141], [280, 159], [230.5, 159]], "0.812", 1]])",
      "page.ocr.json");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Neck Left");
  EXPECT_EQ(lines[0].box[2].x, 130);
  EXPECT_EQ(lines[0].box[2].y, 160);
  EXPECT_EQ(lines[0].confidence, 0.97);
  EXPECT_EQ(lines[1].box[0].x, 230.5);
  EXPECT_EQ(lines[1].confidence, 1.0);
  EXPECT_TRUE(parse_recorded_ocr(" [ ] \n", "empty.ocr.json").empty());
}

TEST(RecordedOcr, WrittenTextReadsBackExactly) {
  // The values are chosen to strain number output: 0.30000000000000004 needs 17 significant digits
  // and would read back as 0.3 if shortened. The edges are not in left-to-right order, as writing
  // and reading keep coordinates without judging the shape. Leading and trailing spaces in the
  // text must survive too.
  const std::vector<ocr_line> lines = {
      test::box_line("BMD (g/cm\u00b2) \"x\"\\", 0.1, 2, 1e-5, 123456789.25, 0.30000000000000004),
      test::box_line("  spaced  ", -3, -0.0, 5, 6, 0),
  };
  const std::string text = recorded_ocr_text(lines);
  // The superscript two has to leave as an escape for this to hold. Bytes above 0x7E fail the
  // check whether char is signed or not.
  EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= 0x20 && c <= 0x7E); }))
      << "ASCII only: " << text;
  EXPECT_NE(text.back(), '\n');
  const auto back = parse_recorded_ocr(text, "x.ocr.json");
  // The sizes must agree before the loop indexes both lists; the comparisons after it are exact,
  // without a tolerance.
  ASSERT_EQ(back.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(back[i].text, lines[i].text);
    EXPECT_EQ(back[i].confidence, lines[i].confidence);
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(back[i].box[k].x, lines[i].box[k].x);
      EXPECT_EQ(back[i].box[k].y, lines[i].box[k].y);
    }
  }
  EXPECT_EQ(recorded_ocr_text({}), "[]");
}

// Line and corner numbers in the messages count from 1, and a good first line does not hide a
// fault in the second. Text of nothing but white space counts as empty. 1e999 is refused as an
// overflow instead of becoming infinity, and the lone byte 0xFF is refused because it is not valid
// UTF-8.
TEST(RecordedOcr, BadInputNamesTheFileAndTheFault) {
  struct row {
    const char* text;
    const char* fault;
  };
  const row rows[] = {
      {"", "empty"},
      {"  \n\t", "empty"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"a\", 0.9]", "not valid JSON"},
      {"{\"lines\": []}", "expected a JSON array of OCR lines, found an object"},
      {"\"text\"", "expected a JSON array of OCR lines, found a string"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"a\"]]", "line 1 is not [corner points, text, confidence]"},
      {"[\"Neck\"]", "line 1 is not [corner points, text, confidence]"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"a\", 0.9], [[[0,0],[1,0],[1,1]], \"b\", 0.9]]",
       "line 2: the corner points are not four [x, y] pairs"},
      {"[[[[0,0],[1,0],[1,1],[0]], \"a\", 0.9]]", "line 1: the corner points are not four [x, y] pairs"},
      {"[[[[0,0],[1,0],[1,1],[0,\"1\"]], \"a\", 0.9]]", "line 1, corner 4 y is a string, not a number"},
      {"[[[[0,0],[1e999,0],[1,1],[0,1]], \"a\", 0.9]]", "number overflow"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], 7, 0.9]]", "line 1: the text is a number, not a string"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"a\", \"0.9\"]]", "line 1: the confidence is a string, not a number"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"a\", true]]", "line 1: the confidence is a boolean, not a number"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"a\", null]]", "line 1: the confidence is null, not a number"},
      {"[[[[0,0],[1,0],[1,1],[0,1]], \"\xff\", 0.5]]", "not valid JSON"},
  };
  for (const auto& r : rows) {
    try {
      parse_recorded_ocr(r.text, "dir/scan.ocr.json");
      // This records the failure and goes on, so the remaining rows are still tried. An exception
      // of another type is not caught here and fails the test.
      ADD_FAILURE() << "accepted: " << r.text;
    } catch (const bad_input_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("'dir/scan.ocr.json'"), std::string::npos) << msg;
      EXPECT_NE(msg.find(r.fault), std::string::npos) << msg;
    }
  }
}

class RecordedFiles : public test::temp_dir_test {};

TEST_F(RecordedFiles, LoadPageReadsRecordedResultsAndRefusesMissingFiles) {
  // The upper-case ending shows that case does not matter. Just the last extension decides, so
  // "a.json.png" is no recording, and neither is a bare "json", which has no extension.
  const auto path = dir_ / "page.OCR.JSON";
  write_file_atomic(path, R"([[[[0,0],[10,0],[10,10],[0,10]], "Neck", 0.9]])");
  EXPECT_TRUE(is_recorded_ocr_path(path));
  EXPECT_TRUE(is_recorded_ocr_path("a.json"));
  EXPECT_FALSE(is_recorded_ocr_path("a.png"));
  EXPECT_FALSE(is_recorded_ocr_path("json"));
  EXPECT_FALSE(is_recorded_ocr_path("a.json.png"));
  const page_input page = load_page(path);
  EXPECT_EQ(page.name, path.string());
  // The content is a variant, and get_if gives null if it holds something other than lines; the
  // assertion stops the test before the pointer is used.
  const auto* lines = std::get_if<std::vector<ocr_line>>(&page.content);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ((*lines)[0].text, "Neck");

  // The second path exists but is a directory, so checking for existence would not be enough. Both
  // must raise the same error type with the path in its message.
  for (const auto& missing : {dir_ / "missing.ocr.json", dir_}) {
    try {
      read_recorded_ocr(missing);
      ADD_FAILURE() << "read " << missing;
    } catch (const bad_input_error& e) {
      EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace dxa
