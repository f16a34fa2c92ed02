// The OCR worker of one capture session, written against the desktop port so that the tray
// program and the CLI only supply their side of it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dxa_parser/page.hpp"
#include "report_generator/report_template.hpp"

namespace dxa {

// What the worker needs from the desktop. The tray program marshals each call onto the GUI
// thread in order; the CLI writes to stdout/stderr; tests record.
class desktop_port {
 public:
  virtual ~desktop_port() = default;
  virtual void notify(const std::string& title, const std::string& text) = 0;
  virtual void set_clipboard(const std::string& text) = 0;
  // Hands a template syntax error to the UI thread (the TEMPLATE_ERROR command).
  virtual void post_template_error(const template_syntax_error& error) = 0;
};

struct worker_settings {
  std::optional<std::filesystem::path> debug_dir;      // DEBUG_DIR in the tray program
  std::filesystem::path error_log;                     // error.log
  std::optional<std::filesystem::path> template_file;  // default: the program's report_macro.txt
};

// How a run ended, for front ends that report an exit status. engine_unavailable is a failure
// (logged and notified like any other) whose cause was an ocr_unavailable_error.
enum class worker_outcome { success, no_data, template_error, failure, engine_unavailable };

// Runs one capture session: notifications, pages in order, merge, report, clipboard. Every
// failure after the "Processing" notification is logged to settings.error_log and notified.
// Only a failing "Processing" notification, or a failure of the error handler itself (writing
// the log, the error notification), escapes as an exception; a thread entry must catch it.
worker_outcome perform_ocr_worker(desktop_port& port, std::vector<page_input> captures,
                                  const worker_settings& settings);

}  // namespace dxa
