/*
 * Calls the shared number, JSON, text, regular expression and file helpers directly with fixed
 * inputs and compares exact results. The number rules carry over into the JSON text, where a whole
 * double keeps its ".0". Text and patterns are UTF-8 handled by code point, so several cases use
 * characters of more than one byte. The tests share no state and may run in any order; only the
 * file test writes to disk, in a directory of its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <thread>
#include <unistd.h>

#include "common/files.hpp"
#include "common/json_text.hpp"
#include "common/number_text.hpp"
#include "common/regex.hpp"
#include "common/text.hpp"

namespace {

using namespace dxa;

// The text is the shortest that reads back as the same double, with ".0" added to whole numbers.
// Exponents begin below 0.0001 and from 1e16 upwards: 1e15 is written out in full, 1e16 is not.
TEST(NumberText, ShortestRoundTripForms) {
  struct row { double v; const char* text; };
  const row rows[] = {
      {1.0, "1.0"},        {0.963, "0.963"},  {-2.5, "-2.5"},     {12.0, "12.0"},
      {-0.0, "-0.0"},      {0.0, "0.0"},      {1e-05, "1e-05"},   {0.0001, "0.0001"},
      {0.00012, "0.00012"}, {1.5e-7, "1.5e-07"}, {1e16, "1e+16"},   {1.5e16, "1.5e+16"},
      {9999999999999998.0, "9999999999999998.0"}, {1e15, "1000000000000000.0"},
      {0.1 + 0.2, "0.30000000000000004"}, {123456.789, "123456.789"}, {1e100, "1e+100"},
      {-1e-300, "-1e-300"}, {5e-324, "5e-324"},
  };
  for (const auto& r : rows) EXPECT_EQ(format_number(r.v), r.text) << r.text;
}

// 0.0625 and 0.1875 are exact in binary and so true ties, going to the even digits 0.062 and
// 0.188. 2.0005 is stored slightly above the tie and goes up to 2.001.
TEST(NumberText, Round3IsHalfEvenOnTheExactDouble) {
  struct row { double in, out; };
  const row rows[] = {
      {0.0625, 0.062}, {0.1875, 0.188}, {1.0005, 1.0}, {1.2345000000000002, 1.235},
      {0.9630000000000001, 0.963}, {-2.5, -2.5}, {-0.0004, -0.0}, {2.0005, 2.001},
  };
  for (const auto& r : rows) EXPECT_EQ(round3(r.in), r.out) << format_number(r.in);
  // The comparison above cannot see the sign, because -0.0 == 0.0.
  EXPECT_TRUE(std::signbit(round3(-0.0004)));
}

// Accepts an optional minus, digits and at most one point, with at least one digit on either side
// of it. Exponents are refused.
TEST(NumberText, PlainDecimalReading) {
  struct row { const char* in; bool ok; double v; };
  const row rows[] = {
      {"5", true, 5}, {"5.", true, 5}, {".5", true, 0.5}, {"-.5", true, -0.5}, {"-0.963", true, -0.963},
      {"", false, 0}, {"-", false, 0}, {".", false, 0}, {"-.", false, 0}, {"--1", false, 0},
      {"1-2", false, 0}, {"1.2.3", false, 0}, {"1e5", false, 0},
  };
  for (const auto& r : rows) {
    double v = 0;
    EXPECT_EQ(parse_plain_decimal(r.in, v), r.ok) << r.in;
    if (r.ok) {
      EXPECT_EQ(v, r.v) << r.in;
    }
  }
}

TEST(JsonText, LayoutEscapesAndNumbers) {
  ordered_json item = ordered_json::object();
  item["TargetRow"] = "N\u00e9ck \"L\"\\\x7f\t";
  item["BMD"] = 0.963;
  item["T-Score"] = -1.0;
  item["Z-Score"] = nullptr;
  item["RegionChanges"] = ordered_json::object({{"l1-l4", -2.1}});
  // U+1F600 does not fit in 16 bits, so it is escaped as a surrogate pair: 0xF600 remains after
  // subtracting 0x10000, giving d83d and de00.
  item["Emoji"] = "\xF0\x9F\x98\x80";
  ordered_json arr = ordered_json::array({item});
  EXPECT_EQ(to_json_text(arr),
            "[\n"
            "  {\n"
            "    \"TargetRow\": \"N\\u00e9ck \\\"L\\\"\\\\\\u007f\\t\",\n"
            "    \"BMD\": 0.963,\n"
            "    \"T-Score\": -1.0,\n"
            "    \"Z-Score\": null,\n"
            "    \"RegionChanges\": {\n"
            "      \"l1-l4\": -2.1\n"
            "    },\n"
            "    \"Emoji\": \"\\ud83d\\ude00\"\n"
            "  }\n"
            "]");
  EXPECT_EQ(to_json_text(ordered_json::array()), "[]");
  EXPECT_EQ(to_json_text(ordered_json::object()), "{}");
}

TEST(Text, UnicodeTrimLowerAndDigits) {
  EXPECT_EQ(trim("\u3000 \tNeck Left\u00a0\n"), "Neck Left");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(to_lower("HOLOGIC \u00c9T\u00c9"), "hologic \u00e9t\u00e9");
  EXPECT_EQ(decimal_digit_value(U'7'), 7);
  EXPECT_EQ(decimal_digit_value(U'\uFF19'), 9);     // full-width nine
  EXPECT_EQ(decimal_digit_value(U'\u0663'), 3);     // Arabic-Indic three
  // The mathematical digits follow each other in runs of ten, so the value counts from the start
  // of the run: U+1D7D8 is 0 and U+1D7E1, nine further on, is 9.
  EXPECT_EQ(decimal_digit_value(U'\U0001D7D8'), 0); // mathematical double-struck zero
  EXPECT_EQ(decimal_digit_value(U'\U0001D7E1'), 9);
  EXPECT_EQ(decimal_digit_value(U'x'), -1);
  EXPECT_EQ(decimal_digit_value(U'\u00b2'), -1);    // superscript two is no decimal digit
  // Seven bytes but three code points: one, two and four bytes long.
  EXPECT_EQ(code_point_count("a\u00e9\U0001F600"), 3u);
  EXPECT_EQ(first_code_points("a\u00e9\U0001F600z", 3), "a\u00e9\U0001F600");
  // The result is a byte offset; 0xff cannot occur anywhere in UTF-8.
  EXPECT_EQ(first_invalid_utf8("ab\xff"), std::optional<std::size_t>(2));
  EXPECT_FALSE(first_invalid_utf8("ok \u00e9").has_value());
}

TEST(Regex, UnicodeWordBoundaryDigitsAndCase) {
  regex neck("\\bneck\\b");
  EXPECT_TRUE(neck.search("left neck"));
  EXPECT_FALSE(neck.search("necklace"));
  regex digits("\\d+");
  auto all = digits.find_all("a\uFF11\uFF12 b 34");
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(*all[0].groups[0], "\uFF11\uFF12");
  regex third("\\b(33%|1/3|33\\s*\\(1/3\\)|one\\s*third)\\b", true);
  EXPECT_EQ(third.replace_all("ONE THIRD", "Radius 33%"), "Radius 33%");
  // The closing \b needs a word character on one side, and there is none between ")" and the end
  // of the text. The longer alternative therefore fails and only the inner 1/3 is replaced.
  EXPECT_EQ(third.replace_all("33 (1/3)", "X"), "33 (X)");
}

TEST(Files, AtomicWriteExclusiveAndNewlines) {
  // The process id keeps test processes running at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("dxa_common_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto f = dir / "a.txt";
  write_file_atomic(f, "one");
  write_file_atomic(f, "two");
  EXPECT_EQ(read_file(f), "two");
  EXPECT_TRUE(write_file_exclusive(dir / "b.txt", "x"));
  EXPECT_FALSE(write_file_exclusive(dir / "b.txt", "y"));
  EXPECT_EQ(read_file(dir / "b.txt"), "x");
  append_file(dir / "log", "1\n");
  append_file(dir / "log", "2\n");
  EXPECT_EQ(read_file(dir / "log"), "1\n2\n");
  EXPECT_THROW(read_file(dir / "missing"), std::runtime_error);
  // EXPECT_THROW checks only the type, so the call is repeated to see that the message names the
  // file.
  try {
    read_file(dir / "missing");
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
  }
  // A CR LF pair becomes one newline, not two, and a lone CR becomes one as well, even at the end.
  EXPECT_EQ(normalize_newlines("a\r\nb\rc\nd\r"), "a\nb\nc\nd\n");
  std::filesystem::remove_all(dir);
}

}  // namespace
