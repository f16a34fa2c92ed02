// Captured page images: 8-bit RGB, rows from the top.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace dxa {

struct rgb_image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // height x width x 3, channels R, G, B
};

// Reads any format Leptonica reads (PNG, JPEG, BMP, TIFF, ...). Throws bad_input_error naming
// the file and the fault (missing, empty, not an image, damaged).
rgb_image load_image(const std::filesystem::path& path);

// Writes the image as PNG; throws std::runtime_error naming the path on failure.
void save_png(const rgb_image& img, const std::filesystem::path& path);

}  // namespace dxa
