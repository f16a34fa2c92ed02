// One capture session: overlay, size rule, grab, "Multiple Pages", hand-off to a worker.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "main/tray/overlay.hpp"
#include "main/tray/ui_queue.hpp"

class QWidget;

namespace dxa::tray {

// What a session does on the desktop. The program uses desktop_capture_io; tests give a fake
// grab and scripted answers.
struct capture_io {
  std::function<std::optional<screen_box>()> get_screen_bbox;
  std::function<QImage(const screen_box&)> grab;
  std::function<bool(const QString& title, const QString& message)> ask_yes_no;
  std::function<void(tray_handle*, std::vector<QImage>)> start_worker;
};

// A modal yes/no question parented to `root`.
bool ask_yes_no(QWidget* root, const QString& title, const QString& message);

capture_io desktop_capture_io(QWidget* root, ui_queue& queue);

// Runs on the UI thread; returns once the worker has been started, or when nothing was taken.
void perform_capture_session(tray_handle* icon, const capture_io& io);

}  // namespace dxa::tray
