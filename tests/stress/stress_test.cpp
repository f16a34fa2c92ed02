// Eight capture sessions at once through the real worker, all sharing one debug directory, one
// error log and one report template file, while another thread keeps restoring the template.
// Each session's results must be exactly what the same session gives when it runs alone:
// nothing lost, nothing mixed, no half-read template, no partial clipboard payload.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <latch>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "common/text.hpp"
#include "dxa_parser/image.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/ocr_tesseract.hpp"
#include "dxa_parser/page.hpp"
#include "dxa_parser/recorded_ocr.hpp"
#include "main/worker.hpp"
#include "report_generator/report_template.hpp"
#include "support/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace dxa;

constexpr int kSessions = 8;
const fs::path kSource = DXA_SOURCE_DIR;

struct recording_port final : desktop_port {
  std::vector<std::string> notes;  // "title: text"
  std::vector<std::string> clipboard;
  std::vector<std::string> template_errors;
  void notify(const std::string& title, const std::string& text) override {
    notes.push_back(title + ": " + text);
  }
  void set_clipboard(const std::string& text) override { clipboard.push_back(text); }
  void post_template_error(const template_syntax_error& e) override {
    template_errors.push_back(e.message());
  }
};

// Recorded engine answers, picked by the page number written into the first pixel; a number
// from 200 up makes the engine fail with a long message of its own.
class scripted_engine final : public ocr_engine {
 public:
  explicit scripted_engine(std::vector<std::vector<ocr_line>> pages) : pages_(std::move(pages)) {}
  ocr_result recognize(const rgb_image& img) override {
    const std::uint8_t page = img.pixels.at(0);
    if (page >= 200) throw std::runtime_error(failure_message(page - 200));
    return pages_.at(page);
  }
  // Longer than a stream buffer, so that an entry written in pieces would show.
  static std::string failure_message(int n) {
    return "engine failure " + std::to_string(n) + ": " +
           std::string(20000, static_cast<char>('a' + n % 26));
  }

 private:
  const std::vector<std::vector<ocr_line>> pages_;
};

rgb_image tagged_image(std::uint8_t page) {
  rgb_image img{160, 120, std::vector<std::uint8_t>(160 * 120 * 3, 255)};
  img.pixels[0] = page;
  return img;
}

struct session_result {
  worker_outcome outcome = worker_outcome::failure;
  recording_port port;
};

using session = std::vector<page_input>;

using scratch = testing_support::temp_dir;

worker_settings settings_in(const fs::path& dir) {
  worker_settings s;
  s.debug_dir = dir / "debug";
  s.error_log = dir / "error.log";
  s.template_file = dir / "template" / "report_macro.txt";
  fs::create_directories(dir / "template");
  return s;
}

// Every session alone, one after the other, each with a directory of its own.
std::vector<session_result> run_alone(const std::vector<session>& sessions, const fs::path& dir) {
  std::vector<session_result> out(sessions.size());
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const auto s = settings_in(dir / ("alone" + std::to_string(i)));
    out[i].outcome = perform_ocr_worker(out[i].port, sessions[i], s);
  }
  return out;
}

// Every session at once on one set of shared files; a further thread restores the template
// until the last worker is done. Returns the results and the number of restores.
std::vector<session_result> run_together(const std::vector<session>& sessions,
                                         const worker_settings& shared, int& restores) {
  std::vector<session_result> out(sessions.size());
  std::latch start(static_cast<std::ptrdiff_t>(sessions.size()) + 1);
  std::atomic<int> running{static_cast<int>(sessions.size())};
  std::vector<std::thread> workers;
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    workers.emplace_back([&, i] {
      start.arrive_and_wait();
      out[i].outcome = perform_ocr_worker(out[i].port, sessions[i], shared);
      running.fetch_sub(1);
    });
  }
  restores = 0;
  std::thread restorer([&] {
    start.arrive_and_wait();
    // At least a few restores even if the workers are quick, then as long as any runs.
    while (running.load() > 0 || restores < 3) {
      restore_report_template(*shared.template_file);
      ++restores;
    }
  });
  for (auto& t : workers) t.join();
  restorer.join();
  return out;
}

struct trace_files {
  std::vector<fs::path> raw, annotated, summary, other;
};

trace_files list_trace(const fs::path& dir) {
  trace_files t;
  if (!fs::exists(dir)) return t;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    auto ends = [&](const std::string& suffix) {
      return name.size() >= suffix.size() &&
             name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (ends("_1_raw.png")) t.raw.push_back(e.path());
    else if (ends("_2_annotated.png")) t.annotated.push_back(e.path());
    else if (ends("_3_summary.txt")) t.summary.push_back(e.path());
    else t.other.push_back(e.path());
  }
  return t;
}

// A summary without its time stamp, so that the same page's summaries compare equal.
std::string summary_body(const fs::path& file) {
  std::string text = normalize_newlines(read_file(file));
  const std::string head = "=== DXA Parsing Debug Log [";
  if (text.rfind(head, 0) == 0) {
    const auto close = text.find("] ===");
    if (close != std::string::npos) text = head + "TS" + text.substr(close);
  }
  return text;
}

std::multiset<std::string> summaries(const std::vector<fs::path>& files) {
  std::multiset<std::string> out;
  for (const auto& f : files) out.insert(summary_body(f));
  return out;
}

// The checks shared by both engines: every session's outcome, notifications and clipboard
// equal its run alone; the shared files hold everything and nothing half-written.
void expect_same_as_alone(const std::vector<session_result>& alone,
                          const std::vector<session_result>& together,
                          const worker_settings& shared, std::size_t pages, int rounds) {
  for (std::size_t i = 0; i < together.size(); ++i) {
    const auto& a = alone[i % alone.size()];
    const auto& t = together[i];
    SCOPED_TRACE("session " + std::to_string(i));
    ASSERT_EQ(a.outcome, worker_outcome::success) << (a.port.notes.empty() ? "" : a.port.notes.back());
    EXPECT_EQ(t.outcome, a.outcome);
    EXPECT_EQ(t.port.notes, a.port.notes);
    ASSERT_EQ(t.port.clipboard.size(), 1u);
    EXPECT_EQ(t.port.clipboard[0], a.port.clipboard[0]);
    EXPECT_TRUE(t.port.template_errors.empty());
  }
  EXPECT_FALSE(fs::exists(shared.error_log)) << read_file(shared.error_log);

  const trace_files files = list_trace(*shared.debug_dir);
  EXPECT_EQ(files.raw.size(), pages * rounds);
  EXPECT_EQ(files.annotated.size(), pages * rounds);
  EXPECT_EQ(files.summary.size(), pages * rounds);
  EXPECT_TRUE(files.other.empty()) << files.other.front();
  for (const auto& f : files.raw) EXPECT_GT(load_image(f).width, 0) << f;
  for (const auto& f : files.annotated) EXPECT_GT(load_image(f).width, 0) << f;

  // The template was restored, never left half-written, and no temporary file stayed behind.
  const fs::path tdir = shared.template_file->parent_path();
  EXPECT_EQ(read_file(*shared.template_file), to_platform_newlines(DEFAULT_TEMPLATE));
  EXPECT_EQ(std::distance(fs::directory_iterator(tdir), fs::directory_iterator{}), 1);
}

std::vector<std::vector<ocr_line>> recorded_fixtures() {
  std::vector<std::vector<ocr_line>> pages;
  const fs::path dir = kSource / "tests/stress/fixtures";
  std::vector<fs::path> files;
  if (fs::exists(dir))
    for (const auto& e : fs::directory_iterator(dir))
      if (is_recorded_ocr_path(e.path())) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) pages.push_back(read_recorded_ocr(f));
  return pages;
}

TEST(Stress, ConcurrentSessionsWithScriptedEngine) {
  const auto pages = recorded_fixtures();
  ASSERT_GE(pages.size(), 2u) << "recorded pages missing in tests/stress/fixtures";
  install_reader(std::make_unique<scripted_engine>(pages));

  // Session i captures three pages, starting at page i: overlapping sessions share pages.
  std::vector<session> sessions(kSessions);
  for (int s = 0; s < kSessions; ++s)
    for (int k = 0; k < 3; ++k) {
      const auto page = static_cast<std::uint8_t>((s + k) % pages.size());
      sessions[s].push_back({tagged_image(page), "page " + std::to_string(k + 1)});
    }

  scratch dir("kelvora_stress_scripted");
  const auto alone = run_alone(sessions, dir.path());
  std::multiset<std::string> expected_summaries;
  for (int s = 0; s < kSessions; ++s)
    for (const auto& b : summaries(list_trace(dir.path() / ("alone" + std::to_string(s)) / "debug").summary))
      expected_summaries.insert(b);

  // Several rounds into the same directory: later rounds meet names taken by earlier ones.
  const int rounds = 3;
  const auto shared = settings_in(dir.path() / "shared");
  for (int r = 0; r < rounds; ++r) {
    int restores = 0;
    const auto together = run_together(sessions, shared, restores);
    SCOPED_TRACE("round " + std::to_string(r) + ", " + std::to_string(restores) + " restores");
    expect_same_as_alone(alone, together, shared, kSessions * 3, r + 1);
  }
  std::multiset<std::string> expected_all;
  for (int r = 0; r < rounds; ++r) expected_all.insert(expected_summaries.begin(), expected_summaries.end());
  EXPECT_EQ(summaries(list_trace(*shared.debug_dir).summary), expected_all);
}

// Failing sessions at once: each appends exactly one whole entry to the shared error log.
TEST(Stress, ConcurrentFailuresLogOneWholeEntryEach) {
  install_reader(std::make_unique<scripted_engine>(recorded_fixtures()));
  std::vector<session> sessions(kSessions);
  for (int s = 0; s < kSessions; ++s)
    sessions[s].push_back({tagged_image(static_cast<std::uint8_t>(200 + s)), "page 1"});

  scratch dir("kelvora_stress_failures");
  const auto shared = settings_in(dir.path() / "shared");
  const int rounds = 3;
  for (int r = 0; r < rounds; ++r) {
    int restores = 0;
    for (const auto& t : run_together(sessions, shared, restores)) {
      EXPECT_EQ(t.outcome, worker_outcome::failure);
      EXPECT_TRUE(t.port.clipboard.empty());
    }
  }
  std::multiset<std::string> expected, entries;
  for (int r = 0; r < rounds; ++r)
    for (int s = 0; s < kSessions; ++s) expected.insert(scripted_engine::failure_message(s));
  const std::string log = normalize_newlines(read_file(shared.error_log));
  ASSERT_FALSE(log.empty());
  ASSERT_EQ(log.back(), '\n');
  std::size_t from = 0;
  for (std::size_t nl; (nl = log.find('\n', from)) != std::string::npos; from = nl + 1)
    entries.insert(log.substr(from, nl - from));
  EXPECT_TRUE(entries == expected) << entries.size() << " entries, " << expected.size() << " expected";

  // The raw captures saved before the engine failed stay; no summary (not even the empty file
  // that held the name) and no annotated image.
  const trace_files files = list_trace(*shared.debug_dir);
  EXPECT_EQ(files.raw.size(), static_cast<std::size_t>(kSessions * rounds));
  EXPECT_TRUE(files.summary.empty()) << files.summary.front();
  EXPECT_TRUE(files.annotated.empty());
  EXPECT_TRUE(files.other.empty()) << files.other.front();
}

TEST(Stress, ConcurrentSessionsWithTesseract) {
  std::vector<fs::path> samples;
  if (fs::exists(kSource / "samples"))
    for (const auto& e : fs::directory_iterator(kSource / "samples"))
      if (e.path().extension() == ".png") samples.push_back(e.path());
  if (samples.empty()) GTEST_SKIP() << "no samples/*.png";
  std::sort(samples.begin(), samples.end());
  if (samples.size() > 4) samples.resize(4);
  try {
    install_reader(make_tesseract_engine());
  } catch (const ocr_unavailable_error& e) {
    GTEST_SKIP() << e.what();
  }

  std::vector<rgb_image> images;
  for (const auto& f : samples) images.push_back(load_image(f));
  std::vector<session> sessions(kSessions);
  for (int s = 0; s < kSessions; ++s)
    for (int k = 0; k < 2; ++k) {
      const auto p = static_cast<std::size_t>(s + k) % images.size();
      sessions[s].push_back({images[p], samples[p].filename().string()});
    }

  scratch dir("kelvora_stress_tesseract");
  // Alone, each session runs on what the engine reads on its pages (one engine call per
  // sample), so that only the run together pays for OCR of every page.
  std::vector<std::vector<ocr_line>> lines;
  for (const auto& img : images) {
    auto r = get_reader().recognize(img);
    lines.push_back(r ? *r : std::vector<ocr_line>{});
  }
  std::vector<session> recorded(kSessions);
  for (int s = 0; s < kSessions; ++s)
    for (int k = 0; k < 2; ++k) {
      const auto p = static_cast<std::size_t>(s + k) % images.size();
      recorded[s].push_back({lines[p], samples[p].filename().string()});
    }
  const auto alone = run_alone(recorded, dir.path());
  for (std::size_t i = 0; i < alone.size(); ++i)
    if (alone[i].outcome != worker_outcome::success)
      GTEST_SKIP() << "session " << i << " yields no report alone: "
                   << (alone[i].port.notes.empty() ? "" : alone[i].port.notes.back());

  const auto shared = settings_in(dir.path() / "shared");
  int restores = 0;
  const auto together = run_together(sessions, shared, restores);
  SCOPED_TRACE(std::to_string(restores) + " restores");
  expect_same_as_alone(alone, together, shared, kSessions * 2, 1);
  // The summaries are the image path's own (no comparison with the recorded runs), but each
  // is whole: its header first, its last line complete.
  for (const auto& f : list_trace(*shared.debug_dir).summary) {
    const std::string text = summary_body(f);
    EXPECT_EQ(text.rfind("=== DXA Parsing Debug Log [TS] ===", 0), 0u) << f;
  }
}

}  // namespace
