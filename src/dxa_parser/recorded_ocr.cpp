/*
 * Turns the JSON text of a recorded OCR result into ocr_line values and back, and tells by file
 * name whether a path holds such a recording. Reading goes from file to text to parsed document,
 * then line by line through the shape and number checks. Every fault found on the way ends in a
 * bad_input_error, so a caller gets either the full list or nothing. Writing keeps the same
 * nesting, so its output has the shape the parser asks for.
 */
#include "dxa_parser/recorded_ocr.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "common/errors.hpp"
#include "common/files.hpp"
#include "common/json_text.hpp"
#include "common/number_text.hpp"

namespace dxa {

namespace {

// Never returns, so the checks below can use a value right after testing it, without an else
// branch.
[[noreturn]] void refuse(const std::string& source, const std::string& fault) {
  throw bad_input_error("recorded OCR result '" + source + "': " + fault);
}

std::string type_name(const ordered_json& v) {
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_boolean()) return "a boolean";
  if (v.is_null()) return "null";
  if (v.is_array()) return "an array";
  return "an object";
}

double finite_number(const ordered_json& v, const std::string& source, const std::string& where) {
  if (!v.is_number()) refuse(source, where + " is " + type_name(v) + ", not a number");
  const double d = v.get<double>();
  if (!std::isfinite(d)) refuse(source, where + " is not a finite number");
  return d;
}

// No capture is a billion pixels across. Beyond that, centres, distances and the integer row
// bands of the extraction overflow, so such a recording is refused here, where it comes in.
constexpr double max_coordinate = 1e9;

// The limit applies to the magnitude: -5 and exactly 1e9 pass, 1000000001 is refused.
double pixel_coordinate(const ordered_json& v, const std::string& source, const std::string& where) {
  const double d = finite_number(v, source, where);
  if (std::fabs(d) > max_coordinate)
    refuse(source, where + " is " + format_number(d) + ", outside any image (more than 1e9 pixels)");
  return d;
}

}  // namespace

std::vector<ocr_line> parse_recorded_ocr(const std::string& text, const std::string& source) {
  // all_of is also true for a text of no characters, so zero bytes and mere whitespace get the
  // same message instead of a JSON syntax error. The unsigned char parameter matters because
  // isspace is undefined for negative values.
  if (std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }))
    refuse(source, "the file is empty");
  ordered_json doc;
  try {
    doc = ordered_json::parse(text);
  } catch (const ordered_json::exception& e) {
    refuse(source, std::string("not valid JSON (") + e.what() + ")");
  }
  if (!doc.is_array()) refuse(source, "expected a JSON array of OCR lines, found " + type_name(doc));

  std::vector<ocr_line> lines;
  lines.reserve(doc.size());
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const ordered_json& item = doc[i];
    const std::string where = "line " + std::to_string(i + 1);
    if (!item.is_array() || item.size() != 3)
      refuse(source, where + " is not [corner points, text, confidence]");
    const ordered_json& box = item[0];
    if (!box.is_array() || box.size() != 4)
      refuse(source, where + ": the corner points are not four [x, y] pairs");
    ocr_line line;
    for (std::size_t k = 0; k < 4; ++k) {
      const ordered_json& pt = box[k];
      if (!pt.is_array() || pt.size() != 2)
        refuse(source, where + ": the corner points are not four [x, y] pairs");
      const std::string corner = where + ", corner " + std::to_string(k + 1);
      line.box[k].x = pixel_coordinate(pt[0], source, corner + " x");
      line.box[k].y = pixel_coordinate(pt[1], source, corner + " y");
    }
    if (!item[1].is_string()) refuse(source, where + ": the text is " + type_name(item[1]) + ", not a string");
    line.text = item[1].get<std::string>();
    // Confidence only has to be finite; no range is enforced here.
    line.confidence = finite_number(item[2], source, where + ": the confidence");
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<ocr_line> read_recorded_ocr(const std::filesystem::path& path) {
  std::string text;
  try {
    text = read_file(path);
  } catch (const std::runtime_error& e) {
    // A read failure becomes the same exception type as a bad recording, with its message kept.
    // Parsing stays outside this try, so its refusals leave as thrown.
    throw bad_input_error(e.what());
  }
  return parse_recorded_ocr(text, path.string());
}

std::string recorded_ocr_text(const std::vector<ocr_line>& lines) {
  // One line of the engine per text line keeps recordings readable and diffable.
  if (lines.empty()) return "[]";
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const ocr_line& l = lines[i];
    // Opens the line and its corner list; each corner adds its own bracket, giving [[[x, y], ...
    // as the parser expects. The comma goes before every line but the first, so none trails.
    out += i ? ",\n  [[" : "\n  [[";
    for (std::size_t k = 0; k < 4; ++k) {
      if (k) out += ", ";
      out += "[" + format_number(l.box[k].x) + ", " + format_number(l.box[k].y) + "]";
    }
    out += "], " + to_json_text(ordered_json(l.text)) + ", " + format_number(l.confidence) + "]";
  }
  out += "\n]";
  return out;
}

bool is_recorded_ocr_path(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  // Without this check the unsigned size() - 5 would wrap around for a shorter name, and substr
  // would throw.
  if (name.size() < 5) return false;
  std::string tail = name.substr(name.size() - 5);
  // Case is ignored, so both "a.ocr.json" and "A.JSON" count.
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".json";
}

}  // namespace dxa
