// report_macro.txt on disk: creation, restore, loading, and concurrent access.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.hpp"
#include "common/files.hpp"
#include "report_generator/report_template.hpp"

namespace fs = std::filesystem;

namespace {

using dxa::DEFAULT_TEMPLATE;

// Checks how the template file is created, restored and loaded on disk. SetUp gives each test an
// empty directory, with file_ naming a file that does not exist yet, and TearDown removes it.
// Tests put exact bytes in place, call the functions, then compare the bytes on disk and often the
// directory listing. The default text appears in two forms: with platform line breaks on disk and
// with plain \n once loaded. The last two tests repeat creation and replacement from several
// threads.
class TemplateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("kelvora-template-file-" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
            std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "report_macro.txt";
  }
  void TearDown() override {
    // The error_code overload reports a failed removal without throwing, so a failed cleanup does
    // not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Every entry of the directory, so that left-over staging files show up.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    return out;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(TemplateFile, EnsureCreatesTheDefaultWhenMissing) {
  EXPECT_TRUE(dxa::ensure_report_template(file_));
  EXPECT_EQ(dxa::read_file(file_), dxa::to_platform_newlines(DEFAULT_TEMPLATE));
  EXPECT_EQ(entries(), std::vector<std::string>{"report_macro.txt"});
}

TEST_F(TemplateFile, EnsureNeverChangesAnExistingFile) {
  // The empty content matters: an empty file counts as existing and must not be filled with the
  // default.
  for (const std::string content : {"my own template\r\n{{ x }}", ""}) {
    dxa::write_file_atomic(file_, content);
    // The time stamp can reveal a rewrite with identical bytes, which the content check would
    // miss.
    auto before = fs::last_write_time(file_);
    EXPECT_FALSE(dxa::ensure_report_template(file_));
    EXPECT_EQ(dxa::read_file(file_), content);
    EXPECT_EQ(fs::last_write_time(file_), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"report_macro.txt"});
  }
}

TEST_F(TemplateFile, RestoreReplacesTheWholeFile) {
  dxa::write_file_atomic(file_, std::string(100000, 'x'));
  dxa::restore_report_template(file_);
  EXPECT_EQ(dxa::read_file(file_), dxa::to_platform_newlines(DEFAULT_TEMPLATE));
  EXPECT_EQ(entries(), std::vector<std::string>{"report_macro.txt"});
}

TEST_F(TemplateFile, LoadCreatesTheFileWhenMissing) {
  EXPECT_EQ(dxa::load_report_template(file_), DEFAULT_TEMPLATE);
  EXPECT_TRUE(fs::exists(file_));
}

TEST_F(TemplateFile, LoadNormalisesLineBreaksAndKeepsTheByteOrderMark) {
  // Loading changes the style of the breaks but not their number: the two at the end both stay.
  // Dropping the final one is left to rendering, as the second half shows.
  dxa::write_file_atomic(file_,
                         "\xEF\xBB\xBF"
                         "a\r\nb\rc\n\r\n");
  EXPECT_EQ(dxa::load_report_template(file_),
            "\xEF\xBB\xBF"
            "a\nb\nc\n\n");

  dxa::write_file_atomic(file_, "\xEF\xBB\xBF{{ x }}\r\n");
  auto report = dxa::render_report_template(dxa::load_report_template(file_), {{"x", "report"}});
  EXPECT_EQ(report, "\xEF\xBB\xBFreport");
}

TEST_F(TemplateFile, TrailingLineBreakOfTheFile) {
  const dxa::report_context context = {{"AXIAL_BMD", 0.963}, {"frax_score", nullptr}};
  const auto plain = dxa::render_report_template(DEFAULT_TEMPLATE, context);
  // One added break is the final one and vanishes in rendering; with two, the first is kept and
  // shows up as the extra \n.
  dxa::write_file_atomic(file_, DEFAULT_TEMPLATE + "\r\n");
  EXPECT_EQ(dxa::render_report_template(dxa::load_report_template(file_), context), plain);
  dxa::write_file_atomic(file_, DEFAULT_TEMPLATE + "\r\n\r\n");
  EXPECT_EQ(dxa::render_report_template(dxa::load_report_template(file_), context), plain + "\n");
}

TEST_F(TemplateFile, InvalidUtf8NamesTheFileAndTheByteOffset) {
  // The offset is that of the first byte of the bad sequence, counted from 0. In the second row a,
  // CR and LF take 0 to 2, which gives 3 where joined breaks would give 2. In the third, the mark
  // and "good " fill 0 to 7, so the cut-off sequence starts at 8.
  struct {
    std::string bytes;
    std::size_t offset;
  } cases[] = {
      {"ok\n\xC3\x28", 3},
      {"a\r\n\xFF", 3},  // the offset counts the file's bytes, before line breaks are joined
      {"\xEF\xBB\xBFgood \xE2\x82", 8},
      {"\xC0\x80", 0},  // an overlong form is not UTF-8
  };
  for (const auto& c : cases) {
    dxa::write_file_atomic(file_, c.bytes);
    try {
      dxa::load_report_template(file_);
      ADD_FAILURE() << "no error for offset " << c.offset;
    } catch (const dxa::template_syntax_error&) {
      ADD_FAILURE() << "a load error must not be a syntax error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                file_.string() + ": not valid UTF-8 at byte offset " + std::to_string(c.offset));
    }
    // The rejected file stays as it was and is not replaced by the default.
    EXPECT_EQ(dxa::read_file(file_), c.bytes);
  }
}

TEST_F(TemplateFile, LoadFailuresNameThePath) {
  fs::create_directories(file_);  // a directory where the file should be
  try {
    dxa::load_report_template(file_);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
  }

  // Loading creates a missing file but not a missing parent directory, so this has to fail.
  auto nowhere = dir_ / "missing-dir" / "report_macro.txt";
  try {
    dxa::load_report_template(nowhere);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(nowhere.string()), std::string::npos) << e.what();
  }
}

TEST_F(TemplateFile, MissingEndifFailsAndLeavesTheFileAlone) {
  std::string text = DEFAULT_TEMPLATE;
  // Drop the endif that closes the spine block (the second endif of the text).
  const std::string endif = "{% endif %}\n";
  auto first = text.find(endif);
  auto second = text.find(endif, first + endif.size());
  // Erasing at npos would throw, so the test stops here if no second endif is found.
  ASSERT_NE(second, std::string::npos);
  text.erase(second, endif.size());
  const auto bytes = dxa::to_platform_newlines(text);
  dxa::write_file_atomic(file_, bytes);

  try {
    dxa::render_report_template(dxa::load_report_template(file_), {{"AXIAL_BMD", 0.963}});
    ADD_FAILURE() << "no syntax error";
  } catch (const dxa::template_syntax_error& e) {
    // Dropping the endif with its line break takes the 56 lines to 55, and the unclosed block is
    // reported at the end.
    EXPECT_EQ(e.line(), 55);
    EXPECT_NE(e.message().find("opened at line 11"), std::string::npos) << e.message();
  }
  EXPECT_EQ(dxa::read_file(file_), bytes);
}

TEST_F(TemplateFile, ConcurrentCreatorsCreateItOnce) {
  const int threads = 8;
  for (int round = 0; round < 20; ++round) {
    // Each round starts without the file, so the threads compete to create it again.
    fs::remove(file_);
    std::latch start(threads);
    std::atomic<int> created{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&] {
        start.arrive_and_wait();
        if (dxa::ensure_report_template(file_)) ++created;
      });
    }
    // The threads hold references to start and created, so they must end before the round does.
    for (auto& th : pool) th.join();
    EXPECT_EQ(created.load(), 1) << "round " << round;
    EXPECT_EQ(dxa::read_file(file_), dxa::to_platform_newlines(DEFAULT_TEMPLATE));
    EXPECT_EQ(entries(), std::vector<std::string>{"report_macro.txt"});
  }
}

TEST_F(TemplateFile, LoadersNeverSeeAPartialFileWhileOthersRestore) {
  const int restorers = 4, loaders = 4, rounds = 200;
  // The count must equal the number of threads started below, or arrive_and_wait would block for
  // good.
  std::latch start(restorers + loaders);
  std::atomic<int> bad{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < restorers; ++t) {
    pool.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < rounds; ++i) dxa::restore_report_template(file_);
    });
  }
  // The file is missing at first, so a loader may create it itself; either way it must get the
  // full default text.
  for (int t = 0; t < loaders; ++t) {
    pool.emplace_back([&] {
      start.arrive_and_wait();
      for (int i = 0; i < rounds; ++i)
        if (dxa::load_report_template(file_) != DEFAULT_TEMPLATE) ++bad;
    });
  }
  for (auto& th : pool) th.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"report_macro.txt"});
}

}  // namespace
