// The tray icon, its menu, the icon image rule and the immediate exit.
#include "main/tray/tray_program.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>

#include "common/files.hpp"
#include "main/tray/qt_text.hpp"
#include "tray_test_support.hpp"

namespace dxa::tray {
namespace {

using testing::spin_until;
using testing::temp_dir;

// The hooks append to handled through this, so the fixture must stay where it was built. program
// is declared last and is therefore destroyed first, while handled and queue still exist.
struct program_fixture {
  temp_dir dir;
  ui_queue queue;
  std::vector<std::string> handled;
  std::unique_ptr<tray_program> program;

  explicit program_fixture(std::function<void()> quit = {}) {
    tray_hooks hooks;
    hooks.capture = [this](tray_handle*) { handled.push_back(CAPTURE); };
    hooks.open_file = [this](const std::filesystem::path&) { handled.push_back(EDIT); };
    hooks.quit = quit ? std::move(quit) : [this] { handled.push_back(EXIT); };
    hooks.template_file = dir.path() / "report_macro.txt";
    hooks.error_log = dir.path() / "error.log";
    QPixmap white(16, 16);
    white.fill(Qt::white);
    program = std::make_unique<tray_program>(QIcon(white), queue, std::move(hooks));
  }
};

// Comparing the whole list also fixes the number of items. The tests below trigger items by
// position, 0 for Capture, 1 for Edit and 2 for Exit, so a reordered menu would break them too.
TEST(TrayProgram, MenuHasTheThreeItemsInOrderWithCaptureAsTheBoldDefault) {
  program_fixture f;
  QMenu& menu = f.program->menu();
  std::vector<std::string> texts;
  for (QAction* a : menu.actions()) {
    EXPECT_FALSE(a->isSeparator());
    texts.push_back(a->text().toStdString());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Capture Screen", "Edit Report Template", "Exit"}));
  EXPECT_EQ(menu.defaultAction(), menu.actions().at(0));
  EXPECT_EQ(f.program->icon().contextMenu(), &menu);
  EXPECT_EQ(f.program->icon().toolTip(), "Kelvora-DXA OCR Engine");
  EXPECT_EQ(f.program->icon().objectName(), "Kelvora-DXA");
  EXPECT_TRUE(f.program->icon().isVisible());
  EXPECT_TRUE(f.program->root().isHidden());
}

// trigger() and emit run directly connected slots before they return, so a handler that did the
// work itself would already have filled handled at the first check. Five signals give four
// commands: the plain click counts as CAPTURE and the Context one adds nothing.
TEST(TrayProgram, MenuItemsAndAClickOnTheIconOnlyPostCommandsThatThePollHandles) {
  program_fixture f;
  QMenu& menu = f.program->menu();
  menu.actions().at(1)->trigger();
  emit f.program->icon().activated(QSystemTrayIcon::Trigger);  // a click on the icon itself
  emit f.program->icon().activated(QSystemTrayIcon::Context);  // the menu opening: nothing
  menu.actions().at(0)->trigger();
  menu.actions().at(2)->trigger();
  EXPECT_TRUE(f.handled.empty());  // nothing runs inside the handlers
  ASSERT_TRUE(spin_until([&] { return f.handled.size() == 4; }));
  EXPECT_EQ(f.handled, (std::vector<std::string>{EDIT, CAPTURE, CAPTURE, EXIT}));
}

// Each source has its own colour, so the centre pixel tells which file was loaded.
TEST(TrayProgram, TrayImageRule) {
  auto write_ico = [](const std::filesystem::path& file, QColor colour) {
    std::filesystem::create_directories(file.parent_path());
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(colour);
    // ASSERT_TRUE returns from this lambda only: after a failed save the test is marked failed,
    // but the case carries on.
    ASSERT_TRUE(img.save(to_qstring(file), "ICO"));
  };
  auto colour_of = [](const tray_image& image) {
    return image.icon.pixmap(32, 32).toImage().pixelColor(16, 16);
  };
  struct image_case {
    const char* name;
    bool in_resource_dir;
    bool in_assets;
    QColor expected;
  } cases[] = {
      {"both: the resource directory's wins", true, true, Qt::red},
      {"only in assets", false, true, Qt::green},
      {"neither: a white square", false, false, Qt::white},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    if (c.in_resource_dir) write_ico(dir.path() / "bone.ico", Qt::red);
    if (c.in_assets) write_ico(dir.path() / "assets" / "bone.ico", Qt::green);
    const tray_image image = load_tray_image(dir.path());
    EXPECT_EQ(colour_of(image), c.expected);
    if (!c.in_resource_dir && !c.in_assets) {
      EXPECT_FALSE(image.file);
      // value(0) gives an invalid QSize for an icon without sizes, which fails the comparison
      // instead of reading past the list.
      EXPECT_EQ(image.icon.availableSizes().value(0), QSize(64, 64));
    }
  }
}

TEST(TrayProgram, AnIconFileThatIsNoImageEndsStartUpNamingIt) {
  temp_dir dir;
  // The name is right but the bytes are not: a file that is present but unreadable must throw, not
  // fall back to the white square.
  write_file_atomic(dir.path() / "bone.ico", "not an icon");
  try {
    load_tray_image(dir.path());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find((dir.path() / "bone.ico").string()), std::string::npos)
        << e.what();
  }
}

TEST(TrayProgram, ShippedIconHoldsEverySizeAndIsABoneOnABlueDisk) {
  const tray_image image = load_tray_image(std::filesystem::path(DXA_SOURCE_DIR));
  ASSERT_TRUE(image.file);
  EXPECT_EQ(image.file->filename(), "bone.ico");
  // The list of sizes is checked because pixmap() can scale a larger image down, which would hide
  // a missing one.
  for (int size : {16, 32, 48, 64}) {
    SCOPED_TRACE(size);
    EXPECT_TRUE(image.icon.availableSizes().contains(QSize(size, size)));
  }
  const QImage pixels = image.icon.pixmap(64, 64).toImage();
  EXPECT_EQ(pixels.pixelColor(32, 32), QColor(Qt::white));  // the bone across the middle
  EXPECT_GT(pixels.pixelColor(12, 32).blue(), 150);         // the disk
  EXPECT_LT(pixels.pixelColor(12, 32).red(), 100);
  EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0);  // outside the disk
}

// "Exit" while a worker runs: the loop ends and the process ends at once with status 0,
// without joining the worker, after the application object (and with it the clipboard) has
// been released the orderly way.
TEST(TrayProgramDeathTest, ExitEndsTheProcessAtOnceWithStatusZeroWithoutJoiningWorkers) {
  // The threadsafe style runs the test binary again for the child instead of only forking, so the
  // child builds its own application object in the environment's SetUp.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The exit code tells the outcomes apart: 0 when the given exit function receives status 0, 3
  // for another status, 4 if end_process returns. Exit can be triggered before exec() because it
  // only posts; the command waits in the queue until the loop runs.
  EXPECT_EXIT(
      {
        ui_queue queue;
        tray_hooks hooks;
        temp_dir dir;
        hooks.template_file = dir.path() / "report_macro.txt";
        hooks.error_log = dir.path() / "error.log";
        auto program = std::make_unique<tray_program>(QIcon(), queue, std::move(hooks));
        QGuiApplication::clipboard()->setText("report copied before Exit");
        // A worker that never finishes.
        std::thread([] {
          // The predicate stays false, so even a spurious wake-up goes back to waiting. Joining
          // this thread would hang the child.
          std::mutex m;
          std::condition_variable never;
          std::unique_lock lock(m);
          never.wait(lock, [] { return false; });
        }).detach();
        program->menu().actions().at(2)->trigger();
        testing::application()->exec();
        end_process(std::move(program), std::move(testing::application()),
                    [](int status) { std::_Exit(status == 0 ? 0 : 3); });
        std::_Exit(4);  // end_process must not return
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dxa::tray
