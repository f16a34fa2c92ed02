// Shared pieces of the tray tests: the application object, a recording tray icon, a dialog
// answerer and a temporary directory.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "main/tray/overlay.hpp"
#include "main/tray/ui_queue.hpp"
#include "support/test_support.hpp"

// Readable failure messages for the geometry types.
inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << "," << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.width() << "x" << r.height() << "+" << r.x() << "+" << r.y();
}
inline void PrintTo(const QColor& c, std::ostream* os) { *os << c.name().toStdString(); }

namespace dxa::tray {
inline void PrintTo(const screen_box& b, std::ostream* os) {
  *os << "{" << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}
}  // namespace dxa::tray

namespace dxa::tray::testing {

// The process's QApplication (offscreen unless QT_QPA_PLATFORM says otherwise). A test that
// ends the process may take it.
std::unique_ptr<QApplication>& application();

// One ordered log shared by the recorders of a test, to check interleaving.
using event_log = std::vector<std::string>;

class recording_icon : public tray_handle {
 public:
  explicit recording_icon(event_log* log = nullptr) : log_(log) {}
  void notify(const QString& title, const QString& text) override {
    notes.emplace_back(title.toStdString(), text.toStdString());
    if (log_) log_->push_back("notify " + title.toStdString() + ": " + text.toStdString());
  }
  void stop() override {
    ++stops;
    if (log_) log_->push_back("stop");
  }
  std::vector<std::pair<std::string, std::string>> notes;
  int stops = 0;

 private:
  event_log* log_;
};

// Answers the modal message boxes that come up, one answer each, in order, and records their
// title and text.
class dialog_answerer {
 public:
  dialog_answerer(std::vector<QMessageBox::StandardButton> answers, event_log* log = nullptr)
      : answers_(std::move(answers)), log_(log) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poke(); });
    timer_.start(20);
  }
  struct seen_box {
    std::string title;
    std::string text;
  };
  std::vector<seen_box> seen;

 private:
  void poke() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || box == last_ || next_ >= answers_.size()) return;
    last_ = box;
    seen.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
    if (log_) log_->push_back("dialog " + box->windowTitle().toStdString());
    box->button(answers_[next_++])->click();
  }
  std::vector<QMessageBox::StandardButton> answers_;
  event_log* log_;
  std::size_t next_ = 0;
  QPointer<QMessageBox> last_;
  QTimer timer_;
};

// Processes events until `done` holds or the limit passes; returns `done()`.
bool spin_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// Processes events for the given time.
void spin_for(std::chrono::milliseconds time);

using testing_support::temp_dir;

}  // namespace dxa::tray::testing
