// The Qt side of the worker: deliveries on the GUI thread in order, the TEMPLATE_ERROR
// hand-off, and a real worker run started the way a session starts it.
#include "main/tray/desktop_worker.hpp"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "dxa_parser/ocr_engine.hpp"
#include "tray_test_support.hpp"

namespace dxa::tray {
namespace {

using testing::spin_until;

// Records each notification with the thread it came on and the clipboard at that moment.
class clipboard_watching_icon : public tray_handle {
 public:
  struct note {
    std::string title, text, clipboard;
    bool on_gui_thread;
  };
  void notify(const QString& title, const QString& text) override {
    // The clipboard is read inside the call, which shows whether a clipboard change was delivered
    // before or after this notification.
    notes.push_back({title.toStdString(), text.toStdString(),
                     QGuiApplication::clipboard()->text().toStdString(),
                     QThread::currentThread() == QCoreApplication::instance()->thread()});
  }
  void stop() override {}
  std::vector<note> notes;
};

// The port is called from a second thread; notifications and clipboard changes end up on the GUI
// thread, while the template error goes through the queue. That is why four calls give two notes
// and one command.
TEST(DesktopPort, WorkerCallsArriveOnTheGuiThreadInTheOrderMade) {
  clipboard_watching_icon icon;
  ui_queue queue;
  QGuiApplication::clipboard()->setText("older content");
  qt_desktop_port port(&icon, queue);
  std::thread worker([&] {
    port.notify("Processing", "Processing 1 pages...");
    port.set_clipboard("report\n\n--- DEBUG EXTRACTED DICTIONARY ---\n[]");
    port.notify("Kelvora-DXA Success", "Merged DXA Report (0 rows) copied to clipboard!");
    port.post_template_error(template_syntax_error("unknown tag 'endfor'", 12));
  });
  // The GUI thread is blocked here until all four calls have returned, so a port that waited for
  // delivery would deadlock. The notes can arrive only afterwards, during spin_until.
  worker.join();
  ASSERT_TRUE(spin_until([&] { return icon.notes.size() == 2; }));
  EXPECT_EQ(icon.notes[0].title, "Processing");
  // The first note still sees the old clipboard and the second the new report, which places the
  // clipboard change between them.
  EXPECT_EQ(icon.notes[0].clipboard, "older content");
  EXPECT_EQ(icon.notes[1].title, "Kelvora-DXA Success");
  EXPECT_EQ(icon.notes[1].clipboard, "report\n\n--- DEBUG EXTRACTED DICTIONARY ---\n[]");
  EXPECT_TRUE(icon.notes[0].on_gui_thread && icon.notes[1].on_gui_thread);

  const auto command = queue.take();
  ASSERT_TRUE(command);
  EXPECT_EQ(command->name, TEMPLATE_ERROR);
  EXPECT_EQ(command->icon, &icon);
  ASSERT_TRUE(command->error);
  EXPECT_EQ(command->error->message(), "unknown tag 'endfor'");
  EXPECT_EQ(command->error->line(), 12);
}

// An engine that sees what the worker was given and finds no text.
class seeing_engine : public ocr_engine {
 public:
  // Both pointers are borrowed: the vector and the mutex belong to the test and must be alive
  // whenever recognize is called.
  explicit seeing_engine(std::vector<rgb_image>* seen, std::mutex* m) : seen_(seen), m_(m) {}
  ocr_result recognize(const rgb_image& img) override {
    // The worker runs beside the test's thread, so the shared vector is touched only under the
    // test's mutex.
    std::lock_guard lock(*m_);
    seen_->push_back(img);
    return std::vector<ocr_line>{};
  }

 private:
  std::vector<rgb_image>* seen_;
  std::mutex* m_;
};

TEST(DesktopWorker, StartsADetachedWorkerThatOwnsTheCapturesAndReportsOnTheTray) {
  std::vector<rgb_image> seen;
  std::mutex m;
  install_reader(std::make_unique<seeing_engine>(&seen, &m));
  clipboard_watching_icon icon;
  ui_queue queue;
  QGuiApplication::clipboard()->setText("kept");
  std::vector<QImage> captures;
  // Width and red value differ by page, 101 and 10 for the first, 102 and 20 for the second, so
  // swapped or mixed up captures would show. At three bytes a pixel neither row length, 303 or
  // 306, is a multiple of four, so QImage pads both.
  for (int i = 0; i < 2; ++i) {
    QImage page(101 + i, 120, QImage::Format_RGB888);
    page.fill(QColor(10 * (i + 1), 20, 30));
    captures.push_back(page);
  }
  testing::temp_dir dir;
  start_ocr_worker(
      &icon, std::move(captures), queue,
      {dir.path() / "debug", dir.path() / "error.log", dir.path() / "report_macro.txt"});
  // The worker is detached and cannot be joined; its second notification is the sign that the
  // results can be examined.
  ASSERT_TRUE(spin_until([&] { return icon.notes.size() == 2; }));
  EXPECT_EQ(icon.notes[0].text, "Processing 2 pages...");
  EXPECT_EQ(icon.notes[1].title, "Kelvora-DXA Warning");
  EXPECT_EQ(icon.notes[1].text, "No DXA report data was found.");
  // A run that finds no data leaves the user's clipboard as it was.
  EXPECT_EQ(icon.notes[1].clipboard, "kept");
  // Each page left its trace in the debug directory it was given.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "debug"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "error.log"));
  std::lock_guard lock(m);
  ASSERT_EQ(seen.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].width, 101 + i);
    EXPECT_EQ(seen[i].height, 120);
    // Start of the last pixel: for the first page 101 * 120 * 3 - 3 = 36357. Row padding left in
    // the data would shift these last three bytes, so they also show that the rows are packed.
    const std::size_t last = seen[i].pixels.size() - 3;
    EXPECT_EQ(seen[i].pixels[last], 10 * (i + 1));
    EXPECT_EQ(seen[i].pixels[last + 1], 20);
    EXPECT_EQ(seen[i].pixels[last + 2], 30);
  }
}

}  // namespace
}  // namespace dxa::tray
