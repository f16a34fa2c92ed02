/*
 * Collects one or more screen grabs from the user and passes them as one batch to the OCR worker.
 * The session reaches the desktop only through capture_io and the tray handle, and
 * desktop_capture_io fills the former with the real functions.
 */
#include "main/tray/capture_session.hpp"

#include <QMessageBox>
#include <utility>

#include "main/tray/desktop_worker.hpp"
#include "main/tray/screen_grab.hpp"

namespace dxa::tray {

bool ask_yes_no(QWidget* root, const QString& title, const QString& message) {
  return QMessageBox::question(root, title, message, QMessageBox::Yes | QMessageBox::No) ==
         QMessageBox::Yes;
}

// The returned functions hold `root` and a reference to `queue`, so both must outlive the
// capture_io.
capture_io desktop_capture_io(QWidget* root, ui_queue& queue) {
  capture_io io;
  io.get_screen_bbox = [root] { return get_screen_bbox(root); };
  io.grab = grab_desktop_box;
  io.ask_yes_no = [root](const QString& title, const QString& message) {
    return ask_yes_no(root, title, message);
  };
  io.start_worker = [&queue](tray_handle* icon, std::vector<QImage> captures) {
    start_ocr_worker(icon, std::move(captures), queue);
  };
  return io;
}

void perform_capture_session(tray_handle* icon, const capture_io& io) {
  const QString title = QStringLiteral("Kelvora-DXA");
  icon->notify(title, QStringLiteral("Ready for rapid capture..."));
  std::vector<QImage> captures;
  for (;;) {
    const std::optional<screen_box> box = io.get_screen_bbox();
    // Cancelling ends the session but keeps earlier grabs: after two pages, a cancelled third
    // still sends two to the worker.
    if (!box) {
      if (captures.empty()) icon->notify(title, QStringLiteral("Finished capturing."));
      break;
    }
    // Both sides must reach 100, so 300x99 is rejected. The overlay then opens again without the
    // question about another page.
    if (box->width() < 100 || box->height() < 100) {
      icon->notify(title, QStringLiteral("Screenshot too small! Please capture a larger area "
                                         "(at least 100x100)."));
      continue;
    }
    captures.push_back(io.grab(*box));
    if (!io.ask_yes_no(QStringLiteral("Multiple Pages"),
                       QStringLiteral("Do you have another page of this scan to capture?")))
      break;
  }
  if (!captures.empty()) io.start_worker(icon, std::move(captures));
}

}  // namespace dxa::tray
