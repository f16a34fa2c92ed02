// One captured page becomes its page result: the JSON text of its items, or nothing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// A page as the pipeline receives it: captured pixels, or a recorded OCR result standing in
// for the engine's run over them.
struct page_input {
  std::variant<rgb_image, std::vector<ocr_line>> content;
  std::string name;  // for messages: the file it came from, or "page N"
};

// Runs the engine over the image and extracts the page result. `debug_dir`: where the
// page's trace goes, or nothing for no trace.
std::optional<std::string> process_dxa_image(const rgb_image& img,
                                             const std::optional<std::filesystem::path>& debug_dir);

// The same extraction over a recorded engine result (its trace is the summary alone).
std::optional<std::string> process_dxa_lines(const std::vector<ocr_line>& lines,
                                             const std::optional<std::filesystem::path>& debug_dir);

std::optional<std::string> process_page(const page_input& page,
                                        const std::optional<std::filesystem::path>& debug_dir);

// Reads an image file or a recorded OCR result; throws bad_input_error.
page_input load_page(const std::filesystem::path& path);

}  // namespace dxa
