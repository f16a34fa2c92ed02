// A capture session from page result texts: the input is one or more page results separated
// by a line "===". Each is read as the worker reads it, merged, and the final list becomes the
// report (built-in template, in a scratch directory) and the clipboard's JSON dump.
// Malformed JSON and elements that are not objects are refused before the merge, as the worker
// refuses them. From there on, a damaged item may only end the run with a clear error of ours;
// an exception of the JSON library (no file, no field named), a template error on the built-in
// template, a crash or a sanitizer report is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/json_text.hpp"
#include "main/merge.hpp"
#include "report_generator/report.hpp"

namespace {

[[noreturn]] void fault(const std::string& what) {
  std::fprintf(stderr, "merge_report_fuzz: %s\n", what.c_str());
  std::abort();
}

const std::filesystem::path& template_path() {
  static const std::filesystem::path path = [] {
    auto dir = std::filesystem::temp_directory_path() /
               ("merge_report_fuzz." + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / "report_macro.txt";
  }();
  return path;
}

std::vector<std::string> split_pages(const std::string& input) {
  std::vector<std::string> pages;
  const std::string sep = "\n===\n";
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = input.find(sep, from);
    pages.push_back(input.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + sep.size();
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  dxa::merged_results all_results;
  bool overwritten = false;
  int page_index = 0;
  std::size_t objects_in = 0;
  for (const std::string& text : split_pages(input)) {
    dxa::ordered_json parsed;
    try {
      parsed = dxa::parse_json_text(text, "fuzz page");
    } catch (const std::runtime_error&) {
      ++page_index;
      continue;
    }
    if (!parsed.is_array()) { ++page_index; continue; }
    std::vector<dxa::dxa_item> items;
    bool objects = true;
    for (auto& e : parsed) {
      if (!e.is_object()) objects = false;
      items.push_back(e);
    }
    if (!objects) { ++page_index; continue; }
    objects_in += items.size();
    try {
      dxa::merge_page_items(all_results, overwritten, page_index, std::move(items));
    } catch (const nlohmann::json::exception& e) {
      fault(std::string("merge leaked a JSON library error: ") + e.what());
    } catch (const std::exception&) {
      return 0;  // a clear error of ours: the worker logs and notifies it
    }
    ++page_index;
  }
  if (all_results.empty()) return 0;

  const std::vector<dxa::dxa_item> final_list = all_results.final_list();
  if (final_list.size() > objects_in) fault("final list longer than the items merged");
  for (const auto& item : final_list) {
    auto body = item.find("BodyPart");
    if (body == item.end() || body->is_null()) fault("final list holds an item without BodyPart");
    if (*body == "GLOBAL_PAGE") continue;
    auto row = item.find("TargetRow");
    if (row == item.end() || !row->is_string()) fault("merged item without a text TargetRow");
  }
  std::string report;
  try {
    report = dxa::build_report(final_list, template_path());
  } catch (const dxa::template_syntax_error& e) {
    fault("built-in template failed to compile: " + e.message());
  } catch (const nlohmann::json::exception& e) {
    fault(std::string("report leaked a JSON library error: ") + e.what());
  } catch (const std::exception&) {
    return 0;
  }
  if (report.rfind("EXAM: BONE MINERAL DENSITOMETRY\n", 0) != 0)
    fault("report does not start with the built-in template's first line");

  dxa::ordered_json dump = dxa::ordered_json::array();
  for (const auto& item : final_list) dump.push_back(item);
  try {
    (void)dxa::to_json_text(dump);
  } catch (const nlohmann::json::exception& e) {
    fault(std::string("JSON dump leaked a JSON library error: ") + e.what());
  } catch (const std::exception&) {
  }
  return 0;
}
