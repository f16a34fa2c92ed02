/*
 * Works on UTF-8 text by code point, with utf8proc supplying decoding, encoding, categories and
 * lower-casing. Trimming and lower-casing decode the whole text, change it and encode it again, so
 * they throw on malformed input. Counting and cutting look only at byte patterns and accept any
 * bytes. The functions keep no state.
 */
#include "common/text.hpp"

#include <stdexcept>
#include <utf8proc.h>

namespace dxa {

namespace {

// Decodes one code point at s[i]; returns its length, or 0 when malformed.
std::size_t decode_one(std::string_view s, std::size_t i, char32_t& cp) {
  utf8proc_int32_t c = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  // utf8proc returns a negative code for a malformed sequence; folding it into 0 gives both
  // callers one test, which they must make before advancing, since a step of 0 would never end.
  if (n <= 0) return 0;
  cp = static_cast<char32_t>(c);
  return static_cast<std::size_t>(n);
}

}  // namespace

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    auto n = decode_one(s, i, cp);
    if (n == 0) throw std::runtime_error("invalid UTF-8 at byte offset " + std::to_string(i));
    out.push_back(cp);
    i += n;
  }
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(cp), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : s) append_utf8(out, cp);
  return out;
}

std::optional<std::size_t> first_invalid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    auto n = decode_one(s, i, cp);
    if (n == 0) return i;
    i += n;
  }
  return std::nullopt;
}

bool is_unicode_space(char32_t cp) {
  if (cp >= 0x09 && cp <= 0x0D) return true;
  // This range counts the separator controls U+001C to U+001F along with the space.
  if (cp >= 0x1C && cp <= 0x20) return true;
  if (cp >= 0x2000 && cp <= 0x200A) return true;
  switch (cp) {
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
}

int decimal_digit_value(char32_t cp) {
  if (cp >= U'0' && cp <= U'9') return static_cast<int>(cp - U'0');
  if (cp < 0x80) return -1;
  auto* prop = utf8proc_get_property(static_cast<utf8proc_int32_t>(cp));
  if (prop->category != UTF8PROC_CATEGORY_ND) return -1;
  // Unicode encodes decimal digits in contiguous runs of ten, zero first, and adjacent runs
  // (the mathematical digits) are aligned, so the offset from the start of the whole
  // contiguous stretch of digits, modulo ten, is the value.
  char32_t zero = cp;
  while (zero > 0 &&
         utf8proc_get_property(static_cast<utf8proc_int32_t>(zero - 1))->category == UTF8PROC_CATEGORY_ND)
    --zero;
  // For U+0663 the run starts at U+0660, giving 3. For U+1D7D9 the stretch starts at U+1D7CE, so
  // the offset 11 modulo ten gives 1.
  return static_cast<int>((cp - zero) % 10);
}

std::string trim(std::string_view s) {
  // Decoding first matters because spaces such as U+00A0 take several bytes. In a text of nothing
  // but spaces the first loop stops at b == e, and the result is empty.
  auto u = decode_utf8(s);
  std::size_t b = 0, e = u.size();
  while (b < e && is_unicode_space(u[b])) ++b;
  while (e > b && is_unicode_space(u[e - 1])) --e;
  return encode_utf8(std::u32string_view(u).substr(b, e - b));
}

std::string to_lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t cp : decode_utf8(s))
    append_utf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp))));
  return out;
}

std::size_t code_point_count(std::string_view s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx, so counting the others counts characters: the two
  // bytes of "é" add one.
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string first_code_points(std::string_view s, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      // The cut waits for the lead byte of the character after the nth, so the nth keeps all its
      // bytes: "aéb" with n = 2 is cut at byte 3. A shorter text comes back whole.
      if (count == n) return std::string(s.substr(0, i));
      ++count;
    }
  }
  return std::string(s);
}

}  // namespace dxa
