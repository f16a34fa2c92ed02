// The report template: the built-in text, the file it lives in, and the template engine.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/json_text.hpp"

namespace dxa {

// The report context: a JSON object whose values are strings, numbers (doubles) or null.
using report_context = ordered_json;

// A template that does not compile: the engine's message and the 1-based line of the fault.
class template_syntax_error : public std::runtime_error {
 public:
  template_syntax_error(std::string message, int line);
  const std::string& message() const { return message_; }
  int line() const { return line_; }

 private:
  std::string message_;
  int line_;
};

extern const std::string DEFAULT_TEMPLATE;

// Creates `path` from DEFAULT_TEMPLATE (atomically, platform line ends) when nothing exists
// there. Returns true when it created the file.
bool ensure_report_template(const std::filesystem::path& path);

// Replaces the file's whole content with DEFAULT_TEMPLATE, atomically.
void restore_report_template(const std::filesystem::path& path);

// The text of an existing template file, checked and normalised as load_report_template does
// (never creates it). Throws bad_input_error "{path}: not valid UTF-8 at byte offset N".
std::string read_report_template(const std::filesystem::path& path);

// The template text of `path` (default: the program's report_macro.txt), created first when
// missing; every line break as one LF; a byte-order mark kept. Throws on unreadable or
// non-UTF-8 files, naming the file and the byte offset.
std::string load_report_template(const std::optional<std::filesystem::path>& path = std::nullopt);

// Compiles the whole text, then renders it with the context. Throws template_syntax_error.
std::string render_report_template(const std::string& text, const report_context& context);

}  // namespace dxa
