// kelvora-dxa: the tray program.
#include <QApplication>
#include <QSystemTrayIcon>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

#include "common/paths.hpp"
#include "main/tray/tray_program.hpp"
#include "main/tray/ui_queue.hpp"

int main(int argc, char** argv) {
  dxa::tray::make_process_dpi_aware();
  try {
    dxa::tray::preload_ocr_engine();
  } catch (const std::exception& e) {
    std::cerr << "kelvora-dxa: " << e.what() << std::endl;
    return 1;
  }

  auto app = std::make_unique<QApplication>(argc, argv);
  // The icon's name is the tray icon object's. No application display name: Qt would append it
  // to every window title, and the dialogs' titles must read exactly as given.
  QApplication::setApplicationName(QStringLiteral("kelvora-dxa"));
  // Dialogs and overlays come and go while only the tray icon stays.
  QApplication::setQuitOnLastWindowClosed(false);

  std::unique_ptr<dxa::tray::tray_program> program;
  try {
    const dxa::tray::tray_image image = dxa::tray::load_tray_image(dxa::resource_dir());
    program = std::make_unique<dxa::tray::tray_program>(image.icon, dxa::tray::_ui_queue);
  } catch (const std::exception& e) {
    std::cerr << "kelvora-dxa: " << e.what() << std::endl;
    return 1;
  }
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    std::cerr << "kelvora-dxa: no notification area found yet; the icon appears once there is one"
              << std::endl;

  app->exec();
  dxa::tray::end_process(std::move(program), std::move(app),
                         [](int status) { std::_Exit(status); });
  std::_Exit(0);
}
