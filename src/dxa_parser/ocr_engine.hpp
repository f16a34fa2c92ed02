// Access to the one OCR engine of the process.
#pragma once

#include <array>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "dxa_parser/image.hpp"

namespace dxa {

struct ocr_point {
  double x = 0;
  double y = 0;
};

// One recognised text line: four corner points in capture pixels, text, confidence 0-1.
struct ocr_line {
  std::array<ocr_point, 4> box{};
  std::string text;
  double confidence = 0;
};

// The engine's answer for one image: nothing or no lines means no text.
using ocr_result = std::optional<std::vector<ocr_line>>;

class ocr_engine {
 public:
  virtual ~ocr_engine() = default;
  // RGB pixels in, result lines out in reading order. Must be safe to call from any thread.
  virtual ocr_result recognize(const rgb_image& img) = 0;
};

// Raised when the engine's library or language model cannot be loaded.
class ocr_unavailable_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The process's engine, created on first call (Tesseract, CPU only). Writes its start-up line
// to the start-up stream. On failure nothing is stored, so a later call tries again.
ocr_engine& get_reader();

// Where get_reader() writes its start-up line (standard output unless changed; the CLI sends
// it to standard error so that standard output carries only the result).
void set_reader_startup_stream(std::ostream* out);

// Test seam: replaces the engine (a scripted engine returning recorded lines).
void install_reader(std::unique_ptr<ocr_engine> engine);

}  // namespace dxa
