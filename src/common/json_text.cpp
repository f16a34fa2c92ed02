/*
 * Writes JSON values as indented, ASCII-only text and parses JSON text with errors that name its
 * source. Writing is one recursive walk that appends to a single string, passing the nesting level
 * down and keeping object keys in their stored order. Parsing is left to the JSON library, whose
 * exceptions are turned into std::runtime_error.
 */
#include "common/json_text.hpp"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "common/number_text.hpp"
#include "common/text.hpp"

namespace dxa {

namespace {

// Works on code points rather than bytes, so a multi-byte character becomes one escape. The
// `continue` in each short-escape case moves on to the next character and skips the general
// handling below the switch.
void write_string(std::string& out, const std::string& s) {
  out += '"';
  for (char32_t cp : decode_utf8(s)) {
    switch (cp) {
      case U'"': out += "\\\""; continue;
      case U'\\': out += "\\\\"; continue;
      case U'\b': out += "\\b"; continue;
      case U'\f': out += "\\f"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\t': out += "\\t"; continue;
      default: break;
    }
    // The longest escape is a surrogate pair: 12 characters and the terminator, 13 bytes.
    char buf[16];
    if (cp >= 0x20 && cp <= 0x7E) {
      out += static_cast<char>(cp);
    } else if (cp > 0xFFFF) {
      char32_t v = cp - 0x10000;
      std::snprintf(buf, sizeof buf, "\\u%04x\\u%04x", static_cast<unsigned>(0xD800 + (v >> 10)),
                    static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
      out += buf;
    } else {
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  out += '"';
}

// `level` is the depth of the value itself: its children are indented by 2 * (level + 1) spaces
// and its closing bracket by 2 * level. The opening bracket goes wherever the caller stopped, so a
// nested object starts on its key's line.
void write_value(std::string& out, const ordered_json& v, int level) {
  auto indent = [&](int l) {
    out += '\n';
    out.append(static_cast<std::size_t>(2 * l), ' ');
  };
  switch (v.type()) {
    case ordered_json::value_t::null: out += "null"; break;
    case ordered_json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case ordered_json::value_t::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    // Kept apart from signed integers so that values above the signed 64-bit maximum are not
    // turned negative.
    case ordered_json::value_t::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case ordered_json::value_t::number_float: {
      double d = v.get<double>();
      // JSON has no spelling for these; the conventional one keeps the dump readable.
      if (std::isnan(d)) out += "NaN";
      else if (std::isinf(d)) out += d < 0 ? "-Infinity" : "Infinity";
      else out += format_number(d);
      break;
    }
    case ordered_json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
    case ordered_json::value_t::array: {
      // Without this, an empty array would be split over two lines.
      if (v.empty()) { out += "[]"; break; }
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        indent(level + 1);
        write_value(out, e, level + 1);
      }
      indent(level);
      out += ']';
      break;
    }
    case ordered_json::value_t::object: {
      if (v.empty()) { out += "{}"; break; }
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ',';
        first = false;
        indent(level + 1);
        write_string(out, it.key());
        out += ": ";
        write_value(out, it.value(), level + 1);
      }
      indent(level);
      out += '}';
      break;
    }
    // Reached by the library's binary and discarded kinds, which have no JSON spelling.
    default: throw std::runtime_error("value cannot be written as JSON text");
  }
}

}  // namespace

std::string to_json_text(const ordered_json& value) {
  std::string out;
  write_value(out, value, 0);
  return out;
}

// `what` opens the error message. The library's exceptions do not derive from std::runtime_error,
// so without this conversion a caller that catches that type, as read_context does, would miss
// them.
ordered_json parse_json_text(const std::string& text, const std::string& what) {
  try {
    return ordered_json::parse(text);
  } catch (const ordered_json::exception& e) {
    throw std::runtime_error(what + ": not valid JSON: " + e.what());
  }
}

}  // namespace dxa
