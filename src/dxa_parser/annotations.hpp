// OCR lines as positioned texts, label matching despite OCR noise, and the table cell lookup.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// One OCR line kept for extraction. A match made in substring mode is a copy that carries the
// target label as `desc` (and possibly a synthetic `cx`).
struct annotation {
  std::string desc;  // trimmed text, never empty
  double cx = 0;
  double cy = 0;
  std::array<double, 4> bbox{};  // left, right, top, bottom
};

// A row record of the cell lookup: only its centre counts (synthetic rows have nothing else).
struct position {
  double cx = 0;
  double cy = 0;
};

inline position centre_of(const annotation& a) { return {a.cx, a.cy}; }

// Lines with empty trimmed text or a confidence below 0.1 are dropped; the order is kept.
std::vector<annotation> parse_ocr_data(const std::vector<ocr_line>& results);

// ASCII letters and digits only, lower-cased.
std::string clean_text(std::string_view t);

// Ratcliff/Obershelp 2*M/T of `a` against `b` (not symmetric: ties prefer early blocks in `a`).
double similarity_ratio(std::string_view a, std::string_view b);

// At most one match per annotation, in the order of `anns`.
std::vector<annotation> find_all_matches(const std::vector<std::string>& targets,
                                         const std::vector<annotation>& anns,
                                         double min_ratio = 0.75, bool allow_substring = false,
                                         bool shift_cx = true);

// The column header that belongs to the row at `row`, or nothing when `cols` is empty.
std::optional<annotation> get_nearest_col(const std::vector<annotation>& cols, position row);

// Text of the annotation nearest to where the row and the column cross, or nothing.
std::optional<std::string> find_intersection(const std::optional<position>& r_ann,
                                             const std::optional<annotation>& c_ann,
                                             const std::vector<annotation>& anns);

}  // namespace dxa
