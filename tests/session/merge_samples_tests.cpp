// The bundled capture sessions: their expected page results, merged in capture order and
// reported with the built-in template, give the clipboard text in report.expected.txt.
// KELVORA_UPDATE_SESSION_REPORTS=1 rewrites those files instead (review the diff).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "common/json_text.hpp"
#include "main/merge.hpp"
#include "report_generator/report.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

// page1, page2, ... page10 in capture order.
std::vector<fs::path> session_pages(const fs::path& dir) {
  // The number is the sort key, because sorting the names as text would put page10 before page2.
  std::vector<std::pair<int, fs::path>> pages;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    const std::string suffix = ".truth.ocr.json";
    if (name.rfind("page", 0) != 0 || name.size() <= suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    // Skips "page" and reads the digits up to the first dot, so page10.truth.ocr.json gives 10. A
    // name without a digit there makes stoi throw.
    pages.emplace_back(std::stoi(name.substr(4)), e.path());
  }
  std::sort(pages.begin(), pages.end());
  std::vector<fs::path> out;
  for (auto& p : pages) out.push_back(p.second);
  return out;
}

TEST(SessionSamples, MergedExpectedPagesGiveTheExpectedReport) {
  const fs::path root = fs::path(DXA_SOURCE_DIR) / "samples" / "sessions";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no session samples in " << root;
  // Any value of the variable switches updating on, even an empty one or 0.
  const bool update = std::getenv("KELVORA_UPDATE_SESSION_REPORTS") != nullptr;

  std::random_device rd;
  const fs::path tmp = fs::temp_directory_path() / ("kelvora-sessions-" + std::to_string(rd()));
  fs::create_directories(tmp);
  // The destructor removes the directory on an early return as well, such as that of a failed
  // ASSERT.
  struct cleanup {
    fs::path dir;
    ~cleanup() {
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } remove_tmp{tmp};
  const fs::path template_file = tmp / "report_macro.txt";

  // Counts the sessions that have pages, so that the check at the end fails when none was found.
  int sessions = 0;
  for (const auto& e : fs::directory_iterator(root)) {
    if (!e.is_directory()) continue;
    const auto pages = session_pages(e.path());
    if (pages.empty()) continue;
    ++sessions;

    // Starts empty for each session, so results do not carry over from one to the next.
    merged_results all;
    bool overwritten = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
      std::string expected_name = pages[i].filename().string();
      expected_name =
          expected_name.substr(0, expected_name.size() - std::string(".truth.ocr.json").size()) +
          ".expected.json";
      const fs::path expected_page = e.path() / expected_name;
      if (!fs::exists(expected_page)) continue;  // a page that yields nothing
      const std::string text = read_file(expected_page);
      if (text.empty() || text == "null") continue;
      std::vector<dxa_item> items;
      for (auto& item : parse_json_text(text, expected_page.string())) items.push_back(item);
      // The index is the position in capture order, and a skipped page still uses one up: if the
      // second page yields nothing, the third is merged with index 2.
      merge_page_items(all, overwritten, static_cast<int>(i), std::move(items));
    }
    ASSERT_FALSE(all.empty()) << e.path();

    const auto final_list = all.final_list();
    // Made an array at once, so an empty list would be written as [] and not as null.
    ordered_json dump = ordered_json::array();
    for (const auto& item : final_list) dump.push_back(item);
    const std::string clipboard = build_report(final_list, template_file) +
                                  "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n" + to_json_text(dump);

    const fs::path expected_report = e.path() / "report.expected.txt";
    if (update) {
      // Update mode stores the new text and compares nothing for this session.
      write_file_atomic(expected_report, clipboard);
      continue;
    }
    ASSERT_TRUE(fs::exists(expected_report)) << expected_report;
    EXPECT_EQ(clipboard, read_file(expected_report)) << expected_report;
  }
  EXPECT_GT(sessions, 0);
}

}  // namespace
}  // namespace dxa
