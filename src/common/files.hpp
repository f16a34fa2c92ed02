// Whole-file operations: every file is opened, read or written whole, and closed at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace dxa {

// Reads the whole file as bytes; throws std::runtime_error naming the path and the fault.
std::string read_file(const std::filesystem::path& path);

// Writes `content` to a temporary file beside `path`, then renames it over `path`, so that
// no reader ever sees a half-written file. Throws naming the path.
void write_file_atomic(const std::filesystem::path& path, std::string_view content);

// Appends `content` to the file (created when missing) in one open-write-close.
void append_file(const std::filesystem::path& path, std::string_view content);

// Writes `content` to a new file; fails (naming the path) if the file already exists, so that
// no file is ever overwritten. Returns false when the name is already taken.
bool write_file_exclusive(const std::filesystem::path& path, std::string_view content);

// LF line breaks as the platform writes text: CR LF on Windows, unchanged elsewhere.
std::string to_platform_newlines(std::string_view text);

// CR LF, lone CR and lone LF each become one LF.
std::string normalize_newlines(std::string_view text);

}  // namespace dxa
