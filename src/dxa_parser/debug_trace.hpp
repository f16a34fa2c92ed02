// The page debug trace: the raw capture, the capture with the OCR lines drawn on it, and the
// summary of the extraction decisions, all named after the second in which the page started.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// Local time "%Y%m%d_%H%M%S".
std::string local_timestamp();

// Claims a file stem for one page's trace in `dir` (which must exist): `ts` itself when free,
// else "{ts}-2", "{ts}-3", ... (a hyphen: "{ts}_2_1_raw.png" would read like a file of "{ts}").
// A stem is taken by creating its (still empty) summary file
// exclusively, so two calls never share one, and a stem any of whose files already exists is
// passed over. Throws naming the path when a file cannot be created.
std::string claim_trace_stem(const std::filesystem::path& dir, const std::string& ts);

// An RGB copy of `img` with every line that becomes an annotation outlined in red and its text
// written in red 12 px above its first corner (clamped to the top edge).
rgb_image draw_annotated(const rgb_image& img, const std::vector<ocr_line>& lines);

// The log lines joined by line breaks in the platform's form, none after the last.
std::string summary_text(const std::vector<std::string>& log);

// One call's trace. Without a directory it still collects the lines that are always appended
// (they are simply never written).
class debug_trace {
 public:
  // Takes the timestamp; with a directory also creates it and claims the stem.
  explicit debug_trace(const std::optional<std::filesystem::path>& dir);
  ~debug_trace();
  debug_trace(const debug_trace&) = delete;
  debug_trace& operator=(const debug_trace&) = delete;

  bool on() const { return dir_.has_value(); }
  const std::string& ts() const { return ts_; }
  const std::string& stem() const { return stem_; }
  std::filesystem::path file(const std::string& suffix) const;  // dir / (stem + suffix)

  // Lines that appear only in a written trace.
  void debug(std::string line) {
    if (on()) log_.push_back(std::move(line));
  }
  void always(std::string line) { log_.push_back(std::move(line)); }
  const std::vector<std::string>& log() const { return log_; }

  void save_raw(const rgb_image& img);
  void save_annotated(const rgb_image& img, const std::vector<ocr_line>& lines);

  // The one exit: writes the summary and hands the result back unchanged.
  std::optional<std::string> finish(std::optional<std::string> result);

 private:
  std::optional<std::filesystem::path> dir_;
  std::string ts_;
  std::string stem_;
  std::vector<std::string> log_;
  bool finished_ = false;
};

}  // namespace dxa
