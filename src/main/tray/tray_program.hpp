// The tray program: start-up pieces, the tray icon with its menu, and the orderly exit.
#pragma once

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "main/tray/ui_poll.hpp"
#include "main/tray/ui_queue.hpp"

class QApplication;

namespace dxa::tray {

// Per-monitor DPI awareness on Windows (shcore, else user32), looked up at run time; the
// results are ignored. Nothing elsewhere. Must run before any window exists.
void make_process_dpi_aware();

// The three start-up progress lines around the engine's creation. The engine's failure
// passes through before "OCR engine loaded successfully." is written.
void preload_ocr_engine();

struct tray_image {
  QIcon icon;
  std::optional<std::filesystem::path> file;  // nothing for the white square
};

// bone.ico in `resource_dir`, else in its assets/, else a white 64 x 64 square. A file that
// exists but is not a readable image throws std::runtime_error naming it.
tray_image load_tray_image(const std::filesystem::path& resource_dir);

// The UI thread's view of the program's QSystemTrayIcon.
class qt_tray_handle : public tray_handle {
 public:
  explicit qt_tray_handle(QSystemTrayIcon& icon) : icon_(icon) {}
  void notify(const QString& title, const QString& text) override;
  void stop() override;

 private:
  QSystemTrayIcon& icon_;
};

// Replaceable parts for tests; empty members take the program's own.
struct tray_hooks {
  std::function<void(tray_handle*)> capture;
  std::function<void(const std::filesystem::path&)> open_file;
  std::function<void()> quit;
  std::optional<std::filesystem::path> template_file;
  std::optional<std::filesystem::path> error_log;
};

class tray_program {
 public:
  // Creates the icon with its menu and shows it, creates the hidden root window and
  // schedules the first drain of `queue`.
  tray_program(const QIcon& image, ui_queue& queue, tray_hooks hooks = {});
  ~tray_program();
  tray_program(const tray_program&) = delete;
  tray_program& operator=(const tray_program&) = delete;

  // The menu handlers: each posts one command and returns.
  void on_capture_clicked();
  void on_edit_macro_clicked();
  void on_exit_clicked();

  QSystemTrayIcon& icon() { return icon_; }
  QMenu& menu() { return menu_; }
  QWidget& root() { return *_main_root; }
  ui_poll& poll() { return *poll_; }
  tray_handle& handle() { return handle_; }

 private:
  ui_queue& queue_;
  std::unique_ptr<QWidget> _main_root;
  QMenu menu_;
  QSystemTrayIcon icon_;
  qt_tray_handle handle_;
  std::unique_ptr<ui_poll> poll_;
};

// After the main loop has returned: hands the clipboard over the orderly way (so that a
// report copied before "Exit" can still be pasted), then ends the process at once with
// status 0 through `exit_process`, without waiting for any worker.
void end_process(std::unique_ptr<tray_program> program, std::unique_ptr<QApplication> app,
                 const std::function<void(int)>& exit_process);

}  // namespace dxa::tray
