#include "dxa_parser/numeric.hpp"

#include <cmath>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace dxa {

std::optional<double> fix_numeric_value(const std::optional<std::string>& val_str,
                                        const std::string& field) {
  if (!val_str || val_str->empty()) return std::nullopt;

  std::string s = *val_str;
  for (char& c : s) {
    if (c == ',') c = '.';
    else if (c == '~') c = '-';
  }
  s = trim(s);
  // Only the dashes that touch the end: "1.2 -" keeps its dash.
  while (!s.empty() && s.back() == '-') s.pop_back();
  s = trim(s);

  // Keep the original code points: the leading-zero test wants a literal "0", while
  // the conversion reads digits of every script by their value.
  std::u32string kept;
  for (char32_t cp : decode_utf8(s))
    if (cp == U'.' || cp == U'-' || decimal_digit_value(cp) >= 0) kept += cp;
  if (kept.empty() || kept == U"." || kept == U"-") return std::nullopt;

  // A lost decimal point after a leading zero: 0963 -> 0.963.
  const std::size_t z = kept[0] == U'-' ? 1 : 0;
  if (z + 1 < kept.size() && kept[z] == U'0' && decimal_digit_value(kept[z + 1]) >= 0)
    kept.insert(z + 1, 1, U'.');

  std::string clean_val_str;
  for (char32_t cp : kept) {
    const int d = decimal_digit_value(cp);
    clean_val_str += d >= 0 ? static_cast<char>('0' + d) : static_cast<char>(cp);
  }
  double v = 0;
  if (!parse_plain_decimal(clean_val_str, v)) return std::nullopt;

  const std::string f = to_lower(field);
  const bool is_score = contains(f, "score");
  const bool is_bmd = contains(f, "bmd");
  const bool is_change = contains(f, "change");

  // One division at a time: the intermediate roundings decide the last digit (12345 -> 1.235).
  if (is_score && std::fabs(v) > 9.9) {
    for (int i = 0; i < 4 && std::fabs(v) > 9.9; ++i) v /= 10;
  }
  if (is_bmd && v > 10) {
    for (int i = 0; i < 4; ++i) {
      v /= 10;
      if (v >= 0.1 && v <= 2.0) break;
    }
  }
  if (is_change) {
    const bool is_integer_ocr = clean_val_str.find('.') == std::string::npos;
    if (std::fabs(v) > 50 || (std::fabs(v) >= 10 && is_integer_ocr)) {
      const double candidate = round3(v / 10);
      if (candidate >= -50.0 && candidate <= 50.0) v = candidate;
    }
  }
  if (is_score && (v < -6.0 || v > 5.0)) return std::nullopt;
  if (is_change && (v < -50.0 || v > 50.0)) return std::nullopt;
  return round3(v);
}

}  // namespace dxa
