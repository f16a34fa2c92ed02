// Helpers shared by the test programs: scratch directories and running the CLI binary.
#pragma once

#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files.hpp"

namespace dxa::testing_support {

// A fresh directory under the system's temporary directory, removed (with whatever a test made
// read-only in it) when the object goes.
class temp_dir {
 public:
  explicit temp_dir(const std::string& prefix = "kelvora-test") {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~temp_dir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct run_result {
  int rc = -1;
  std::string out;
  std::string err;
};

// Single-quoted for the shell.
inline std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `program args...` with no standard input, capturing stdout and stderr byte for byte in
// files under `scratch`. `env` is prefixed to the command line ("VAR=value ...").
inline run_result run_program(const std::string& program, const std::vector<std::string>& args,
                              const std::filesystem::path& scratch, const std::string& env = "") {
  std::string cmd = env + " " + quoted(program);
  for (const auto& a : args) cmd += " " + quoted(a);
  const auto out = scratch / "stdout", err = scratch / "stderr";
  cmd += " >" + quoted(out.string()) + " 2>" + quoted(err.string()) + " </dev/null";
  const int status = std::system(cmd.c_str());
  run_result r;
  r.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = read_file(out);
  r.err = read_file(err);
  return r;
}

}  // namespace dxa::testing_support
