// Glyph checks on number cells. At screen sizes a minus sign is a faint dash two or three
// pixels long and a decimal point a single grey pixel, and Tesseract drops or misnames them
// (a minus read as a quote, "0.596" read as "0596") however the cell is scaled. Both marks
// are plain to see in the pixels, so the text is checked against the cell's ink.
#pragma once

#include <leptonica/allheaders.h>

#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// `gray`: the page, 8 bpp, dark text on white, in the line's pixels. `left_limit`: how far
// left of the box a minus sign may be sought (the next cell's edge). When the line reads as
// a number, adds a minus sign or a decimal point that the ink shows and the text lacks,
// replacing any quote or dash that stood for the sign, and widens the box over the sign.
// Returns true when it changed the line.
bool check_number_glyphs(PIX* gray, ocr_line& line, double left_limit);

}  // namespace dxa
