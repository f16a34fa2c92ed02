// The UI queue poll: drains the queue on the UI thread 100 ms after the end of each drain.
#pragma once

#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>

#include "main/tray/ui_queue.hpp"

class QWidget;

namespace dxa::tray {

struct ui_handlers {
  std::function<void(tray_handle*)> capture;                    // runs one capture session
  std::function<void(const std::filesystem::path&)> open_file;  // shell open; throws on failure
  std::function<void()> quit;                                   // tells the main loop to quit
  std::filesystem::path template_file;                          // report_macro.txt
  std::filesystem::path error_log;                              // error.log
};

// Opens the file with the application associated with its type, without waiting for it.
// Throws std::runtime_error naming the file when the desktop refuses.
void open_with_associated_application(const std::filesystem::path& file);

class ui_poll {
 public:
  // `root` is the hidden root window that owns the dialogs.
  ui_poll(ui_queue& queue, QWidget* root, ui_handlers handlers);
  ui_poll(const ui_poll&) = delete;
  ui_poll& operator=(const ui_poll&) = delete;

  // Schedules the first drain 100 ms from now.
  void start();

  // One drain: handles every queued command in posting order, then schedules the next drain,
  // unless EXIT was taken. Does nothing while a drain is running (a nested dialog or overlay
  // loop must never start a second one) or after EXIT.
  void process_ui_queue();

  bool stopped() const { return stopped_; }
  bool scheduled() const { return timer_.isActive(); }

 private:
  void handle(const ui_command& command);
  void show_template_error(const ui_command& command);
  void report_failure(tray_handle* icon, const std::string& message);

  ui_queue& queue_;
  QWidget* root_;
  ui_handlers handlers_;
  QTimer timer_;
  bool draining_ = false;
  bool stopped_ = false;
};

// The failure text of a notification: at most 200 code points, longer ones cut to 197 and "...".
std::string shorten_message(const std::string& message);

}  // namespace dxa::tray
