// Template engine: compile and render arbitrary template texts against one fixed context.
// A syntax error is the only failure a template may cause; anything else (another exception,
// a crash, a sanitizer report, unbounded recursion) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "report_generator/report_template.hpp"

namespace {

const dxa::report_context& fixed_context() {
  static const dxa::report_context ctx = [] {
    dxa::report_context c;
    c["study_types"] = "proximal femur and lumbar spine";
    c["scanner"] = "GE Lunar";
    c["old_date"] = "February 1, 2022";
    c["frax_score"] = 14.0;
    c["overall_impression"] = "Osteoporosis";
    c["AXIAL_BMD"] = 0.963;
    c["AXIAL_T_SCORE"] = -1.2;
    c["AXIAL_CATEGORY"] = "osteopenia";
    c["AXIAL_PREV_CHANGE"] = 0.0;
    c["AXIAL_DIRECTION"] = "no change";
    c["FEMORAL_NECK_LEFT_BMD"] = 0.0;
    c["FEMORAL_NECK_LEFT_T_SCORE"] = "N/A";
    c["FEMORAL_NECK_LEFT_CATEGORY"] = "Unknown";
    c["RADIUS_BMD"] = nullptr;
    c["empty"] = "";
    c["markup"] = "<b>&amp;</b> {{ not_a_tag }}";
    return c;
  }();
  return ctx;
}

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "template_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string out;
  try {
    out = dxa::render_report_template(text, fixed_context());
  } catch (const dxa::template_syntax_error& e) {
    if (e.line() < 1) fault("syntax error line below 1");
    std::size_t lines = 1;
    for (char c : text) lines += (c == '\n' || c == '\r');
    if (static_cast<std::size_t>(e.line()) > lines) fault("syntax error line beyond the text");
    return 0;
  }
  // Text without any tag delimiter is copied unchanged, less one final line break.
  if (text.find_first_of("{\r") == std::string::npos) {
    std::string expect = text;
    if (!expect.empty() && expect.back() == '\n') expect.pop_back();
    if (out != expect) fault("plain text not copied unchanged");
  }
  return 0;
}
