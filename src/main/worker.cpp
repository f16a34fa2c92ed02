/*
 * Turns captured pages into one merged report on the clipboard and maps each ending to a
 * worker_outcome. The pages pass one by one through extraction, JSON parsing and merging; the
 * final rows then feed both the report text and a JSON dump appended to it. Notifications, the
 * clipboard and template errors go out through the port, and exceptions raised on the way are
 * passed to report_failure.
 */
#include "main/worker.hpp"

#include <exception>
#include <stdexcept>

#include "common/files.hpp"
#include "common/json_text.hpp"
#include "common/text.hpp"
#include "main/merge.hpp"
#include "report_generator/report.hpp"

namespace dxa {

namespace {

// The page's items as the merge takes them; a page result of any other shape is a fault of
// the extraction and ends the run like any other error.
std::vector<dxa_item> parse_page_items(const std::string& text, const std::string& page_name) {
  ordered_json parsed = parse_json_text(text, "page result of " + page_name);
  if (!parsed.is_array())
    throw std::runtime_error("page result of " + page_name + " is not a JSON array");
  std::vector<dxa_item> items;
  items.reserve(parsed.size());
  for (auto& element : parsed) {
    if (!element.is_object())
      throw std::runtime_error("page result of " + page_name +
                               " holds an element that is not an object: " + element.dump());
    // Moves the element out of parsed, which is not read again.
    items.push_back(std::move(element));
  }
  return items;
}

std::string shortened(const std::string& message) {
  // Counts code points rather than bytes, so text outside ASCII is not cut short early.
  if (code_point_count(message) <= 200) return message;
  return first_code_points(message, 197) + "...";
}

worker_outcome report_failure(desktop_port& port, const worker_settings& settings,
                              const std::string& error_msg, worker_outcome outcome) {
  // The log takes the full message before the notification shows the shortened one. The outcome is
  // only passed through, so a handler can report and return in one statement.
  append_file(settings.error_log, to_platform_newlines(error_msg + "\n"));
  port.notify("Kelvora-DXA Error", "An error occurred: " + shortened(error_msg));
  return outcome;
}

}  // namespace

worker_outcome perform_ocr_worker(desktop_port& port, std::vector<page_input> captures,
                                  const worker_settings& settings) {
  port.notify("Processing", "Processing " + std::to_string(captures.size()) + " pages...");

  merged_results all_results;
  bool overwritten = false;
  try {
    for (std::size_t i = 0; i < captures.size(); ++i) {
      const auto page_result = process_page(captures[i], settings.debug_dir);
      // A page without data is skipped but keeps its number: if the second of three is empty, the
      // others are merged as 0 and 2.
      if (!page_result || page_result->empty()) continue;
      merge_page_items(all_results, overwritten, static_cast<int>(i),
                       parse_page_items(*page_result, captures[i].name));
      // Waiting for the last capture limits the notice to one per run, however many pages overlap.
      if (overwritten && i + 1 == captures.size())
        port.notify("Kelvora-DXA Notice",
                    "Overlap found! Using the newest scan's data while preserving global "
                    "context.");
    }

    // Also the way out for an empty list of captures, since the loop then does not run.
    if (all_results.empty()) {
      port.notify("Kelvora-DXA Warning", "No DXA report data was found.");
      return worker_outcome::no_data;
    }

    const std::vector<dxa_item> final_list = all_results.final_list();
    std::string report_text;
    // The inner try catches a template error before the outer handlers could log it as a failure.
    // The clipboard is still untouched at that point.
    try {
      report_text = build_report(final_list, settings.template_file);
    } catch (const template_syntax_error& e) {
      // The UI thread asks whether to restore the default template; nothing else happens here.
      port.post_template_error(e);
      return worker_outcome::template_error;
    }

    ordered_json dump = ordered_json::array();
    for (const auto& item : final_list) dump.push_back(item);
    // The whole payload is built before the clipboard is touched, so an error up to here leaves
    // the user's old contents in place.
    const std::string clipboard_payload =
        report_text + "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n" + to_json_text(dump);
    port.set_clipboard(clipboard_payload);
    // Comes after set_clipboard, so a throw there is reported as a failure and not announced as a
    // success.
    port.notify("Kelvora-DXA Success", "Merged DXA Report (" + std::to_string(final_list.size()) +
                                           " rows) copied to clipboard!");
    return worker_outcome::success;
  } catch (const ocr_unavailable_error& e) {
    // Handlers are tried in order, so this one has to stand before the general one to return its
    // own outcome.
    return report_failure(port, settings, e.what(), worker_outcome::engine_unavailable);
  } catch (const std::exception& e) {
    return report_failure(port, settings, e.what(), worker_outcome::failure);
  } catch (...) {
    // An exception of another type offers no what() to read, hence the fixed text.
    return report_failure(port, settings, "unknown error", worker_outcome::failure);
  }
}

}  // namespace dxa
