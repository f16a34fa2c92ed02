#include "dxa_parser/ocr_preprocess.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace dxa {

namespace {

pix_ptr checked(PIX* pix, const char* step) {
  if (!pix) throw std::runtime_error(std::string("OCR image preparation failed: ") + step);
  return pix_ptr(pix);
}

// Grey level below which a pixel counts as dark when looking for dark backgrounds.
constexpr int dark_level = 165;
// Dark text is what stays below this level once the background is normalised to white.
constexpr int ink_level = 170;
// Grid lines are sought down to this level: light grey rules are common.
constexpr int rule_level = 225;
// A dark background is a region with a solid core at least this many pixels square: text
// strokes at screen sizes are thinner, so dark text alone never forms one.
constexpr int dark_core_size = 7;
// A dark region this many pixels wide and high or more may be a scan image: no table cell or
// title bar is that high.
constexpr int picture_size = 60;
// Light blobs at least this wide and high are no glyph (glyphs are at most 24 px high here).
constexpr int picture_blob = 30;
// Recognition glyph height: Tesseract reads minus signs and decimal points reliably once the
// digits are about this tall.
constexpr double target_text_height = 30.0;

}  // namespace

double recognition_scale(double text_height) {
  if (text_height <= 0) return 3.0;
  return std::clamp(target_text_height / text_height, 1.0, 6.0);
}

double measure_text_height(PIX* gray) {
  pix_ptr ink = checked(pixThresholdToBinary(gray, ink_level), "threshold for text height");
  BOXA* boxes = pixConnCompBB(ink.get(), 8);
  if (!boxes) return 0;
  std::vector<int> heights;
  const l_int32 n = boxaGetCount(boxes);
  for (l_int32 i = 0; i < n; ++i) {
    l_int32 x = 0, y = 0, w = 0, h = 0;
    boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
    // Glyph-like components only: not specks, rules, or blocks.
    if (h >= 5 && h <= 64 && w <= 3 * h) heights.push_back(h);
  }
  boxaDestroy(&boxes);
  if (heights.empty()) return 0;
  // Digits and capitals dominate tables; the upper part of the distribution is their height,
  // not that of lower-case letters or punctuation.
  const std::size_t k = heights.size() * 7 / 10;
  std::nth_element(heights.begin(), heights.begin() + static_cast<std::ptrdiff_t>(k),
                   heights.end());
  return heights[k];
}

namespace {

// Whether most of the light part of a dark region's box lies in blobs larger than any glyph
// (a bone, a shaded chart), not in glyph-sized strokes as text on a dark panel does.
bool light_part_is_picture(PIX* gray, l_int32 bx, l_int32 by, l_int32 bw, l_int32 bh,
                           int median) {
  BOX* box = boxCreate(bx, by, bw, bh);
  pix_ptr crop(pixClipRectangle(gray, box, nullptr));
  boxDestroy(&box);
  if (!crop) return false;
  // Light on dark: pixels above the threshold are foreground once inverted.
  pix_ptr inverted = checked(pixInvert(nullptr, crop.get()), "picture test");
  pix_ptr light = checked(
      pixThresholdToBinary(inverted.get(), std::clamp(255 - (median + 60), 1, 255)),
      "picture threshold");
  pix_ptr big = checked(pixSelectBySize(light.get(), picture_blob, picture_blob, 8,
                                        L_SELECT_IF_BOTH, L_SELECT_IF_GTE, nullptr),
                        "picture blobs");
  l_int32 all = 0, in_blobs = 0;
  pixCountPixels(light.get(), &all, nullptr);
  pixCountPixels(big.get(), &in_blobs, nullptr);
  return all > 0 && 2 * in_blobs >= all;
}

}  // namespace

int invert_dark_regions(PIX* gray, int* blanked) {
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  pix_ptr dark = checked(pixThresholdToBinary(gray, dark_level), "dark threshold");
  pix_ptr core = checked(pixOpenBrick(nullptr, dark.get(), dark_core_size, dark_core_size),
                         "dark core");
  l_int32 no_core = 0;
  pixZero(core.get(), &no_core);
  if (no_core) return 0;
  // The region is the dark area grown back from its cores (4-connected, so that dark text
  // close to a bar stays apart from it), with its light glyphs (the holes it encloses) added.
  // Never the light page that a dark frame encloses.
  // Grown within the dark pixels less their thin strokes, so that grid lines touching a dark
  // row do not join the whole table to it.
  pix_ptr solid = checked(pixOpenBrick(nullptr, dark.get(), 3, 3), "dark region body");
  pix_ptr region = checked(pixSeedfillBinary(nullptr, core.get(), solid.get(), 4),
                           "dark region fill");
  // Holes too big to be text: light panels framed by a dark one, never inverted.
  pix_ptr big_holes;
  pix_ptr text_holes;
  {
    pix_ptr holes = checked(pixHolesByFilling(region.get(), 8), "dark region holes");
    // Text-high holes only, however long: a line of light text is one wide hole once the
    // thin dark gaps between its glyphs are opened away.
    const l_int32 max_hole = std::max<l_int32>(48, std::min(width, height) / 4);
    pix_ptr small = checked(pixSelectBySize(holes.get(), 0, max_hole, 8, L_SELECT_HEIGHT,
                                            L_SELECT_IF_LT, nullptr),
                            "dark region hole sizes");
    big_holes = checked(pixSubtract(nullptr, holes.get(), small.get()), "dark region panels");
    pixOr(region.get(), region.get(), small.get());
    text_holes = std::move(small);
  }

  PIXA* parts = nullptr;
  BOXA* boxes = pixConnComp(region.get(), &parts, 8);
  if (!boxes || !parts) {
    boxaDestroy(&boxes);
    pixaDestroy(&parts);
    throw std::runtime_error("OCR image preparation failed: dark region components");
  }
  l_uint32* gdata = pixGetData(gray);
  const l_int32 gwpl = pixGetWpl(gray);
  int inverted = 0;
  const l_int32 n = pixaGetCount(parts);
  for (l_int32 i = 0; i < n; ++i) {
    l_int32 bx = 0, by = 0, bw = 0, bh = 0;
    pixaGetBoxGeometry(parts, i, &bx, &by, &bw, &bh);
    PIX* mask = pixaGetPix(parts, i, L_CLONE);
    const l_uint32* mdata = pixGetData(mask);
    const l_int32 mwpl = pixGetWpl(mask);
    std::array<long, 256> hist{};
    long total = 0;
    for (l_int32 y = 0; y < bh; ++y) {
      const l_uint32* mline = mdata + static_cast<std::ptrdiff_t>(y) * mwpl;
      const l_uint32* gline = gdata + static_cast<std::ptrdiff_t>(by + y) * gwpl;
      for (l_int32 x = 0; x < bw; ++x) {
        if (GET_DATA_BIT(mline, x)) {
          ++hist[GET_DATA_BYTE(gline, bx + x)];
          ++total;
        }
      }
    }
    // The region's own level is its median; text in it is either much lighter or much darker.
    long seen = 0;
    int median = 0;
    while (median < 255 && (seen += hist[median]) * 2 < total) ++median;
    long lighter = 0, darker = 0;
    for (int v = 0; v < 256; ++v) {
      if (v > median + 60) lighter += hist[v];
      if (v < median - 60) darker += hist[v];
    }
    // A bold dark glyph ("M" of a bold "BMD" header) has a solid core as a dark bar has, but
    // is glyph-sized and encloses no light text; its anti-aliased edge is all that is
    // lighter, and inverting it erases the glyph.
    long enclosed = 0;
    {
      const l_uint32* tdata = pixGetData(text_holes.get());
      const l_int32 twpl = pixGetWpl(text_holes.get());
      for (l_int32 y = 0; y < bh && enclosed == 0; ++y) {
        const l_uint32* tline = tdata + static_cast<std::ptrdiff_t>(by + y) * twpl;
        const l_uint32* mline = mdata + static_cast<std::ptrdiff_t>(y) * mwpl;
        for (l_int32 x = 0; x < bw; ++x) {
          if (GET_DATA_BIT(mline, x) && GET_DATA_BIT(tline, bx + x)) {
            ++enclosed;
            break;
          }
        }
      }
    }
    const bool glyph_like = enclosed == 0 && bw < 2 * bh && bh < 48;
    // A scan image (a bone on black, a shaded chart) is dark and large, but its light part
    // is grey tissue, not the near-white of text on a bar. Tesseract finds dozens of "words"
    // in it, each costing time and some passing for labels ("13" for "1/3"): it is blanked.
    long grey = 0, white = 0;
    for (int v = 0; v < 256; ++v) {
      if (v > median + 30 && v < 200) grey += hist[v];
      if (v >= 200) white += hist[v];
    }
    if (bw >= picture_size && bh >= picture_size && white * 50 < total && grey * 10 >= total &&
        3L * bw * bh <= static_cast<long>(width) * height &&
        light_part_is_picture(gray, bx, by, bw, bh, median)) {
      const bool box_like = 2 * total >= static_cast<long>(bw) * bh;
      for (l_int32 y = 0; y < bh; ++y) {
        const l_uint32* mline = mdata + static_cast<std::ptrdiff_t>(y) * mwpl;
        l_uint32* gline = gdata + static_cast<std::ptrdiff_t>(by + y) * gwpl;
        for (l_int32 x = 0; x < bw; ++x) {
          if (box_like || GET_DATA_BIT(mline, x)) SET_DATA_BYTE(gline, bx + x, 255);
        }
      }
      if (blanked) ++*blanked;
      pixDestroy(&mask);
      continue;
    }
    if (median < dark_level && lighter > darker && !glyph_like) {
      // A bar or strip fills its box: the whole box is turned, so that light glyphs touching
      // its edge (a descender on a tight strip) are not left out as they are of the mask.
      long panel = 0;
      const l_uint32* hdata = pixGetData(big_holes.get());
      const l_int32 hwpl = pixGetWpl(big_holes.get());
      for (l_int32 y = 0; y < bh; ++y) {
        const l_uint32* hline = hdata + static_cast<std::ptrdiff_t>(by + y) * hwpl;
        for (l_int32 x = 0; x < bw; ++x) panel += GET_DATA_BIT(hline, bx + x) ? 1 : 0;
      }
      const bool box_like = static_cast<double>(total + panel) >= 0.9 * bw * bh;
      for (l_int32 y = 0; y < bh; ++y) {
        const l_uint32* mline = mdata + static_cast<std::ptrdiff_t>(y) * mwpl;
        const l_uint32* hline = hdata + static_cast<std::ptrdiff_t>(by + y) * hwpl;
        l_uint32* gline = gdata + static_cast<std::ptrdiff_t>(by + y) * gwpl;
        for (l_int32 x = 0; x < bw; ++x) {
          const bool in = box_like ? !GET_DATA_BIT(hline, bx + x) : GET_DATA_BIT(mline, x) != 0;
          if (in) SET_DATA_BYTE(gline, bx + x, 255 - GET_DATA_BYTE(gline, bx + x));
        }
      }
      ++inverted;
    }
    pixDestroy(&mask);
  }
  boxaDestroy(&boxes);
  pixaDestroy(&parts);
  return inverted;
}

namespace {

// Evens out shaded rows and headers: every pixel divided by its local background (a grey
// closing wider than any text stroke), so that the background becomes white everywhere.
pix_ptr normalize_background(PIX* gray) {
  pix_ptr background = checked(pixCloseGray(gray, 7, 7), "background estimate");
  const l_int32 width = pixGetWidth(gray), height = pixGetHeight(gray);
  pix_ptr out = checked(pixCreate(width, height, 8), "background normalisation");
  const l_uint32* g = pixGetData(gray);
  const l_uint32* b = pixGetData(background.get());
  l_uint32* o = pixGetData(out.get());
  const l_int32 wpl = pixGetWpl(gray);
  for (l_int32 y = 0; y < height; ++y) {
    const auto row = static_cast<std::ptrdiff_t>(y) * wpl;
    for (l_int32 x = 0; x < width; ++x) {
      const int gv = GET_DATA_BYTE(g + row, x);
      const int bv = std::max(1, static_cast<int>(GET_DATA_BYTE(b + row, x)));
      SET_DATA_BYTE(o + row, x, std::min(255, gv * 255 / bv));
    }
  }
  return out;
}

}  // namespace

std::vector<ocr_rule> erase_rules(PIX* gray, double text_height) {
  std::vector<ocr_rule> rules;
  const double th = text_height > 0 ? text_height : 10.0;
  pix_ptr ink = checked(pixThresholdToBinary(gray, ink_level), "threshold for rules");
  // Faint rules count too: Tesseract sees a light grey grid line in its grey input as "|".
  pix_ptr faint = checked(pixThresholdToBinary(gray, rule_level), "threshold for faint rules");
  // A rule is a run of ink far longer than any glyph stroke: horizontal ones longer than a
  // few glyph widths, vertical ones taller than a glyph with its ascender and descender. At
  // the faint level the glyphs of a bold word touch, so a faint horizontal rule must be as
  // long as a table cell is wide.
  const auto horizontal_length = static_cast<l_int32>(std::max(20.0, std::round(3 * th)));
  const auto faint_length = static_cast<l_int32>(std::max(100.0, std::round(10 * th)));
  const auto vertical_length = static_cast<l_int32>(std::max(15.0, std::round(1.8 * th)));
  pix_ptr horizontal = checked(pixOpenBrick(nullptr, ink.get(), horizontal_length, 1),
                               "horizontal rules");
  pix_ptr faint_horizontal = checked(pixOpenBrick(nullptr, faint.get(), faint_length, 1),
                                     "faint horizontal rules");
  pixOr(horizontal.get(), horizontal.get(), faint_horizontal.get());
  pix_ptr vertical = checked(pixOpenBrick(nullptr, faint.get(), 1, vertical_length),
                             "vertical rules");
  if (BOXA* boxes = pixConnCompBB(vertical.get(), 8)) {
    const l_int32 n = boxaGetCount(boxes);
    for (l_int32 i = 0; i < n; ++i) {
      l_int32 x = 0, y = 0, w = 0, h = 0;
      boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
      rules.push_back(ocr_rule{x + w / 2.0, static_cast<double>(y), static_cast<double>(y + h)});
    }
    boxaDestroy(&boxes);
  }
  pix_ptr lines = checked(pixOr(nullptr, horizontal.get(), vertical.get()), "rule mask");
  // Anti-aliased rules have a faint fringe; take it with them.
  pix_ptr grown = checked(pixDilateBrick(nullptr, lines.get(), 3, 3), "rule fringe");
  pixSetMasked(gray, grown.get(), 255);
  return rules;
}

prepared_page prepare_page(PIX* rgb, const ocr_options& options) {
  prepared_page out;
  pix_ptr gray = checked(pixConvertRGBToLuminance(rgb), "grey conversion");
  if (options.invert_dark) invert_dark_regions(gray.get());
  if (!options.debug_prefix.empty() && options.debug_images) {
    pixWrite((options.debug_prefix + "inverted.png").c_str(), gray.get(), IFF_PNG);
  }
  pix_ptr norm = normalize_background(gray.get());
  if (!options.debug_prefix.empty() && options.debug_images) {
    pixWrite((options.debug_prefix + "normalized.png").c_str(), norm.get(), IFF_PNG);
  }
  out.text_height = measure_text_height(norm.get());
  out.unruled = checked(pixCopy(nullptr, norm.get()), "copy before rule erasing");
  if (options.remove_rules) out.rules = erase_rules(norm.get(), out.text_height);
  out.scale = options.scale > 0 ? options.scale : recognition_scale(out.text_height);
  pix_ptr scaled = checked(pixScaleGrayLI(norm.get(), static_cast<l_float32>(out.scale),
                                          static_cast<l_float32>(out.scale)),
                           "scaling");
  if (options.binarize) {
    out.image = checked(pixThresholdToBinary(scaled.get(), ink_level), "binarisation");
  } else {
    out.image = std::move(scaled);
  }
  out.native = std::move(norm);
  if (!options.debug_prefix.empty() && options.debug_images) {
    pixWrite((options.debug_prefix + "prepared.png").c_str(), out.image.get(), IFF_PNG);
  }
  return out;
}

}  // namespace dxa
