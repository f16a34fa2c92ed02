/*
 * Builds one RGB image of a desktop box from the parts that lie on each screen, and turns images
 * into tightly packed rows. compose_desktop_box does the geometry and reaches the screens only
 * through its callback; grab_desktop_box supplies Qt's real screens for it.
 */
#include "main/tray/screen_grab.hpp"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace dxa::tray {

QImage compose_desktop_box(const screen_box& box, const std::vector<screen_info>& screens,
                           const screen_part_grab& grab_part) {
  const QRect wanted(box.left, box.top, box.width(), box.height());
  QImage out(wanted.size(), QImage::Format_RGB888);
  out.fill(Qt::black);
  QPainter painter(&out);
  for (std::size_t i = 0; i < screens.size(); ++i) {
    const screen_info& screen = screens[i];
    const QRect physical = desktop_rect(screen);
    const QRect part = physical.intersected(wanted);
    // A screen outside the box is not read, so it cannot make the capture fail.
    if (part.isEmpty()) continue;
    // The logical rectangle that covers the part, then the part cut out in device pixels.
    const QRect rel = part.translated(-physical.topLeft());
    // Rounding outwards keeps the logical rectangle from missing edge pixels. At ratio 1.5, device
    // columns 100 to 200 become logical 66 to 134; the shot then starts at device column 99, so
    // source.x() is 1.
    const int lx = static_cast<int>(std::floor(rel.left() / screen.ratio));
    const int ly = static_cast<int>(std::floor(rel.top() / screen.ratio));
    // Uses left + width because QRect::right() is one less than the exclusive edge.
    const int lr = static_cast<int>(std::ceil((rel.left() + rel.width()) / screen.ratio));
    const int lb = static_cast<int>(std::ceil((rel.top() + rel.height()) / screen.ratio));
    QImage shot = grab_part(i, QRect(lx, ly, lr - lx, lb - ly));
    if (shot.isNull())
      throw std::runtime_error("cannot read screen " + std::to_string(i + 1) + " for the capture");
    // With ratio 1 the painter copies device pixels one to one instead of shrinking the shot by
    // its screen's ratio.
    shot.setDevicePixelRatio(1);
    const QPoint source = rel.topLeft() - QPoint(static_cast<int>(std::lround(lx * screen.ratio)),
                                                 static_cast<int>(std::lround(ly * screen.ratio)));
    painter.drawImage(part.topLeft() - wanted.topLeft(), shot, QRect(source, part.size()));
  }
  // The painter must let go of the image before it is handed out.
  painter.end();
  return out;
}

QImage grab_desktop_box(const screen_box& box) {
  // Comes from the same Qt list as current_screens(), so index i means the same screen in both.
  const QList<QScreen*> qt_screens = QGuiApplication::screens();
  return compose_desktop_box(box, current_screens(), [&](std::size_t i, const QRect& part) {
    // Window 0 is the whole screen; the offset is relative to the screen.
    return qt_screens.at(static_cast<qsizetype>(i))
        ->grabWindow(0, part.x(), part.y(), part.width(), part.height())
        .toImage();
  });
}

rgb_image to_rgb_image(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  rgb_image out;
  out.width = rgb.width();
  out.height = rgb.height();
  // Five pixels take 15 bytes here, while Qt stores that row in 16.
  const std::size_t row = static_cast<std::size_t>(out.width) * 3;
  out.pixels.resize(row * static_cast<std::size_t>(out.height));
  // QImage rows are padded to 4 bytes; the worker's rows are not.
  for (int y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + row * static_cast<std::size_t>(y), rgb.constScanLine(y), row);
  return out;
}

}  // namespace dxa::tray
