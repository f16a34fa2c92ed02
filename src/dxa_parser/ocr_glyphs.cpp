#include "dxa_parser/ocr_glyphs.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/regex.hpp"
#include "common/text.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {

namespace {

// Faint anti-aliased marks count as ink: a minus sign at 11 px is often no darker than 190.
constexpr int faint_ink_level = 225;

struct blob {
  l_int32 x = 0, y = 0, w = 0, h = 0;
  std::vector<std::pair<l_int32, l_int32>> columns;  // ink rows (first, last) per column
  std::vector<std::uint8_t> bits;                     // its own ink, row by row (w x h)
  l_int32 right() const { return x + w; }
  l_int32 bottom() const { return y + h; }
  double cy() const { return y + h / 2.0; }
};

// `faint_relative`: coloured text on a light ground (a flagged score in orange) is lighter
// throughout, and at the usual level a thin minus sign of it shrinks to a dot; so its faint
// edge is measured against its own darkest ink instead.
std::vector<blob> ink_blobs(PIX* gray, l_int32 x0, l_int32 y0, l_int32 x1, l_int32 y1,
                            l_int32 connectivity = 8, bool faint_relative = false) {
  std::vector<blob> out;
  BOX* box = boxCreate(x0, y0, x1 - x0, y1 - y0);
  pix_ptr crop(pixClipRectangle(gray, box, nullptr));
  boxDestroy(&box);
  if (!crop) return out;
  l_int32 level = faint_ink_level;
  l_int32 darkest = 0;
  if (faint_relative &&
      pixGetExtremeValue(crop.get(), 1, L_SELECT_MIN, nullptr, nullptr, nullptr, &darkest) == 0 &&
      darkest < 255) {
    level = 255 - (255 - faint_ink_level) * (255 - darkest) / 255;
  }
  pix_ptr ink(pixThresholdToBinary(crop.get(), level));
  if (!ink) return out;
  PIXA* masks = nullptr;
  BOXA* boxes = pixConnComp(ink.get(), &masks, connectivity);
  if (!boxes || !masks) {
    boxaDestroy(&boxes);
    pixaDestroy(&masks);
    return out;
  }
  for (l_int32 i = 0; i < pixaGetCount(masks); ++i) {
    blob b;
    pixaGetBoxGeometry(masks, i, &b.x, &b.y, &b.w, &b.h);
    PIX* mask = pixaGetPix(masks, i, L_CLONE);
    b.bits.assign(static_cast<std::size_t>(b.w) * static_cast<std::size_t>(b.h), 0);
    for (l_int32 cx = 0; cx < b.w; ++cx) {
      l_int32 first = -1, last = -1;
      for (l_int32 cy = 0; cy < b.h; ++cy) {
        l_uint32 v = 0;
        pixGetPixel(mask, cx, cy, &v);
        if (v) {
          b.bits[static_cast<std::size_t>(cy) * static_cast<std::size_t>(b.w) +
                 static_cast<std::size_t>(cx)] = 1;
          if (first < 0) first = b.y + cy;
          last = b.y + cy;
        }
      }
      b.columns.emplace_back(first, last);
    }
    pixDestroy(&mask);
    out.push_back(std::move(b));
  }
  boxaDestroy(&boxes);
  pixaDestroy(&masks);
  std::sort(out.begin(), out.end(), [](const blob& a, const blob& b) { return a.x < b.x; });
  return out;
}

// Whether the glyph in the box (capture pixels; `gh` its digits' height) encloses no counter
// that a 0 would: none at all, or a small one wholly in its upper part. Counters are taken at
// a darker level than faint ink, whose fringes may close a small 0. Too small a glyph (below
// 10 px), or one shorter than the digits (a "+" joined to a 0), is never said to be a 4.
// `to_its_bar`: a counter of any height is a 4's where it ends above the lowest quarter of
// the glyph, on the bar (a 4 whose bar sits low has a tall one), as a 0's never does.
bool counter_is_a_fours(PIX* gray, l_int32 x, l_int32 y, l_int32 w, l_int32 h, double gh,
                        bool to_its_bar = false) {
  if (gh < 10 || w < 3 || h < 0.9 * gh) return false;
  BOX* box = boxCreate(x, y, w, h);
  pix_ptr crop(pixClipRectangle(gray, box, nullptr));
  boxDestroy(&box);
  if (!crop) return false;
  pix_ptr ink(pixThresholdToBinary(crop.get(), 160));
  if (!ink) return false;
  pix_ptr holes(pixHolesByFilling(ink.get(), 4));
  if (!holes) return false;
  pixSubtract(holes.get(), holes.get(), ink.get());
  BOXA* boxes = pixConnCompBB(holes.get(), 4);
  if (!boxes) return false;
  bool zero_like = false;
  for (l_int32 i = 0; i < boxaGetCount(boxes); ++i) {
    l_int32 bx = 0, by = 0, bw = 0, bh = 0;
    boxaGetBoxGeometry(boxes, i, &bx, &by, &bw, &bh);
    const double centre = by + bh / 2.0;
    const bool tall = bh >= 0.4 * gh;
    const bool low = centre >= 0.55 * h;
    if (to_its_bar ? by + bh > 0.72 * h : tall || low) zero_like = true;
  }
  boxaDestroy(&boxes);
  return !zero_like;
}


// A number line's ink, cut into blobs: the glyphs (blobs at least 0.6 as tall as the tallest,
// so no dash or point) and the band their ink spans. Coordinates are in the crop's pixels.
struct number_ink {
  l_int32 x0 = 0, y0 = 0;  // the crop's place on the page
  std::vector<blob> blobs, glyphs;
  l_int32 glyph_top = 0, glyph_bottom = 0;
  double gh = 0;  // the glyphs' height
};

// Sets the glyphs' top, bottom and height from its glyphs (one at least).
void measure_glyphs(number_ink& ink) {
  ink.glyph_top = ink.glyphs.front().y;
  ink.glyph_bottom = ink.glyphs.front().bottom();
  for (const blob& g : ink.glyphs) {
    ink.glyph_top = std::min(ink.glyph_top, g.y);
    ink.glyph_bottom = std::max(ink.glyph_bottom, g.bottom());
  }
  ink.gh = ink.glyph_bottom - ink.glyph_top;
}

// `extend_left`: how far left of the box ink is taken in, as a share of the box height (a
// dropped minus sign lies there), never past `left_limit`. Returns nothing when the box is
// too small, or empty.
std::optional<number_ink> cut_number_ink(PIX* gray, const ocr_line& line, double left_limit,
                                         double extend_left, l_int32 connectivity,
                                         bool faint_relative = false) {
  const double left = line.box[0].x, top = line.box[0].y;
  const double right = line.box[2].x, bottom = line.box[2].y;
  const double h = bottom - top;
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  number_ink ink;
  ink.x0 = std::clamp(
      static_cast<l_int32>(std::floor(std::max(left_limit, left - extend_left * h))), 0, width);
  const l_int32 x1 = std::clamp(static_cast<l_int32>(std::ceil(right)) + 1, 0, width);
  ink.y0 = std::clamp(static_cast<l_int32>(std::floor(top)) - 1, 0, height);
  const l_int32 y1 = std::clamp(static_cast<l_int32>(std::ceil(bottom)) + 2, 0, height);
  if (x1 - ink.x0 < 3 || y1 - ink.y0 < 4) return std::nullopt;
  ink.blobs = ink_blobs(gray, ink.x0, ink.y0, x1, y1, connectivity, faint_relative);
  if (ink.blobs.empty()) return std::nullopt;
  l_int32 tallest = 0;
  for (const blob& b : ink.blobs) tallest = std::max(tallest, b.h);
  if (tallest < 5) return std::nullopt;  // too small to tell a dash from a digit
  for (const blob& b : ink.blobs) {
    if (b.h >= 0.6 * tallest) ink.glyphs.push_back(b);
  }
  measure_glyphs(ink);
  return ink;
}

// Columns at the left of a glyph whose ink is a flat stroke at mid-height: a minus sign
// merged into it, or the part of a 4's crossbar left of its diagonal.
std::size_t flat_left_run(const blob& g, l_int32 glyph_top, double gh) {
  const double flat_rows = std::max(2.0, 0.3 * gh);
  std::size_t run = 0;
  while (run < g.columns.size()) {
    const auto [first, last] = g.columns[run];
    const double centre = (first + last + 1) / 2.0;
    if (first < 0 || last - first + 1 > flat_rows || centre < glyph_top + 0.35 * gh ||
        centre > glyph_top + 0.75 * gh) {
      break;
    }
    ++run;
  }
  return run;
}

// Columns at the left of a glyph that are a plus sign merged into it: flat strokes at
// mid-height (its bar) on both sides of an upright (its stem) that is shorter than the
// digits and centred on the bar; none where they are not.
std::size_t plus_left_run(const blob& g, l_int32 glyph_top, double gh) {
  const double flat_rows = std::max(2.0, 0.3 * gh);
  std::size_t run = 0, stems = 0, before = 0, after = 0;
  double bar_centre = 0;  // of the bar's first column
  bool centred = true;    // every stem column centred on the bar (a 4's diagonal rises above it)
  while (run < g.columns.size()) {
    const auto [first, last] = g.columns[run];
    const double centre = (first + last + 1) / 2.0;
    if (first < 0 || centre < glyph_top + 0.35 * gh || centre > glyph_top + 0.75 * gh) break;
    const l_int32 rows = last - first + 1;
    if (rows <= flat_rows) {
      if (before == 0) bar_centre = centre;
      (stems == 0 ? before : after) += 1;
    } else if (after == 0 && rows >= 0.4 * gh && rows <= 0.85 * gh && stems < 3) {
      ++stems;
      centred = centred && std::abs(centre - bar_centre) <= std::max(1.0, 0.15 * gh);
    } else {
      break;
    }
    ++run;
  }
  return stems > 0 && before > 0 && after > 0 && centred ? run : 0;
}

// A minus sign's shape: a flat dash at mid-height of the glyphs.
bool dash_shaped(const blob& b, const number_ink& ink) {
  const double gh = ink.gh;
  return b.h <= std::max(2.0, 0.3 * gh) && b.w >= std::max(2.0, 0.2 * gh) && b.w >= 1.5 * b.h &&
         b.cy() >= ink.glyph_top + 0.25 * gh && b.cy() <= ink.glyph_top + 0.8 * gh;
}

// A decimal point's shape: a small mark on the glyphs' baseline.
bool point_shaped(const blob& b, const number_ink& ink) {
  const double gh = ink.gh;
  return b.w <= std::max(2.0, 0.35 * gh) && b.h <= std::max(2.0, 0.35 * gh) &&
         b.bottom() >= ink.glyph_bottom - std::max(1.0, 0.25 * gh);
}

// Sign-like junk, the digits, an optional fraction and percent sign.
const regex& number_text() {
  static const regex pattern(
      R"(^([-\x{2010}-\x{2015}\x{2212}~_'"\x{2018}-\x{201D}\x{00B7}.,:;]*)([0-9]+)(\.[0-9]+)?(%?)$)");
  return pattern;
}

glyph_shape shape_of(const blob& g) {
  glyph_shape s;
  s.width = g.w;
  s.height = g.h;
  for (const auto& [first, last] : g.columns) s.columns.emplace_back(first - g.y, last - g.y);
  return s;
}

// The characters of a number or date line that stand as glyphs of their own: a number's
// digits and percent sign, a date's digits and slashes (its dashes and dots are too short to
// be glyphs). Empty for any other text.
std::string glyph_chars_of(const std::string& text) {
  static const regex date(R"(^[0-9]{1,4}(?:[-/.][0-9]{1,4}){1,2}$)");
  std::string out;
  if (const auto m = number_text().first(text)) {
    const std::string fraction = m->groups[3].value_or("");
    out = m->groups[2].value_or("") + (fraction.empty() ? "" : fraction.substr(1)) +
          m->groups[4].value_or("");
  } else if (date.search(text)) {
    for (char c : text) {
      if (c != '-' && c != '.') out += c;
    }
  }
  return out;
}

// How unlike two glyph masks are: the pixels inked in one and not the other, over their mean
// ink, at the best of the placings a pixel apart. Masks more than a pixel apart in size are
// unlike (1).
double mask_distance(const glyph_mask& a, const glyph_mask& b) {
  if (std::abs(a.width - b.width) > 1 || std::abs(a.height - b.height) > 1) return 1;
  auto at = [](const glyph_mask& m, int x, int y) {
    return x >= 0 && y >= 0 && x < m.width && y < m.height &&
           m.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(m.width) +
                  static_cast<std::size_t>(x)];
  };
  int ink = 0;
  for (std::uint8_t v : a.bits) ink += v;
  for (std::uint8_t v : b.bits) ink += v;
  if (ink == 0) return 1;
  double best = 1;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      int differ = 0;
      for (int y = std::min(0, dy); y < std::max(a.height, b.height + dy); ++y) {
        for (int x = std::min(0, dx); x < std::max(a.width, b.width + dx); ++x) {
          differ += at(a, x, y) != at(b, x - dx, y - dy);
        }
      }
      best = std::min(best, differ / (ink / 2.0));
    }
  }
  return best;
}

// How many closed counters a glyph's mask has: runs of background, 4-connected, that reach
// no edge (an 8 has two, a 3 none).
int counters_of(const glyph_mask& m) {
  const int w = m.width + 2, h = m.height + 2;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
  const auto ink = [&](int x, int y) {
    return x >= 1 && y >= 1 && x <= m.width && y <= m.height &&
           m.bits[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(m.width) +
                  static_cast<std::size_t>(x - 1)];
  };
  int runs = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < h; ++y0) {
    for (int x0 = 0; x0 < w; ++x0) {
      const std::size_t at0 = static_cast<std::size_t>(y0) * static_cast<std::size_t>(w) +
                              static_cast<std::size_t>(x0);
      if (seen[at0] || ink(x0, y0)) continue;
      ++runs;  // the first run found is the background round the glyph, its frame included
      seen[at0] = 1;
      stack.assign(1, {x0, y0});
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (const auto& [nx, ny] : {std::pair{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}}) {
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || ink(nx, ny)) continue;
          const std::size_t at = static_cast<std::size_t>(ny) * static_cast<std::size_t>(w) +
                                 static_cast<std::size_t>(nx);
          if (!seen[at]) {
            seen[at] = 1;
            stack.emplace_back(nx, ny);
          }
        }
      }
    }
  }
  return runs - 1;
}

glyph_mask mask_of(const blob& g, char c, std::size_t source) {
  return glyph_mask{c, g.w, g.h, g.bits, source};
}

}  // namespace

std::vector<glyph_mask> glyphs_in_line(PIX* gray, const ocr_line& line, std::size_t source) {
  std::vector<glyph_mask> out;
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty()) return out;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() != chars.size()) return out;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] >= '0' && chars[k] <= '9') {
      out.push_back(mask_of(ink->glyphs[k], chars[k], source));
    }
  }
  return out;
}

namespace {

// How like a glyph is to the page's glyphs of each digit: the nearest distance per digit, and
// in how many lines it has a close match (`source`'s own glyphs aside).
struct digit_likeness {
  double best[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  std::size_t close_lines[10] = {};
  int nearest() const {
    int n = 0;
    for (int d = 1; d < 10; ++d) {
      if (best[d] < best[n]) n = d;
    }
    return n;
  }
};

constexpr double close_glyph = 0.2;  // a distance at which two glyphs are the same digit
constexpr double exact_glyph = 0.02;  // one at which they are the same to a pixel
constexpr std::size_t npos_source = static_cast<std::size_t>(-1);  // no line set aside

digit_likeness likeness_to_page(const glyph_mask& glyph, const std::vector<glyph_mask>& page,
                                std::size_t source) {
  digit_likeness out;
  std::vector<std::size_t> lines[10];
  for (const glyph_mask& m : page) {
    if (m.source == source || m.digit < '0' || m.digit > '9') continue;
    const double distance = mask_distance(glyph, m);
    const int d = m.digit - '0';
    out.best[d] = std::min(out.best[d], distance);
    if (distance <= close_glyph && std::find(lines[d].begin(), lines[d].end(), m.source) ==
                                       lines[d].end()) {
      lines[d].push_back(m.source);
    }
  }
  for (int d = 0; d < 10; ++d) out.close_lines[d] = lines[d].size();
  return out;
}

}  // namespace

namespace {

// Whether a glyph has other closed counters than every glyph of `digit` the page shows close
// to it, none of them the same shape (within 0.1): a bold sans 8 at a sub-pixel place unlike
// the page's other 8s came nearest its 3s, a 3 nearest its 8s, and neither is the other. (A
// counter that closes up at a small size leaves the glyph the same shape near enough.)
bool counters_unlike(const glyph_mask& glyph, char digit, std::size_t source,
                     const std::vector<glyph_mask>& page_glyphs) {
  const int counters = counters_of(glyph);
  for (const glyph_mask& m : page_glyphs) {
    if (m.digit != digit || m.source == source) continue;
    const double distance = mask_distance(glyph, m);
    if (distance <= 0.1 || (distance <= close_glyph && counters_of(m) == counters)) {
      return false;
    }
  }
  return true;
}

// The digit that a glyph read as `own` is, told by the page's own glyphs: another digit's,
// seen so in two lines or more, and clearly nearer than this digit's, where the page shows
// this digit at this size too (or the glyph is the other's to a pixel in three lines); else
// `own`.
char digit_shown(const blob& glyph, char own, std::size_t source,
                 const std::vector<glyph_mask>& page_glyphs) {
  constexpr double margin = 0.15;
  const digit_likeness like = likeness_to_page(mask_of(glyph, '?', source), page_glyphs, source);
  const int d = own - '0';
  const int nearest = like.nearest();
  // (A glyph the same to a pixel as the page's glyphs of another digit in three lines or more
  // is that digit, though the page shows none of its own at its size: "-1.4" for -1.1, whose
  // 1 is no 4's width.)
  const bool own_shown = like.best[d] < 1 || (like.best[nearest] <= exact_glyph &&
                                              like.close_lines[nearest] >= 3);
  if (nearest != d && like.close_lines[nearest] >= 2 && own_shown &&
      like.best[d] >= like.best[nearest] + margin &&
      !counters_unlike(mask_of(glyph, '?', source), static_cast<char>('0' + nearest), source,
                       page_glyphs)) {
    // A slashed 0 read as a 6, an 8 or a 9 is the page's 0 nearly to a pixel. A glyph only
    // like the 0s is no 0 to be read so: a small sans face's 6 ("0.013" for 0.613).
    if (nearest == 0 && std::string_view("689").find(own) != std::string_view::npos &&
        like.best[0] > 0.1) {
      return '?';
    }
    return static_cast<char>('0' + nearest);
  }
  return own;
}

// Whether a glyph read as `own` is to a pixel the page's glyph of another digit, in another
// line, where the page shows none of `own` at its size: the engine named one shape two ways
// (a serif ".5", its point merged, read as a 9 here and as the 5 it is there), and nothing
// tells which. A slashed 0 read as a 6, an 8 or a 9 (here or in the other line) is left to
// the rules that know it.
bool shape_named_another(const blob& glyph, char own, std::size_t source,
                         const std::vector<glyph_mask>& page_glyphs) {
  const digit_likeness like = likeness_to_page(mask_of(glyph, '?', source), page_glyphs, source);
  const auto slashed_zero_partner = [](char c) {
    return std::string_view("689").find(c) != std::string_view::npos;
  };
  for (int e = 0; e < 10; ++e) {
    const char other = static_cast<char>('0' + e);
    if (other == own || like.best[e] > exact_glyph) continue;
    if ((other == '0' && slashed_zero_partner(own)) ||
        (own == '0' && slashed_zero_partner(other))) {
      // (Save a 9 that is to a pixel both the page's 0s and its 9s, each in two other lines:
      // a small monospaced face's dotted 0 named by turns, "1.9" for 1.0.)
      if (own == '9' && like.best[own - '0'] <= exact_glyph &&
          like.close_lines[own - '0'] >= 2 && like.close_lines[e] >= 2) {
        return true;
      }
      continue;
    }
    // Where the page shows its own digit to a pixel too, the shape is named a 9 and a 6 or an
    // 8 in two other lines each: a slashed 0 named so by turns ("-2.9" for -2.0, its 0 named a
    // 6 elsewhere). (A 6 and an 8 light on dark, a serif 3 and 5, named two ways are told by the
    // rules that know those faces.)
    if (like.best[own - '0'] >= 1 ||
        (like.best[own - '0'] <= exact_glyph && like.close_lines[own - '0'] >= 2 &&
         like.close_lines[e] >= 2 && slashed_zero_partner(own) &&
         slashed_zero_partner(other) && (own == '9' || other == '9'))) {
      return true;
    }
  }
  return false;
}

// The digits a date's digit may have been misread from: 3, 5 and 9 in serif faces.
std::string date_misread_partners(char c) {
  return c == '3' ? "5" : c == '5' ? "39" : c == '9' ? "5" : "";
}

// The digits a date's digit may be in doubt with: those, and 6 and 8 light on dark. (Not
// told apart by the nearest glyphs: a slashed 0 is read as a 6 or an 8 by turns, and the
// page's 8s would make an 8 of it.)
std::string date_doubt_partners(char c) {
  return c == '6' ? "8" : c == '8' ? "6" : date_misread_partners(c);
}

// Whether a glyph is one character's alone: a digit the size (a pixel either way) of one of
// the page's, or a slash (narrow, as tall as the digits). Two glyphs that touch are wider.
// A misread glyph has the size of what it is, not of what it was read as. A few of the page's
// glyphs are two digits that touch, read as one: a size counts when two lines show it, and a
// glyph as wide as it is tall is two whatever the page's glyphs say.
// (`sizes`: the digits whose glyphs' sizes count.)
bool single_glyph_of(const blob& g, const std::string& sizes,
                     const std::vector<glyph_mask>& page_glyphs) {
  if (g.w >= g.h) return false;
  const glyph_mask* first = nullptr;
  for (const glyph_mask& m : page_glyphs) {
    if (sizes.find(m.digit) == std::string::npos || std::abs(m.width - g.w) > 1 ||
        std::abs(m.height - g.h) > 1) {
      continue;
    }
    if (first && first->source != m.source) return true;
    if (!first) first = &m;
  }
  return false;
}

bool single_glyph(const blob& g, char c, double gh, const std::vector<glyph_mask>& page_glyphs) {
  if (c == '/') return g.h >= 0.8 * gh && g.w <= 0.6 * gh;
  if (c < '0' || c > '9') return false;
  return single_glyph_of(g, c + date_misread_partners(c), page_glyphs);
}

// The columns [from, to) of a blob, trimmed to the rows that hold ink.
blob columns_of(const blob& g, l_int32 from, l_int32 to) {
  blob out;
  l_int32 top = g.h, bottom = -1;
  for (l_int32 cx = from; cx < to; ++cx) {
    for (l_int32 cy = 0; cy < g.h; ++cy) {
      if (g.bits[static_cast<std::size_t>(cy * g.w + cx)]) {
        top = std::min(top, cy);
        bottom = std::max(bottom, cy);
      }
    }
  }
  if (bottom < 0) return out;
  out.x = g.x + from;
  out.y = g.y + top;
  out.w = to - from;
  out.h = bottom - top + 1;
  out.bits.assign(static_cast<std::size_t>(out.w * out.h), 0);
  for (l_int32 cx = from; cx < to; ++cx) {
    l_int32 first = -1, last = -1;
    for (l_int32 cy = top; cy <= bottom; ++cy) {
      if (!g.bits[static_cast<std::size_t>(cy * g.w + cx)]) continue;
      out.bits[static_cast<std::size_t>((cy - top) * out.w + cx - from)] = 1;
      if (first < 0) first = g.y + cy;
      last = g.y + cy;
    }
    out.columns.emplace_back(first, last);
  }
  return out;
}

// Two digits that touch ("23" at the end of a small date), cut where the page's glyphs say
// the right one begins: the cuts whose halves both have the size of the page's glyphs of what
// they may be (`lefts`, `rights`), and that pass through the thinnest joint. (With no
// `lefts`, the left part may be more glyphs, of any width.)
std::vector<std::pair<blob, blob>> cuts_of_touching_pair(
    const blob& g, const std::string* lefts, const std::string& rights,
    const std::vector<glyph_mask>& page_glyphs) {
  std::vector<std::pair<blob, blob>> out;
  std::vector<l_int32> widths;
  for (const glyph_mask& m : page_glyphs) {
    if (rights.find(m.digit) != std::string::npos &&
        std::find(widths.begin(), widths.end(), m.width) == widths.end()) {
      widths.push_back(m.width);
    }
  }
  const auto ink_in = [&](l_int32 cx) {
    int n = 0;
    for (l_int32 cy = 0; cy < g.h; ++cy) n += g.bits[static_cast<std::size_t>(cy * g.w + cx)];
    return n;
  };
  int thinnest = 0;
  for (l_int32 w : widths) {
    const l_int32 cut = g.w - w;
    if (w < 2 || cut < 2) continue;
    blob l = columns_of(g, 0, cut), r = columns_of(g, cut, g.w);
    if (!single_glyph_of(r, rights, page_glyphs) ||
        (lefts && !single_glyph_of(l, *lefts, page_glyphs))) {
      continue;
    }
    const int joint = std::min(ink_in(cut - 1), ink_in(cut));
    if (!out.empty() && joint > thinnest) continue;
    if (out.empty() || joint < thinnest) out.clear();
    thinnest = joint;
    out.emplace_back(std::move(l), std::move(r));
  }
  return out;
}

std::vector<blob> rights_of_touching_pair(const blob& g, char left, char right,
                                          const std::vector<glyph_mask>& page_glyphs) {
  std::vector<blob> out;
  if (left < '0' || left > '9' || right < '0' || right > '9') return out;
  const std::string lefts = left + date_misread_partners(left);
  for (auto& cut :
       cuts_of_touching_pair(g, &lefts, right + date_misread_partners(right), page_glyphs)) {
    out.push_back(std::move(cut.second));
  }
  return out;
}

// The ways to cut a run of digits that touch into one glyph each (`sizes`: per digit, those
// whose page glyphs' sizes count), from the right, each cut through the thinnest joint its
// right glyph's widths allow. Runs of more than four are not cut.
void cuts_of_touching_run(const blob& g, const std::vector<std::string>& sizes,
                          const std::vector<glyph_mask>& page_glyphs,
                          std::vector<blob>& right_part, std::vector<std::vector<blob>>& out) {
  const std::size_t m = sizes.size() - right_part.size();
  if (m == 0 || sizes.size() > 4) return;
  if (m == 1) {
    if (!single_glyph_of(g, sizes[0], page_glyphs)) return;
    out.emplace_back(1, g);
    out.back().insert(out.back().end(), right_part.rbegin(), right_part.rend());
    return;
  }
  for (auto& [left, right] :
       cuts_of_touching_pair(g, m == 2 ? &sizes[0] : nullptr, sizes[m - 1], page_glyphs)) {
    right_part.push_back(std::move(right));
    cuts_of_touching_run(left, sizes, page_glyphs, right_part, out);
    right_part.pop_back();
  }
}

// The glyphs that character `k` of a number may be (`sizes`: the digits it may be read as):
// its own blob where each character has one. Where one blob is digits that touch (small serif
// digits at the faint ink level), the glyph of each way to cut it that the page's glyph sizes
// allow; nothing where the blobs do not fit the characters so.
std::vector<blob> glyphs_of_char(const number_ink& ink, const std::string& chars, std::size_t k,
                                 const std::string& sizes,
                                 const std::vector<glyph_mask>& page_glyphs) {
  const std::size_t n = chars.size(), blobs = ink.glyphs.size();
  if (blobs == n) return {ink.glyphs[k]};
  if (blobs > n || blobs == 0) return {};
  const auto sizes_of = [&](std::size_t i) {
    return i == k ? sizes : chars[i] + date_misread_partners(chars[i]);
  };
  const auto alone = [&](std::size_t glyph, std::size_t i) {
    return chars[i] >= '0' && chars[i] <= '9' &&
           single_glyph_of(ink.glyphs[glyph], sizes_of(i), page_glyphs);
  };
  std::size_t from_left = 0, from_right = 0;
  while (from_left < blobs && alone(from_left, from_left)) ++from_left;
  while (from_left + from_right < blobs && alone(blobs - 1 - from_right, n - 1 - from_right)) {
    ++from_right;
  }
  // One blob left between them: the run of characters [run, run_end).
  if (from_left + from_right + 1 != blobs) return {};
  const std::size_t run = from_left, run_end = n - from_right;
  if (k < run) return {ink.glyphs[k]};
  if (k >= run_end) return {ink.glyphs[k - (n - blobs)]};
  std::vector<std::string> run_sizes;
  for (std::size_t i = run; i < run_end; ++i) {
    if (chars[i] < '0' || chars[i] > '9') return {};
    run_sizes.push_back(sizes_of(i));
  }
  std::vector<blob> right_part;
  std::vector<std::vector<blob>> cuts;
  cuts_of_touching_run(ink.glyphs[run], run_sizes, page_glyphs, right_part, cuts);
  std::vector<blob> out;
  for (auto& cut : cuts) out.push_back(std::move(cut[k - run]));
  return out;
}

}  // namespace

char digit_by_page_glyphs(PIX* gray, const ocr_line& line, std::size_t k, char a, char b,
                          const std::vector<glyph_mask>& page_glyphs, double* distances) {
  const std::string chars = glyph_chars_of(line.text);
  if (k >= chars.size()) return 0;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink) return 0;
  const std::vector<blob> glyphs =
      glyphs_of_char(*ink, chars, k, std::string{a, b}, page_glyphs);
  if (glyphs.empty()) return 0;
  // The line's own other glyphs of the two digits count too, as a line of their own: the
  // readings agree on them, and a glyph the same to a pixel as one is its digit ("7.7%", both
  // 7s of a monospaced face alike, read "1.7%" twice; the page showing no other 7).
  std::vector<glyph_mask> refs = page_glyphs;
  constexpr std::size_t own_line = npos_source - 1;
  for (std::size_t j = 0; j < chars.size(); ++j) {
    if (j == k || (chars[j] != a && chars[j] != b)) continue;
    const std::vector<blob> own = glyphs_of_char(*ink, chars, j, std::string(1, chars[j]),
                                                 page_glyphs);
    if (own.size() == 1) refs.push_back(mask_of(own.front(), chars[j], own_line));
  }
  constexpr double margin = 0.25;
  // A close match to one and clearly none to the other: the page's own glyphs may be misread
  // too (a serif 5 read as a 9 everywhere), and then both match and nothing is told.
  // (One line is enough where the glyph is its glyph to a pixel.)
  const auto told = [&](const blob& g, bool first) -> char {
    const glyph_mask glyph = mask_of(g, '?', 0);
    double best_a = 1, best_b = 1;
    std::vector<std::size_t> close_a, close_b;  // the lines of the close matches
    for (const glyph_mask& m : refs) {
      if (m.digit != a && m.digit != b) continue;
      const double distance = mask_distance(glyph, m);
      double& best = m.digit == a ? best_a : best_b;
      best = std::min(best, distance);
      std::vector<std::size_t>& lines = m.digit == a ? close_a : close_b;
      // (The line's own glyph only to a pixel: with one other line, it is no second line.)
      if (distance <= (m.source == own_line ? exact_glyph : close_glyph) &&
          std::find(lines.begin(), lines.end(), m.source) == lines.end()) {
        lines.push_back(m.source);
      }
    }
    if (distances && first) {
      distances[0] = best_a;
      distances[1] = best_b;
    }
    auto shown = [&](const std::vector<std::size_t>& close, double best) {
      return close.size() >= 2 || (close.size() == 1 && best <= exact_glyph);
    };
    // (A glyph the same to a pixel as the page's 0s in two lines needs a smaller margin: a
    // monospaced face's dotted 0 and its 9 are near alike at 11 px, 0.175. Not for the other
    // digits, which such a face's 0s are misread as: its "9"s may be 0s, and the same.)
    const auto margin_for = [&](char digit, const std::vector<std::size_t>& close, double best) {
      return digit == '0' && close.size() >= 2 && best <= exact_glyph ? 0.15 : margin;
    };
    if (shown(close_a, best_a) && best_b >= best_a + margin_for(a, close_a, best_a)) return a;
    if (shown(close_b, best_b) && best_a >= best_b + margin_for(b, close_b, best_b)) return b;
    return 0;
  };
  // Each way of cutting touching digits must tell the same.
  const char first = told(glyphs.front(), true);
  for (std::size_t i = 1; i < glyphs.size(); ++i) {
    if (told(glyphs[i], false) != first) return 0;
  }
  // The readings may all misread another digit ("26.0%" for 26.6 %): then the one digit they
  // split on tells nothing. Every other digit must be the page's glyph of what it was read as.
  for (std::size_t j = 0; first && j < chars.size(); ++j) {
    if (j == k || chars[j] < '0' || chars[j] > '9') continue;
    for (const blob& g : glyphs_of_char(*ink, chars, j, std::string(1, chars[j]), page_glyphs)) {
      if (digit_shown(g, chars[j], npos_source, page_glyphs) != chars[j]) return 0;
    }
  }
  return first;
}

std::string digits_by_page_glyphs(PIX* gray, const ocr_line& line, std::size_t source,
                                  const std::vector<glyph_mask>& page_glyphs) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty()) return "";
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() > chars.size()) return "";
  std::string out = chars;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] < '0' || chars[k] > '9') continue;
    if (ink->glyphs.size() == chars.size()) {
      out[k] = digit_shown(ink->glyphs[k], chars[k], source, page_glyphs);
      if (out[k] == chars[k] &&
          shape_named_another(ink->glyphs[k], chars[k], source, page_glyphs)) {
        out[k] = '?';
      }
      continue;
    }
    // Digits that touch: each way of cutting them must show the same other digit, closely
    // like its glyphs in two lines, clearly unlike the page's glyphs of its own, which the
    // page shows at the cut's size (a 6 read as a 4 in "0.620", its 6 touching the 2).
    const std::vector<blob> glyphs = glyphs_of_char(
        *ink, chars, k, chars[k] + date_misread_partners(chars[k]), page_glyphs);
    const auto shown = [&](const blob& g) {
      const digit_likeness like = likeness_to_page(mask_of(g, '?', source), page_glyphs, source);
      const int own = chars[k] - '0', other = like.nearest();
      const bool own_size =
          std::any_of(page_glyphs.begin(), page_glyphs.end(), [&](const glyph_mask& m) {
            return m.digit == chars[k] && m.source != source && std::abs(m.width - g.w) <= 1 &&
                   std::abs(m.height - g.h) <= 1;
          });
      return other != own && own_size && like.close_lines[other] >= 2 &&
                     like.best[own] >= like.best[other] + 0.25
                 ? static_cast<char>('0' + other)
                 : chars[k];
    };
    if (glyphs.empty()) continue;
    const char first = shown(glyphs.front());
    if (std::all_of(glyphs.begin(), glyphs.end(),
                    [&](const blob& g) { return shown(g) == first; })) {
      out[k] = first;
    }
  }
  return out;
}

// The digit a glyph read as `own` is, told by the page's glyph names where the engine names
// its shape two ways (see `digits_by_glyph_labels`); `own` where they do not tell.
// `doubt`, when given, is set to the other digit when the shape is named two ways and the
// page shows each of the two digits as another shape of its own, so that the names cannot
// tell; to 0 otherwise.
char digit_by_glyph_labels(const glyph_mask& g, char own, std::size_t source,
                           const std::vector<glyph_mask>& page_glyphs,
                           char* doubt = nullptr) {
  if (doubt) *doubt = 0;
  // Glyphs this alike are one shape (a digit at another sub-pixel place differs by a pixel or
  // two); `margin`: how much nearer one shape must be than another to tell.
  constexpr double same_shape = 0.1, near_shape = 0.15, margin = 0.15;
  // Whether a page glyph's shape is also named `other`, in another line.
  auto named_also = [&](const glyph_mask& m, char other) {
    return std::any_of(page_glyphs.begin(), page_glyphs.end(), [&](const glyph_mask& o) {
      return o.digit == other && o.source != m.source && mask_distance(m, o) <= near_shape;
    });
  };
  const digit_likeness like = likeness_to_page(g, page_glyphs, source);
  // The nearest other digit, the same shape in two lines or more (or to a pixel in one),
  // and no third one near.
  int o = -1;
  for (int e = 0; e < 10; ++e) {
    if (e != own - '0' && (o < 0 || like.best[e] < like.best[o])) o = e;
  }
  // (A face whose 0s are read as 8s, 6s and 9s by turns names few of them 0.)
  if (like.best[o] > (like.close_lines[o] >= 2 ? same_shape : exact_glyph) ||
      like.close_lines[o] < 1) {
    return own;
  }
  const char other = static_cast<char>('0' + o);
  for (int e = 0; e < 10; ++e) {
    if (e != o && e != own - '0' && like.best[e] < like.best[o] + margin) return own;
  }
  // The page's glyphs of its own digit that are never named `other` are a shape clearly
  // unlike it; those of `other` never named its own digit show no shape but this one.
  double own_apart = 1;
  bool other_apart = false;
  for (const glyph_mask& m : page_glyphs) {
    if (m.source == source) continue;
    if (m.digit == own && !named_also(m, other)) {
      own_apart = std::min(own_apart, mask_distance(g, m));
    } else if (m.digit == other && !named_also(m, own)) {
      // (Glyphs of another size are of another face or size: distance 1.)
      const double distance = mask_distance(g, m);
      other_apart = other_apart || (distance < 1 && distance >= like.best[o] + margin);
    }
  }
  const bool own_elsewhere = own_apart < 1 && own_apart >= like.best[o] + margin;
  // (Each digit shown elsewhere as a shape of its own: the shape is either, or a third face's.)
  if (doubt && own_elsewhere && other_apart) *doubt = other;
  return own_elsewhere && !other_apart ? other : own;
}

std::string digits_by_glyph_labels(PIX* gray, const ocr_line& line, std::size_t source,
                                   const std::vector<glyph_mask>& page_glyphs) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty()) return "";
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() != chars.size()) return "";
  std::string out = chars;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] < '0' || chars[k] > '9') continue;
    out[k] = digit_by_glyph_labels(mask_of(ink->glyphs[k], '?', source), chars[k], source,
                                   page_glyphs);
  }
  return out;
}

namespace {
bool shows_a_fives_stem(const blob& g);
}  // namespace

std::string date_digits_by_page_glyphs(PIX* gray, const ocr_line& line, std::size_t source,
                                       const std::vector<glyph_mask>& page_glyphs,
                                       bool column_cell) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty() || number_text().search(line.text)) return "";
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink) return "";
  const std::size_t n = chars.size(), blobs = ink->glyphs.size();
  // Touching glyphs are one blob ("/2"), so there are fewer blobs than characters; more
  // means a glyph broken in two or ink that is none of the date's, and nothing is told.
  if (blobs > n) return "";
  std::size_t from_left = 0;
  while (from_left < blobs &&
         single_glyph(ink->glyphs[from_left], chars[from_left], ink->gh, page_glyphs)) {
    ++from_left;
  }
  // Fewer glyphs than characters, yet each stands alone: one of them does not.
  if (from_left == blobs && blobs < n) return "";
  // Each character's own glyph, where it stands alone: counted from both ends.
  std::vector<const blob*> glyph_of(n, nullptr);
  for (std::size_t k = 0; k < from_left; ++k) glyph_of[k] = &ink->glyphs[k];
  std::size_t from_right = 0;
  while (from_left + from_right < blobs &&
         single_glyph(ink->glyphs[blobs - 1 - from_right], chars[n - 1 - from_right], ink->gh,
                      page_glyphs)) {
    glyph_of[n - 1 - from_right] = &ink->glyphs[blobs - 1 - from_right];
    ++from_right;
  }
  // The last glyph that does not stand alone may be two that touch: each way of cutting them
  // must tell the same.
  std::vector<blob> cuts;
  std::size_t cut_at = n;
  if (from_left + from_right < blobs && from_right + 2 <= n) {
    cut_at = n - 1 - from_right;
    cuts = rights_of_touching_pair(ink->glyphs[blobs - 1 - from_right], chars[cut_at - 1],
                                   chars[cut_at], page_glyphs);
  }
  const auto by_partners = [&](const blob& g, char own) {
    const std::string partners = date_misread_partners(own);
    if (partners.empty()) return own;
    const digit_likeness like = likeness_to_page(mask_of(g, '?', source), page_glyphs, source);
    // A 5 may be a 3 or a 9: the nearer of the two, if either.
    char shown = partners[0];
    if (partners.size() > 1 && like.best[partners[1] - '0'] < like.best[shown - '0']) {
      shown = partners[1];
    }
    const int d = own - '0', o = shown - '0';
    // (A glyph that closely matches the other digit's in two lines needs a smaller margin.)
    const double margin = like.best[o] < 0.15 ? 0.15 : 0.25;
    if (like.nearest() == o && like.close_lines[o] >= 2 && like.best[d] < 1 &&
        like.best[d] >= like.best[o] + margin) {
      return shown;
    }
    // (A 5 that shows its stem, which no 3 has, is not in doubt for being like the page's 3s
    // alone: "05/03/2026" in a large serif face whose only other 5s are a chart's ticks, its
    // whole column once left unreadable.)
    if (own == '5' && shown == '3' && shows_a_fives_stem(g)) return own;
    // Like none of the page's glyphs of its own digit at its size, and like the other's in a
    // line: in doubt ("2025" for 2023 in a small sans face, its 3 like the page's one 3).
    if (like.best[d] < 1 && like.best[d] > close_glyph && like.nearest() == o &&
        like.close_lines[o] >= 1) {
      return '?';
    }
    // Nor where it is nearly as like the other's and clearly unlike its own, though no glyph
    // of the other matches it closely: a subpixel shift apart ("2025" for 2023 in a small
    // serif face, none of its 5s like it).
    if (like.best[d] < 1 && like.nearest() == o && like.best[o] <= close_glyph + 0.05 &&
        like.best[d] >= like.best[o] + 0.25) {
      return '?';
    }
    // Nor, in a column's date, where it is far from every glyph of its own digit and nearer
    // the other's, however far from those: "02-25-2019" for 02-23-2019 in a serif face, the
    // page's one other 3 a subpixel shift away.
    if (column_cell && like.best[d] < 1 && like.nearest() == o && like.best[d] >= 0.4 &&
        like.best[d] >= like.best[o] + 0.15) {
      return '?';
    }
    return own;
  };
  const bool whole = is_full_date(line.text);
  // A 6 or an 8 clearly like the page's glyphs of the other (in two other lines) and not its
  // own: in doubt (a small face's 8 read as a 6 in a trend date). Not read as the other: a
  // slashed 0 is read as either by turns.
  const auto six_or_eight = [&](const blob& g, char own) {
    if (own != '6' && own != '8') return own;
    const int d = own - '0', o = own == '6' ? 8 : 6;
    const digit_likeness like = likeness_to_page(mask_of(g, '?', source), page_glyphs, source);
    return like.nearest() == o && like.close_lines[o] >= 2 && like.best[d] >= like.best[o] + 0.25
               ? '?'
               : own;
  };
  const auto shown_by = [&](const blob& g, char own) {
    const char shown = by_partners(g, own);
    if (shown != own) return shown;
    if (six_or_eight(g, own) != own) return '?';
    // A monospaced face's dotted 0 read as a 6, an 8 or a 9 ("16/04/2022" for 10/04/2022,
    // which reads as the 16th of April), the page's 0s nearly to a pixel in two lines: a 0
    // where it is clearly unlike its own digit's glyphs, as a number's is, or where it is the
    // 0s to a pixel in twice as many lines as its own digit's (the page pass read other 0s so:
    // they are the page's glyphs of that digit); else in doubt. (A glyph only nearer the 0s,
    // a serif 9 beside no 9 of its size, is no 0 for that.)
    if (std::string_view("689").find(own) != std::string_view::npos) {
      const digit_likeness like = likeness_to_page(mask_of(g, '?', source), page_glyphs, source);
      const int d = own - '0';
      if (like.nearest() == 0 && like.close_lines[0] >= 2 && like.best[0] <= 0.1) {
        if (like.best[d] >= like.best[0] + 0.15) return '0';
        if (like.best[0] <= exact_glyph) {
          return like.close_lines[0] >= 2 * like.close_lines[d] ? '0' : '?';
        }
      }
    }
    // A shape the engine names two ways, each of the two partners shown elsewhere as another
    // shape of its own: in doubt. (The names are not taken as the digit: a slashed 0 is
    // named 6 and 8 by turns. Nor is a date read as none in doubt: its readings vote.)
    char doubt = 0;
    digit_by_glyph_labels(mask_of(g, '?', source), own, source, page_glyphs, &doubt);
    const std::string partners = date_doubt_partners(own);
    return doubt != 0 && partners.find(doubt) != std::string::npos && whole ? '?' : own;
  };
  std::string out = chars;
  for (std::size_t k = 0; k < n; ++k) {
    if (chars[k] < '0' || chars[k] > '9') continue;
    if (glyph_of[k]) {
      out[k] = shown_by(*glyph_of[k], chars[k]);
    } else if (k == cut_at && !cuts.empty()) {
      const char first = shown_by(cuts.front(), chars[k]);
      if (std::all_of(cuts.begin(), cuts.end(),
                      [&](const blob& c) { return shown_by(c, chars[k]) == first; })) {
        out[k] = first;
      }
    }
  }
  return out;
}

bool date_glyphs_touch(PIX* gray, const ocr_line& line) {
  const std::string chars = glyph_chars_of(trim(line.text));
  if (chars.empty()) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  return ink && ink->glyphs.size() + 1 < chars.size();
}

bool density_lead_is_zero(PIX* gray, const ocr_line& line,
                          const std::vector<glyph_mask>& page_glyphs) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.size() != 4) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() != chars.size()) return false;
  const digit_likeness like =
      likeness_to_page(mask_of(ink->glyphs.front(), '?', npos_source), page_glyphs, npos_source);
  // (A glyph of another size than all of them is unlike them: distance 1.)
  constexpr double unlike = 0.35;
  const auto shown = [&](char d) {
    return std::any_of(page_glyphs.begin(), page_glyphs.end(),
                       [&](const glyph_mask& m) { return m.digit == d; });
  };
  return shown('1') && shown('2') && like.best[1] >= unlike && like.best[2] >= unlike;
}

bool ink_confirms_number(PIX* gray, const ocr_line& line, double left_limit, std::size_t source,
                         const std::vector<glyph_mask>& page_glyphs) {
  const auto m = number_text().first(line.text);
  if (!m) return false;
  const std::string junk = m->groups[1].value_or("");
  // (A text without a point may have lost it into a glyph, as a serif 1's foot takes it in
  // every cell alike: the page's glyphs would vouch for the loss.)
  if ((!junk.empty() && junk != "-") || !m->groups[3]) return false;
  const std::string chars = glyph_chars_of(line.text);
  const auto ink = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!ink || ink->glyphs.size() != chars.size() || ink->gh < 7) return false;
  const double gh = ink->gh;
  const l_int32 first_left = ink->glyphs.front().x;
  const l_int32 last_right = ink->glyphs.back().right();
  // Every mark that is no glyph: a minus sign left of the digits (a flat dash at mid-height)
  // where the text has one, a decimal point on the baseline where it has one; nothing else.
  int dashes = 0, points = 0;
  for (const blob& b : ink->blobs) {
    if (b.h >= 0.6 * gh && std::any_of(ink->glyphs.begin(), ink->glyphs.end(), [&](const blob& g) {
          return g.x == b.x && g.y == b.y && g.w == b.w && g.h == b.h;
        })) {
      continue;
    }
    if (b.right() <= first_left && dash_shaped(b, *ink)) {
      ++dashes;
    } else if (b.x > first_left && b.right() < last_right && point_shaped(b, *ink)) {
      ++points;
    } else {
      return false;
    }
  }
  if (dashes != (junk == "-" ? 1 : 0) || points != 1) return false;
  // Every digit's glyph closely like the page's own of that digit, in two lines or more, and
  // clearly unlike every other digit's; the page must show the digits the page pass confuses
  // it with in some faces, too: one whose 3s it reads as 5s everywhere has no 3s to be unlike.
  static const char* const confused_with[10] = {"8", "", "", "5", "", "3", "8", "", "06", ""};
  constexpr double margin = 0.15;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] < '0' || chars[k] > '9') continue;
    const digit_likeness like =
        likeness_to_page(mask_of(ink->glyphs[k], '?', source), page_glyphs, source);
    const int own = chars[k] - '0';
    if (like.close_lines[own] < 2) return false;
    for (int d = 0; d < 10; ++d) {
      if (d != own && like.best[d] < like.best[own] + margin) return false;
    }
    for (const char* c = confused_with[own]; *c; ++c) {
      if (like.best[*c - '0'] >= 1) return false;
    }
  }
  return true;
}

namespace {

// A number text's digit count (both sides of its point) and whether it has a percent sign.
struct number_digits {
  std::size_t digits = 0;
  bool percent = false;
};

std::optional<number_digits> digits_of_number(const std::string& text) {
  const auto m = number_text().first(text);
  if (!m) return std::nullopt;
  return number_digits{
      m->groups[2].value_or("").size() + (m->groups[3] ? m->groups[3]->size() - 1 : 0),
      m->groups[4] && !m->groups[4]->empty()};
}

}  // namespace

bool ink_shows_more_digits(PIX* gray, const ocr_line& line) {
  const auto number = digits_of_number(line.text);
  if (!number) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink) return false;
  l_int32 tallest = 0;
  for (const blob& g : ink->glyphs) tallest = std::max(tallest, g.h);
  if (tallest < 7) return false;
  // Marks as tall as the tallest: the digits, and a percent sign's slash (its lower ring may
  // stand apart, shorter).
  std::size_t tall = 0;
  for (const blob& g : ink->glyphs) tall += g.h >= 0.85 * tallest;
  if (number->percent && tall > 0) --tall;
  return tall > number->digits;
}

bool ink_wider_than_its_digits(PIX* gray, const ocr_line& line) {
  const auto number = digits_of_number(line.text);
  if (!number) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() < (number->percent ? 2u : 1u)) return false;
  // (A percent sign is the last glyph, whatever digit it touches.)
  const std::size_t glyphs = ink->glyphs.size() - (number->percent ? 1 : 0);
  // (A glyph for each digit read: none of them is two touching, whatever the face's width.)
  if (glyphs >= number->digits) return false;
  l_int32 height = 0, width = 0;
  for (std::size_t k = 0; k < glyphs; ++k) height = std::max(height, ink->glyphs[k].h);
  if (height < 7) return false;
  for (std::size_t k = 0; k < glyphs; ++k) {
    if (ink->glyphs[k].h >= 0.85 * height) width += ink->glyphs[k].w;
  }
  // A digit is some 0.5-0.8 of its height wide (a wide face's, 0.78): each digit read
  // 0.9 of it or more is a digit lost in touching glyphs. A point read, or lost from a risk of
  // three digits ("205%" for 20.5 %), may touch them too and takes room of its own.
  const bool point = line.text.find('.') != std::string::npos ||
                     (number->percent && number->digits >= 3);
  return width >= 0.9 * height * static_cast<double>(number->digits) +
                      (point ? 0.35 * height : 0.0);
}

std::vector<std::vector<std::size_t>> lines_alike_in_ink(PIX* gray,
                                                        const std::vector<ocr_line>& lines,
                                                        const std::vector<std::size_t>& which) {
  struct mask {
    std::size_t line = 0;
    pix_ptr bits;
    l_int32 w = 0, h = 0, count = 0;
  };
  std::vector<mask> masks;
  const l_int32 page_w = pixGetWidth(gray), page_h = pixGetHeight(gray);
  for (const std::size_t i : which) {
    const ocr_line& line = lines[i];
    const l_int32 x0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].x)) - 1, 0, page_w);
    const l_int32 y0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].y)) - 1, 0, page_h);
    const l_int32 x1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].x)) + 1, 0, page_w);
    const l_int32 y1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].y)) + 1, 0, page_h);
    if (x1 - x0 < 4 || y1 - y0 < 6) continue;
    BOX* box = boxCreate(x0, y0, x1 - x0, y1 - y0);
    pix_ptr crop(pixClipRectangle(gray, box, nullptr));
    boxDestroy(&box);
    pix_ptr ink(crop ? pixThresholdToBinary(crop.get(), 200) : nullptr);
    PIX* clipped = nullptr;
    if (!ink || pixClipToForeground(ink.get(), &clipped, nullptr) != 0 || !clipped) continue;
    mask m;
    m.line = i;
    m.bits.reset(clipped);
    m.w = pixGetWidth(clipped);
    m.h = pixGetHeight(clipped);
    pixCountPixels(clipped, &m.count, nullptr);
    if (m.count >= 20) masks.push_back(std::move(m));
  }
  std::vector<std::size_t> group(masks.size());
  for (std::size_t a = 0; a < masks.size(); ++a) group[a] = a;
  const auto root = [&](std::size_t a) {
    while (group[a] != a) a = group[a];
    return a;
  };
  for (std::size_t a = 0; a < masks.size(); ++a) {
    for (std::size_t b = a + 1; b < masks.size(); ++b) {
      if (masks[a].w != masks[b].w || masks[a].h != masks[b].h) continue;
      pix_ptr apart(pixXor(nullptr, masks[a].bits.get(), masks[b].bits.get()));
      l_int32 differ = 0;
      if (!apart || pixCountPixels(apart.get(), &differ, nullptr) != 0) continue;
      // (Pixel for pixel: at a small size a serif 3 and 5 differ by two or three.)
      if (differ == 0) {
        group[root(b)] = root(a);
      }
    }
  }
  std::vector<std::vector<std::size_t>> out;
  for (std::size_t a = 0; a < masks.size(); ++a) {
    std::vector<std::size_t> members;
    for (std::size_t b = 0; b < masks.size(); ++b) {
      if (root(b) == a) members.push_back(masks[b].line);
    }
    if (members.size() >= 2) out.push_back(std::move(members));
  }
  return out;
}

namespace {
std::size_t stems_of_ones(const blob& g, const number_ink& ink, bool flags_may_bridge = false);
}  // namespace

std::string ones_read_by_their_stems(PIX* gray, const ocr_line& line, bool flags_may_bridge) {
  const auto number = digits_of_number(line.text);
  if (!number || line.text.find('.') == std::string::npos) return "";
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7 || ink->glyphs.size() < (number->percent ? 2u : 1u)) return "";
  // Each digit read has its glyph (a percent sign is the last, whatever digit it touches), or
  // the last digit is one glyph with the percent sign ("11.5%" as "11." and "5%"): the digits
  // before it have theirs. That last glyph is then wider than tall, as a percent sign alone is
  // not, and every 1 before it has its stem; else another pair touches ("11.5%" as "11", "5"
  // and "%", which read so would make 111.5 %).
  const std::string chars = glyph_chars_of(line.text);
  std::size_t glyphs = ink->glyphs.size() - (number->percent ? 1 : 0);
  const bool with_percent = number->percent && ink->glyphs.size() == number->digits &&
                            chars.size() == ink->glyphs.size() + 1;
  if (with_percent) {
    const blob& last = ink->glyphs.back();
    if (last.w < 1.2 * last.h) return "";
    glyphs = number->digits - 1;
  } else if (chars.size() != ink->glyphs.size() || glyphs != number->digits) {
    return "";
  }
  if (glyphs == 0) return "";
  // (Stems as tall as the digits: a percent sign may stand taller than they.)
  number_ink digits = *ink;
  digits.glyphs.resize(glyphs);
  measure_glyphs(digits);
  std::string text;
  bool more = false;
  std::size_t k = 0;
  for (const char c : line.text) {
    if (c < '0' || c > '9' || k >= glyphs) {
      text += c;
      continue;
    }
    const std::size_t ones =
        c == '1' ? stems_of_ones(digits.glyphs[k], digits, flags_may_bridge) : 0;
    if (with_percent && c == '1' && ones == 0) return "";
    more = more || ones >= 2;
    text += ones >= 2 ? std::string(ones, '1') : std::string(1, c);
    ++k;
  }
  return more ? text : "";
}

namespace {

// The ink runs (first, last column) of a glyph's row, left to right.
std::vector<std::pair<l_int32, l_int32>> row_runs(const blob& g, l_int32 y) {
  std::vector<std::pair<l_int32, l_int32>> runs;
  for (l_int32 c = 0; c < g.w; ++c) {
    if (g.bits[static_cast<std::size_t>(y * g.w + c)] == 0) continue;
    if (!runs.empty() && runs.back().second == c - 1) {
      runs.back().second = c;
    } else {
      runs.emplace_back(c, c);
    }
  }
  return runs;
}

// How far a glyph's upright drifts left from its middle toward its foot: the mean centre of
// its rows' rightmost runs from 0.15 to 0.45 of its height, less that of the runs that follow
// on from them, row by row, from 0.55 to 0.85 (a point or a flag beside the upright is no part
// of it). Nothing where the upright breaks off.
std::optional<double> upright_drift(const blob& g) {
  const auto top = static_cast<l_int32>(std::ceil(0.15 * g.h));
  const auto middle = static_cast<l_int32>(std::floor(0.45 * g.h));
  const auto low = static_cast<l_int32>(std::ceil(0.55 * g.h));
  const auto bottom = std::min(g.h - 1, static_cast<l_int32>(std::floor(0.85 * g.h)));
  double upper = 0, lower = 0;
  int upper_rows = 0, lower_rows = 0;
  std::optional<std::pair<l_int32, l_int32>> run;
  for (l_int32 y = top; y <= bottom; ++y) {
    const auto runs = row_runs(g, y);
    if (y <= middle) {
      if (runs.empty()) continue;
      run = runs.back();
      upper += (run->first + run->second) / 2.0;
      ++upper_rows;
      continue;
    }
    if (!run) return std::nullopt;
    std::optional<std::pair<l_int32, l_int32>> next;
    for (const auto& r : runs) {
      if (r.first <= run->second + 1 && r.second >= run->first - 1) next = r;
    }
    if (!next) return std::nullopt;
    run = next;
    if (y >= low) {
      lower += (run->first + run->second) / 2.0;
      ++lower_rows;
    }
  }
  if (upper_rows == 0 || lower_rows == 0) return std::nullopt;
  return upper / upper_rows - lower / lower_rows;
}

}  // namespace

bool a_one_leans_as_a_two(PIX* gray, const ocr_line& line) {
  const auto number = digits_of_number(line.text);
  if (!number) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7) return false;
  // Each digit read has its glyph (a percent sign is the last, whatever digit it touches).
  const std::string chars = glyph_chars_of(line.text);
  const std::size_t glyphs = ink->glyphs.size() - (number->percent ? 1 : 0);
  if (chars.size() != ink->glyphs.size() || glyphs != number->digits) return false;
  for (std::size_t k = 0; k < glyphs; ++k) {
    const blob& g = ink->glyphs[k];
    if (chars[k] != '1' || g.h < 0.85 * ink->gh) continue;
    // (A 1's flag leans its top the other way; its foot lies below the rows measured.)
    const auto drift = upright_drift(g);
    if (drift && *drift >= std::max(1.0, 0.14 * g.h)) return true;
  }
  return false;
}

bool glyph_widths_hold_more_digits(PIX* gray, const ocr_line& line) {
  const auto number = digits_of_number(line.text);
  if (!number) return false;
  // A point read may touch a digit and make it as wide as tall ("3.0%", its ".0" one glyph;
  // ".1" as wide as a 1 with its point beside it): a glyph read as a 1 that is two stems
  // tells.
  const std::string text(trim(line.text));
  const std::size_t point = text.find('.');
  if (point != std::string::npos) {
    if (!ones_read_by_their_stems(gray, line).empty()) return true;
    // Where the point stands apart, the glyphs left of it tell by their widths as a number's
    // without a point do: "2.4%" whose "12" is one glyph, the 1's foot on the 2's, for
    // 12.4 %. (Not after a sign, which may be one glyph with the digit it touches.)
    if (!std::isdigit(static_cast<unsigned char>(text.front()))) return false;
    const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
    if (!ink || ink->gh < 7 || ink->glyphs.empty()) return false;
    const blob* dot = nullptr;
    int dots = 0;
    for (const blob& b : ink->blobs) {
      if (point_shaped(b, *ink) && b.x > ink->glyphs.front().x) {
        dot = &b;
        ++dots;
      }
    }
    if (dots != 1) return false;
    std::size_t slots = 0;
    for (const blob& g : ink->glyphs) {
      if (g.right() <= dot->x) slots += g.w >= ink->gh ? 2 : 1;
    }
    return slots > point;
  }
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7 || ink->glyphs.size() < (number->percent ? 2u : 1u)) return false;
  // (A percent sign is the last glyph, whatever digit it touches.)
  const std::size_t glyphs = ink->glyphs.size() - (number->percent ? 1 : 0);
  // (So is one of two 1s' stems, however narrow: "15%" for 11.5 %, the serif 1s' feet and
  // the point joined.)
  std::size_t slots = 0;
  for (std::size_t k = 0; k < glyphs; ++k) {
    slots += std::max<std::size_t>(ink->glyphs[k].w >= ink->gh ? 2 : 1,
                                   stems_of_ones(ink->glyphs[k], *ink));
  }
  return slots > number->digits;
}

std::optional<ocr_line> digits_after_a_plus(PIX* gray, const ocr_line& line) {
  const std::string text(trim(line.text));
  if (text.size() < 2 || text[0] != '+' || std::isdigit(static_cast<unsigned char>(text[1])) == 0) {
    return std::nullopt;
  }
  const std::string rest = text.substr(1);
  const std::string chars = glyph_chars_of(rest);
  if (chars.empty()) return std::nullopt;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink) return std::nullopt;
  // The sign is the leftmost ink: every glyph right of it is one of the digits'.
  const auto sign = std::min_element(ink->blobs.begin(), ink->blobs.end(),
                                     [](const blob& a, const blob& b) { return a.x < b.x; });
  const auto digits = std::count_if(ink->glyphs.begin(), ink->glyphs.end(),
                                    [&](const blob& g) { return g.x >= sign->right(); });
  if (static_cast<std::size_t>(digits) != chars.size()) return std::nullopt;
  ocr_line bare = line;
  bare.text = rest;
  bare.box[0].x = bare.box[3].x = static_cast<double>(ink->x0 + sign->right());
  return bare;
}

bool ink_shows_fewer_digits(PIX* gray, const ocr_line& line) {
  const auto number = digits_of_number(line.text);
  if (!number) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7) return false;
  const bool percent = number->percent;
  // (A percent sign is the last glyph: whole, or its slash with the rings shorter.)
  const std::size_t glyphs = ink->glyphs.size() - (percent ? 1 : 0);
  if (glyphs == 0 || glyphs >= number->digits) return false;
  // The digits' height (a percent sign may stand taller).
  l_int32 height = 0;
  for (std::size_t k = 0; k < glyphs; ++k) height = std::max(height, ink->glyphs[k].h);
  // Each glyph narrow enough to be one digit alone: digits that touch make a wider blob, and
  // a digit touching the percent sign a wider sign (in a narrow face no wider than the
  // height, but then more than twice its digits' width: "7%" of "15.7%" 14 pixels wide, the
  // page's "%" 9 and its digits 5).
  l_int32 widest = 0;
  for (std::size_t k = 0; k < glyphs; ++k) {
    if (ink->glyphs[k].w >= 0.8 * height) return false;
    widest = std::max(widest, ink->glyphs[k].w);
  }
  if (percent && ink->glyphs.back().w > std::min(1.3 * height, 2.2 * widest)) return false;
  // Every other mark a point or a sign (or the percent sign's rings, right of the digits):
  // part of a digit fainter than the rest is no proof of a digit made up.
  const l_int32 digits_right = ink->glyphs[glyphs - 1].right();
  for (const blob& b : ink->blobs) {
    const bool glyph = std::any_of(ink->glyphs.begin(), ink->glyphs.end(),
                                   [&](const blob& g) { return g.x == b.x && g.w == b.w; });
    if (glyph || point_shaped(b, *ink) || dash_shaped(b, *ink) ||
        (percent && b.x >= digits_right)) {
      continue;
    }
    return false;
  }
  return true;
}

namespace {

// Whether a glyph read as a 5 shows its stem: ink in the left third of its upper half's
// columns in every row from 15 % to 45 % of its height. (The upper half's: a point merged
// into the 5's foot widens the lower half.)
bool shows_a_fives_stem(const blob& g) {
  l_int32 first = g.w, last = -1;
  for (l_int32 y = 0; y <= g.h / 2; ++y) {
    for (l_int32 c = 0; c < g.w; ++c) {
      if (!g.bits[static_cast<std::size_t>(y * g.w + c)]) continue;
      first = std::min(first, c);
      last = std::max(last, c);
    }
  }
  if (last < first) return false;
  const l_int32 left =
      first + std::max<l_int32>(1, static_cast<l_int32>(std::round(0.3 * (last - first + 1))));
  for (l_int32 y = static_cast<l_int32>(std::ceil(0.15 * g.h));
       y <= static_cast<l_int32>(std::floor(0.45 * g.h)); ++y) {
    bool row = false;
    for (l_int32 c = first; c < left && !row; ++c) {
      row = g.bits[static_cast<std::size_t>(y * g.w + c)] != 0;
    }
    if (!row) return false;
  }
  return true;
}

// The glyph of a number line's `k`th digit when it is a blob of its own (a glyph cut from
// digits that touch is no exact shape, nor is a first digit with a minus sign merged into it).
std::optional<blob> own_glyph(const number_ink& ink, const std::string& chars, std::size_t k,
                              const std::string& sizes,
                              const std::vector<glyph_mask>& page_glyphs) {
  const std::vector<blob> glyph = glyphs_of_char(ink, chars, k, sizes, page_glyphs);
  if (glyph.size() != 1 ||
      std::none_of(ink.glyphs.begin(), ink.glyphs.end(),
                   [&](const blob& g) { return g.x == glyph[0].x && g.w == glyph[0].w; }) ||
      (k == 0 && flat_left_run(glyph.front(), ink.glyph_top, ink.gh) >= 2)) {
    return std::nullopt;
  }
  return glyph.front();
}

struct page_five {
  std::size_t line;
  glyph_mask mask;
  bool stem;
};

// The page's 3s and 5s, from every short number or date line (a column no result is read
// from shows the face as well as any).
struct threes_and_fives {
  std::vector<page_five> fives;
  std::vector<glyph_mask> threes;
};

// The glyph of a line's `k`th character counted from either end over glyphs too narrow to be
// two, where its glyphs touch ("07-05-2025", a dash merged into each 0, has 7 blobs for 8
// characters, and no size of the page's tells its 5 stands alone).
std::optional<blob> narrow_end_glyph(const number_ink& ink, const std::string& chars,
                                     std::size_t k) {
  const std::size_t n = chars.size(), blobs = ink.glyphs.size();
  if (blobs >= n) return std::nullopt;
  const auto narrow = [&](std::size_t g) {
    const blob& b = ink.glyphs[g];
    return b.w * 5 <= b.h * 4 && b.h >= 0.8 * ink.gh;
  };
  std::size_t from_left = 0, from_right = 0;
  while (from_left < blobs && narrow(from_left)) ++from_left;
  if (from_left == blobs) return std::nullopt;
  while (from_left + from_right < blobs && narrow(blobs - 1 - from_right)) ++from_right;
  if (k < from_left) {
    if (k == 0 && flat_left_run(ink.glyphs[0], ink.glyph_top, ink.gh) >= 2) return std::nullopt;
    return ink.glyphs[k];
  }
  if (k + from_right >= n) return ink.glyphs[k - (n - blobs)];
  return std::nullopt;
}

threes_and_fives page_threes_and_fives(PIX* gray, const std::vector<ocr_line>& lines,
                                       const std::vector<glyph_mask>& page_glyphs,
                                       bool narrow_ends = false) {
  threes_and_fives out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.size() > 12) continue;
    const std::string chars = glyph_chars_of(lines[i].text);
    if (chars.find_first_of("35") == std::string::npos) continue;
    const auto ink = cut_number_ink(gray, lines[i], -1e9, 0, 8);
    if (!ink || ink->gh < 7) continue;
    for (std::size_t k = 0; k < chars.size(); ++k) {
      if (chars[k] != '3' && chars[k] != '5') continue;
      const auto glyph =
          own_glyph(*ink, chars, k, chars[k] + date_misread_partners(chars[k]), page_glyphs);
      if (!glyph) {
        // (Where no size tells a glyph stands alone, a 5 counted from an end that shows the
        // stem still vouches for the page's 5s; nothing else does: a 3 so counted may be a
        // 5 misread, and a stemless 5 may be a 3.)
        const auto counted = narrow_ends && chars[k] == '5'
                                 ? narrow_end_glyph(*ink, chars, k)
                                 : std::nullopt;
        if (counted && shows_a_fives_stem(*counted)) {
          out.fives.push_back({i, mask_of(*counted, '5', i), true});
        }
        continue;
      }
      if (chars[k] == '3') out.threes.push_back(mask_of(*glyph, '3', i));
      if (chars[k] == '5') {
        out.fives.push_back({i, mask_of(*glyph, '5', i), shows_a_fives_stem(*glyph)});
      }
    }
  }
  return out;
}

// Whether a glyph without a 5's stem (in line `source`) is clearly none of the page's 5s
// that show one, in two other lines or more at its size: 0.4 or more from them, or nearer the
// page's 3s (within 0.2 in two other lines) than any of them, by 0.15. `one_shape`: 0.35 is
// enough where two lines' stemmed 5s are one shape (within 0.2 of each other), or where a 3
// of another line is nearer than any of them.
bool unlike_the_pages_fives(const glyph_mask& glyph, std::size_t source,
                            const threes_and_fives& page, bool one_shape = false) {
  double unlike = 0.4;  // (a small face's 5s differ by 0.3 between sub-pixel places)
  std::vector<std::size_t> shown;  // the other lines whose stemmed 5s are of its size
  std::vector<const page_five*> sized;
  double nearest = 1;
  for (const page_five& o : page.fives) {
    if (!o.stem || o.line == source || std::abs(o.mask.width - glyph.width) > 1 ||
        std::abs(o.mask.height - glyph.height) > 1) {
      continue;
    }
    if (std::find(shown.begin(), shown.end(), o.line) == shown.end()) shown.push_back(o.line);
    nearest = std::min(nearest, mask_distance(glyph, o.mask));
    sized.push_back(&o);
  }
  // (The page's 5s as alike as that show how far its sub-pixel places part them: a flat
  // topped serif 3 read as a 5 by every reading is 0.38 from them, "-0.5" for -0.3.)
  for (std::size_t a = 0; one_shape && a < sized.size(); ++a) {
    for (std::size_t b = a + 1; b < sized.size(); ++b) {
      if (sized[a]->line != sized[b]->line &&
          mask_distance(sized[a]->mask, sized[b]->mask) <= close_glyph) {
        unlike = 0.35;
      }
    }
  }
  // (Or nearer the page's 3s, as close as two lines' 3s are, than any 5 with a stem: a flat
  // topped serif 3 that every reading took for a 5, as like a stemmed 5 as a small face's
  // 5s are to each other.)
  // (Or the same to a pixel as a 3 of one other line: "0.615" for 0.613 beside "11.53".)
  std::vector<std::size_t> three_lines;
  double nearest_three = 1;
  for (const glyph_mask& t : page.threes) {
    if (t.source == source) continue;
    const double distance = mask_distance(glyph, t);
    nearest_three = std::min(nearest_three, distance);
    if (distance <= close_glyph &&
        std::find(three_lines.begin(), three_lines.end(), t.source) == three_lines.end()) {
      three_lines.push_back(t.source);
    }
  }
  // (So is it where the glyph is nearer a 3 of another line than any stemmed 5: a flat
  // topped serif 3 in "+0.3" read as a 5, 0.38 from the page's 5s, 0.28 from its one 3.)
  if (one_shape && nearest_three < nearest) unlike = std::min(unlike, 0.35);
  constexpr double margin = 0.15;
  const bool like_threes = three_lines.size() >= 2 || nearest_three <= exact_glyph;
  return shown.size() >= 2 &&
         (nearest >= unlike || (like_threes && nearest >= nearest_three + margin));
}

}  // namespace

std::vector<std::size_t> fives_without_the_pages_stem(PIX* gray, const std::vector<ocr_line>& lines,
                                                      const std::vector<std::size_t>& numbers,
                                                      const std::vector<glyph_mask>& page_glyphs) {
  const threes_and_fives page = page_threes_and_fives(gray, lines, page_glyphs, true);
  std::vector<std::size_t> out;
  for (const page_five& f : page.fives) {
    if (f.stem || (!out.empty() && out.back() == f.line) ||
        std::find(numbers.begin(), numbers.end(), f.line) == numbers.end()) {
      continue;
    }
    if (unlike_the_pages_fives(f.mask, f.line, page, true)) out.push_back(f.line);
  }
  return out;
}

bool three_by_the_pages_fives(PIX* gray, const std::vector<ocr_line>& lines, std::size_t source,
                              const ocr_line& line, std::size_t k,
                              const std::vector<glyph_mask>& page_glyphs) {
  const std::string chars = glyph_chars_of(line.text);
  if (k >= chars.size() || (chars[k] != '3' && chars[k] != '5')) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7) return false;
  const auto glyph = own_glyph(*ink, chars, k, "35", page_glyphs);
  if (!glyph || shows_a_fives_stem(*glyph)) return false;
  return unlike_the_pages_fives(mask_of(*glyph, '?', source), source,
                                page_threes_and_fives(gray, lines, page_glyphs));
}

namespace {

// How many 1s a glyph of a number's ink is, when it is nothing else: thin upright stems as
// tall as the digits, nothing else in the middle third of their height; 0 when it is more.
std::size_t stems_of_ones(const blob& g, const number_ink& ink, bool flags_may_bridge) {
  const double gh = ink.gh;
  const l_int32 band_top = ink.glyph_top + static_cast<l_int32>(std::ceil(0.3 * gh));
  const l_int32 band_bottom = ink.glyph_top + static_cast<l_int32>(std::floor(0.7 * gh));
  const l_int32 widest_stem = static_cast<l_int32>(std::max(3.0, 0.3 * gh));
  if (g.h < 0.85 * gh) return 0;
  // Stems: runs of columns inked most of the digits' height.
  std::vector<std::pair<l_int32, l_int32>> stems;
  for (l_int32 c = 0; c < g.w; ++c) {
    int n = 0;
    for (l_int32 y = 0; y < g.h; ++y) n += g.bits[static_cast<std::size_t>(y * g.w + c)];
    if (n < 0.75 * gh) continue;
    if (!stems.empty() && stems.back().second == c - 1) {
      stems.back().second = c;
    } else {
      stems.emplace_back(c, c);
    }
  }
  if (stems.empty()) return 0;
  for (const auto& [first, last] : stems) {
    if (last - first + 1 > widest_stem) return 0;
  }
  // Two stems bridged above the band are a 0's sides, not two 1s (a 1's flag reaches only
  // part way to the stem before it; at a small size its grey edge may touch that stem's).
  for (std::size_t k = 1; k < stems.size() && !flags_may_bridge; ++k) {
    bool gap = false;
    for (l_int32 c = stems[k - 1].second + 1; c < stems[k].first && !gap; ++c) {
      bool inked = false;
      for (l_int32 y = 0; y < band_top - g.y && !inked; ++y) {
        inked = g.bits[static_cast<std::size_t>(y * g.w + c)] != 0;
      }
      gap = !inked;
    }
    if (!gap) return 0;
  }
  // Nothing else at mid-height: a diagonal, a bowl or a bar would cross the band.
  for (l_int32 c = 0; c < g.w; ++c) {
    const bool by_stem = std::any_of(stems.begin(), stems.end(), [&](const auto& s) {
      return c >= s.first - 1 && c <= s.second + 1;
    });
    if (by_stem) continue;
    for (l_int32 y = band_top - g.y; y <= band_bottom - g.y; ++y) {
      if (y >= 0 && y < g.h && g.bits[static_cast<std::size_t>(y * g.w + c)]) return 0;
    }
  }
  return stems.size();
}

}  // namespace

std::size_t ones_in_ink(PIX* gray, const ocr_line& line) {
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7) return 0;
  std::size_t ones = 0;
  for (const blob& g : ink->glyphs) {
    const std::size_t n = stems_of_ones(g, *ink);
    if (n == 0) return 0;
    ones += n;
  }
  return ones;
}

bool ones_against_their_names(PIX* gray, const ocr_line& line, const std::string& named) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.size() != named.size()) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7 || ink->glyphs.size() != chars.size()) return false;
  bool any = false;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] == named[k]) continue;
    if (chars[k] != '1' || named[k] != '4' || stems_of_ones(ink->glyphs[k], *ink) != 1) {
      return false;
    }
    any = true;
  }
  return any;
}

bool last_glyph_is_a_one(PIX* gray, const ocr_line& line) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty() || chars.back() != '1') return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7 || ink->glyphs.size() != chars.size()) return false;
  const blob& g = ink->glyphs.back();
  if (stems_of_ones(g, *ink) != 1) return false;
  // No bar along its top, as a narrow 7 has over a diagonal standing nearly upright: a 1's
  // top is its stem and the start of its flag.
  l_int32 stem = 0;  // columns inked most of the digits' height, as its stem is
  for (l_int32 x = 0; x < g.w; ++x) {
    int n = 0;
    for (l_int32 y = 0; y < g.h; ++y) n += g.bits[static_cast<std::size_t>(y * g.w + x)];
    stem += n >= 0.75 * ink->gh;
  }
  const double widest_top = stem + std::max(2.0, 0.2 * ink->gh);
  for (l_int32 y = 0; y < std::min<l_int32>(2, g.h); ++y) {
    l_int32 first = -1, last = -1;
    for (l_int32 x = 0; x < g.w; ++x) {
      if (!g.bits[static_cast<std::size_t>(y * g.w + x)]) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0 && last - first + 1 > widest_top) return false;
  }
  return true;
}

bool four_is_a_lone_stem(PIX* gray, const ocr_line& line) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.find('4') == std::string::npos) return false;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->gh < 7 || ink->glyphs.size() != chars.size()) return false;
  for (std::size_t k = 0; k < chars.size(); ++k) {
    if (chars[k] == '4' && stems_of_ones(ink->glyphs[k], *ink) == 1) return true;
  }
  return false;
}

bool ink_reads_one_third(PIX* gray, const ocr_line& line,
                         const std::vector<glyph_mask>& page_glyphs) {
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() < 2 || ink->glyphs.size() > 3 || ink->gh < 7) return false;
  // The page's digit that a glyph closely matches, clearly nearer than any other digit's; 0
  // when there is none. (One line of the page's is proof enough here: the slash between the
  // two is rare evidence of its own.)
  auto digit_of = [&](const blob& g) {
    constexpr double margin = 0.1;
    const digit_likeness like = likeness_to_page(mask_of(g, '?', 0), page_glyphs, npos_source);
    const int nearest = like.nearest();
    if (like.close_lines[nearest] == 0) return '\0';
    for (int d = 0; d < 10; ++d) {
      if (d != nearest && like.best[d] < like.best[nearest] + margin) return '\0';
    }
    return static_cast<char>('0' + nearest);
  };

  // A slash: as tall as the digits, narrow, its ink rising from left to right.
  auto is_slash = [&](const blob& slash) {
    if (slash.h < 0.8 * ink->gh || slash.w > 0.8 * ink->gh || slash.w < 2) return false;
    const auto& cols = slash.columns;
    return cols.front().second > cols.back().second && cols.front().first > cols.back().first;
  };
  if (ink->glyphs.size() == 3) {
    return digit_of(ink->glyphs[2]) == '3' && is_slash(ink->glyphs[1]) &&
           digit_of(ink->glyphs[0]) == '1';
  }
  // In small faces the slash touches the 1 (read "43") or the 3 (the 1 read "W"): the pair is
  // cut where the page's 1s end, or where its 3s begin.
  const bool slash_with_one = digit_of(ink->glyphs[1]) == '3';
  if (!slash_with_one && digit_of(ink->glyphs[0]) != '1') return false;
  const blob& pair = ink->glyphs[slash_with_one ? 0 : 1];
  const char digit = slash_with_one ? '1' : '3';
  std::vector<int> cuts;
  for (const glyph_mask& m : page_glyphs) {
    for (int width = m.width - 1; m.digit == digit && width <= m.width + 1; ++width) {
      const int cut = slash_with_one ? width : pair.w - width;
      if (width >= 2 && cut >= 2 && cut + 2 <= pair.w &&
          std::find(cuts.begin(), cuts.end(), cut) == cuts.end()) {
        cuts.push_back(cut);
      }
    }
  }
  return std::any_of(cuts.begin(), cuts.end(), [&](int cut) {
    const blob left = columns_of(pair, 0, cut), right = columns_of(pair, cut, pair.w);
    return slash_with_one ? digit_of(left) == '1' && is_slash(right)
                          : is_slash(left) && digit_of(right) == '3';
  });
}

std::vector<glyph_shape> digits_in_line(PIX* gray, const ocr_line& line, char digit) {
  std::vector<glyph_shape> out;
  const std::string glyph_chars = glyph_chars_of(line.text);
  if (glyph_chars.find(digit, 1) == std::string::npos) return out;
  const auto ink = cut_number_ink(gray, line, -1e9, 0, 8);
  if (!ink || ink->glyphs.size() != glyph_chars.size()) return out;
  // The first glyph may carry a merged minus sign: only the others show a digit as it is.
  for (std::size_t k = 1; k < glyph_chars.size(); ++k) {
    if (glyph_chars[k] == digit) out.push_back(shape_of(ink->glyphs[k]));
  }
  return out;
}

namespace {

// How closely one of the page's glyphs (`shapes`) covers a glyph's right part, where no
// merged sign reaches: the mean gap, in rows, between their columns' first and last ink, the
// reference shifted a column either way for the glyphs' different sub-pixel placing; and how
// many columns of the glyph lie left of it.
struct cover {
  double miss = 1e9;
  int extra = 0;
  int close = 0;  // the references within half a row
};

cover right_part_cover(const blob& g, const std::vector<glyph_shape>& shapes) {
  cover out;
  for (const glyph_shape& shape : shapes) {
    if (std::abs(shape.height - g.h) > 1 || shape.width > g.w + 1) continue;
    double nearest = 1e9;
    for (int shift = -1; shift <= 1; ++shift) {
      const int extra = g.w - shape.width + shift;
      if (extra < 0) continue;
      double miss = 0;
      int n = 0;
      for (int k = 0; k < shape.width; ++k) {
        const int gx = extra + k;
        if (gx < 0 || gx >= g.w) {
          miss += 2;  // a column of the reference with no ink of the glyph under it
          ++n;
          continue;
        }
        const auto [first, last] = g.columns[static_cast<std::size_t>(gx)];
        miss += std::abs(first - g.y - shape.columns[static_cast<std::size_t>(k)].first) +
                std::abs(last - g.y - shape.columns[static_cast<std::size_t>(k)].second);
        ++n;
      }
      if (n == 0) continue;
      nearest = std::min(nearest, miss / n);
      if (miss / n < out.miss) {
        out.miss = miss / n;
        out.extra = extra;
      }
    }
    out.close += nearest <= 0.5;
  }
  return out;
}

}  // namespace

four_verdict first_four_against(PIX* gray, const ocr_line& line, double left_limit,
                                const std::vector<glyph_shape>& fours,
                                const std::vector<glyph_shape>& zeros) {
  const auto ink = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!ink) return four_verdict::unknown;
  const blob& g = ink->glyphs.front();
  const std::size_t run = flat_left_run(g, ink->glyph_top, ink->gh);
  const cover four = right_part_cover(g, fours);
  const cover zero = right_part_cover(g, zeros);
  // What lies left of the digit must be a flat stroke at mid-height, a minus sign's length.
  const auto sign_left = [&](int extra) {
    return extra >= std::max(2.0, 0.25 * ink->gh) && run + 1 >= static_cast<std::size_t>(extra);
  };
  // The page's 0s (two or more) cover its right part to a quarter row, its 4s by far not: a
  // minus sign merged into a 0.
  constexpr double apart = 1.5;
  // (Each character its glyph: the first glyph is then the text's first digit.)
  if (zero.miss <= 0.25 && zero.close >= 2 && four.miss >= zero.miss + apart &&
      sign_left(zero.extra) && ink->glyphs.size() == glyph_chars_of(line.text).size()) {
    return four_verdict::minus_zero;
  }
  // A 4 of the page's covers it (within a row, where the page's 0s are far off).
  if (four.miss > 0.75 && (four.miss > 1 || zero.miss < four.miss + apart)) {
    return four_verdict::unknown;
  }
  if (four.extra <= 1) return four_verdict::plain;
  return sign_left(four.extra) ? four_verdict::minus : four_verdict::unknown;
}

bool minus_merged_into_a_four(PIX* gray, const ocr_line& line, double left_limit,
                              const std::vector<glyph_mask>& page_glyphs) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty() || chars.front() != '4') return false;
  const auto ink = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!ink) return false;
  const blob& g = ink->glyphs.front();
  // (The counter test does not tell at small sizes, where a 0's counter is a few pixels.)
  if (!counter_is_a_fours(gray, ink->x0 + g.x, ink->y0 + g.y, g.w, g.h, ink->gh, true)) {
    return false;
  }
  // The page's digits of its size, but the narrow 1 and 7 and the 4 itself: most of them of
  // one width (to a pixel), in more than one line, as a face's figures are.
  std::vector<int> widths;
  std::vector<std::size_t> sources;
  for (const glyph_mask& m : page_glyphs) {
    if (m.digit == '1' || m.digit == '4' || m.digit == '7' || std::abs(m.height - g.h) > 1) {
      continue;
    }
    widths.push_back(m.width);
    if (std::find(sources.begin(), sources.end(), m.source) == sources.end()) {
      sources.push_back(m.source);
    }
  }
  if (widths.size() < 5 || sources.size() < 2) return false;
  std::sort(widths.begin(), widths.end());
  const int figure = widths[widths.size() / 2];
  const auto of_figure = std::count_if(widths.begin(), widths.end(),
                                       [&](int w) { return std::abs(w - figure) <= 1; });
  if (3 * of_figure < 2 * static_cast<std::ptrdiff_t>(widths.size())) return false;
  const int extra = g.w - figure;
  // A minus sign's length more than a figure's width, all of it a flat stroke at mid-height.
  const std::size_t run = flat_left_run(g, ink->glyph_top, ink->gh);
  return extra >= std::max(3.0, 0.35 * ink->gh) && extra <= ink->gh &&
         run + 1 >= static_cast<std::size_t>(extra);
}

bool first_glyph_is_minus_zero(PIX* gray, const ocr_line& line, double left_limit,
                               const std::vector<glyph_mask>& page_glyphs, bool plus) {
  const std::string chars = glyph_chars_of(line.text);
  if (chars.empty() || chars.front() != '4') return false;
  const auto ink = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!ink || ink->glyphs.size() != chars.size()) return false;
  const blob& g = ink->glyphs.front();
  const std::size_t run = plus ? plus_left_run(g, ink->glyph_top, ink->gh)
                               : flat_left_run(g, ink->glyph_top, ink->gh);
  constexpr double margin = 0.25;
  double best_zero = 1, best_four = 1;
  int zero_extra = 0;
  std::vector<std::size_t> zero_lines;
  for (const glyph_mask& m : page_glyphs) {
    if ((m.digit != '0' && m.digit != '4') || std::abs(m.height - g.h) > 1 || m.width >= g.w) {
      continue;
    }
    // The glyph's right part, as wide as the page's glyph: where no merged sign reaches.
    const int extra = g.w - m.width;
    glyph_mask part{'?', m.width, g.h, {}, 0};
    for (l_int32 y = 0; y < g.h; ++y) {
      for (int x = extra; x < g.w; ++x) {
        part.bits.push_back(g.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) +
                                   static_cast<std::size_t>(x)]);
      }
    }
    const double distance = mask_distance(part, m);
    if (m.digit == '4') {
      best_four = std::min(best_four, distance);
      continue;
    }
    if (distance < best_zero) {
      best_zero = distance;
      zero_extra = extra;
    }
    if (distance <= close_glyph &&
        std::find(zero_lines.begin(), zero_lines.end(), m.source) == zero_lines.end()) {
      zero_lines.push_back(m.source);
    }
  }
  // A 0 of the page's in two lines or more, no 4 of the page's, and left of it a flat stroke
  // at mid-height a minus sign long (or a plus sign).
  return zero_lines.size() >= 2 && best_four >= best_zero + margin &&
         zero_extra >= std::max(2.0, 0.25 * ink->gh) &&
         run + 1 >= static_cast<std::size_t>(zero_extra);
}

namespace {

// Whether a serif 1's glyph holds a decimal point joined to the right end of its foot: the
// foot runs out further right of the stem than left, and the columns past the left's length
// hold only a low mark on the baseline, taller than the foot beside the stem (a point is a
// square, the foot a thin bar).
bool point_in_foot(const blob& g, l_int32 glyph_bottom, double gh) {
  std::vector<std::size_t> stem;  // the columns inked most of the glyph's height
  for (std::size_t c = 0; c < g.columns.size(); ++c) {
    int ink = 0;
    for (l_int32 y = 0; y < g.h; ++y) {
      ink += g.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) + c];
    }
    if (ink >= 0.8 * gh) stem.push_back(c);
  }
  if (stem.empty() || stem.back() - stem.front() + 1 > std::max(2.0, 0.3 * gh)) return false;
  const std::size_t left = stem.front(), right_start = stem.back() + 1 + left;
  const std::size_t tail = g.columns.size() > right_start ? g.columns.size() - right_start : 0;
  if (tail == 0 || tail > std::max(2.0, 0.35 * gh)) return false;
  auto height = [&](std::size_t c) {
    const auto [first, last] = g.columns[c];
    return first < 0 ? 0 : last - first + 1;
  };
  // The foot's height next to the stem: further out, a faint column at the stem's edge may
  // have put the point's first column among the foot's. (Its ink up from its lowest: a
  // mirrored 1 has its flag above the foot there.)
  const std::size_t beside = stem.back() + 1;
  int foot = 0;
  if (g.columns[beside].first >= 0) {
    for (l_int32 y = g.columns[beside].second - g.y;
         y >= 0 && g.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) + beside];
         --y) {
      ++foot;
    }
  }
  int mark = 0;
  for (std::size_t c = right_start; c < g.columns.size(); ++c) {
    const auto [first, last] = g.columns[c];
    if (first < 0 || last < glyph_bottom - 1 || first < glyph_bottom - std::max(2.0, 0.35 * gh)) {
      return false;
    }
    mark = std::max(mark, height(c));
  }
  return left >= 1 && mark >= 2 && mark > foot;
}

// The glyph as a mirror shows it, right to left: a point joined to the left end of a 1's foot
// is then one joined to its right end.
blob mirrored(const blob& g) {
  blob m = g;
  std::reverse(m.columns.begin(), m.columns.end());
  for (l_int32 y = 0; y < g.h; ++y) {
    const auto row = m.bits.begin() + static_cast<std::ptrdiff_t>(y) * g.w;
    std::reverse(row, row + g.w);
  }
  return m;
}

// Whether a number's ink is faint throughout: coloured text, whose darkest pixel is far
// lighter than black text's core at any size.
bool faint_text(PIX* gray, const number_ink& ink) {
  l_int32 darkest = 256;
  for (const blob& g : ink.glyphs) {
    for (l_int32 y = 0; y < g.h; ++y) {
      for (l_int32 x = 0; x < g.w; ++x) {
        if (!g.bits[static_cast<std::size_t>(y * g.w + x)]) continue;
        l_uint32 v = 255;
        pixGetPixel(gray, ink.x0 + g.x + x, ink.y0 + g.y + y, &v);
        darkest = std::min(darkest, static_cast<l_int32>(v));
      }
    }
  }
  return darkest >= faint_text_level && darkest < 256;
}

}  // namespace

namespace {

// Whether columns [0, w) of glyph `g`, cut to the rows they ink, make a plus sign of a number
// whose digits stand `gh` high from `top`: an upright inked most of its height and a bar
// inked most of its width, each near the middle of the other, no corner inked.
bool plus_shaped(const blob& g, l_int32 w, double gh, double top) {
  auto at = [&](l_int32 x, l_int32 y) {
    return g.bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.w) +
                  static_cast<std::size_t>(x)] != 0;
  };
  l_int32 y0 = g.h, y1 = -1;
  for (l_int32 y = 0; y < g.h; ++y) {
    for (l_int32 x = 0; x < w; ++x) {
      if (at(x, y)) {
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  const l_int32 h = y1 - y0 + 1;
  if (h < 5 || h < 0.4 * gh || h > 0.85 * gh || w < 0.6 * h || w > 1.4 * h) return false;
  const double centre = g.y + y0 + h / 2.0 - top;
  if (centre < 0.35 * gh || centre > 0.75 * gh) return false;
  bool upright = false, bar = false;
  for (l_int32 x = w / 3; x <= (2 * w) / 3 && !upright; ++x) {
    l_int32 ink = 0;
    for (l_int32 y = y0; y <= y1; ++y) ink += at(x, y);
    upright = ink >= 0.8 * h;
  }
  for (l_int32 y = y0 + h / 3; y <= y0 + (2 * h) / 3 && !bar; ++y) {
    l_int32 ink = 0;
    for (l_int32 x = 0; x < w; ++x) ink += at(x, y);
    bar = ink >= 0.8 * w;
  }
  return upright && bar && !at(0, y0) && !at(w - 1, y0) && !at(0, y1) && !at(w - 1, y1);
}

// Whether blob `g` is a plus sign, or starts with one: a plus whose bar runs into the next
// glyph ("+0.5" at 12 px, the bar touching the 0) makes a blob wider than a digit (and than a
// plus; the digit's height making it 1.4 times as wide as tall, or less) whose first few
// columns make one alone.
bool starts_with_plus(const blob& g, double gh, double top) {
  if (plus_shaped(g, g.w, gh, top)) return true;
  if (g.w <= g.h) return false;
  for (l_int32 w = 5; w < g.w - 2; ++w) {
    if (plus_shaped(g, w, gh, top)) return true;
  }
  return false;
}

// The leftmost blob of a number's ink, a sign perhaps (no glyph, shorter than the digits).
const blob& leftmost_blob(const number_ink& ink) {
  const blob* first = &ink.blobs.front();
  for (const blob& b : ink.blobs) {
    if (b.x < first->x) first = &b;
  }
  return *first;
}

}  // namespace

bool first_glyph_is_plus(PIX* gray, const ocr_line& line, double left_limit) {
  const auto cut = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!cut || cut->glyphs.size() < 2) return false;
  return starts_with_plus(leftmost_blob(*cut), cut->gh, cut->glyph_top);
}

bool first_glyph_starts_with_plus(PIX* gray, const ocr_line& line, double left_limit) {
  const auto cut = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!cut || cut->glyphs.size() < 2) return false;
  return plus_left_run(leftmost_blob(*cut), cut->glyph_top, cut->gh) > 0;
}

std::string point_where_the_ink_shows(PIX* gray, const ocr_line& line, double left_limit) {
  const auto m = number_text().first(line.text);
  if (!m || !m->groups[3]) return "";
  const std::string digits = m->groups[2].value_or("") + m->groups[3]->substr(1);
  const std::string percent = m->groups[4].value_or("");
  const auto cut = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!cut) return "";
  const std::vector<blob>& glyphs = cut->glyphs;
  const std::size_t digit_glyphs = glyphs.size() - (percent.empty() ? 0 : 1);
  if (glyphs.size() < 2 || digit_glyphs != digits.size()) return "";
  const blob* dot = nullptr;
  int dots = 0;
  for (const blob& b : cut->blobs) {
    if (point_shaped(b, *cut) && b.x > glyphs.front().x &&
        b.right() <= glyphs[digit_glyphs - 1].x) {
      dot = &b;
      ++dots;
    }
  }
  if (dots != 1) return "";
  // (By centres: a 7's foot may reach over the point's first column.)
  std::size_t before = 0;
  for (std::size_t k = 0; k < digit_glyphs; ++k) {
    before += glyphs[k].x + glyphs[k].right() < dot->x + dot->right();
  }
  if (before == 0 || before >= digits.size() || before == m->groups[2]->size()) return "";
  return m->groups[1].value_or("") + digits.substr(0, before) + "." + digits.substr(before) +
         percent;
}

bool check_number_glyphs(PIX* gray, ocr_line& line, double left_limit, bool* touching_minus,
                         bool split_diagonals) {
  if (touching_minus) *touching_minus = false;
  const auto m = number_text().first(line.text);
  if (!m) return false;
  const std::string junk = m->groups[1].value_or("");
  std::string digits = m->groups[2].value_or("");
  std::string fraction = m->groups[3].value_or("");
  const std::string percent = m->groups[4].value_or("");

  const auto cut = cut_number_ink(gray, line, left_limit, 0.9, split_diagonals ? 4 : 8);
  if (!cut) return false;
  const l_int32 x0 = cut->x0, y0 = cut->y0;
  const std::vector<blob>& blobs = cut->blobs;
  const std::vector<blob>& glyphs = cut->glyphs;
  const l_int32 first_left = glyphs.front().x;
  const l_int32 glyph_top = cut->glyph_top;
  const double gh = cut->gh;
  const double left = line.box[0].x;

  // A minus sign: a flat dash at mid-height just left of the first digit, nothing between.
  const blob* dash = nullptr;
  // (A serif foot of the first digit may reach under the dash's end: a little overlap is no
  // obstacle.)
  const double overlap_allowed = std::max(1.0, 0.2 * gh);
  const auto dash_of = [&](const number_ink& ink) -> const blob* {
    const blob* out = nullptr;
    for (const blob& b : ink.blobs) {
      if (b.x >= first_left) break;
      if (b.right() > first_left + overlap_allowed) continue;
      const bool close = first_left - b.right() <= std::max(2.0, 0.5 * gh);
      out = dash_shaped(b, ink) && close ? &b : nullptr;
    }
    return out;
  };
  dash = dash_of(*cut);
  // A faint cell's minus sign (coloured text) may be a dot at the usual level: its own darkest
  // ink sets the level for the sign. (Only where the digits cut the same at both levels.)
  std::optional<number_ink> faint;
  if (!dash && faint_text(gray, *cut)) {
    faint = cut_number_ink(gray, line, left_limit, 0.9, split_diagonals ? 4 : 8, true);
    if (faint && faint->glyphs.size() == glyphs.size() && faint->glyphs.front().x == first_left) {
      dash = dash_of(*faint);
    }
  }
  // A minus sign that touches the first digit: the digit's blob starts with a run of flat
  // columns at mid-height, and within two columns its ink spans most of the glyph height,
  // reaching both above and below the run. (A digit's own flat strokes do not: the bar of a
  // 4 has its diagonal above it only.)
  l_int32 touching_dash_left = -1;
  bool doubtful_four = false;
  // (Not a plus sign's bar run into the digit, which makes such a start too, its upright the
  // "digit's" ink: column by column, the bar shows on both sides of a short upright.)
  if (!dash && plus_left_run(glyphs.front(), glyph_top, gh) == 0) {
    const blob& g = glyphs.front();
    const std::size_t run = flat_left_run(g, glyph_top, gh);
    l_int32 run_top = 1 << 30, run_bottom = -1;
    for (std::size_t k = 0; k < run; ++k) {
      run_top = std::min(run_top, g.columns[k].first);
      run_bottom = std::max(run_bottom, g.columns[k].second);
    }
    if (run >= std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(0.25 * gh)))) {
      for (std::size_t k = run; k < std::min(run + 2, g.columns.size()); ++k) {
        const auto [first, last] = g.columns[k];
        if (first >= 0 && last - first + 1 >= 0.6 * gh && first < run_top && last > run_bottom) {
          touching_dash_left = g.x;
          break;
        }
      }
    }
    // A 4 whose crossbar runs out well left of its diagonal: a minus sign may have merged
    // into the bar, and the ink cannot tell "-4" from "4". (When the engine read a minus
    // sign there, the two agree.)
    if (touching_dash_left < 0 && junk != "-" && digits.front() == '4' &&
        static_cast<double>(run) >= std::max(3.0, 0.3 * gh)) {
      doubtful_four = true;
    }
  }

  // A decimal point: one dot on the baseline between digits, when every digit is a blob of
  // its own (so that its place in the digits is known).
  // (A percent sign, when it is one glyph, is the last; the point lies left of it.)
  bool dot_added = false;
  const std::size_t digit_glyphs = glyphs.size() - (percent.empty() ? 0 : 1);
  // Parted where glyphs touch corner to corner, a percentage's last digit may still touch its
  // percent sign ("7.0%": "7", the point, "0%"). The point then stands after the glyphs left
  // of it, each one digit wide, and before as many digits as glyphs right of it.
  if (split_diagonals && fraction.empty() && !percent.empty() && digits.size() >= 2 &&
      digit_glyphs + 1 == digits.size()) {
    const blob* dot = nullptr;
    int dots = 0;
    for (const blob& b : blobs) {
      if (point_shaped(b, *cut) && b.x > first_left && b.right() <= glyphs.back().x) {
        dot = &b;
        ++dots;
      }
    }
    std::size_t before = 0, after = 0;
    bool narrow = true;
    for (const blob& g : glyphs) {
      if (dots != 1) break;
      if (g.right() <= dot->x) {
        ++before;
        narrow = narrow && g.w <= 0.8 * gh;
      } else if (g.x >= dot->right()) {
        ++after;
      }
    }
    if (dots == 1 && narrow && before >= 1 && before + after == digits.size()) {
      fraction = "." + digits.substr(before);
      digits.resize(before);
      dot_added = true;
    }
  }
  if (fraction.empty() && digits.size() >= 2 && digit_glyphs == digits.size()) {
    const l_int32 digits_right = glyphs[digit_glyphs - 1].right();
    const blob* dot = nullptr;
    int dots = 0;
    for (const blob& b : blobs) {
      if (point_shaped(b, *cut) && b.x > first_left && b.right() < digits_right) {
        dot = &b;
        ++dots;
      }
    }
    std::size_t before = 0;
    if (dots == 1) {
      for (std::size_t k = 0; k < digit_glyphs; ++k) before += glyphs[k].right() <= dot->x;
    } else if (dots == 0) {
      // A serif 1's foot may run into the point after it ("1.3" read "13"), or into the one
      // before it ("9.1%" read "91%"). (Measured on the digits: a percent sign may reach a row
      // below them.)
      l_int32 digits_top = glyphs.front().y, digits_bottom = glyphs.front().bottom();
      for (std::size_t k = 0; k < digit_glyphs; ++k) {
        digits_top = std::min(digits_top, glyphs[k].y);
        digits_bottom = std::max(digits_bottom, glyphs[k].bottom());
      }
      const double dh = digits_bottom - digits_top;
      for (std::size_t k = 0; k + 1 < digit_glyphs; ++k) {
        if (digits[k] == '1' && point_in_foot(glyphs[k], digits_bottom, dh)) before = k + 1;
        if (digits[k + 1] == '1' && point_in_foot(mirrored(glyphs[k + 1]), digits_bottom, dh)) {
          before = k + 1;
        }
      }
    }
    if (before >= 1 && before < digits.size()) {
      fraction = "." + digits.substr(before);
      digits.resize(before);
      dot_added = true;
    }
  }

  // A minus sign merged into the first digit leaves that digit in doubt (a 0 joined to it
  // reads as a 4), unless the engine read the minus sign too and the ink shows a 4: a 0
  // encloses a tall counter across the middle of the glyph, a 4 none or a small one above
  // its bar. (With no minus read, the "sign" may be the 4's own bar run out left.)
  const bool four_shown = touching_dash_left >= 0 && !junk.empty() && digits.front() == '4' &&
                          counter_is_a_fours(gray, x0 + glyphs.front().x, y0 + glyphs.front().y,
                                             glyphs.front().w, glyphs.front().h, gh);
  if (touching_minus) *touching_minus = (touching_dash_left >= 0 && !four_shown) || doubtful_four;
  if (!dash && touching_dash_left < 0 && !dot_added) return false;
  const bool had_minus = junk == "-";
  if (dash || touching_dash_left >= 0) {
    line.text = "-" + digits + fraction + percent;
    const double dash_left = x0 + (dash ? dash->x : touching_dash_left);
    if (dash_left < left) {
      line.box[0].x = line.box[3].x = dash_left;
    }
  } else {
    line.text = junk + digits + fraction + percent;
  }
  return dot_added || !had_minus || junk.size() != 1;
}

bool sign_may_hide_in_first_digit(PIX* gray, const ocr_line& line, double left_limit) {
  const auto m = number_text().first(line.text);
  if (!m || !m->groups[1].value_or("").empty()) return false;
  const std::string digits = m->groups[2].value_or("");
  if (digits.empty() || digits.front() == '4') return false;
  const auto cut = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!cut) return false;
  const double run =
      static_cast<double>(flat_left_run(cut->glyphs.front(), cut->glyph_top, cut->gh));
  return run >= std::max(3.0, 0.3 * cut->gh);
}

bool speck_where_a_minus_sign_would_be(PIX* gray, const ocr_line& line, double left_limit) {
  const auto m = number_text().first(line.text);
  if (!m || !m->groups[1].value_or("").empty()) return false;
  const auto cut = cut_number_ink(gray, line, left_limit, 0.9, 8);
  if (!cut) return false;
  const double gh = cut->gh;
  const l_int32 first_left = cut->glyphs.front().x;
  for (const blob& b : cut->blobs) {
    if (b.x >= first_left) break;
    // (Two pixels at least: a lone grey pixel is the anti-aliasing of anything.)
    if (b.right() > first_left || first_left - b.right() > std::max(2.0, 0.5 * gh) ||
        b.w * b.h < 2 || b.h > std::max(2.0, 0.3 * gh) || b.cy() < cut->glyph_top + 0.25 * gh ||
        b.cy() > cut->glyph_top + 0.8 * gh) {
      continue;
    }
    return true;
  }
  return false;
}

bool first_glyph_is_capital_l(PIX* gray, const ocr_line& line) {
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  const l_int32 x0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].x)), 0, width);
  const l_int32 x1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].x)), 0, width);
  const l_int32 y0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].y)), 0, height);
  const l_int32 y1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].y)), 0, height);
  const l_int32 w = x1 - x0, h = y1 - y0;
  if (w < 4 || h < 7) return false;  // too small to see the shape
  // Column profiles of the ink (glyphs merged by their serifs are no obstacle here).
  const l_uint32* data = pixGetData(gray);
  const l_int32 wpl = pixGetWpl(gray);
  auto ink = [&](l_int32 x, l_int32 y) {
    return GET_DATA_BYTE(data + static_cast<std::ptrdiff_t>(y0 + y) * wpl, x0 + x) < 170;
  };
  auto span = [&](l_int32 x) {
    l_int32 n = 0;
    for (l_int32 y = 0; y < h; ++y) n += ink(x, y) ? 1 : 0;
    return n;
  };
  // Stem: the first run of columns inked over most of the height.
  l_int32 stem_left = -1, stem_right = -1;
  for (l_int32 x = 0; x < w; ++x) {
    if (span(x) >= 0.8 * h) {
      if (stem_left < 0) stem_left = x;
      stem_right = x;
    } else if (stem_left >= 0) {
      break;
    }
  }
  if (stem_left < 0) return false;
  // Foot: columns beside the stem inked near the baseline but clear through the middle.
  auto foot_column = [&](l_int32 x) {
    bool low = false;
    for (l_int32 y = 0; y < h; ++y) {
      if (!ink(x, y)) continue;
      if (y >= 0.3 * h && y < 0.75 * h) return false;
      if (y >= 0.75 * h) low = true;
    }
    return low;
  };
  l_int32 right_foot = 0, left_foot = 0;
  for (l_int32 x = stem_right + 1; x < w && foot_column(x); ++x) ++right_foot;
  for (l_int32 x = stem_left - 1; x >= 0 && foot_column(x); --x) ++left_foot;
  // An L's foot runs well right of its stem; a serif 1's foot is short and even on both sides.
  return right_foot >= 0.3 * h && left_foot * 2 <= right_foot;
}

bool ink_runs_past_box(PIX* gray, const std::vector<ocr_rule>& rules, double left, double top,
                       double right, double bottom) {
  const double h = bottom - top;
  if (h < 2 || right - left < 1) return false;
  const double reach = 2 * h;
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  const l_int32 x0 = std::clamp(static_cast<l_int32>(std::floor(left)), 0, width);
  const l_int32 x1 = std::clamp(static_cast<l_int32>(std::ceil(right)), 0, width);
  const l_int32 y0 = std::clamp(static_cast<l_int32>(std::floor(top - reach - 2)), 0, height);
  const l_int32 y1 = std::clamp(static_cast<l_int32>(std::ceil(bottom + reach + 2)), 0, height);
  if (x1 - x0 < 1 || y1 - y0 < 1) return false;
  for (const blob& b : ink_blobs(gray, x0, y0, x1, y1)) {
    const double b_top = y0 + b.y, b_bottom = y0 + b.bottom();
    if (b_bottom <= top || b_top >= bottom) continue;  // not the box's ink
    const double cx = x0 + b.x + b.w / 2.0;
    const bool grid_line =
        b.w <= 3 && std::any_of(rules.begin(), rules.end(),
                                [&](const ocr_rule& r) { return std::abs(r.x - cx) <= 2; });
    if (!grid_line && (top - b_top > reach || b_bottom - bottom > reach)) return true;
  }
  return false;
}

std::optional<double> grid_line_in_box(PIX* gray, double left, double top, double right,
                                       double bottom) {
  const double h = bottom - top;
  if (h < 2 || right - left < 6) return std::nullopt;
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  const l_int32 x0 = std::clamp(static_cast<l_int32>(std::ceil(left)) + 2, 0, width);
  const l_int32 x1 = std::clamp(static_cast<l_int32>(std::floor(right)) - 2, 0, width);
  const l_int32 y0 = std::clamp(static_cast<l_int32>(std::floor(top)) - 1, 0, height);
  const l_int32 y1 = std::clamp(static_cast<l_int32>(std::ceil(bottom)) + 1, 0, height - 1);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  const l_uint32* data = pixGetData(gray);
  const l_int32 wpl = pixGetWpl(gray);
  auto ink = [&](l_int32 x, l_int32 y) {
    return GET_DATA_BYTE(data + static_cast<std::ptrdiff_t>(y) * wpl, x) < faint_ink_level;
  };
  // A column inked from above the box to below it, and on past it (a grid line is joined to
  // the table's rows' rules, so it is not a blob of its own).
  auto line_column = [&](l_int32 x) {
    for (l_int32 y = y0; y <= y1; ++y) {
      if (!ink(x, y)) return false;
    }
    l_int32 above = 0, below = 0;
    while (y0 - above - 1 >= 0 && ink(x, y0 - above - 1)) ++above;
    while (y1 + below + 1 < height && ink(x, y1 + below + 1)) ++below;
    return std::max(above, below) > 2 * h;
  };
  for (l_int32 x = x0; x < x1; ++x) {
    if (!line_column(x)) continue;
    l_int32 end = x + 1;
    while (end < x1 && line_column(end)) ++end;
    if (end - x <= 3) return (x + end) / 2.0;
    x = end;
  }
  return std::nullopt;
}

bool glyph_left_of_line(PIX* gray, const ocr_line& line, double left_limit) {
  const double left = line.box[0].x, top = line.box[0].y, bottom = line.box[2].y;
  const double h = bottom - top;
  if (h < 4) return false;
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  const l_int32 x0 = std::clamp(static_cast<l_int32>(std::ceil(std::max(left - h, left_limit))),
                                0, width);
  const l_int32 x1 = std::clamp(static_cast<l_int32>(std::floor(left - 1)), 0, width);
  const l_int32 y0 = std::clamp(static_cast<l_int32>(std::floor(top - 1)), 0, height);
  const l_int32 y1 = std::clamp(static_cast<l_int32>(std::ceil(bottom + 1)), 0, height);
  if (x1 - x0 < 1 || y1 - y0 < 1) return false;
  // A digit's upright: ink most of the line's height (a colon's dots, a dash or a speck are
  // short). Ink cut by the window's left edge is the previous word's.
  const std::vector<blob> blobs = ink_blobs(gray, x0, y0, x1, y1);
  return std::any_of(blobs.begin(), blobs.end(),
                     [&](const blob& b) { return b.h >= 0.6 * h && b.x > 0; });
}

void fit_box_to_ink(PIX* gray, ocr_line& line, double margin) {
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  const l_int32 x0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].x - margin)), 0, width);
  const l_int32 x1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].x + margin)), 0, width);
  const l_int32 y0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].y - margin)), 0, height);
  const l_int32 y1 =
      std::clamp(static_cast<l_int32>(std::ceil(line.box[2].y + margin)), 0, height);
  if (x1 - x0 < 1 || y1 - y0 < 1) return;
  const l_uint32* data = pixGetData(gray);
  const l_int32 wpl = pixGetWpl(gray);
  int darkest = 255;
  for (l_int32 y = y0; y < y1; ++y) {
    const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (l_int32 x = x0; x < x1; ++x) darkest = std::min<int>(darkest, GET_DATA_BYTE(row, x));
  }
  if (darkest > 200) return;  // no ink worth the name: keep the engine's box
  const int level = 255 - (255 - darkest) / 4;
  l_int32 l = x1, t = y1, r = -1, b = -1;
  for (l_int32 y = y0; y < y1; ++y) {
    const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
    for (l_int32 x = x0; x < x1; ++x) {
      if (GET_DATA_BYTE(row, x) <= level) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
    }
  }
  if (r < l || b < t) return;
  const double left = l, top = t, right = r + 1, bottom = b + 1;
  line.box = {ocr_point{left, top}, ocr_point{right, top}, ocr_point{right, bottom},
              ocr_point{left, bottom}};
}

}  // namespace dxa
