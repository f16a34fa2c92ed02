// Minus signs and decimal points of number cells checked against the cell's ink.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxa_parser/ocr_glyphs.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {
namespace {

struct rect {
  int x, y, w, h;
  int grey = 0;
};

// A white 8 bpp cell with dark rectangles. Digits are 4 x 10 rings starting at y 10.
pix_ptr cell(const std::vector<rect>& rects) {
  pix_ptr pix(pixCreate(80, 30, 8));
  pixSetAllGray(pix.get(), 255);
  for (const rect& r : rects) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) pixSetPixel(pix.get(), x, y, r.grey);
    }
  }
  return pix;
}

std::vector<rect> digit_ring(int x) {
  return {{x, 10, 4, 1}, {x, 19, 4, 1}, {x, 10, 1, 10}, {x + 3, 10, 1, 10}};
}

std::vector<rect> join(std::vector<std::vector<rect>> parts) {
  std::vector<rect> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

ocr_line line(const std::string& text, double left, double right) {
  return {{{{left, 10}, {right, 10}, {right, 20}, {left, 20}}}, text, 0.9};
}

TEST(ocr_glyphs, signs_and_decimal_points_follow_the_ink) {
  const rect faint_dash{23, 14, 4, 2, 180};  // a faint minus sign, 2 px left of a digit at 29
  const rect dot{34, 19, 1, 1, 120};         // on the baseline between digits at 29 and 36
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::string text;
    double left;
    std::string want;
  };
  const std::vector<case_t> cases = {
      {"dropped minus sign restored", join({{faint_dash}, digit_ring(29), digit_ring(36)}), "18",
       29, "-18"},
      {"minus read as a quote", join({{faint_dash}, digit_ring(29), {dot}, digit_ring(36)}),
       "\u201C1.8", 23, "-1.8"},
      {"minus touching the digit", join({{{25, 14, 4, 2}}, digit_ring(29), digit_ring(36)}),
       "0.6", 29, "-0.6"},
      {"lost decimal point", join({digit_ring(29), {dot}, digit_ring(36), digit_ring(42)}),
       "056", 29, "0.56"},
      {"lost minus and point", join({{faint_dash}, digit_ring(29), {dot}, digit_ring(36)}), "18",
       29, "-1.8"},
      {"a dash on the baseline is no minus", join({{{23, 18, 4, 2}}, digit_ring(29)}), "7", 29,
       "7"},
      {"a dash far to the left is a tick mark", join({{{14, 14, 4, 2}}, digit_ring(29)}), "2", 29,
       "2"},
      {"a flat stroke with ink only above (the bar of a 4) is no minus",
       join({{{24, 15, 5, 2}, {28, 10, 1, 7}, {31, 10, 1, 10}}}), "4", 24, "4"},
      {"a point needs every digit apart", join({{{29, 10, 11, 10}}, {dot}}), "18", 29, "18"},
      {"text that is not a number is left alone", join({{faint_dash}, digit_ring(29)}), "L1",
       29, "L1"},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    ocr_line l = line(c.text, c.left, 47);
    const bool changed = check_number_glyphs(pix.get(), l, 0);
    EXPECT_EQ(l.text, c.want) << c.what;
    EXPECT_EQ(changed, c.want != c.text) << c.what;
  }
}

TEST(ocr_glyphs, box_grows_over_a_restored_minus_and_stops_at_the_left_limit) {
  pix_ptr pix = cell(join({{{23, 14, 4, 2, 180}}, digit_ring(29), digit_ring(36)}));
  ocr_line l = line("18", 29, 40);
  ASSERT_TRUE(check_number_glyphs(pix.get(), l, 0));
  EXPECT_EQ(l.box[0].x, 23);
  EXPECT_EQ(l.box[3].x, 23);
  EXPECT_EQ(l.box[1].x, 40);

  // The next cell ends at 26: the dash there is not this cell's.
  ocr_line near = line("18", 29, 40);
  EXPECT_FALSE(check_number_glyphs(pix.get(), near, 26));
  EXPECT_EQ(near.text, "18");
}

}  // namespace
}  // namespace dxa
