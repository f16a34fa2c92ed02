// Where the program's files live. The tray program and the CLI resolve the same places.
#pragma once

#include <filesystem>

namespace dxa {

// The directory that holds the running executable.
std::filesystem::path executable_dir();

// The application directory: the executable's directory when it is writable (an unpacked or
// per-user install), else the per-user data directory ($XDG_DATA_HOME/kelvora-dxa,
// %LOCALAPPDATA%\Kelvora-DXA). Holds report_macro.txt, debug/ and error.log.
std::filesystem::path app_data_dir();

// Read-only data shipped beside the executable (assets/ with bone.ico).
std::filesystem::path resource_dir();

std::filesystem::path report_template_file();  // app_data_dir() / "report_macro.txt"
std::filesystem::path debug_dir();             // app_data_dir() / "debug"
std::filesystem::path error_log_file();        // app_data_dir() / "error.log"

}  // namespace dxa
