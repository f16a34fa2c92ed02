// Dark regions before recognition: bars with light text are turned dark-on-light, scan images
// are painted out, and nothing that holds text is lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxa_parser/ocr_preprocess.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {
namespace {

struct rect {
  int x, y, w, h, grey;
};

pix_ptr page(int w, int h, const std::vector<rect>& rects) {
  pix_ptr pix(pixCreate(w, h, 8));
  pixSetAllGray(pix.get(), 255);
  for (const rect& r : rects) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) pixSetPixel(pix.get(), x, y, r.grey);
    }
  }
  return pix;
}

// Glyph-sized rings (6 x 10) in rows: text as the dark-region tests see it.
std::vector<rect> text_rows(int x0, int y0, int rows, int per_row, int grey) {
  std::vector<rect> out;
  for (int r = 0; r < rows; ++r) {
    for (int k = 0; k < per_row; ++k) {
      const int x = x0 + 10 * k, y = y0 + 20 * r;
      out.insert(out.end(), {{x, y, 6, 2, grey}, {x, y + 8, 6, 2, grey}, {x, y, 2, 10, grey},
                             {x + 4, y, 2, 10, grey}});
    }
  }
  return out;
}

std::vector<rect> join(std::vector<rect> a, const std::vector<rect>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int grey_at(PIX* pix, int x, int y) {
  l_uint32 v = 0;
  pixGetPixel(pix, x, y, &v);
  return static_cast<int>(v);
}

TEST(ocr_preprocess, scan_images_are_painted_out_and_text_regions_kept) {
  struct case_t {
    const char* what;
    int w, h;
    std::vector<rect> rects;
    int inverted, blanked;
    int probe_x, probe_y, probe_grey;  // one pixel's grey afterwards
  };
  // A bone: a grey blob (130-150, like tissue) on black.
  const std::vector<rect> bone = {{100, 50, 120, 160, 10}, {130, 70, 50, 40, 140},
                                  {140, 110, 30, 90, 130}};
  const std::vector<case_t> cases = {
      {"a bone image", 400, 300, bone, 0, 1, 150, 150, 255},
      // (turned as a dark page is, not painted out: a dark theme's page is one dark region)
      {"a bone image filling the capture", 130, 170,
       {{0, 0, 130, 170, 10}, {30, 20, 50, 40, 140}, {40, 60, 30, 90, 130}}, 1, 0, 50, 30, 115},
      {"a dark title bar with white text", 400, 300,
       join({{20, 20, 300, 24, 30}}, text_rows(30, 27, 1, 20, 250)), 1, 0, 22, 22, 225},
      {"a dark panel with grey text", 400, 300,
       join({{20, 20, 150, 150, 30}}, text_rows(30, 30, 6, 12, 170)), 1, 0, 22, 22, 225},
  };
  for (const case_t& c : cases) {
    pix_ptr pix = page(c.w, c.h, c.rects);
    int blanked = 0;
    EXPECT_EQ(invert_dark_regions(pix.get(), &blanked), c.inverted) << c.what;
    EXPECT_EQ(blanked, c.blanked) << c.what;
    EXPECT_EQ(grey_at(pix.get(), c.probe_x, c.probe_y), c.probe_grey) << c.what;
  }
}

}  // namespace
}  // namespace dxa
