// The Tesseract engine behind get_reader(), with the knobs that the tests and the benchmark
// turn to measure each preparation step.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

struct ocr_options {
  double scale = 0;           // recognition scale; 0 chooses it from the measured text height
  bool remove_rules = true;   // erase table grid lines before recognition
  bool invert_dark = true;    // turn light-on-dark regions (title bars, dark rows) dark-on-light
  bool binarize = false;      // binarise before Tesseract; off (measured better) gives its LSTM
                              // the normalised grey levels
  bool reread_numbers = true; // re-read short numeric cells alone (keeps minus signs)
  bool reread_labels = true;  // re-read short labels that the page pass garbles
  bool check_glyphs = true;   // check number cells' minus signs and decimal points in the ink
  int page_seg_mode = 6;      // Tesseract page segmentation mode of the page pass (measured best)
  std::string debug_prefix;   // when set, the prepared page is written to {prefix}prepared.png
  bool debug_images = true;   // with a debug prefix: the images too, not only the decisions
};

// Creates a Tesseract 5 engine (English LSTM model, CPU, no direction classification) from
// `tessdata` (the folder holding eng.traineddata); without it, from TESSDATA_PREFIX when set,
// else from the system's tessdata. Throws ocr_unavailable_error when the model is missing.
std::unique_ptr<ocr_engine> make_tesseract_engine(
    const std::optional<std::filesystem::path>& tessdata = std::nullopt,
    const ocr_options& options = {});

}  // namespace dxa
