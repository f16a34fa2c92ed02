// PCRE2 wrapper: Unicode-aware (UTF + UCP) patterns, so \b, \d and \s follow Unicode.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dxa {

struct regex_match {
  std::size_t start = 0;  // byte offsets into the subject
  std::size_t end = 0;
  std::vector<std::optional<std::string>> groups;  // groups[0] is the whole match
};

class regex {
 public:
  explicit regex(std::string_view pattern, bool ignore_case = false);
  ~regex();
  regex(const regex&) = delete;
  regex& operator=(const regex&) = delete;

  bool search(std::string_view subject) const;
  std::optional<regex_match> first(std::string_view subject, std::size_t from = 0) const;
  // Every non-overlapping match, left to right.
  std::vector<regex_match> find_all(std::string_view subject) const;
  // Replaces every non-overlapping match with the literal text `with`.
  std::string replace_all(std::string_view subject, std::string_view with) const;
  // True when the pattern matches the whole subject.
  bool full_match(std::string_view subject) const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};

}  // namespace dxa
