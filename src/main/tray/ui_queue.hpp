// The one hand-over between threads: tray menu handlers and OCR workers post commands here,
// and only the UI thread takes them (process_ui_queue).
#pragma once

#include <QString>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "report_generator/report_template.hpp"

namespace dxa::tray {

// What a command handler may do with the program's tray icon. The program's handle wraps
// QSystemTrayIcon; tests record.
class tray_handle {
 public:
  virtual ~tray_handle() = default;
  // Shows a balloon notification. Called on the UI thread only.
  virtual void notify(const QString& title, const QString& text) = 0;
  // Takes the icon out of the notification area.
  virtual void stop() = 0;
};

inline const std::string CAPTURE = "CAPTURE";
inline const std::string EDIT = "EDIT";
inline const std::string EXIT = "EXIT";
inline const std::string TEMPLATE_ERROR = "TEMPLATE_ERROR";

struct ui_command {
  std::string name;                            // CAPTURE, EDIT, EXIT or TEMPLATE_ERROR
  tray_handle* icon = nullptr;                 // the program's single tray icon
  std::optional<template_syntax_error> error;  // TEMPLATE_ERROR only
};

// Unbounded FIFO; any thread posts without waiting, the UI thread takes without waiting.
class ui_queue {
 public:
  void post(ui_command command);
  std::optional<ui_command> take();

 private:
  std::mutex mutex_;
  std::deque<ui_command> commands_;
};

// The program's queue; lives as long as the process.
extern ui_queue _ui_queue;

}  // namespace dxa::tray
