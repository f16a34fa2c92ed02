// Compiles a pattern once with PCRE2 and runs it over UTF-8 text, reporting matches as byte
// offsets with copied groups. The matching itself happens in first(); search, find_all and
// full_match call it, and replace_all builds on find_all. The only state is the compiled code,
// made in the constructor and freed in the destructor. The code unit width has to be defined
// before pcre2.h is included, because the header chooses its function names by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "common/regex.hpp"

#include <pcre2.h>
#include <stdexcept>

namespace dxa {

struct regex::impl {
  pcre2_code* code = nullptr;
};

regex::regex(std::string_view pattern, bool ignore_case) : impl_(std::make_unique<impl>()) {
  int err = 0;
  PCRE2_SIZE off = 0;
  uint32_t opts = PCRE2_UTF | PCRE2_UCP;
  if (ignore_case) opts |= PCRE2_CASELESS;
  impl_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), opts,
                              &err, &off, nullptr);
  if (!impl_->code) {
    PCRE2_UCHAR msg[256];
    pcre2_get_error_message(err, msg, sizeof msg);
    throw std::logic_error("bad regular expression '" + std::string(pattern) +
                           "': " + reinterpret_cast<char*>(msg));
  }
}

regex::~regex() {
  if (impl_ && impl_->code) pcre2_code_free(impl_->code);
}

std::optional<regex_match> regex::first(std::string_view subject, std::size_t from) const {
  // A match data block per call keeps the object safe to share between threads.
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(impl_->code, nullptr), &pcre2_match_data_free);
  int rc = pcre2_match(impl_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                       from, 0, md.get(), nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) return std::nullopt;
  // Besides a plain miss, PCRE2 reports errors such as malformed UTF-8 in the subject or an
  // exceeded match limit; these throw instead of passing for "no match".
  if (rc < 0) {
    PCRE2_UCHAR msg[256];
    pcre2_get_error_message(rc, msg, sizeof msg);
    throw std::runtime_error(std::string("regular expression match failed: ") +
                             reinterpret_cast<char*>(msg));
  }
  // The block was sized from the pattern, so groups gets an entry for every capture group, even
  // one that took no part: (a)|(b) on "b" gives "b", nothing, "b".
  uint32_t count = pcre2_get_ovector_count(md.get());
  PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
  regex_match m;
  m.start = ov[0];
  m.end = ov[1];
  for (uint32_t g = 0; g < count; ++g) {
    if (ov[2 * g] == PCRE2_UNSET)
      m.groups.emplace_back(std::nullopt);
    else
      m.groups.emplace_back(std::string(subject.substr(ov[2 * g], ov[2 * g + 1] - ov[2 * g])));
  }
  return m;
}

bool regex::search(std::string_view subject) const { return first(subject).has_value(); }

std::vector<regex_match> regex::find_all(std::string_view subject) const {
  std::vector<regex_match> out;
  std::size_t pos = 0;
  // The bound is inclusive so that an empty match at the very end is still found.
  while (pos <= subject.size()) {
    auto m = first(subject, pos);
    if (!m) break;
    std::size_t next = m->end;
    // Without this step the same empty match would come back forever, and an offset inside a
    // multi-byte character would be a match error.
    if (m->end == m->start) {
      // Step over one whole code point after an empty match.
      next = m->end + 1;
      while (next < subject.size() && (static_cast<unsigned char>(subject[next]) & 0xC0) == 0x80) ++next;
    }
    out.push_back(std::move(*m));
    pos = next;
  }
  return out;
}

std::string regex::replace_all(std::string_view subject, std::string_view with) const {
  std::string out;
  std::size_t last = 0;
  for (const auto& m : find_all(subject)) {
    out.append(subject.substr(last, m.start - last));
    out.append(with);
    last = m.end;
  }
  out.append(subject.substr(last));
  return out;
}

bool regex::full_match(std::string_view subject) const {
  // A $ also matches before a final newline: ^ab$ finds "ab" in "ab\n" with end 2 of 3, which the
  // span check rejects.
  auto m = first(subject);
  // Patterns used for whole-text tests are anchored with ^ and $; check the span too.
  return m && m->start == 0 && m->end == subject.size();
}

}  // namespace dxa
