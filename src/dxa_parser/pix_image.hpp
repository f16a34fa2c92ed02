// Leptonica images for the page extraction: ownership and conversion from/to rgb_image.
#pragma once

#include <leptonica/allheaders.h>

#include <memory>

#include "dxa_parser/image.hpp"

namespace dxa {

struct pix_deleter {
  void operator()(PIX* p) const noexcept { pixDestroy(&p); }
};
using pix_ptr = std::unique_ptr<PIX, pix_deleter>;

// 32 bpp RGB Leptonica image of the pixels. Throws std::invalid_argument when the pixel buffer
// does not match the stated size, std::bad_alloc when Leptonica cannot allocate.
pix_ptr pix_from_rgb(const rgb_image& img);

// RGB pixels of any Leptonica image (any depth, colormap or alpha, blended onto white).
// Returns nothing (empty image) when Leptonica cannot convert it.
rgb_image rgb_from_pix(PIX* pix);

// Leptonica prints its own error lines to stderr; every failure of ours becomes one clear
// exception instead, so its chatter is turned off (once, process-wide).
void quiet_leptonica();

}  // namespace dxa
