// Number texts: the shortest decimal form that reads back to the same double.
#pragma once

#include <string>

namespace dxa {

// Shortest round-trip text with ".0" for whole values; exponent form below 1e-4 and from
// 1e16 in magnitude ("1e-05", "1e+16"). -0.0 gives "-0.0"; NaN "nan", infinities "inf"/"-inf".
std::string format_number(double v);

// Correct decimal rounding of the exact double to three places, ties to even (0.0625 -> 0.062).
double round3(double v);

// Reads a whole text as a decimal number the way the numeric repair accepts it: an optional
// single leading "-", ASCII digits with at most one ".", at least one digit. Nothing otherwise.
bool parse_plain_decimal(const std::string& s, double& out);

}  // namespace dxa
