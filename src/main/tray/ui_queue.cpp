/*
 * Keeps commands in posting order behind a mutex that is held just for one push or pop, never
 * while a command runs.
 */
#include "main/tray/ui_queue.hpp"

#include <utility>

namespace dxa::tray {

ui_queue _ui_queue;

void ui_queue::post(ui_command command) {
  std::lock_guard lock(mutex_);
  commands_.push_back(std::move(command));
}

std::optional<ui_command> ui_queue::take() {
  std::lock_guard lock(mutex_);
  if (commands_.empty()) return std::nullopt;
  ui_command next = std::move(commands_.front());
  commands_.pop_front();
  return next;
}

}  // namespace dxa::tray
