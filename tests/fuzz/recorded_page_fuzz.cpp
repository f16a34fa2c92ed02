// A recorded OCR result read as the CLI reads a *.ocr.json file, then the whole page
// extraction over its lines, with and without a debug trace. A malformed recording may only be
// refused with bad_input_error; lines that were read may never make the extraction fail, and
// its page result must have the page result's shape and not depend on the trace.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "common/errors.hpp"
#include "common/json_text.hpp"
#include "dxa_parser/page.hpp"
#include "dxa_parser/recorded_ocr.hpp"

namespace {

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "recorded_page_fuzz: %s\n", what.c_str());
  std::abort();
}

const std::filesystem::path& debug_dir() {
  static const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                           ("recorded_page_fuzz." + std::to_string(::getpid()));
  return dir;
}

void check_shape(const std::string& result) {
  dxa::ordered_json parsed;
  try {
    parsed = dxa::parse_json_text(result, "page result");
  } catch (const std::exception& e) {
    fault(std::string("page result is not JSON: ") + e.what());
  }
  if (!parsed.is_array() || parsed.empty()) fault("page result is not a non-empty array");
  std::size_t globals = 0;
  for (const auto& item : parsed) {
    if (!item.is_object()) fault("page result holds a non-object");
    auto body = item.find("BodyPart");
    if (body == item.end() || !body->is_string()) fault("item without a text BodyPart");
    if (*body == "GLOBAL_PAGE") ++globals;
  }
  if (globals > 0 && parsed.size() != 1) fault("global page item mixed with other items");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<dxa::ocr_line> lines;
  try {
    lines = dxa::parse_recorded_ocr(text, "fuzz.ocr.json");
  } catch (const dxa::bad_input_error&) {
    return 0;
  }

  // What the writer writes, the reader reads back unchanged.
  try {
    const auto again = dxa::parse_recorded_ocr(dxa::recorded_ocr_text(lines), "rewritten");
    if (again.size() != lines.size()) fault("recording round trip changed the line count");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (again[i].text != lines[i].text || again[i].confidence != lines[i].confidence)
        fault("recording round trip changed a line");
      for (std::size_t k = 0; k < 4; ++k)
        if (again[i].box[k].x != lines[i].box[k].x || again[i].box[k].y != lines[i].box[k].y)
          fault("recording round trip changed a point");
    }
  } catch (const dxa::bad_input_error& e) {
    fault(std::string("recording written by us is refused: ") + e.what());
  }

  std::optional<std::string> plain, traced;
  try {
    plain = dxa::process_dxa_lines(lines, std::nullopt);
    traced = dxa::process_dxa_lines(lines, debug_dir());
  } catch (const std::exception& e) {
    fault(std::string("extraction failed on lines that were read: ") + e.what());
  }
  std::error_code ec;
  std::filesystem::remove_all(debug_dir(), ec);

  if (plain != traced) fault("page result depends on the debug trace");
  if (plain) check_shape(*plain);
  return 0;
}
