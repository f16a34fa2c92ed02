// UTF-8 text helpers: Unicode-aware trimming and lower-casing, code point counts.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace dxa {

// Decodes UTF-8; throws std::runtime_error on malformed input.
std::u32string decode_utf8(std::string_view s);
std::string encode_utf8(std::u32string_view s);
void append_utf8(std::string& out, char32_t cp);

// Byte offset of the first malformed UTF-8 sequence, or nothing when valid.
std::optional<std::size_t> first_invalid_utf8(std::string_view s);

// White space as Unicode defines it (the characters a text's ends are trimmed of).
bool is_unicode_space(char32_t cp);
// Unicode decimal digit value (0-9) of cp, or -1 when cp is not a decimal digit.
int decimal_digit_value(char32_t cp);

std::string trim(std::string_view s);
// Simple Unicode lower-casing, code point by code point.
std::string to_lower(std::string_view s);

std::size_t code_point_count(std::string_view s);
// The first n code points of s.
std::string first_code_points(std::string_view s, std::size_t n);

inline bool contains(std::string_view hay, std::string_view needle) {
  return hay.find(needle) != std::string_view::npos;
}

}  // namespace dxa
