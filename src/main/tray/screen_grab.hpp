// Grabbing a box of the desktop across all screens, and handing images to the worker.
#pragma once

#include <QImage>
#include <cstddef>
#include <functional>
#include <vector>

#include "dxa_parser/image.hpp"
#include "main/tray/overlay.hpp"

namespace dxa::tray {

// The box (desktop pixels, right and bottom exclusive) as an RGB image of exactly its size.
// Parts that lie on no screen stay black. Throws std::runtime_error when a screen that the box
// covers cannot be read.
QImage grab_desktop_box(const screen_box& box);

// Reads part of one screen: `part` in logical pixels relative to the screen's top-left corner;
// returns an image in the screen's device pixels, or a null image when it cannot.
using screen_part_grab = std::function<QImage(std::size_t screen_index, const QRect& part)>;

// The composition behind grab_desktop_box, for any set of screens and scale factors.
QImage compose_desktop_box(const screen_box& box, const std::vector<screen_info>& screens,
                           const screen_part_grab& grab_part);

// The image's pixels as 8-bit RGB rows without padding.
rgb_image to_rgb_image(const QImage& image);

}  // namespace dxa::tray
