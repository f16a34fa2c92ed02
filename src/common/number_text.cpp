/*
 * Converts doubles to decimal text and back through std::to_chars and std::from_chars, so the
 * result does not depend on the locale. The formatter splits the shortest scientific form into
 * sign, digits and exponent, then lays the digits out again in fixed or exponent notation. The
 * rounder goes through three-place text and reads it back, while the parser checks the characters
 * before it converts. The functions share no state.
 */
#include "common/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace dxa {

std::string format_number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[64];
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e[+-]XX
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  bool neg = sci[0] == '-';
  std::string body = neg ? sci.substr(1) : sci;
  auto epos = body.find('e');
  std::string mant = body.substr(0, epos);
  // atoi reads past the 'e' and takes the sign along: "e-05" gives -5.
  int exp = std::atoi(body.c_str() + epos + 1);
  std::string digits;
  for (char c : mant)
    if (c != '.') digits += c;
  std::string out = neg ? "-" : "";
  if (exp >= -4 && exp < 16) {
    // Fixed notation.
    if (exp < 0) {
      out += "0.";
      // 1.2e-04 has digits "12" and exp -4, so three zeros follow the point: "0.00012".
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out += digits;
    } else {
      std::size_t int_len = static_cast<std::size_t>(exp) + 1;
      if (digits.size() <= int_len) {
        out += digits;
        // 1.5e+03 has digits "15" and int_len 4, so two zeros pad it to "1500" before ".0".
        out.append(int_len - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, int_len);
        out += '.';
        out += digits.substr(int_len);
      }
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  char ebuf[16];
  std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  out += ebuf;
  return out;
}

double round3(double v) {
  if (!std::isfinite(v)) return v;
  // to_chars with a precision rounds the exact binary value correctly, ties to even, as
  // decimal rounding of the stored double requires; unlike printf it ignores the locale.
  char buf[512];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
  double out = 0;
  std::from_chars(buf, res.ptr, out);
  return out;
}

bool parse_plain_decimal(const std::string& s, double& out) {
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  bool digit = false;
  int points = 0;
  for (std::size_t j = i; j < s.size(); ++j) {
    char c = s[j];
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '.')
      ++points;
    else
      return false;
  }
  if (!digit || points > 1) return false;
  // from_chars wants a digit before the point: read "-.5" as "-0.5".
  std::string t;
  t.reserve(s.size() + 2);
  for (std::size_t j = 0; j < s.size(); ++j) {
    if (s[j] == '.' && (j == 0 || s[j - 1] == '-')) t += '0';
    t += s[j];
  }
  auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  // A number outside the range of double gives result_out_of_range: the function returns false and
  // leaves out unchanged.
  return r.ec == std::errc();
}

}  // namespace dxa
