// Recorded OCR results (*.ocr.json): a page's engine result as a JSON array of lines, each
// [[[x,y],[x,y],[x,y],[x,y]], "text", confidence].
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// Throws bad_input_error naming `source` and the fault.
std::vector<ocr_line> parse_recorded_ocr(const std::string& text, const std::string& source);
std::vector<ocr_line> read_recorded_ocr(const std::filesystem::path& path);
std::string recorded_ocr_text(const std::vector<ocr_line>& lines);

// True when the path names a recorded OCR result rather than an image.
bool is_recorded_ocr_path(const std::filesystem::path& path);

}  // namespace dxa
