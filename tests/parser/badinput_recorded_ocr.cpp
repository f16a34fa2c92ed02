// Recorded OCR results whose coordinates lie beyond any image: refused where they come in,
// because the extraction's centres, distances and integer row bands would overflow on them
// (1e308 once reached a double-to-integer conversion out of range).
#include <gtest/gtest.h>

#include <string>

#include "common/errors.hpp"
#include "dxa_parser/page.hpp"
#include "dxa_parser/recorded_ocr.hpp"

namespace {

using namespace dxa;

std::string one_line(const std::string& x, const std::string& y) {
  return "[[[[0, 0], [" + x + ", 0], [" + x + ", " + y + "], [0, " + y + "]], \"Neck\", 0.9]]";
}

TEST(RecordedOcrBounds, CoordinatesBeyondABillionPixelsAreRefused) {
  struct row {
    const char* x;
    const char* y;
    const char* fault;  // nothing expected when empty
  };
  const row rows[] = {
      {"1e9", "-1e9", ""},
      {"999999999.5", "20", ""},
      {"1000000000.5", "20", "line 1, corner 2 x is 1000000000.5"},
      {"20", "-1e308", "line 1, corner 3 y is -1e+308"},
      {"1.7976931348623157e308", "20", "corner 2 x"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x + std::string(" ") + r.y);
    const std::string text = one_line(r.x, r.y);
    if (*r.fault == '\0') {
      const auto lines = parse_recorded_ocr(text, "page.ocr.json");
      ASSERT_EQ(lines.size(), 1u);
      // At the bound the extraction runs to its normal end: no body part, nothing.
      EXPECT_EQ(process_dxa_lines(lines, std::nullopt), std::nullopt);
      continue;
    }
    try {
      (void)parse_recorded_ocr(text, "page.ocr.json");
      ADD_FAILURE() << "accepted";
    } catch (const bad_input_error& e) {
      const std::string msg = e.what();
      EXPECT_NE(msg.find("page.ocr.json"), std::string::npos) << msg;
      EXPECT_NE(msg.find(r.fault), std::string::npos) << msg;
    }
  }
}

}  // namespace
