// The extraction core shared by captured images and recorded OCR results, and the date
// reading it is built on.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxa_parser/annotations.hpp"
#include "dxa_parser/debug_trace.hpp"
#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

struct calendar_date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend auto operator<=>(const calendar_date&, const calendar_date&) = default;
  std::string text() const;  // "%Y-%m-%d", zero-padded
};

// A date written on the page and the annotation (index into the page's annotations) holding it.
struct found_date {
  calendar_date date;
  std::size_t ann = 0;
};

// Every valid calendar date written in `text`, left to right: d/m/y or m/d/y with "/" or "-",
// month first when both readings are valid; two-digit years are 20xx.
std::vector<calendar_date> dates_in_text(std::string_view text);

// The exam dates of the page in OCR order. Birth dates are left out: a date is one when its own
// annotation, or the label nearest to its left on the same line, says "birth" or "dob".
std::vector<found_date> find_table_dates(const std::vector<annotation>& anns);

// From the engine's lines (at least one) to the page result; appends the trace's log lines.
std::optional<std::string> extract_page(const std::vector<ocr_line>& lines, debug_trace& trace);

}  // namespace dxa
