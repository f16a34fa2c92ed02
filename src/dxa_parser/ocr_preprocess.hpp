// Image preparation before Tesseract. Screen tables are small anti-aliased text on shaded,
// ruled and partly dark backgrounds, which Tesseract reads badly as captured: it reads grid
// lines as glyphs, loses light text on dark bars to its global threshold, and drops minus
// signs and decimal points at 9-16 px. The preparation turns every region dark-on-light,
// evens out the background, erases grid lines and scales the text to a size Tesseract reads.
#pragma once

#include <string>
#include <vector>

#include "dxa_parser/ocr_lines.hpp"
#include "dxa_parser/ocr_tesseract.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {

struct prepared_page {
  pix_ptr image;                // 8 bpp, dark text on white, in recognition pixels
  pix_ptr native;               // the same before scaling, in capture pixels
  pix_ptr unruled;              // `native` before grid lines were erased: the eraser may take
                                // the stems of tall bold header glyphs for rules
  double scale = 1;             // recognition pixels per capture pixel
  std::vector<ocr_rule> rules;  // vertical grid lines, capture pixels
  double text_height = 0;       // measured typical glyph height, capture pixels (0: none found)
};

// Recognition scale for a measured glyph height (capture pixels; 0 when none was measured).
double recognition_scale(double text_height);

// `rgb`: the capture, 32 bpp.
prepared_page prepare_page(PIX* rgb, const ocr_options& options);

// Typical glyph height (capture pixels) of dark-on-light 8 bpp text; 0 when no glyph is found.
double measure_text_height(PIX* gray);

// Light-on-dark regions (title bars, dark header rows, selected rows) of an 8 bpp image are
// inverted in place; scan images (large dark regions whose light part is grey, as a bone on
// black is) are painted white. Returns how many regions were inverted; `blanked`, when
// given, is raised by the number of images painted out.
int invert_dark_regions(PIX* gray, int* blanked = nullptr);

// Finds horizontal and vertical grid lines in dark-on-light 8 bpp text, paints them white in
// place and returns the vertical ones.
std::vector<ocr_rule> erase_rules(PIX* gray, double text_height);

}  // namespace dxa
