/*
 * Creates one QApplication before the first test and destroys it after the last, and pumps its
 * events so that tests can wait for queued and timed work. The object sits in a static that
 * application() returns by reference, so a test can move it out; TearDown then resets an empty
 * pointer.
 */
#include "tray_test_support.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <atomic>
#include <random>

namespace dxa::tray::testing {

namespace {

// QApplication keeps referring to argc and argv while it lives, so both need static storage.
int app_argc = 1;
char app_name[] = "tray_tests";
char* app_argv[] = {app_name, nullptr};

class qt_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application() = std::make_unique<QApplication>(app_argc, app_argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void TearDown() override { application().reset(); }
};

[[maybe_unused]] const auto* registered = ::testing::AddGlobalTestEnvironment(new qt_environment);

}  // namespace

std::unique_ptr<QApplication>& application() {
  static std::unique_ptr<QApplication> app;
  return app;
}

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limit.count())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

void spin_for(std::chrono::milliseconds time) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < time.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}


}  // namespace dxa::tray::testing
