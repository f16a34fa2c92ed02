/*
 * Brings up the tray icon with its menu and takes the program down in a fixed order. Menu actions
 * and icon clicks only post commands to the queue; the ui_poll owned by tray_program drains it and
 * runs the handlers wired in the constructor, where each hook can replace one default. The free
 * functions cover what comes before and after: DPI awareness, the OCR engine, the icon image and
 * the process exit.
 */
#include "main/tray/tray_program.hpp"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "common/paths.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "main/tray/capture_session.hpp"
#include "main/tray/desktop_worker.hpp"
#include "main/tray/qt_text.hpp"

#ifdef _WIN32
#include <ole2.h>
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace dxa::tray {

void make_process_dpi_aware() {
#ifdef _WIN32
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    using set_awareness = HRESULT(WINAPI*)(int);
    // Looking the function up by name lets the program start on a Windows that does not export it.
    if (FARPROC f = GetProcAddress(shcore, "SetProcessDpiAwareness")) {
      reinterpret_cast<set_awareness>(reinterpret_cast<void*>(f))(2);
      // The result does not matter here: user32 is tried only when shcore or its function is
      // absent.
      return;
    }
  }
  if (HMODULE user32 = LoadLibraryW(L"user32.dll")) {
    using set_aware = BOOL(WINAPI*)();
    if (FARPROC f = GetProcAddress(user32, "SetProcessDPIAware"))
      reinterpret_cast<set_aware>(reinterpret_cast<void*>(f))();
  }
#endif
}

void preload_ocr_engine() {
  std::cout << "Pre-loading OCR engine..." << std::endl;
  dxa::get_reader();  // writes its own start-up line
  std::cout << "OCR engine loaded successfully." << std::endl;
}

tray_image load_tray_image(const fs::path& resource_dir) {
  fs::path file = resource_dir / "bone.ico";
  std::error_code ec;
  // The error_code overload does not throw, so a path that cannot be examined counts as absent and
  // the next choice is tried.
  if (!fs::exists(file, ec)) file = resource_dir / "assets" / "bone.ico";
  if (fs::exists(file, ec)) {
    QImageReader reader(to_qstring(file));
    // QIcon reports no error for a bad file, so the image is decoded once just to check it and the
    // result is dropped.
    if (reader.read().isNull())
      throw std::runtime_error(file.string() + ": cannot open the tray icon image: " +
                               reader.errorString().toStdString());
    // QIcon takes every size an .ico holds.
    return {QIcon(to_qstring(file)), file};
  }
  QPixmap white(64, 64);
  white.fill(Qt::white);
  return {QIcon(white), std::nullopt};
}

void qt_tray_handle::notify(const QString& title, const QString& text) {
  QSystemTrayIcon::MessageIcon kind = QSystemTrayIcon::Information;
  // The severity comes from the end of the title, case-sensitively: "Kelvora-DXA Error" shows as
  // critical, "Processing" as information. Rewording a title can therefore change its icon.
  if (title.endsWith(QStringLiteral("Error")))
    kind = QSystemTrayIcon::Critical;
  else if (title.endsWith(QStringLiteral("Warning")))
    kind = QSystemTrayIcon::Warning;
  icon_.showMessage(title, text, kind);
}

void qt_tray_handle::stop() { icon_.hide(); }

tray_program::tray_program(const QIcon& image, ui_queue& queue, tray_hooks hooks)
    : queue_(queue), _main_root(std::make_unique<QWidget>()), icon_(image), handle_(icon_) {
  // The root window is never shown; overlays and dialogs are owned by it.
  _main_root->setWindowTitle(QStringLiteral("Kelvora-DXA"));
  _main_root->hide();

  QAction* capture = menu_.addAction(QStringLiteral("Capture Screen"));
  QAction* edit = menu_.addAction(QStringLiteral("Edit Report Template"));
  QAction* exit = menu_.addAction(QStringLiteral("Exit"));
  menu_.setDefaultAction(capture);  // shown bold; a click on the icon does the same
  QObject::connect(capture, &QAction::triggered, [this] { on_capture_clicked(); });
  QObject::connect(edit, &QAction::triggered, [this] { on_edit_macro_clicked(); });
  QObject::connect(exit, &QAction::triggered, [this] { on_exit_clicked(); });
  QObject::connect(&icon_, &QSystemTrayIcon::activated,
                   [this](QSystemTrayIcon::ActivationReason reason) {
                     // Double clicks and context menu requests arrive with other reasons and post
                     // nothing from here.
                     if (reason == QSystemTrayIcon::Trigger) on_capture_clicked();
                   });

  icon_.setObjectName(QStringLiteral("Kelvora-DXA"));
  icon_.setToolTip(QStringLiteral("Kelvora-DXA OCR Engine"));
  icon_.setContextMenu(&menu_);

  ui_handlers handlers;
  QWidget* root = _main_root.get();
  // The default handler keeps a plain pointer to the root window and a reference to the caller's
  // queue. The root is declared before poll_ and so outlives it; the queue must outlive this
  // object.
  handlers.capture = hooks.capture ? std::move(hooks.capture) : [root, &queue](tray_handle* icon) {
    perform_capture_session(icon, desktop_capture_io(root, queue));
  };
  handlers.open_file =
      hooks.open_file ? std::move(hooks.open_file) : open_with_associated_application;
  handlers.quit = hooks.quit ? std::move(hooks.quit) : [] { QCoreApplication::quit(); };
  // value_or takes a ready value, so the default path is computed even when a hook supplies one.
  handlers.template_file = hooks.template_file.value_or(dxa::report_template_file());
  handlers.error_log = hooks.error_log.value_or(dxa::error_log_file());
  poll_ = std::make_unique<ui_poll>(queue_, root, std::move(handlers));

  // Shown and started last, when the menu, the handlers and the poll are all in place.
  icon_.show();
  poll_->start();
}

// The icon does not own its menu, so it is detached before the members are destroyed. They go in
// reverse order of declaration: poll_, handle_, icon_, menu_, then the root window.
tray_program::~tray_program() { icon_.setContextMenu(nullptr); }

// Only posting keeps the click short even while a session runs. The command points to handle_, so
// it must not be handled after this object is gone.
void tray_program::on_capture_clicked() { queue_.post({CAPTURE, &handle_, std::nullopt}); }
void tray_program::on_edit_macro_clicked() { queue_.post({EDIT, &handle_, std::nullopt}); }
void tray_program::on_exit_clicked() { queue_.post({EXIT, &handle_, std::nullopt}); }

void end_process(std::unique_ptr<tray_program> program, std::unique_ptr<QApplication> app,
                 const std::function<void(int)>& exit_process) {
  // No worker may post to the application object from here on.
  close_gui_delivery();
#ifdef _WIN32
  // Qt renders clipboard data lazily; flushing makes it the clipboard's own.
  OleFlushClipboard();
#endif
  // The program owns widgets, and Qt requires those to be destroyed before the application object.
  program.reset();
  // On X11 the clipboard lives with its owner; Qt hands it to the clipboard manager when the
  // application object goes.
  app.reset();
  // An exit function such as std::_Exit does not flush the streams, so it is done here.
  std::cout.flush();
  std::cerr.flush();
  exit_process(0);
}

}  // namespace dxa::tray
