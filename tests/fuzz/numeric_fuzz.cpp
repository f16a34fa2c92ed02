// Numeric repair of one cell text. The first byte picks the field name, the rest is the cell.
// The repair has no error of its own: on any text it reading as UTF-8 (every OCR and recorded
// text is) it returns nothing or a finite value already rounded to three decimals and inside
// its field's range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/number_text.hpp"
#include "common/text.hpp"
#include "dxa_parser/numeric.hpp"

namespace {

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "numeric_fuzz: %s\n", what.c_str());
  std::abort();
}

const char* const fields[] = {"BMD", "T-Score", "Z-Score", "Change", "bmd score change", "Other"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string field = fields[data[0] % (sizeof fields / sizeof fields[0])];
  const std::string cell(reinterpret_cast<const char*>(data + 1), size - 1);
  if (dxa::first_invalid_utf8(cell)) return 0;

  std::optional<double> v;
  try {
    v = dxa::fix_numeric_value(cell, field);
  } catch (const std::exception& e) {
    fault("repair raised an error: " + std::string(e.what()));
  }
  if (!v) return 0;
  if (!std::isfinite(*v)) fault("non-finite value " + dxa::format_number(*v));
  if (dxa::round3(*v) != *v) fault("value not rounded to three decimals: " + dxa::format_number(*v));
  const bool score = field.find("core") != std::string::npos;
  const bool change = field.find("hange") != std::string::npos;
  if (score && (*v < -6.0 || *v > 5.0)) fault("score out of range: " + dxa::format_number(*v));
  if (change && (*v < -50.0 || *v > 50.0)) fault("change out of range: " + dxa::format_number(*v));
  return 0;
}
