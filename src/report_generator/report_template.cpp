// The report template file and the entry points of the template engine.
#include "report_generator/report_template.hpp"

#include <atomic>
#include <random>
#include <system_error>
#include <thread>

#include "common/errors.hpp"
#include "common/files.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "report_generator/template_engine.hpp"

namespace fs = std::filesystem;

namespace dxa {

template_syntax_error::template_syntax_error(std::string message, int line)
    : std::runtime_error(message + " at line " + std::to_string(line)),
      message_(std::move(message)),
      line_(line) {}

namespace {

// A name beside `path` that no other thread or process uses at the same time.
fs::path staging_path(const fs::path& path) {
  static const auto process_salt = std::random_device{}();
  static std::atomic<unsigned> counter{0};
  auto p = path;
  p += ".new." + std::to_string(process_salt) + "." +
       std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 1000000) + "." +
       std::to_string(counter++);
  return p;
}

}  // namespace

bool ensure_report_template(const fs::path& path) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec))) return false;
  // The full text is staged beside the file and then linked into place: a link never
  // replaces an existing file, so a file that appears meanwhile (the user's, or another
  // worker's) is never overwritten, and no reader ever sees a partly written file.
  auto staged = staging_path(path);
  write_file_atomic(staged, to_platform_newlines(DEFAULT_TEMPLATE));
  fs::create_hard_link(staged, path, ec);
  bool created = !ec;
  if (ec && ec != std::errc::file_exists) {
    // File systems without hard links: rename after a fresh test; only the short gap
    // between the two is left unguarded.
    std::error_code ec2;
    if (!fs::exists(fs::symlink_status(path, ec2))) {
      fs::rename(staged, path, ec2);
      if (ec2) {
        std::error_code ignored;
        fs::remove(staged, ignored);
        throw std::runtime_error("cannot create '" + path.string() + "': " + ec2.message());
      }
      return true;
    }
  }
  std::error_code ignored;
  fs::remove(staged, ignored);
  return created;
}

void restore_report_template(const fs::path& path) {
  write_file_atomic(path, to_platform_newlines(DEFAULT_TEMPLATE));
}

std::string read_report_template(const fs::path& path) {
  std::string bytes = read_file(path);
  if (auto bad = first_invalid_utf8(bytes))
    throw bad_input_error(path.string() + ": not valid UTF-8 at byte offset " +
                          std::to_string(*bad));
  return normalize_newlines(bytes);
}

std::string load_report_template(const std::optional<fs::path>& path) {
  fs::path file = path ? *path : report_template_file();
  ensure_report_template(file);
  return read_report_template(file);
}

std::string render_report_template(const std::string& text, const report_context& context) {
  std::string source = normalize_newlines(text);
  if (!source.empty() && source.back() == '\n') source.pop_back();
  auto compiled = tmpl::compile_template(std::move(source));
  return tmpl::render_template(compiled, context);
}

}  // namespace dxa
