// The region selection overlay: a dimmed full-screen window on which the user drags a box.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>
#include <optional>
#include <utility>
#include <vector>

class QScreen;

namespace dxa::tray {

// left <= right, top <= bottom; right and bottom exclusive in grabs.
struct screen_box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const screen_box&, const screen_box&) = default;
};

// The box spanned by two corner points given in any order.
screen_box box_between(QPoint a, QPoint b);

// One overlay covers one screen. Positions handed to the handlers are relative to the
// overlay's top-left corner, in Qt's logical pixels.
class selection_overlay : public QWidget {
  Q_OBJECT

 public:
  // A top-level window owned by `owner` (the hidden root window), covering `area`.
  selection_overlay(QWidget* owner, const QRect& area);

  void on_button_press(QPoint pos);
  void on_move_press(QPoint pos);
  void on_button_release(QPoint pos);
  void on_escape();

  // The press and release points of a completed drag, relative to the overlay.
  const std::optional<std::pair<QPoint, QPoint>>& selection() const { return selection_; }
  // The rectangle drawn so far, if a press was recorded.
  std::optional<QRect> drawn_rect() const;
  bool closed() const { return closed_; }

 signals:
  // Emitted once, when the overlay closes, with a box or without one.
  void finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  std::optional<QPoint> start_;  // the press point, none until the first press
  QPoint current_;
  std::optional<std::pair<QPoint, QPoint>> selection_;
  bool closed_ = false;
};

// A screen as Qt reports it: logical geometry in global coordinates and device pixel ratio.
// Qt keeps a screen's top-left corner in device pixels and scales only within the screen.
struct screen_info {
  QRect geometry;
  qreal ratio = 1;
};

std::vector<screen_info> current_screens();

// The screen in desktop pixels (physical, the primary screen's top-left corner as origin).
QRect desktop_rect(const screen_info& screen);

// A point in Qt's global logical coordinates as a desktop pixel. The screen that holds the
// point scales it; a point on no screen is scaled by `fallback`.
QPoint to_desktop_pixels(QPoint global_logical, const std::vector<screen_info>& screens,
                         const screen_info& fallback);

// Shows one overlay on every screen and waits (processing events) until the user has dragged
// a box on one of them or closed them. Returns the box in desktop pixels, or nothing.
// Every overlay is hidden and destroyed before this returns.
std::optional<screen_box> get_screen_bbox(QWidget* root);

}  // namespace dxa::tray
