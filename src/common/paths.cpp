/*
 * Finds the directories for the program's files, starting from the location of the running
 * executable. The data directory is the executable's own when a write test succeeds and a per-user
 * one otherwise; the report template, debug directory and error log hang below it. That choice is
 * made once per process.
 */
#include "common/paths.hpp"

#include <cstdlib>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace dxa {

fs::path executable_dir() {
#ifdef _WIN32
  wchar_t buf[32768];
  DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
  return fs::path(std::wstring(buf, n)).parent_path();
#else
  std::error_code ec;
  auto p = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link falls back to the current working directory.
  if (ec) return fs::current_path();
  return p.parent_path();
#endif
}

namespace {

bool dir_writable(const fs::path& dir) {
#ifdef _WIN32
  auto probe = dir / ".kelvora-write-probe";
  FILE* f = _wfopen(probe.c_str(), L"wb");
  if (!f) return false;
  fclose(f);
  std::error_code ec;
  fs::remove(probe, ec);
  return true;
#else
  return ::access(dir.c_str(), W_OK) == 0;
#endif
}

fs::path user_data_dir() {
#ifdef _WIN32
  if (const wchar_t* l = _wgetenv(L"LOCALAPPDATA")) return fs::path(l) / "Kelvora-DXA";
  return executable_dir();
#else
  // An empty variable counts as unset, so the search moves on to HOME and then to the temporary
  // directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "kelvora-dxa";
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "kelvora-dxa";
  return fs::temp_directory_path() / "kelvora-dxa";
#endif
}

}  // namespace

fs::path app_data_dir() {
  // The static runs this on the first call only; later changes to permissions or environment do
  // not move the directory.
  static const fs::path dir = [] {
    auto exe = executable_dir();
    if (dir_writable(exe)) return exe;
    auto user = user_data_dir();
    std::error_code ec;
    fs::create_directories(user, ec);
    return user;
  }();
  return dir;
}

fs::path resource_dir() { return executable_dir(); }

fs::path report_template_file() { return app_data_dir() / "report_macro.txt"; }
fs::path debug_dir() { return app_data_dir() / "debug"; }
fs::path error_log_file() { return app_data_dir() / "error.log"; }

}  // namespace dxa
