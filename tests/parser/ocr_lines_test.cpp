// Word boxes become cell lines: words of one visual line join across a word gap only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxa_parser/ocr_lines.hpp"

namespace dxa {
namespace {

// A word on a text line 10 px high (top 100), from `left` to `right`.
ocr_word word(const std::string& text, double left, double right, double top = 100,
              double conf = 90) {
  return {left, top, right, top + 10, text, conf};
}

std::vector<std::string> texts(const std::vector<ocr_line>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.text);
  return out;
}

TEST(ocr_lines, words_join_across_a_word_gap_and_split_at_a_column_gap) {
  struct case_t {
    const char* what;
    std::vector<ocr_word> words;
    std::vector<ocr_rule> rules;
    std::vector<std::string> want;
  };
  const std::vector<case_t> cases = {
      {"two-word label, value a column away",
       {word("Neck", 10, 40), word("Left", 44, 70), word("0.812", 120, 150)}, {},
       {"Neck Left", "0.812"}},
      {"words given right to left",
       {word("0.812", 120, 150), word("Left", 44, 70), word("Neck", 10, 40)}, {},
       {"Neck Left", "0.812"}},
      {"gap of exactly the limit joins, just over it splits",
       {word("a", 0, 10), word("b", 19, 30), word("c", 39.5, 50)}, {}, {"a b", "c"}},
      {"a grid line between close words splits them",
       {word("Neck", 10, 40), word("0.812", 44, 70)}, {{42, 90, 120}}, {"Neck", "0.812"}},
      {"a grid line of another row does not",
       {word("Neck", 10, 40), word("Left", 44, 70)}, {{42, 0, 80}}, {"Neck Left"}},
      {"words of different rows stay apart",
       {word("Neck", 10, 40), word("Left", 44, 70, 130)}, {}, {"Neck", "Left"}},
      {"a minus sign word joins its number",
       {{20, 104, 24, 106, "-", 80}, word("1.6", 25, 40)}, {}, {"- 1.6"}},
      {"empty words are dropped", {word(" ", 10, 20), word("L1", 30, 40)}, {}, {"L1"}},
      // grid lines the eraser missed come back as words of bars; they part cells
      {"a bar word between close headers splits them and goes",
       {word("BMD", 10, 30), word("(g/cm2)", 33, 60), word("|", 63, 65),
        word("Young-Adult", 68, 110)},
       {},
       {"BMD (g/cm2)", "Young-Adult"}},
      {"bars and tildes between headers split them and go",
       {word("AM%", 10, 30), word("_~", 33, 40), word("Z-score", 43, 80)}, {},
       {"AM%", "Z-score"}},
      {"a long dash before a header is no part of it",
       {word("\u2014", 10, 16), word("Age-Matched", 19, 70)}, {}, {"\u2014", "Age-Matched"}},
      {"a spaced hyphen stays inside its header",
       {word("T", 10, 16), word("-", 19, 23), word("Score", 26, 60)}, {}, {"T - Score"}},
      {"a tilde before a number joins it",
       {word("~", 10, 14), word("1.3", 16, 30)}, {}, {"~ 1.3"}},
      {"a bar glued to the front of a word goes",
       {word("\u00A7Age-Matched", 10, 70)}, {}, {"Age-Matched"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(group_words_into_lines(c.words, c.rules)), c.want) << c.what;
  }
}

TEST(ocr_lines, line_box_spans_its_words_and_confidence_is_their_mean_over_100) {
  const auto lines =
      group_words_into_lines({word("Young-Adult", 10, 80, 100, 90), word("T-score", 84, 130, 98, 60)});
  ASSERT_EQ(lines.size(), 1u);
  const ocr_line& l = lines[0];
  EXPECT_EQ(l.text, "Young-Adult T-score");
  EXPECT_DOUBLE_EQ(l.confidence, 0.75);
  EXPECT_EQ(l.box[0].x, 10);
  EXPECT_EQ(l.box[0].y, 98);
  EXPECT_EQ(l.box[1].x, 130);
  EXPECT_EQ(l.box[1].y, 98);
  EXPECT_EQ(l.box[2].x, 130);
  EXPECT_EQ(l.box[2].y, 110);
  EXPECT_EQ(l.box[3].x, 10);
  EXPECT_EQ(l.box[3].y, 110);
}

TEST(ocr_lines, reading_order_is_rows_from_the_top_then_left_to_right) {
  // A row whose cells sit a pixel or two apart vertically is still one row.
  const auto lines = group_words_into_lines({
      word("-1.6", 200, 230, 141), word("Total", 10, 40, 170), word("0.812", 100, 130, 140),
      word("Neck", 10, 40, 142), word("Region", 10, 50, 110), word("BMD", 100, 130, 111)});
  EXPECT_EQ(texts(lines),
            (std::vector<std::string>{"Region", "BMD", "Neck", "0.812", "-1.6", "Total"}));
}

}  // namespace
}  // namespace dxa
