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
pix_ptr cell(const std::vector<rect>& rects, int width = 80, int height = 30) {
  pix_ptr pix(pixCreate(width, height, 8));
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

// A 3 and a 5, 4 x 10 at y 10.
std::vector<rect> three(int x) {
  return {{x, 10, 4, 1}, {x + 1, 14, 3, 1}, {x, 19, 4, 1}, {x + 3, 10, 1, 10}};
}

std::vector<rect> five(int x) {
  return {{x, 10, 4, 1}, {x, 10, 1, 5}, {x, 14, 4, 1}, {x + 3, 14, 1, 6}, {x, 19, 4, 1}};
}

// The page's glyphs: one line's ink, as read in lines 1 and 2.
std::vector<glyph_mask> glyphs_in_two_lines(PIX* pix, const ocr_line& l) {
  std::vector<glyph_mask> out;
  for (std::size_t source : {1, 2}) {
    for (const glyph_mask& m : glyphs_in_line(pix, l, source)) out.push_back(m);
  }
  return out;
}

TEST(ocr_glyphs, signs_and_decimal_points_follow_the_ink) {
  const rect faint_dash{23, 14, 4, 2, 180};  // a faint minus sign, 2 px left of a digit at 29
  const rect dot{34, 19, 1, 1, 120};         // on the baseline between digits at 29 and 36
  // Coloured text (its darkest ink 130): its minus sign is two pixels at the usual ink level.
  const std::vector<rect> coloured_dash = {{23, 14, 1, 2, 234}, {24, 14, 2, 2, 197},
                                           {26, 14, 1, 2, 234}};
  auto coloured = [](std::vector<rect> ink) {
    for (rect& r : ink) r.grey = 130;
    return ink;
  };
  // A serif 1: its stem at 30-31, its flag, its foot from 28 to 33.
  const std::vector<rect> serif_one = {{30, 10, 2, 10}, {28, 11, 2, 1}, {28, 19, 6, 1}};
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
      {"lost point in a percentage, left of its sign",
       join({digit_ring(29), {dot}, digit_ring(36), digit_ring(42)}), "18%", 29, "1.8%"},
      {"text that is not a number is left alone", join({{faint_dash}, digit_ring(29)}), "L1",
       29, "L1"},
      {"a point joined to a serif 1's foot", join({serif_one, {{34, 18, 2, 2}}, digit_ring(38)}),
       "13", 28, "1.3"},
      {"a serif 1's foot alone", join({serif_one, digit_ring(38)}), "13", 28, "13"},
      // The foot one column shorter right of the stem than left (a faint column at the
      // stem's edge): the point joins it sooner.
      {"a point joined to a short right foot",
       join({{{30, 10, 2, 10}, {28, 11, 2, 1}, {28, 19, 5, 1}, {33, 18, 2, 2}}, digit_ring(38)}),
       "13", 28, "1.3"},
      {"a foot run long to the right, no point on it",
       join({serif_one, {{34, 19, 2, 1}}, digit_ring(38)}), "13", 28, "13"},
      {"a point joined to the left end of a serif 1's foot",
       join({digit_ring(21), {{26, 18, 2, 2}}, serif_one}), "81", 21, "8.1"},
      // A percent sign reaching a row below the digits leaves the point on their baseline.
      {"a point joined to a serif 1's foot before a tall percent sign",
       join({serif_one, {{34, 18, 2, 2}}, digit_ring(38),
             {{43, 9, 4, 1}, {43, 21, 4, 1}, {43, 9, 1, 13}, {46, 9, 1, 13}}}),
       "13%", 28, "1.3%"},
      // A plus sign whose bar runs into the 0 (its upright 8 of the digits' 10 px) starts the
      // blob as a minus touching the 0 would, with the bar on both sides of the upright.
      {"a plus sign's bar run into the digit is no minus",
       join({{{22, 14, 7, 2}, {25, 11, 1, 8}}, digit_ring(29), {dot}, digit_ring(36)}), "0.6",
       22, "0.6"},
      {"a coloured number's faint minus sign",
       join({coloured_dash, coloured(digit_ring(29)), coloured(digit_ring(36))}), "18", 29,
       "-18"},
      {"the same two pixels before black digits are no sign",
       join({coloured_dash, digit_ring(29), digit_ring(36)}), "18", 29, "18"},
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

TEST(ocr_glyphs, a_minus_merged_into_the_bar_of_a_4_puts_the_digit_in_doubt) {
  // A 4 drawn as its stem, its diagonal's foot and a crossbar at y 16; `bar_left` is where the
  // bar starts: at the diagonal for a plain 4, well left of it when a minus sign merged in.
  auto four = [](int bar_left) {
    return std::vector<rect>{{34, 10, 1, 10}, {30, 12, 1, 4}, {bar_left, 16, 36 - bar_left, 1}};
  };
  struct case_t {
    const char* what;
    int bar_left;
    std::string text;
    bool doubtful;
  };
  const std::vector<case_t> cases = {
      {"plain 4", 30, "4", false},
      {"bar runs out left, no minus read", 25, "4", true},
      {"bar runs out left, the engine read the minus", 25, "-4", false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(four(c.bar_left));
    ocr_line l = line(c.text, c.bar_left, 37);
    bool touching = false;
    check_number_glyphs(pix.get(), l, 0, &touching);
    EXPECT_EQ(touching, c.doubtful) << c.what;
  }
}

TEST(ocr_glyphs, a_minus_touching_a_4_leaves_it_in_doubt_only_when_a_0s_counter_shows) {
  // A minus sign joined to the first glyph's left stroke: a ring (a 0's tall counter) may be
  // the "-0" that the engine read as a 4; a glyph with no counter there is the 4 it read.
  const rect dash{25, 14, 4, 2};
  const std::vector<rect> open_four = {{29, 10, 1, 10}, {33, 10, 1, 10}, {29, 16, 5, 1}};
  // Only when the engine read the minus sign as well: else the "sign" may be the 4's own bar.
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool doubtful;
  };
  const std::vector<case_t> cases = {
      {"a 0's ring", join({{dash}, digit_ring(29), digit_ring(36)}), "-41", true},
      {"no counter", join({{dash}, open_four, digit_ring(36)}), "-41", false},
      {"no counter, no minus read", join({{dash}, open_four, digit_ring(36)}), "41", true},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    ocr_line l = line(c.text, 25, 40);
    bool touching = false;
    check_number_glyphs(pix.get(), l, 0, &touching);
    EXPECT_EQ(touching, c.doubtful) << c.what;
  }
}

TEST(ocr_glyphs, a_4_in_doubt_is_measured_against_the_pages_own_4s) {
  // A 4 drawn at `x` as its diagonal's foot, its stem and a crossbar at y 16 from `bar_left`.
  auto four = [](int x, int bar_left) {
    return std::vector<rect>{
        {x + 4, 10, 1, 10}, {x, 12, 1, 4}, {bar_left, 16, x + 6 - bar_left, 1}};
  };
  // The reference: "14" with its 4 (not the first glyph) at x 60.
  const std::vector<rect> reference = join({{{55, 10, 1, 10}}, four(60, 60)});
  pix_ptr ref_pix = cell(reference);
  const std::vector<glyph_shape> fours = digits_in_line(ref_pix.get(), line("14", 54, 67), '4');
  ASSERT_EQ(fours.size(), 1u);
  EXPECT_EQ(fours[0].height, 10);
  // The page's 0s: "100", its 0s at x 60 and 66.
  pix_ptr zero_pix = cell(join({{{55, 10, 1, 10}}, digit_ring(60), digit_ring(66)}));
  const std::vector<glyph_shape> zeros = digits_in_line(zero_pix.get(), line("100", 54, 71), '0');
  ASSERT_EQ(zeros.size(), 2u);
  const std::vector<rect> minus_zero = join({{{25, 14, 4, 2}}, digit_ring(29)});

  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::vector<glyph_shape> fours, zeros;
    four_verdict want;
  };
  const std::vector<case_t> cases = {
      {"the page's 4", four(30, 30), fours, zeros, four_verdict::plain},
      {"the page's 4 with a minus sign run into its bar", four(30, 25), fours, zeros,
       four_verdict::minus},
      {"a minus sign joined to a 0", minus_zero, fours, zeros, four_verdict::minus_zero},
      {"a minus sign joined to a 0, one 0 on the page", minus_zero, fours, {zeros[0]},
       four_verdict::unknown},
      {"a minus sign joined to a 0, no 0 on the page", minus_zero, fours, {},
       four_verdict::unknown},
      {"no 4 elsewhere on the page", four(30, 25), {}, zeros, four_verdict::unknown},
      {"a 4 of another size", four(30, 25),
       {glyph_shape{fours[0].width, 14, fours[0].columns}}, zeros, four_verdict::unknown},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(first_four_against(pix.get(), line("4", 29, 37), 0, c.fours, c.zeros), c.want)
        << c.what;
  }
}

TEST(ocr_glyphs, a_minus_merged_into_a_4_is_told_by_its_width_where_the_page_has_no_4) {
  // Figures 6 x 10: a 4 drawn at `x` as its diagonal's foot, its stem and a crossbar at y 16
  // from `bar_left`; a 0 as a ring.
  auto four = [](int x, int bar_left) {
    return std::vector<rect>{
        {x + 4, 10, 1, 10}, {x, 12, 1, 4}, {bar_left, 16, x + 6 - bar_left, 1}};
  };
  auto zero = [](int x) {
    return std::vector<rect>{{x, 10, 6, 1}, {x, 19, 6, 1}, {x, 10, 1, 10}, {x + 5, 10, 1, 10}};
  };
  // The page's other figures: "00" in two lines.
  std::vector<glyph_mask> page;
  for (std::size_t source : {1u, 2u}) {
    pix_ptr ref = cell(join({zero(30), zero(40)}));
    const std::vector<glyph_mask> some = glyphs_in_line(ref.get(), line("00", 29, 47), source);
    page.insert(page.end(), some.begin(), some.end());
  }
  ASSERT_EQ(page.size(), 4u);
  const std::vector<glyph_mask> five_figures = [&] {
    std::vector<glyph_mask> out = page;
    out.push_back(page.front());
    return out;
  }();
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::vector<glyph_mask> page;
    bool want;
  };
  // A closed 4: its diagonal from the stem's top down to the bar, a tall counter above the
  // bar (a 0's reaches into the glyph's lowest quarter).
  std::vector<rect> closed = {{34, 10, 1, 10}, {25, 16, 11, 1}};
  for (int y = 10; y < 16; ++y) closed.push_back({34 - (y - 10), y, 1, 1});
  const std::vector<case_t> cases = {
      {"a minus run into the bar", four(30, 25), five_figures, true},
      {"a minus run into a closed 4's bar", closed, five_figures, true},
      {"a plain 4", four(30, 30), five_figures, false},
      {"a minus merged into a 0: its counter", join({{{19, 14, 6, 2}}, zero(25)}), five_figures,
       false},
      {"too few figures to know their width", four(30, 25), page, false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(minus_merged_into_a_four(pix.get(), line("4", 25, 36), 0, c.page), c.want)
        << c.what;
  }
}

TEST(ocr_glyphs, a_glyph_left_out_of_a_line_is_seen_left_of_its_box) {
  // The line "1-2" boxed from x 40: a 1 at 40, so what stands left of 40 is outside its text.
  const std::vector<rect> text = {{40, 10, 1, 10}, {43, 14, 2, 1}, {46, 10, 3, 10}};
  struct case_t {
    const char* what;
    std::vector<rect> left;  // ink left of the box
    double limit;            // the previous cell's edge
    bool seen;
  };
  const std::vector<case_t> cases = {
      {"an upright two pixels left", {{37, 10, 1, 10}}, -1e9, true},
      {"nothing left", {}, -1e9, false},
      {"a colon's dots", {{36, 12, 1, 2}, {36, 17, 1, 2}}, -1e9, false},
      {"an upright beyond the previous cell's edge", {{37, 10, 1, 10}}, 38, false},
      {"an upright more than a text height away", {{25, 10, 1, 10}}, -1e9, false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(join({text, c.left}));
    EXPECT_EQ(glyph_left_of_line(pix.get(), line("1-2", 40, 49), c.limit), c.seen) << c.what;
  }
}

TEST(ocr_glyphs, a_digit_in_dispute_is_told_by_the_pages_own_glyphs) {
  const std::vector<rect> one = {{31, 10, 1, 10}};
  // References: "10" read in two lines (a 1 at 31, a 0 at 36), and the same ink read "11" in
  // a third line whose 0 the engine took for a 1.
  pix_ptr ref = cell(join({one, digit_ring(36)}));
  std::vector<glyph_mask> two_lines, one_line, misread;
  for (std::size_t source : {1, 2}) {
    for (const glyph_mask& m : glyphs_in_line(ref.get(), line("10", 30, 41), source)) {
      two_lines.push_back(m);
      if (source == 1) one_line.push_back(m);
    }
  }
  ASSERT_EQ(two_lines.size(), 4u);
  // The same "10" in one line with a pixel more inside its 0: alike, not to a pixel.
  std::vector<glyph_mask> one_line_nicked;
  pix_ptr nicked = cell(join({one, digit_ring(36), {{37, 14, 1, 1}}}));
  for (const glyph_mask& m : glyphs_in_line(nicked.get(), line("10", 30, 41), 1)) {
    one_line_nicked.push_back(m);
  }
  misread = two_lines;
  for (const glyph_mask& m : glyphs_in_line(ref.get(), line("11", 30, 41), 3)) {
    misread.push_back(m);
    misread.push_back(m);
  }
  misread.back().source = 4;

  struct case_t {
    const char* what;
    std::vector<glyph_mask> page;
    char want;
  };
  const std::vector<case_t> cases = {
      {"its like in two lines, nothing like the other", two_lines, '0'},
      {"its like to a pixel in one line", one_line, '0'},
      {"its like in one line only, not to a pixel", one_line_nicked, 0},
      {"the other digit's glyphs are the same ink misread", misread, 0},
      {"no glyphs of the two on the page", {}, 0},
  };
  // The cell in dispute: "0" (a ring at 29), read "0" by one reading and "1" by another.
  pix_ptr pix = cell(digit_ring(29));
  for (const auto& c : cases) {
    EXPECT_EQ(digit_by_page_glyphs(pix.get(), line("0", 28, 34), 0, '0', '1', c.page), c.want)
        << c.what;
  }
  // The line's own other glyph of one of the two tells it as well, the same to a pixel ("00",
  // its first digit read "0" and "1", the page showing neither); not one a pixel off.
  pix_ptr pair = cell(join({digit_ring(29), digit_ring(36)}));
  EXPECT_EQ(digit_by_page_glyphs(pair.get(), line("00", 28, 41), 0, '0', '1', {}), '0');
  pix_ptr pair_nicked = cell(join({digit_ring(29), digit_ring(36), {{37, 14, 1, 1}}}));
  EXPECT_EQ(digit_by_page_glyphs(pair_nicked.get(), line("00", 28, 41), 0, '0', '1', {}), 0);
  // A line whose glyphs do not stand apart names none of its digits.
  pix_ptr merged = cell({{29, 10, 11, 10}});
  EXPECT_TRUE(glyphs_in_line(merged.get(), line("10", 28, 41), 1).empty());
}

TEST(ocr_glyphs, a_minus_merged_into_a_0_is_told_by_the_pages_own_0s) {
  // The page's 0s: rings read in two lines, and a 4 (stem, diagonal, bar) in a third.
  pix_ptr ref = cell(join({{{24, 10, 1, 10}}, digit_ring(29)}));
  const std::vector<glyph_mask> zeros = glyphs_in_two_lines(ref.get(), line("10", 23, 34));
  std::vector<glyph_mask> one_line(zeros.begin(), zeros.begin() + 2);
  const rect dash{24, 14, 5, 2};  // joined to the ring's left side at 29
  const rect plus_stem{26, 12, 1, 6};
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::vector<glyph_mask> page;
    bool want;
  };
  const std::vector<case_t> cases = {
      {"a minus sign joined to a 0", join({{dash}, digit_ring(29)}), zeros, true},
      {"the same, the page's 0s in one line only", join({{dash}, digit_ring(29)}), one_line,
       false},
      {"a plus sign joined to a 0", join({{dash, plus_stem}, digit_ring(29)}), zeros, false},
      {"a 0 alone", digit_ring(29), zeros, false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(first_glyph_is_minus_zero(pix.get(), line("4", 24, 34), 0, c.page), c.want)
        << c.what;
  }
}

TEST(ocr_glyphs, a_digit_every_reading_got_wrong_shows_in_the_pages_own_glyphs) {
  // A serif 1 as wide as a 0: its stem, its foot and its flag.
  auto one = [](int x) {
    return std::vector<rect>{{x + 1, 10, 1, 10}, {x, 19, 4, 1}, {x, 11, 1, 1}};
  };
  // The page's glyphs: "10" in lines 1 and 2 (a 1 at 30, a 0 at 36).
  pix_ptr pix = cell(join({one(30), digit_ring(36)}));
  const std::vector<glyph_mask> page = glyphs_in_two_lines(pix.get(), line("10", 29, 41));
  ASSERT_EQ(page.size(), 4u);
  // Line 5, the same ink, whose 0 every reading took for a 1 ("11").
  EXPECT_EQ(digits_by_page_glyphs(pix.get(), line("11", 29, 41), 5, page), "10");
  EXPECT_EQ(digits_by_page_glyphs(pix.get(), line("10", 29, 41), 5, page), "10");
  // Seen in one line only, the other digit's glyph is no proof.
  const std::vector<glyph_mask> one_line(page.begin(), page.begin() + 2);
  EXPECT_EQ(digits_by_page_glyphs(pix.get(), line("11", 29, 41), 5, one_line), "11");
  // A line's own glyphs are no witness for it.
  EXPECT_EQ(digits_by_page_glyphs(pix.get(), line("11", 29, 41), 1, page), "11");
}

TEST(ocr_glyphs, a_dates_3_read_as_a_5_is_told_by_the_pages_own_glyphs) {
  std::vector<rect> slash;  // from 29 at the top to 26 at the foot
  for (int y = 10; y < 20; ++y) slash.push_back({29 - (y - 10) / 3, y, 1, 1});
  const rect bridge{24, 19, 2, 1};  // joins the first glyph's foot to the slash
  // The page's 3s and 5s: "35" in lines 1 and 2.
  pix_ptr ref = cell(join({three(40), five(46)}));
  const std::vector<glyph_mask> page = glyphs_in_two_lines(ref.get(), line("35", 39, 51));
  ASSERT_EQ(page.size(), 4u);
  const std::vector<glyph_mask> one_line(page.begin(), page.begin() + 2);
  std::vector<glyph_mask> wide_five = page;
  wide_five.push_back(glyph_mask{'5', 9, 10, std::vector<std::uint8_t>(90, 1), 3});
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    std::vector<glyph_mask> page;
    const char* want;
  };
  const std::vector<case_t> cases = {
      {"a 3 read as a 5", join({three(20), slash, five(32)}), "5/5", page, "3/5"},
      {"read right", join({three(20), slash, five(32)}), "3/5", page, "3/5"},
      {"the page's 3s in one line only", join({three(20), slash, five(32)}), "5/5", one_line,
       "5/5"},
      {"glyphs touching before it: matched from the end",
       join({five(20), {bridge}, slash, three(32)}), "5/5", page, "5/3"},
      {"the misread glyph touching the slash: not guessed",
       join({three(20), {bridge}, slash, five(32)}), "5/5", page, "5/5"},
      {"more glyphs than the text has", join({three(20), slash, five(32), {{38, 10, 1, 10}}}),
       "5/5", page, ""},
      {"a number, no date", join({three(20), five(32)}), "55", page, ""},
      {"a glyph missing from the ink: nothing told", join({three(20), slash}), "5/5", page, ""},
      // The last two digits touch at the foot: cut where the page's glyphs are as wide.
      {"the last two touching: the right one is cut out",
       join({three(20), slash, five(31), {{35, 19, 1, 1}}, three(36)}), "3/55", page, "3/53"},
      // A bad reference as wide as the pair (two digits that touch, read as one 5) does not
      // make the pair one glyph.
      {"a pair as wide as a bad reference is still two",
       join({three(20), slash, five(31), {{35, 19, 1, 1}}, three(36)}), "3/55", wide_five,
       "3/53"},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(date_digits_by_page_glyphs(pix.get(), line(c.text, 19, 40), 0, c.page), c.want)
        << c.what;
  }
}

TEST(ocr_glyphs, a_number_needs_no_second_reading_only_when_its_ink_shows_just_its_text) {
  // A 3 and a 5, which the page pass confuses in some faces: the page must show both.
  const rect point{34, 19, 1, 1};
  const rect dash{22, 14, 4, 2};
  const std::vector<rect> number = join({three(29), {point}, five(36)});
  // The page's 3s and 5s: "3.5" in lines 1 and 2.
  pix_ptr ref = cell(number);
  const std::vector<glyph_mask> page = glyphs_in_two_lines(ref.get(), line("3.5", 28, 41));
  ASSERT_EQ(page.size(), 4u);
  std::vector<glyph_mask> no_fives;
  for (const glyph_mask& m : page) {
    if (m.digit != '5') no_fives.push_back(m);
  }
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    std::vector<glyph_mask> page;
    bool want;
  };
  const std::vector<case_t> cases = {
      {"read as the ink shows", number, "3.5", page, true},
      {"a minus sign in the ink and the text", join({{dash}, number}), "-3.5", page, true},
      {"a minus sign in the ink, none in the text", join({{dash}, number}), "3.5", page, false},
      {"a minus sign in the text, none in the ink", number, "-3.5", page, false},
      {"a point in the ink, none in the text", number, "35", page, false},
      {"a digit read as another", number, "3.3", page, false},
      {"the page shows no 5 to tell a 3 from", join({three(29), {point}, three(36)}), "3.3",
       no_fives, false},
      {"a speck beside the digits", join({number, {{41, 12, 1, 1}}}), "3.5", page, false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(ink_confirms_number(pix.get(), line(c.text, 28, 41), 0, 0, c.page), c.want)
        << c.what;
  }
}

TEST(ocr_glyphs, digits_the_readings_lost_or_made_up_show_in_the_ink) {
  const rect point{34, 19, 1, 1};
  std::vector<rect> slash;  // a percent sign's, as tall as the digits
  for (int y = 10; y < 20; ++y) slash.push_back({46 - (y - 10) / 3, y, 1, 1});
  const rect lower_ring{47, 16, 3, 4};  // standing apart, shorter
  const std::vector<rect> short_ring = {{43, 14, 4, 1}, {43, 19, 4, 1}, {43, 14, 1, 6},
                                        {46, 14, 1, 6}};  // an old-style figure's height
  const std::vector<rect> touching = join({digit_ring(36), digit_ring(40)});  // two digits
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool more, fewer;
  };
  const std::vector<case_t> cases = {
      {"a digit lost", join({digit_ring(29), digit_ring(36), digit_ring(42)}), "18", true,
       false},
      {"a digit and the point lost", join({digit_ring(29), {point}, digit_ring(36)}), "8",
       true, false},
      {"read whole", join({digit_ring(29), {point}, digit_ring(36)}), "1.8", false, false},
      {"a percent sign in two parts", join({digit_ring(29), {point}, digit_ring(36), slash,
                                            {lower_ring}}),
       "1.8%", false, false},
      {"a shorter old-style figure", join({digit_ring(29), digit_ring(36), short_ring}), "18",
       false, false},
      {"a digit made up of a percent sign's ring",
       join({digit_ring(29), {point}, digit_ring(36), slash, {lower_ring}}), "1.85%", false,
       true},
      {"a digit made up", join({digit_ring(29), {point}, digit_ring(36)}), "1.85", false, true},
      {"two digits that touch", join({digit_ring(29), {point}, touching}), "1.85", false, false},
      {"a digit whose upper part is too faint to be ink",
       join({digit_ring(29), {point}, digit_ring(36), {{42, 15, 4, 5}}}), "1.85", false, false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(ink_shows_more_digits(pix.get(), line(c.text, 28, 50)), c.more) << c.what;
    EXPECT_EQ(ink_shows_fewer_digits(pix.get(), line(c.text, 28, 50)), c.fewer) << c.what;
  }
  // Digits of a common width (6 of 10 px), the last touching a whole percent sign (9 px): the
  // blob is wider than a percent sign alone, so it holds a digit too.
  auto wide_digit = [](int x) {
    return std::vector<rect>{{x, 10, 6, 1}, {x, 19, 6, 1}, {x, 10, 1, 10}, {x + 5, 10, 1, 10}};
  };
  std::vector<rect> percent = {{51, 10, 3, 3}, {46, 17, 3, 3}};  // its rings, on the slash
  for (int y = 10; y < 20; ++y) percent.push_back({54 - (y - 10) * 8 / 9, y, 1, 1});
  const std::vector<rect> apart = join({wide_digit(29), {{36, 19, 1, 1}}, wide_digit(38), percent});
  const std::vector<rect> touching_sign = join({apart, {{44, 17, 2, 1}}});
  pix_ptr pix = cell(apart, 60);
  EXPECT_TRUE(ink_shows_fewer_digits(pix.get(), line("1.85%", 28, 56))) << "apart";
  pix = cell(touching_sign, 60);
  EXPECT_FALSE(ink_shows_fewer_digits(pix.get(), line("1.85%", 28, 56))) << "touching";
  // A narrow face's (digits 4 px, its percent sign 7): a digit touching the sign makes a blob
  // no wider than the digits are tall, yet more than twice a digit's width.
  auto narrow_digit = [](int x) {
    return std::vector<rect>{{x, 10, 4, 1}, {x, 19, 4, 1}, {x, 10, 1, 10}, {x + 3, 10, 1, 10}};
  };
  std::vector<rect> narrow_percent = {{46, 10, 2, 2}, {41, 18, 2, 2}};
  for (int y = 10; y < 20; ++y) narrow_percent.push_back({48 - (y - 10) * 6 / 9, y, 1, 1});
  const std::vector<rect> narrow =
      join({narrow_digit(29), {{34, 19, 1, 1}}, narrow_digit(36), narrow_percent});
  pix = cell(narrow, 60);
  EXPECT_TRUE(ink_shows_fewer_digits(pix.get(), line("1.85%", 28, 52))) << "narrow, apart";
  pix = cell(join({narrow, {{40, 17, 1, 1}}}), 60);
  EXPECT_FALSE(ink_shows_fewer_digits(pix.get(), line("1.85%", 28, 52))) << "narrow, touching";
}

TEST(ocr_glyphs, a_plus_sign_is_told_from_a_minus_touching_the_first_digit_column_by_column) {
  // A plus sign: its bar at y 14-15 from x 22 to 28, its upright at x 25 from y 11 to 18.
  const std::vector<rect> plus = {{22, 14, 7, 2}, {25, 11, 1, 8}};
  // A narrow round 0 shorter than the digit beside it (rows 11-18), its sides 2 px thick and
  // its corners empty: with a minus sign touching its side, the blob's outline is a plus's,
  // its left side the "upright" and the minus with its sides the "bar".
  const std::vector<rect> short_zero = {{30, 11, 3, 1}, {30, 18, 3, 1}, {29, 12, 2, 7},
                                        {32, 12, 2, 6}};
  const std::vector<rect> four = {{34, 10, 1, 10}, {30, 12, 1, 4}, {25, 16, 11, 1}};
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool plus;
  };
  const std::vector<case_t> cases = {
      {"a plus sign apart, read as a 4", join({plus, {{30, 10, 1, 10}}, digit_ring(34)}),
       "41.2", true},
      {"a plus sign's bar run into the 0", join({plus, digit_ring(29), digit_ring(36)}), "-0.6",
       true},
      {"a minus sign touching the 0", join({{{25, 14, 4, 2}}, digit_ring(29), digit_ring(36)}),
       "-0.6", false},
      {"a minus sign touching a short round 0",
       join({{{25, 14, 4, 2}}, short_zero, digit_ring(38)}), "-0.8", false},
      {"a 4 whose bar runs out left of its diagonal", join({four, digit_ring(38)}), "4.8",
       false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(first_glyph_starts_with_plus(pix.get(), line(c.text, 22, 43), 0), c.plus)
        << c.what;
  }
}

TEST(ocr_glyphs, a_numbers_last_one_is_a_bare_stem_in_its_ink) {
  // "-4." then a glyph at x 40: a minus sign, a 4 (its stem, diagonal and bar), the point.
  const std::vector<rect> start = {{22, 14, 4, 2},  {32, 10, 1, 10}, {29, 11, 1, 5},
                                   {28, 16, 6, 1},  {36, 19, 1, 1}};
  const std::vector<rect> one = {{41, 10, 1, 10}};                     // a plain stem
  const std::vector<rect> seven = {{39, 10, 5, 1}, {43, 11, 1, 2}, {42, 13, 1, 2},
                                   {41, 15, 1, 3}, {40, 18, 1, 2}};    // a top bar, a diagonal
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool one;
  };
  const std::vector<case_t> cases = {
      {"a stem after the point", join({start, one}), "-4.1", true},
      {"a 7's diagonal after the point", join({start, seven}), "-4.1", false},
      // A narrow 7 whose diagonal stands upright below its bar: a stem with a bar on top.
      {"a narrow 7 after the point", join({start, {{38, 10, 5, 1}, {42, 11, 1, 9}}}), "-4.1",
       false},
      {"a 1 with its flag after the point", join({start, one, {{40, 11, 1, 1}, {39, 12, 1, 1}}}),
       "-4.1", true},
      {"a text that does not end in a 1", join({start, one}), "-4.7", false},
      {"a glyph more than the text has", join({start, one, {{46, 10, 1, 10}}}), "-4.1", false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(last_glyph_is_a_one(pix.get(), line(c.text, 22, 47)), c.one) << c.what;
  }
}

TEST(ocr_glyphs, a_plus_signed_number_is_measured_by_its_digits_alone) {
  // A plus sign 7 px wide at mid-height (its bar at y 15, its upright 13-18), then "0.5".
  const std::vector<rect> plus = {{20, 15, 7, 1}, {23, 12, 1, 7}};
  const std::vector<rect> digits = join({digit_ring(29), {{34, 19, 1, 1}}, digit_ring(36)});
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool bare;
  };
  for (const case_t& c : {
           case_t{"apart", join({plus, digits}), "+0.5", true},
           case_t{"the sign merged into the 0", join({plus, {{27, 15, 2, 1}}, digits}), "+0.5",
                  false},
           case_t{"no plus sign", digits, "0.5", false},
           case_t{"a minus sign", join({{{22, 15, 5, 1}}, digits}), "-0.5", false},
           case_t{"a digit more read than the ink shows", join({plus, digits}), "+0.55", false},
       }) {
    pix_ptr pix = cell(c.ink);
    const std::optional<ocr_line> bare = digits_after_a_plus(pix.get(), line(c.text, 19, 41));
    ASSERT_EQ(bare.has_value(), c.bare) << c.what;
    if (!bare) continue;
    EXPECT_EQ(bare->text, "0.5") << c.what;
    EXPECT_GE(bare->box[0].x, 27) << c.what;  // past the sign's ink
    EXPECT_LE(bare->box[0].x, 29) << c.what;  // short of the first digit's
    EXPECT_EQ(bare->box[3].x, bare->box[0].x) << c.what;
  }
}

TEST(ocr_glyphs, ones_whose_feet_and_point_run_together_are_counted_by_their_stems) {
  // Serif 1s, 10 px tall at y 10: a flag top left, a stem, a foot on the baseline.
  auto one = [](int x) {
    return std::vector<rect>{{x, 10, 2, 1}, {x + 1, 10, 2, 10}, {x, 19, 5, 1}};
  };
  const rect joint{34, 18, 3, 2};  // the point, merged into both feet
  std::vector<rect> diagonal;      // a 7's, from its bar down to the baseline
  for (int y = 11; y < 20; ++y) diagonal.push_back({44 - (y - 11) / 3, y, 1, 1});
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::size_t ones;
  };
  const std::vector<case_t> cases = {
      {"1.1 as one blob", join({one(29), {joint}, one(37)}), 2},
      {"1.1 apart", join({one(29), {{34, 19, 1, 1}}, one(37)}), 2},
      {"11.1", join({one(29), one(35), {{40, 18, 2, 2}}, one(42)}), 3},
      {"1.7: a diagonal at mid-height", join({one(29), {joint}, {{37, 10, 8, 1}}, diagonal}),
       0},
      {"1.0: a ring", join({one(29), {joint}, digit_ring(37)}), 0},
      {"a thick bar is no stem", {{30, 10, 6, 10}}, 0},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(ones_in_ink(pix.get(), line("11", 28, 47)), c.ones) << c.what;
  }
}

TEST(ocr_glyphs, a_risks_ones_read_as_one_are_read_from_their_stems) {
  // Serif 1s, 10 px tall at y 10: a flag top left, a stem, a foot on the baseline; two at 29
  // and 34 touch at their feet.
  auto one = [](int x) {
    return std::vector<rect>{{x, 10, 2, 1}, {x + 1, 10, 2, 10}, {x, 19, 5, 1}};
  };
  // A percent sign 9 px wide: two small rings and the stroke between them.
  auto percent = [](int x) {
    std::vector<rect> p = {{x, 10, 3, 1},     {x, 12, 3, 1},     {x, 10, 1, 3},
                           {x + 2, 10, 1, 3}, {x + 6, 17, 3, 1}, {x + 6, 19, 3, 1},
                           {x + 6, 17, 1, 3}, {x + 8, 17, 1, 3}};
    for (int y = 10; y < 20; ++y) p.push_back({x + 8 - (y - 10) * 8 / 9, y, 1, 1});
    return p;
  };
  // The second 1's flag run left into the first's stem: bridged above the middle, as a 0's
  // sides are.
  const rect flag_touching{32, 10, 2, 1};
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool flags_may_bridge;
    const char* read;
  };
  const std::vector<case_t> cases = {
      {"1s one glyph, the point apart", join({one(29), one(34), {{40, 18, 2, 2}}, three(43),
                                               percent(49)}),
       "1.3%", false, "11.3%"},
      {"1s and point one glyph, the 5 one with the percent sign",
       join({one(29), one(34), {{39, 18, 2, 2}}, five(42), {{46, 19, 1, 1}}, percent(47)}),
       "1.5%", false, "11.5%"},
      {"read whole, its 1s one glyph and the percent sign apart",
       join({one(29), one(34), {{40, 18, 2, 2}}, five(43), percent(49)}), "11.5%", false, ""},
      {"one 1", join({one(29), {{34, 18, 2, 2}}, five(37), percent(43)}), "1.5%", false, ""},
      {"a flag touching the stem before it, bridging them",
       join({one(29), one(34), {flag_touching}, {{40, 18, 2, 2}}, three(43), percent(49)}),
       "1.3%", false, ""},
      {"a flag touching the stem before it, the readings naming the 1s",
       join({one(29), one(34), {flag_touching}, {{40, 18, 2, 2}}, three(43), percent(49)}),
       "1.3%", true, "11.3%"},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(ones_read_by_their_stems(pix.get(), line(c.text, 28, 59), c.flags_may_bridge),
              c.read)
        << c.what;
  }
}

TEST(ocr_glyphs, a_narrow_two_read_as_a_one_is_told_by_its_leaning_upright) {
  // 10 px tall at y 10. A 1: a flag top left, a straight stem, a foot on the baseline.
  const std::vector<rect> one = {{30, 10, 1, 1}, {31, 10, 1, 10}, {29, 19, 4, 1}};
  // A narrow 2: a hook, its right side down to mid-height, then a steep diagonal left to
  // its foot; the point merged into the foot's right end.
  std::vector<rect> two = {{29, 10, 3, 1}, {32, 11, 1, 4}, {29, 19, 4, 1}};
  for (int y = 15; y < 19; ++y) two.push_back({31 - (y - 15) / 2, y, 1, 1});
  const rect point{33, 18, 2, 2};
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* text;
    bool leans;
  };
  const std::vector<case_t> cases = {
      {"a 1", one, "1", false},
      {"a 1 with its point merged into its foot", join({one, {point}, digit_ring(36)}), "1.0",
       false},
      {"a 1 with a flag reaching far left", join({one, {{27, 11, 4, 1}}}), "1", false},
      {"a 2 read as a 1", two, "1", true},
      {"a 2 with its point merged, read as a 1", join({two, {point}, digit_ring(36)}), "1.0",
       true},
      {"a 2 read as a 2 is no 1", two, "2", false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(a_one_leans_as_a_two(pix.get(), line(c.text, 28, 41)), c.leans) << c.what;
  }
}

TEST(ocr_glyphs, a_one_taken_for_a_four_is_told_by_its_stem) {
  const std::vector<rect> one = {{30, 10, 2, 10}, {28, 11, 2, 1}};  // a stem and its flag
  // A 4: its diagonal from the stem's top down to the bar, the bar at y 16, the stem.
  std::vector<rect> four = {{33, 10, 1, 10}, {28, 16, 7, 1}};
  for (int y = 10; y < 16; ++y) four.push_back({33 - (y - 10) * 5 / 6, y, 1, 1});
  const rect point{35, 19, 1, 1};
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    const char* named;
    bool want;
  };
  const std::vector<case_t> cases = {
      {"a 1 named a 4", join({one, {point}, digit_ring(37)}), "48", true},
      {"a 4 read as a 1", join({four, {point}, digit_ring(37)}), "48", false},
      {"no dispute", join({one, {point}, digit_ring(37)}), "18", false},
      {"another digit disputed", join({one, {point}, digit_ring(37)}), "13", false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(ones_against_their_names(pix.get(), line("1.8", 27, 42), c.named), c.want)
        << c.what;
  }
  // Every reading took the 1 for a 4 ("-2.1" read "-2.4"): its ink shows the 1.
  const std::vector<case_t> read_as_four = {
      {"a 1 read as a 4", join({one, {point}, digit_ring(37)}), "4.8", true},
      {"a 4", join({four, {point}, digit_ring(37)}), "4.8", false},
      {"no 4 read", join({one, {point}, digit_ring(37)}), "1.8", false},
  };
  for (const auto& c : read_as_four) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(four_is_a_lone_stem(pix.get(), line(c.named, 27, 42)), c.want) << c.what;
  }
}

TEST(ocr_glyphs, a_three_read_as_five_is_told_by_the_pages_fives_stems) {
  // Digits 5 x 10: a 5 with its stem at the left from the top bar to the middle, a 3 open
  // there. Each line is one cell "15" (a 1 and the digit) at its own row.
  auto five_at = [](int x, int y) {
    return std::vector<rect>{{x, y, 5, 1}, {x, y, 1, 5}, {x, y + 4, 5, 1}, {x + 4, y + 4, 1, 6},
                             {x, y + 9, 5, 1}};
  };
  auto three_at = [](int x, int y) {
    return std::vector<rect>{{x, y, 5, 1}, {x + 3, y + 4, 2, 1}, {x, y + 9, 5, 1},
                             {x + 4, y, 1, 10}};
  };
  auto one_at = [](int x, int y) { return std::vector<rect>{{x + 1, y, 1, 10}}; };
  auto cell_line = [](int y) {
    return ocr_line{{{{8, double(y)}, {22, double(y)}, {22, y + 10.0}, {8, y + 10.0}}}, "15",
                    0.9};
  };
  struct case_t {
    const char* what;
    std::vector<bool> threes;  // per row: a 3 drawn where "15" is read
    std::vector<bool> unused;  // per row: a column no value is read from (none when empty)
    std::vector<std::size_t> want;
    bool told;  // whether the page's 5s tell a 3 (for a split vote on the digit)
  };
  const std::vector<case_t> cases = {
      {"a 3 among two true 5s", {false, true, false}, {}, {1}, true},
      {"every 5 a 5", {false, false, false}, {}, {}, true},
      {"one true 5 only: not enough to tell", {true, false}, {}, {}, false},
      // The page's 5s show the face wherever they stand; only a used cell is flagged.
      {"true 5s in columns no value is read from", {false, true, false}, {true, false, true},
       {1}, true},
      {"a 3 in a column no value is read from", {false, true, false}, {false, true, false}, {},
       true},
  };
  for (const case_t& c : cases) {
    std::vector<std::vector<rect>> parts;
    std::vector<ocr_line> lines;
    std::vector<std::size_t> numbers;
    for (std::size_t r = 0; r < c.threes.size(); ++r) {
      const int y = 10 + 20 * static_cast<int>(r);
      parts.push_back(one_at(10, y));
      parts.push_back(c.threes[r] ? three_at(15, y) : five_at(15, y));
      lines.push_back(cell_line(y));
      if (c.unused.empty() || !c.unused[r]) numbers.push_back(r);
    }
    pix_ptr pix = cell(join(parts), 40, 80);
    std::vector<glyph_mask> glyphs;
    for (std::size_t r = 0; r < lines.size(); ++r) {
      const std::vector<glyph_mask> some = glyphs_in_line(pix.get(), lines[r], r);
      glyphs.insert(glyphs.end(), some.begin(), some.end());
    }
    EXPECT_EQ(fives_without_the_pages_stem(pix.get(), lines, numbers, glyphs), c.want) << c.what;
    for (std::size_t r = 0; r < lines.size(); ++r) {
      EXPECT_EQ(three_by_the_pages_fives(pix.get(), lines, r, lines[r], 1, glyphs),
                c.told && c.threes[r])
          << c.what << ", row " << r;
    }
  }
}

TEST(ocr_glyphs, a_one_third_label_read_short_is_told_by_its_ink) {
  auto one = [](int x) {
    return std::vector<rect>{{x + 1, 10, 1, 10}, {x, 19, 4, 1}, {x, 11, 1, 1}};
  };
  std::vector<rect> slash;  // rising to the right, as tall as the digits
  for (int y = 10; y < 20; ++y) slash.push_back({37 - (y - 10) / 3, y, 1, 1});
  const std::vector<rect> seven = {{34, 10, 4, 1}, {37, 10, 1, 10}};
  // The page's 1s and 3s: "13" elsewhere.
  pix_ptr ref = cell(join({one(40), three(46)}));
  const std::vector<glyph_mask> page = glyphs_in_line(ref.get(), line("13", 39, 51), 1);
  ASSERT_EQ(page.size(), 2u);
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    bool want;
  };
  const std::vector<case_t> cases = {
      {"1, slash, 3", join({one(28), slash, three(40)}), true},
      {"1 and 3, no slash", join({one(28), three(40)}), false},
      {"1, a 7, 3", join({one(28), seven, three(40)}), false},
      {"1, slash, 1", join({one(28), slash, one(40)}), false},
      // Read "43": the 1's foot touches the slash.
      {"1 touching the slash, 3", join({one(31), slash, three(40)}), true},
      {"a 4 and a 3", join({{{31, 10, 1, 7}, {31, 16, 6, 1}, {35, 10, 1, 10}}, three(40)}),
       false},
      // The slash's top touches the 3 (the 1 read as "W").
      {"1, slash touching the 3", join({one(28), slash, three(38)}), true},
      {"1, a 7 touching the 3", join({one(28), seven, three(38)}), false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(ink_reads_one_third(pix.get(), line("3", 27, 45), page), c.want) << c.what;
  }
  EXPECT_FALSE(ink_reads_one_third(cell(cases[0].ink).get(), line("3", 27, 45), {}));
}

TEST(ocr_glyphs, capital_l_is_told_from_a_one_by_its_foot) {
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    bool is_l;
  };
  const std::vector<case_t> cases = {
      {"L: stem at the left, foot to the right", {{20, 10, 2, 10}, {22, 18, 5, 2}}, true},
      {"serif 1: foot even on both sides", {{23, 10, 2, 10}, {20, 18, 8, 2}}, false},
      {"sans 1: a bare stem with a flag", {{23, 10, 2, 10}, {21, 11, 2, 1}}, false},
      {"E: arms through the middle", {{20, 10, 2, 10}, {22, 10, 5, 1}, {22, 14, 4, 1},
                                      {22, 18, 5, 2}}, false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(first_glyph_is_capital_l(pix.get(), line("L4", 20, 28)), c.is_l) << c.what;
  }
}

TEST(ocr_glyphs, box_fits_the_ink_as_truth_boxes_are_drawn) {
  // Ink from x 30 to 39, y 12 to 19 with a faint fringe (grey 230) that does not count.
  pix_ptr pix = cell({{30, 12, 10, 8, 40}, {29, 11, 12, 1, 230}});
  ocr_line loose = line("0.812", 27, 42);
  loose.box[0].y = loose.box[1].y = 9;
  loose.box[2].y = loose.box[3].y = 22;
  fit_box_to_ink(pix.get(), loose);
  EXPECT_EQ(loose.box[0].x, 30);
  EXPECT_EQ(loose.box[0].y, 12);
  EXPECT_EQ(loose.box[2].x, 40);  // right and bottom exclusive
  EXPECT_EQ(loose.box[2].y, 20);
  EXPECT_EQ(loose.box[3].x, 30);
  EXPECT_EQ(loose.box[1].y, 12);

  // No ink under the box: the engine's box stands.
  ocr_line blank = line("x", 60, 70);
  fit_box_to_ink(pix.get(), blank);
  EXPECT_EQ(blank.box[0].x, 60);
  EXPECT_EQ(blank.box[2].x, 70);
}

TEST(ocr_glyphs, ink_running_far_past_a_word_is_no_table_text) {
  // A word box 10 px high at y 35-45 on an 80 x 80 page; what else the page shows decides.
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::vector<ocr_rule> rules;
    bool runs_past;
  };
  const std::vector<rect> glyph = {
      {31, 35, 4, 1}, {31, 44, 4, 1}, {31, 35, 1, 10}, {34, 35, 1, 10}};
  const std::vector<case_t> cases = {
      {"a glyph alone", glyph, {}, false},
      {"a bone edge through the box, up and down", {{33, 5, 3, 70}}, {}, true},
      {"a bone edge running down from the box", {{33, 36, 3, 40}}, {}, true},
      {"a wider edge at a grid line's place", {{32, 5, 6, 70}}, {{35, 0, 80}}, true},
      {"a grid line found on the page", {{33, 5, 2, 70}}, {{34, 0, 80}}, false},
      {"a tall glyph, a few pixels past the box", {{33, 30, 3, 20}}, {}, false},
      {"the row above touching the glyph", join({glyph, {{32, 22, 2, 13}}}), {}, false},
      {"ink beside the box, not in it", {{50, 5, 3, 70}}, {}, false},
  };
  for (const case_t& c : cases) {
    pix_ptr pix = cell(c.ink, 80, 80);
    EXPECT_EQ(ink_runs_past_box(pix.get(), c.rules, 30, 35, 40, 45), c.runs_past) << c.what;
  }
}

TEST(ocr_glyphs, a_flat_stroke_merged_into_the_left_of_a_digit_is_a_sign_in_doubt) {
  const rect merged_dash{25, 15, 5, 1};  // at mid-height, touching the ring at 29
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::string text;
    bool in_doubt;
  };
  const std::vector<case_t> cases = {
      {"a stroke merged into a 6", join({{merged_dash}, digit_ring(29), digit_ring(36)}), "61",
       true},
      {"a percentage", join({{merged_dash}, digit_ring(29), digit_ring(36), digit_ring(42)}),
       "61%", true},
      {"the plain digit", join({digit_ring(29), digit_ring(36)}), "61", false},
      {"the sign already read", join({{merged_dash}, digit_ring(29), digit_ring(36)}), "-61",
       false},
      {"a 4, whose bar runs out left (told by the page's 4s)",
       join({{merged_dash}, digit_ring(29), digit_ring(36)}), "41", false},
      {"a stub too short for a sign", join({{{28, 15, 2, 1}}, digit_ring(29), digit_ring(36)}),
       "61", false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(sign_may_hide_in_first_digit(pix.get(), line(c.text, 25, 47), 0), c.in_doubt)
        << c.what;
  }
}

// Digits 10 high from y 10: a mark at mid-height just left of the first is a minus sign's
// trace; a point on the baseline, a lone grey pixel or one far off is not.
TEST(ocr_glyphs, a_speck_at_mid_height_before_the_digits_is_a_minus_signs_trace) {
  struct case_t {
    const char* what;
    std::vector<rect> ink;
    std::string text;
    bool trace;
  };
  const auto digits = join({digit_ring(30), digit_ring(37)});
  const std::vector<case_t> cases = {
      {"a 2 x 2 speck at mid-height", join({{{27, 14, 2, 2}}, digits}), "11", true},
      {"a faint one", join({{{27, 14, 2, 2, 200}}, digits}), "11", true},
      {"the sign already read", join({{{27, 14, 2, 2}}, digits}), "-11", false},
      {"no mark", digits, "11", false},
      {"one pixel", join({{{28, 14, 1, 1}}, digits}), "11", false},
      {"a point on the baseline", join({{{27, 18, 2, 2}}, digits}), "11", false},
      {"a mark far left of the digits", join({{{22, 14, 2, 2}}, digits}), "11", false},
      {"a mark too tall for a dash", join({{{27, 12, 2, 6}}, digits}), "11", false},
  };
  for (const auto& c : cases) {
    pix_ptr pix = cell(c.ink);
    EXPECT_EQ(speck_where_a_minus_sign_would_be(pix.get(), line(c.text, 29, 41), 0), c.trace)
        << c.what;
  }
}

}  // namespace
}  // namespace dxa
