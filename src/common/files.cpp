/*
 * Reads, replaces, appends to and creates whole files, and converts line breaks between LF and the
 * platform's form. Failures are thrown as std::runtime_error with the path and the system's
 * reason; the one expected failure, a name already taken in exclusive creation, is returned as
 * false. The writers close the file before the final check, because buffered data may reach the
 * disk only then. The newline functions work on text in memory and are not applied by the file
 * functions, which handle plain bytes.
 */
#include "common/files.hpp"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define dxa_getpid _getpid
#else
#include <fcntl.h>
#include <unistd.h>
#define dxa_getpid getpid
#endif

namespace dxa {

namespace {

// The reason is taken from errno as it stands at the call; `what` is a verb phrase, as in "cannot
// open 'a.txt': ...".
std::runtime_error file_error(const std::filesystem::path& path, const std::string& what) {
  return std::runtime_error("cannot " + what + " '" + path.string() + "': " + std::strerror(errno));
}

}  // namespace

std::string read_file(const std::filesystem::path& path) {
  std::error_code ec;
  // Checked first because some platforms let a stream open a directory and fail only on reading.
  if (std::filesystem::is_directory(path, ec))
    throw std::runtime_error("cannot read '" + path.string() + "': it is a directory");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw file_error(path, "open");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw file_error(path, "read");
  return ss.str();
}

void write_file_atomic(const std::filesystem::path& path, std::string_view content) {
  static std::atomic<unsigned> counter{0};
  auto tmp = path;
  // The process id separates processes and the counter separates calls within one. The name
  // extends the target's own, so both lie in the same directory and the rename need not cross file
  // systems.
  tmp += ".tmp." + std::to_string(dxa_getpid()) + "." +
         std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000) + "." +
         std::to_string(counter++);
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw file_error(tmp, "create");
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the check has to follow
    // it.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      throw file_error(tmp, "write");
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  // When the rename fails, the temporary file is removed and the old target is left in place.
  if (ec) {
    std::error_code ec2;
    std::filesystem::remove(tmp, ec2);
    throw std::runtime_error("cannot replace '" + path.string() + "': " + ec.message());
  }
}

void append_file(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) throw file_error(path, "open for appending");
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  if (!out) throw file_error(path, "append to");
}

bool write_file_exclusive(const std::filesystem::path& path, std::string_view content) {
#ifdef _WIN32
  FILE* f = _wfopen(path.c_str(), L"wbx");
  if (!f) {
    if (errno == EEXIST) return false;
    throw file_error(path, "create");
  }
#else
  // O_EXCL with O_CREAT makes the existence test and the creation one step, so two writers cannot
  // both create the same name.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return false;
    throw file_error(path, "create");
  }
  FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    throw file_error(path, "open");
  }
#endif
  bool ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  // fclose stands on the left so that it runs even after a short write; with the operands swapped,
  // the handle would leak.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw file_error(path, "write");
  return true;
}

std::string to_platform_newlines(std::string_view text) {
#ifdef _WIN32
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  // A CR already present is kept, so "\r\n" would become "\r\r\n"; the input should hold LF breaks
  // only.
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
#else
  return std::string(text);
#endif
}

std::string normalize_newlines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair so that it counts once: "a\r\n\rb" becomes "a\n\nb".
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace dxa
