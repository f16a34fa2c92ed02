// The Qt side of the OCR worker: its desktop port, and starting a worker thread.
#pragma once

#include <QImage>
#include <functional>
#include <vector>

#include "main/tray/ui_queue.hpp"
#include "main/worker.hpp"

namespace dxa::tray {

// Runs `call` on the GUI thread, after every call delivered before it. Dropped once delivery
// has been closed for the orderly exit.
void deliver_to_gui(std::function<void()> call);

// Stops all later deliveries; after it returns no worker touches the application object.
void close_gui_delivery();

// Notifications and clipboard text go to the GUI thread in the order the worker makes them;
// a template syntax error becomes a TEMPLATE_ERROR command on the queue.
class qt_desktop_port : public desktop_port {
 public:
  qt_desktop_port(tray_handle* icon, ui_queue& queue) : icon_(icon), queue_(queue) {}
  void notify(const std::string& title, const std::string& text) override;
  void set_clipboard(const std::string& text) override;
  void post_template_error(const template_syntax_error& error) override;

 private:
  tray_handle* icon_;  // lives as long as the program
  ui_queue& queue_;
};

// The program's worker settings: DEBUG_DIR and error.log in the application directory.
worker_settings program_worker_settings();

// Starts a detached worker thread that owns the captures and runs perform_ocr_worker.
void start_ocr_worker(tray_handle* icon, std::vector<QImage> captures, ui_queue& queue,
                      worker_settings settings = program_worker_settings());

}  // namespace dxa::tray
