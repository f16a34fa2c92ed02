/*
 * Lets the user drag a box on any screen and returns it in desktop pixels. One see-through window
 * per screen records press, pointer and release in its own logical coordinates. Closing a window
 * emits finished, whose handler in get_screen_bbox maps the corners, stores the box and ends a
 * nested event loop. After that all windows are destroyed and the desktop gets time to repaint
 * before the box is returned.
 */
#include "main/tray/overlay.hpp"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace dxa::tray {

screen_box box_between(QPoint a, QPoint b) {
  return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()),
          std::max(a.y(), b.y())};
}

selection_overlay::selection_overlay(QWidget* owner, const QRect& area)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // The opacity applies to the whole window, so the desktop also shows through the drawn box.
  setWindowOpacity(0.3);
  // The filled palette background paints the black; paintEvent adds only the box.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  setGeometry(area);
}

void selection_overlay::on_button_press(QPoint pos) {
  start_ = pos;
  // Starts the drawn box at the press point instead of at the pointer position of an earlier drag.
  current_ = pos;
  update();
}

void selection_overlay::on_move_press(QPoint pos) {
  if (!start_) return;  // the press happened before this overlay opened
  current_ = pos;
  update();
}

void selection_overlay::on_button_release(QPoint pos) {
  if (!start_) return;  // no press recorded: the overlay stays open
  current_ = pos;
  // Must be stored before close(), which runs closeEvent, and with it the finished handler that
  // reads the selection, before it returns.
  selection_ = std::pair{*start_, pos};
  close();
}

void selection_overlay::on_escape() {
  // With no selection the finished handler leaves the box empty, which get_screen_bbox returns as
  // a cancel.
  selection_.reset();
  close();
}

std::optional<QRect> selection_overlay::drawn_rect() const {
  if (!start_) return std::nullopt;
  // Corners at the press point and the pointer, whichever way the drag goes.
  const screen_box b = box_between(*start_, current_);
  // QRect counts both corner points as inside: a press at x 10 and a pointer at x 30 draw 21
  // pixels across.
  return QRect(QPoint(b.left, b.top), QPoint(b.right, b.bottom));
}

void selection_overlay::paintEvent(QPaintEvent*) {
  auto rect = drawn_rect();
  if (!rect) return;
  QPainter painter(this);
  painter.setPen(QPen(Qt::blue, 3));
  painter.setBrush(Qt::white);
  painter.drawRect(*rect);
}

void selection_overlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) on_button_press(event->position().toPoint());
}

void selection_overlay::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no single button in button(); the held ones are in buttons().
  if (event->buttons() & Qt::LeftButton) on_move_press(event->position().toPoint());
}

void selection_overlay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) on_button_release(event->position().toPoint());
}

void selection_overlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    on_escape();
  else
    QWidget::keyPressEvent(event);
}

void selection_overlay::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Qt can deliver more than one close event to a window. The flag is set before the signal goes
  // out, so a slot that closes the overlay again cannot emit it twice.
  if (closed_) return;
  closed_ = true;
  emit finished();
}

std::vector<screen_info> current_screens() {
  std::vector<screen_info> screens;
  for (QScreen* screen : QGuiApplication::screens())
    screens.push_back({screen->geometry(), screen->devicePixelRatio()});
  return screens;
}

QRect desktop_rect(const screen_info& screen) {
  // Only the size is scaled, the corner stays: 1536 x 864 at ratio 1.25 becomes 1920 x 1080.
  return QRect(screen.geometry.topLeft(),
               QSize(static_cast<int>(std::lround(screen.geometry.width() * screen.ratio)),
                     static_cast<int>(std::lround(screen.geometry.height() * screen.ratio))));
}

QPoint to_desktop_pixels(QPoint global_logical, const std::vector<screen_info>& screens,
                         const screen_info& fallback) {
  const screen_info* holder = &fallback;
  for (const auto& screen : screens)
    if (screen.geometry.contains(global_logical)) {
      holder = &screen;
      break;
    }
  const QPoint origin = holder->geometry.topLeft();
  const QPoint offset = global_logical - origin;
  // On a screen at (1920, 0) with ratio 1.5, the point (2020, 40) has offset (100, 40), scaled to
  // (150, 60), and so becomes (2070, 60).
  return origin + QPoint(static_cast<int>(std::lround(offset.x() * holder->ratio)),
                         static_cast<int>(std::lround(offset.y() * holder->ratio)));
}

std::optional<screen_box> get_screen_bbox(QWidget* root) {
  std::vector<std::unique_ptr<selection_overlay>> overlays;
  QEventLoop wait;
  std::optional<screen_box> box;
  const std::vector<screen_info> screens = current_screens();
  for (const screen_info& screen : screens) {
    auto overlay = std::make_unique<selection_overlay>(root, screen.geometry);
    selection_overlay* raw = overlay.get();
    // The first completed drag wins, since a box once set is kept. Closing any overlay, with a
    // selection or without, ends the wait. The handler holds references to locals of this
    // function, so the overlays are cleared before it returns.
    QObject::connect(
        raw, &selection_overlay::finished, &wait, [raw, screen, &screens, &box, &wait] {
          // A drag may end on another screen; each corner is scaled by the screen it lies on.
          if (!box && raw->selection()) {
            const auto [press, release] = *raw->selection();
            box = box_between(to_desktop_pixels(raw->mapToGlobal(press), screens, screen),
                              to_desktop_pixels(raw->mapToGlobal(release), screens, screen));
          }
          wait.quit();
        });
    overlays.push_back(std::move(overlay));
  }
  for (auto& overlay : overlays) {
    overlay->showFullScreen();
    overlay->raise();
  }
  if (!overlays.empty()) {
    // Escape must reach an overlay even where no window manager hands out the focus.
    overlays.front()->activateWindow();
    overlays.front()->setFocus();
    overlays.front()->grabKeyboard();
  }
  // Without an overlay no finished signal could end the loop, so it is not entered.
  if (!overlays.empty()) wait.exec();
  for (auto& overlay : overlays) {
    overlay->releaseKeyboard();
    overlay->hide();
  }
  overlays.clear();
  // The grab that follows must see the desktop, not the overlay. The window system takes the
  // overlays off at once, but a compositor repaints what was under them a frame later: give
  // it two frames, processing events, before the grab.
  QElapsedTimer settle;
  settle.start();
  // Two frames at 60 Hz take about 33.3 ms, which the 35 ms cover. The body runs before the first
  // check, so events are processed at least once.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (settle.elapsed() < 35);
  return box;
}

}  // namespace dxa::tray
