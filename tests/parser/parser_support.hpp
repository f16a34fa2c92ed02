// Small builders for recorded OCR lines and pages, and a scripted OCR engine.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/json_text.hpp"
#include "common/text.hpp"
#include "dxa_parser/annotations.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/page.hpp"

namespace dxa::test {

// An upright box given by its edges.
inline ocr_line box_line(const std::string& text, double left, double top, double right, double bottom,
                         double conf = 0.95) {
  return {{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}}, text, conf};
}

// A line centred on (cx, cy), 10 px per character wide and 20 px high.
inline ocr_line cell(const std::string& text, double cx, double cy, double conf = 0.95) {
  const double w = 10.0 * static_cast<double>(code_point_count(text));
  return box_line(text, cx - w / 2, cy - 10, cx + w / 2, cy + 10, conf);
}

inline annotation ann(const std::string& text, double left, double right, double top, double bottom) {
  return {text, (left + right) / 2, (top + bottom) / 2, {left, right, top, bottom}};
}

inline annotation at(const std::string& text, double cx, double cy) { return {text, cx, cy, {cx, cx, cy, cy}}; }

// The page result parsed back, or nothing.
inline std::optional<ordered_json> page_json(const std::vector<ocr_line>& lines) {
  auto text = process_dxa_lines(lines, std::nullopt);
  if (!text) return std::nullopt;
  return parse_json_text(*text, "page result");
}

// Returns the same recorded lines for every image.
class scripted_engine : public ocr_engine {
 public:
  explicit scripted_engine(ocr_result result) : result_(std::move(result)) {}
  ocr_result recognize(const rgb_image&) override { return result_; }

 private:
  ocr_result result_;
};

inline void script_engine(ocr_result result) {
  install_reader(std::make_unique<scripted_engine>(std::move(result)));
}

// A fresh directory under the system's temporary directory, removed afterwards.
class temp_dir_test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvora-parser-" + std::to_string(rd()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  static inline std::atomic<int> counter_{0};
};

// White RGB image.
inline rgb_image white_image(int w, int h) {
  rgb_image img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<std::size_t>(w) * h * 3, 255);
  return img;
}

}  // namespace dxa::test
