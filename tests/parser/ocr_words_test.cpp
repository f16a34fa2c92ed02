// Look-alike misreadings of table words are undone; numbers and other words are left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxa_parser/ocr_words.hpp"

namespace dxa {
namespace {

TEST(ocr_words, look_alike_table_words_are_repaired_and_nothing_else) {
  struct case_t {
    const char* text;
    const char* want;
  };
  const std::vector<case_t> cases = {
      // the Z of a Z-score header read as a 2 or a 7, with stray marks after it
      {"2-Score", "Z-Score"},
      {"2-score", "Z-score"},
      {"2Z-Score\u2019\u00A7", "Z-Score"},
      {"7 - Score", "Z - Score"},
      // spine ranges and the first lumbar vertebra
      {"Li-L4", "L1-L4"},
      {"LI-L3", "L1-L3"},
      {"11-L4", "L1-L4"},
      {"12-13", "L2-L3"},
      {"L113", "L1-L3"},
      {"LLL4", "L1-L4"},
      {"Ll", "L1"},
      {"LA", "L4"},
      // the one-third radius row
      {"V3", "1/3"},
      {"l/3", "1/3"},
      // a chart tick with its tick mark is no row label
      {"l4-", "14-"},
      // dates with one slash lost
      {"Scan Date: 0802/2023", "Scan Date: 08/02/2023"},
      {"08/022023", "08/02/2023"},
      // left alone: numbers (with or without their point), true labels, other words
      {"1121", "1121"},
      {"14", "14"},
      {"-1.2", "-1.2"},
      {"0.963", "0.963"},
      {"L1-L4", "L1-L4"},
      {"Z-score", "Z-score"},
      {"2-Scores", "2-Scores"},
      {"Neck Left", "Neck Left"},
      {"1/3", "1/3"},
      {"12/08/1936", "12/08/1936"},
      {"4/17/2023", "4/17/2023"},
      {"1.2-", "1.2-"},
  };
  for (const auto& c : cases) EXPECT_EQ(repair_table_word(c.text), c.want) << c.text;
}

TEST(ocr_words, table_vocabulary_is_recognised_as_whole_words) {
  for (const char* text : {"BMD (g/cm\u00B2)", "T - Score", "z-score", "Neck Left", "Ward's",
                           "Change vs Previous (%)", "Young-Adult"}) {
    EXPECT_TRUE(holds_table_word(text)) << text;
  }
  for (const char* text : {"", "0.963", "Totally", "oT}", "BMDX", "Pe eg"}) {
    EXPECT_FALSE(holds_table_word(text)) << text;
  }
}

}  // namespace
}  // namespace dxa
