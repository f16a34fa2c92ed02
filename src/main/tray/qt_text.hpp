// Paths and texts between the standard library and Qt, without going through a code page.
#pragma once

#include <QString>
#include <filesystem>

namespace dxa::tray {

inline QString to_qstring(const std::filesystem::path& path) {
  return QString::fromStdU16String(path.u16string());
}

inline std::filesystem::path to_path(const QString& text) {
  return std::filesystem::path(text.toStdU16String());
}

}  // namespace dxa::tray
