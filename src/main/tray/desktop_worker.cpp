#include "main/tray/desktop_worker.hpp"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "common/paths.hpp"
#include "main/tray/screen_grab.hpp"

namespace dxa::tray {

namespace {

// Workers are not joined at exit, so they must not post to an application object that is
// being destroyed.
std::mutex delivery_mutex;
bool delivery_open = true;

}  // namespace

void deliver_to_gui(std::function<void()> call) {
  std::lock_guard lock(delivery_mutex);
  QCoreApplication* app = QCoreApplication::instance();
  if (!delivery_open || !app) return;
  // Queued calls to one receiver run in posting order.
  QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void close_gui_delivery() {
  std::lock_guard lock(delivery_mutex);
  delivery_open = false;
}

void qt_desktop_port::notify(const std::string& title, const std::string& text) {
  deliver_to_gui([icon = icon_, title = QString::fromStdString(title),
                  text = QString::fromStdString(text)] { icon->notify(title, text); });
}

void qt_desktop_port::set_clipboard(const std::string& text) {
  deliver_to_gui([text = QString::fromStdString(text)] {
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
  });
}

void qt_desktop_port::post_template_error(const template_syntax_error& error) {
  queue_.post({TEMPLATE_ERROR, icon_, error});
}

worker_settings program_worker_settings() {
  return {dxa::debug_dir(), dxa::error_log_file(), std::nullopt};
}

void start_ocr_worker(tray_handle* icon, std::vector<QImage> captures, ui_queue& queue,
                      worker_settings settings) {
  std::vector<page_input> pages;
  pages.reserve(captures.size());
  for (std::size_t i = 0; i < captures.size(); ++i)
    pages.push_back({to_rgb_image(captures[i]), "page " + std::to_string(i + 1)});
  captures.clear();
  auto port = std::make_unique<qt_desktop_port>(icon, queue);
  std::thread([port = std::move(port), pages = std::move(pages),
               settings = std::move(settings)]() mutable {
    try {
      perform_ocr_worker(*port, std::move(pages), settings);
    } catch (const std::exception& e) {
      // The worker reports its own failures; what escapes it (its first notification) must
      // still not take the program down.
      std::cerr << "kelvora-dxa: OCR worker ended: " << e.what() << std::endl;
    }
  }).detach();
}

}  // namespace dxa::tray
