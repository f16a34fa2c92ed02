// Repair of OCR-damaged cell numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "common/number_text.hpp"
#include "dxa_parser/numeric.hpp"

namespace dxa {
namespace {

struct repair_case {
  const char* field;
  std::optional<std::string> text;
  std::optional<double> want;
};

void check(const std::vector<repair_case>& cases) {
  for (const auto& c : cases) {
    const auto got = fix_numeric_value(c.text, c.field);
    const std::string what = std::string(c.field) + " '" + c.text.value_or("<none>") + "'";
    EXPECT_EQ(got.has_value(), c.want.has_value()) << what << " gave " << got.value_or(-999);
    if (got && c.want) {
      EXPECT_EQ(*got, *c.want) << what;
    }
  }
}

TEST(FixNumericValue, WorkedTable) {
  check({
      {"BMD", "0.963", 0.963},       {"BMD", "0,963", 0.963},        {"BMD", "0963", 0.963},
      {"BMD", "963", 0.963},         {"BMD", "12", 1.2},             {"BMD", "25", 0.25},
      {"BMD", "10", 10.0},           {"BMD", "2.5", 2.5},            {"BMD", "12345", 1.235},
      {"BMD", "99999", 10.0},        {"BMD", "-963", -963.0},        {"BMD", "0.963 g/cm\u00b2", 0.963},
      {"BMD", ".963", 0.963},        {"BMD", "00", 0.0},             {"BMD", "00.5", std::nullopt},
      {"BMD", "N/A", std::nullopt},  {"BMD", "1,234.5", std::nullopt}, {"BMD", "--0.8", std::nullopt},
      {"T-Score", "-2.5", -2.5},     {"T-Score", "-25", -2.5},       {"T-Score", "-2,5", -2.5},
      {"T-Score", "~1.3", -1.3},     {"T-Score", "1.3-", 1.3},       {"T-Score", "-08", -0.8},
      {"T-Score", "(-1.2)", -1.2},   {"T-Score", "+0.4", 0.4},       {"T-Score", "123", 1.23},
      {"Z-Score", "15", 1.5},        {"T-Score", "5.0", 5.0},        {"T-Score", "4.9995", 5.0},
      {"T-Score", "5.5", std::nullopt}, {"T-Score", "-6.0", -6.0},   {"T-Score", "-65", std::nullopt},
      {"T-Score", "99", std::nullopt},  {"T-Score", "1-2", std::nullopt}, {"T-Score", "1.2 - -", std::nullopt},
      {"Change", "-2.5", -2.5},      {"Change", "-25", -2.5},        {"Change", "10", 1.0},
      {"Change", "9", 9.0},          {"Change", "12.5", 12.5},       {"Change", "50", 5.0},
      {"Change", "50.0", 50.0},      {"Change", "50.5", 5.05},       {"Change", "75.5", 7.55},
      {"Change", "99.99", 9.999},    {"Change", "500.0", 50.0},      {"Change", "600", std::nullopt},
      {"Change", "-3.2%", -3.2},     {"Change", "010", 0.1},
  });
}

TEST(FixNumericValue, EdgeCases) {
  check({
      {"BMD", std::nullopt, std::nullopt},
      {"BMD", "", std::nullopt},
      {"BMD", "  \t ", std::nullopt},
      {"BMD", ".", std::nullopt},
      {"T-Score", "-", std::nullopt},
      {"T-Score", "- 1.2", -1.2},                // a dash apart from the end stays
      {"T-Score", "\u22122.5", 2.5},            // the Unicode minus sign is deleted, not read
      {"T-Score", "\u20132.5", 2.5},            // so is an en dash
      {"T-Score", "5.0004", std::nullopt},      // range test before the rounding
      {"Change", "500.004", 50.0},              // candidate rounded before its range test
      {"Change", "500.006", std::nullopt},
      {"Region", "1234.5678", 1234.568},        // no fragment: clean-up and rounding only
      {"BMD", "\uff10\uff19\uff16\uff13", 0.963},  // full-width digits, full-width zero is no leading zero
      {"BMD", "0\u0669\u0666\u0663", 0.963},       // Arabic-Indic digits after an ASCII zero
      {"T-Score", "-\u0662.\u0665", -2.5},
      {"BMD", "5.", 5.0},
      {"T-Score", "-.5", -0.5},
      {"BMD", "1.0005", 1.0},                   // nearest double lies below the tie
      {"BMD", "0.0625", 0.062},                 // exact tie goes to even
      {"BMD", "0.1875", 0.188},
  });
}

TEST(FixNumericValue, NegativeZeroKeepsItsSign) {
  for (const char* text : {"-0", "-0.0"}) {
    const auto v = fix_numeric_value(std::string(text), "T-Score");
    ASSERT_TRUE(v) << text;
    EXPECT_EQ(*v, 0.0);
    EXPECT_TRUE(std::signbit(*v)) << text;
  }
}

TEST(FixNumericValue, DivisionsAreAppliedOneAtATime) {
  // Four single divisions land just above 1.2345, one division by 10 000 just below it.
  ASSERT_EQ(round3(12345 / 10000.0), 1.234);
  EXPECT_EQ(fix_numeric_value(std::string("12345"), "BMD"), 1.235);
  // Field names combine their rules, in any letter case.
  EXPECT_EQ(fix_numeric_value(std::string("963"), "bmd change"), 0.963);
  EXPECT_EQ(fix_numeric_value(std::string("-25"), "t-SCORE"), -2.5);
}

}  // namespace
}  // namespace dxa
