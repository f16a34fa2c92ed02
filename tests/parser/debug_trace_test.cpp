// The page debug trace: its files, the summary lines, the annotated capture and the naming of
// pages that start within the same second.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "common/files.hpp"
#include "dxa_parser/debug_trace.hpp"
#include "dxa_parser/image.hpp"
#include "parser_support.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace dxa {
namespace {

using test::cell;

// Each cell is given by its text and centre. The same lines feed the image path and the recorded
// path, so both can be held to one expected summary. The values sit on or within 5 px of their
// header's x, and the outermost centres fit the 700 by 250 test image.
std::vector<ocr_line> femur_lines() {
  return {
      cell("Region", 75, 110),     cell("BMD (g/cm\u00b2)", 255, 110), cell("Young-Adult T-score", 425, 110),
      cell("Z-score", 595, 110),   cell("Neck Left", 85, 150),         cell("0.812", 255, 150),
      cell("-1.6", 420, 150),      cell("-0.4", 595, 150),             cell("Total Left", 90, 180),
      cell("0.905", 255, 180),     cell("-0.8", 420, 180),             cell("0.1", 595, 180),
  };
}

// This is all that follows the first line, which carries the time stamp and is checked separately.
// Columns appear under the matched label, so the printed header shows as 'BMD(g/cm)', while the
// row keeps its own text. There is no line break at the end.
const std::string femur_summary_body =
    "Manufacturer: GE_LUNAR\n"
    "Detected Body Parts: ['FEMUR']\n"
    "----------------------------------------\n"
    "\n"
    "Processing matching row: 'Neck Left' (y=150.0)\n"
    "  Nearest BMD Column: 'BMD(g/cm)'\n"
    "  Nearest T-Score Column: 'T-score'\n"
    "  Raw Extracted -> BMD: '0.812', T-Score: '-1.6', Z-Score: '-0.4'\n"
    "  Result -> ACCEPTED (BMD: 0.812, T-Score: -1.6)\n"
    "\n"
    "Processing matching row: 'Total Left' (y=180.0)\n"
    "  Nearest BMD Column: 'BMD(g/cm)'\n"
    "  Nearest T-Score Column: 'T-score'\n"
    "  Raw Extracted -> BMD: '0.905', T-Score: '-0.8', Z-Score: '0.1'\n"
    "  Result -> ACCEPTED (BMD: 0.905, T-Score: -0.8)\n"
    "\n"
    "SUCCESS: Returning valid JSON array.";

class DebugTrace : public test::temp_dir_test {
 protected:
  std::vector<std::string> files() const { return files_in(dir_); }
  // Names are sorted because directory iteration has no fixed order, and a directory that was
  // never created counts as empty.
  static std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(dir)) return out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The one trace in the directory: its stem and its summary, split at the first line.
  struct trace_view {
    std::string stem, first_line, body;
  };
  trace_view only_trace() const { return only_trace_in(dir_); }
  // The caller must make sure the directory holds exactly one trace; with several summaries the
  // last name in sorted order would be taken. The stem comes from the summary because that is the
  // one file a page leaves whether it had an image or not.
  static trace_view only_trace_in(const std::filesystem::path& dir) {
    trace_view t;
    for (const auto& f : files_in(dir))
      if (f.ends_with("_3_summary.txt")) t.stem = f.substr(0, f.size() - std::string("_3_summary.txt").size());
    const std::string text = read_file(dir / (t.stem + "_3_summary.txt"));
    // Normalizing and converting back must reproduce the file, which exposes a mix of line break
    // styles or the wrong one for the platform.
    EXPECT_EQ(text, to_platform_newlines(normalize_newlines(text))) << "platform line breaks";
    const std::string s = normalize_newlines(text);
    const auto nl = s.find('\n');
    t.first_line = s.substr(0, nl);
    t.body = nl == std::string::npos ? "" : s.substr(nl + 1);
    return t;
  }
  // Eight digits, an underscore and six digits make 15 characters. A numbered stem such as one
  // ending in "-2" fails here, so this check suits only the first trace of a second.
  static void expect_header(const trace_view& t) {
    // "%Y%m%d_%H%M%S"
    const bool shape = t.stem.size() == 15 && t.stem[8] == '_' &&
                       std::all_of(t.stem.begin(), t.stem.end(), [](char c) { return c == '_' || (c >= '0' && c <= '9'); });
    EXPECT_TRUE(shape) << t.stem;
    EXPECT_EQ(t.first_line, "=== DXA Parsing Debug Log [" + t.stem + "] ===");
  }
};

TEST_F(DebugTrace, ImagePageLeavesRawAnnotatedAndSummary) {
  const rgb_image img = test::white_image(700, 250);
  test::script_engine(femur_lines());
  const auto debug = dir_ / "app" / "debug";  // made with its parents
  const auto traced = process_dxa_image(img, debug);
  // The untraced run is the reference: writing a trace must not alter the page result.
  const auto plain = process_dxa_image(img, std::nullopt);
  ASSERT_TRUE(traced);
  EXPECT_EQ(traced, plain);

  const auto t = only_trace_in(debug);
  expect_header(t);
  EXPECT_EQ(files_in(debug), (std::vector<std::string>{t.stem + "_1_raw.png", t.stem + "_2_annotated.png",
                                                        t.stem + "_3_summary.txt"}));
  EXPECT_EQ(t.body, femur_summary_body);
  const std::string summary = read_file(debug / (t.stem + "_3_summary.txt"));
  // The summary is plain text without a byte order mark, and its last line is not terminated.
  EXPECT_FALSE(summary.starts_with("\xEF\xBB\xBF"));
  EXPECT_NE(summary.back(), '\n');

  const rgb_image raw = load_image(debug / (t.stem + "_1_raw.png"));
  // PNG is lossless, so the stored capture can be compared byte for byte with the input pixels.
  EXPECT_EQ(raw.pixels, img.pixels);
  const rgb_image annotated = load_image(debug / (t.stem + "_2_annotated.png"));
  EXPECT_EQ(annotated.pixels, draw_annotated(img, femur_lines()).pixels);
  // Without this check the test would also pass if drawing did nothing at all.
  EXPECT_NE(annotated.pixels, img.pixels);
}

// A recorded result comes without page pixels, so neither capture can be written. The summary must
// not reveal which path produced it.
TEST_F(DebugTrace, RecordedResultLeavesTheSameSummaryAlone) {
  const auto result = process_dxa_lines(femur_lines(), dir_);
  EXPECT_EQ(result, process_dxa_lines(femur_lines(), std::nullopt));
  const auto t = only_trace();
  expect_header(t);
  EXPECT_EQ(files(), (std::vector<std::string>{t.stem + "_3_summary.txt"}));
  EXPECT_EQ(t.body, femur_summary_body);
}

TEST_F(DebugTrace, EngineWithoutLinesLeavesRawAndHeaderOnly) {
  // A default-made result and one holding an empty list must end the same way. The page stops
  // before drawing and before any analysis, so there is no annotated capture and not even an ABORT
  // line.
  for (const ocr_result& nothing : {ocr_result{}, ocr_result{std::vector<ocr_line>{}}}) {
    // Clearing the directory keeps the one-trace rule of only_trace and frees the plain stem,
    // since two rounds can fall in the same second.
    std::filesystem::remove_all(dir_);
    test::script_engine(nothing);
    EXPECT_FALSE(process_dxa_image(test::white_image(50, 40), dir_));
    const auto t = only_trace();
    expect_header(t);
    EXPECT_EQ(t.body, "");
    EXPECT_EQ(files(), (std::vector<std::string>{t.stem + "_1_raw.png", t.stem + "_3_summary.txt"}));
  }
}

TEST_F(DebugTrace, FaintLinesAreNeitherDrawnNorRead) {
  auto lines = femur_lines();
  // At 0.05 every line is below the 0.1 floor. The engine did return lines, so unlike the empty
  // result this page gets an annotated capture, equal to the raw one, and an ABORT message.
  for (auto& l : lines) l.confidence = 0.05;
  const rgb_image img = test::white_image(700, 250);
  test::script_engine(lines);
  EXPECT_FALSE(process_dxa_image(img, dir_));
  const auto t = only_trace();
  EXPECT_EQ(t.body, "ABORT: No text detected in this image. The OCR engine returned nothing usable.");
  EXPECT_EQ(load_image(dir_ / (t.stem + "_2_annotated.png")).pixels, img.pixels);
}

TEST_F(DebugTrace, SummariesOfPagesThatStopEarlyOrGiveGlobalItems) {
  struct row {
    const char* what;
    std::vector<ocr_line> lines;
    std::string body;
  };
  // The last line tells how a page ended: SUCCESS for body part rows, ABORT for no result, and
  // neither when a global page item is returned. An absent column prints as bare None, an absent
  // cell as quoted 'None'. A centre of 240.25 is an exact tie at one decimal and goes to the even
  // digit, giving 240.2.
  const std::vector<row> rows = {
      {"no body part",
       {cell("Patient: Doe", 100, 50)},
       "ABORT: No valid Body Part (Neck, Radius, L1-L4/Axial) found in OCR text."},
      {"global page item after the header lines",
       {cell("L1-L4 Trend", 100, 50), cell("FRAX", 100, 500), cell("12.5%", 300, 502)},
       "Manufacturer: GE_LUNAR\nDetected Body Parts: ['AXIAL']\n----------------------------------------"},
      {"global page item after a discarded row",
       {cell("Neck", 100, 50), cell("BMD", 300, 20), cell("FRAX", 100, 500), cell("12.5%", 300, 502)},
       "Manufacturer: GE_LUNAR\nDetected Body Parts: ['FEMUR']\n----------------------------------------\n"
       "\nProcessing matching row: 'Neck' (y=50.0)\n"
       "  Nearest BMD Column: 'BMD'\n"
       "  Nearest T-Score Column: None\n"
       "  Raw Extracted -> BMD: 'None', T-Score: 'None', Z-Score: 'None'\n"
       "  Result -> DISCARDED (No valid float metrics)"},
      {"no BMD header, exact one-decimal centre",
       {cell("T-score", 425, 200), cell("Neck Right", 85, 240.25), cell("-2.5", 420, 240.25)},
       "Manufacturer: GE_LUNAR\nDetected Body Parts: ['FEMUR']\n----------------------------------------\n"
       "\nProcessing matching row: 'Neck Right' (y=240.2)\n"
       "  Nearest BMD Column: None\n"
       "  Nearest T-Score Column: 'T-score'\n"
       "  Raw Extracted -> BMD: 'None', T-Score: '-2.5', Z-Score: 'None'\n"
       "  Result -> ACCEPTED (BMD: None, T-Score: -2.5)\n"
       "\nSUCCESS: Returning valid JSON array."},
      {"Hologic neck before spine",
       {cell("HOLOGIC", 100, 20), cell("Neck", 100, 50), cell("L1-L4", 100, 90)},
       "Manufacturer: HOLOGIC\nDetected Body Parts: ['FEMUR']\n----------------------------------------\n"
       "\nProcessing matching row: 'Neck' (y=50.0)\n"
       "  Nearest BMD Column: None\n"
       "  Nearest T-Score Column: None\n"
       "  Raw Extracted -> BMD: 'None', T-Score: 'None', Z-Score: 'None'\n"
       "  Result -> DISCARDED (No valid float metrics)\n"
       "ABORT: Found target rows but no valid numeric metrics (BMD/T-Score/Z-Score) could be intersected near "
       "them."},
  };
  for (const auto& r : rows) {
    std::filesystem::remove_all(dir_);
    process_dxa_lines(r.lines, dir_);
    const auto t = only_trace();
    expect_header(t);
    EXPECT_EQ(t.body, r.body) << r.what;
  }
}

TEST_F(DebugTrace, WithoutADirectoryNothingIsWritten) {
  // An empty path must not mean the working directory.
  const auto cwd = std::filesystem::current_path();
  // Working inside the empty test directory means that a file written to a relative path by
  // mistake would show up in the final check.
  std::filesystem::current_path(dir_);
  test::script_engine(femur_lines());
  const auto a = process_dxa_image(test::white_image(700, 250), std::nullopt);
  // An optional that holds an empty path has to behave like one that holds nothing.
  const auto b = process_dxa_image(test::white_image(700, 250), std::filesystem::path());
  const auto c = process_dxa_lines(femur_lines(), std::filesystem::path());
  ASSERT_TRUE(a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(files().empty());
}

TEST_F(DebugTrace, PagesStartingInOneSecondKeepAllTheirFiles) {
  test::script_engine(femur_lines());
  const rgb_image img = test::white_image(700, 250);
  constexpr int pages = 6;
  std::vector<std::thread> workers;
  // The vector has its full size before any thread starts, so each worker writes its own element
  // and no lock is needed. The index is captured by value because the loop goes on changing it.
  std::vector<std::optional<std::string>> results(pages);
  for (int i = 0; i < pages; ++i)
    workers.emplace_back([&, i] { results[static_cast<std::size_t>(i)] = process_dxa_image(img, dir_); });
  for (auto& w : workers) w.join();
  // A recorded page in the same second takes a stem of its own too.
  process_dxa_lines(femur_lines(), dir_);

  const auto names = files();
  // Six image pages with three files each and one recorded page with a single summary make 19. A
  // shared stem would overwrite files and lower the count.
  ASSERT_EQ(names.size(), 3u * pages + 1) << ::testing::PrintToString(names);
  std::set<std::string> stems;
  for (const auto& f : names)
    if (f.ends_with("_3_summary.txt")) stems.insert(f.substr(0, f.size() - std::string("_3_summary.txt").size()));
  ASSERT_EQ(stems.size(), static_cast<std::size_t>(pages) + 1);
  int with_images = 0;
  for (const auto& stem : stems) {
    const std::string s = normalize_newlines(read_file(dir_ / (stem + "_3_summary.txt")));
    // The first 15 characters drop a suffix such as "-2", as the header line shows only the time.
    // Pages that cross into the next second pass too, because the stems need only be distinct.
    EXPECT_TRUE(s.starts_with("=== DXA Parsing Debug Log [" + stem.substr(0, 15) + "] ===\n")) << stem;
    EXPECT_TRUE(s.ends_with(femur_summary_body)) << stem;
    if (std::filesystem::exists(dir_ / (stem + "_1_raw.png"))) {
      ++with_images;
      EXPECT_TRUE(std::filesystem::exists(dir_ / (stem + "_2_annotated.png"))) << stem;
    }
  }
  EXPECT_EQ(with_images, pages);
  for (const auto& r : results) EXPECT_TRUE(r);
}

TEST_F(DebugTrace, StemsOfOneSecondAreNumberedAndStaleFilesAreNeverOverwritten) {
  const std::string ts = "20240417_153012";
  // Claiming reserves the name on disk, otherwise the second call with the same time would return
  // the same stem again.
  EXPECT_EQ(claim_trace_stem(dir_, ts), ts);
  EXPECT_EQ(claim_trace_stem(dir_, ts), ts + "-2");
  // One leftover file of any of the three kinds blocks a stem. Number 3 has only a raw capture and
  // number 4 only an annotated one, so the next free number is 5.
  write_file_exclusive(dir_ / (ts + "-3_1_raw.png"), "left by a failed call");
  write_file_exclusive(dir_ / (ts + "-4_2_annotated.png"), "left by a failed call");
  EXPECT_EQ(claim_trace_stem(dir_, ts), ts + "-5");
  EXPECT_EQ(read_file(dir_ / (ts + "-3_1_raw.png")), "left by a failed call");
  // Passing over a taken stem must not leave a summary under it, or the stale capture would look
  // like a finished trace.
  EXPECT_FALSE(std::filesystem::exists(dir_ / (ts + "-3_3_summary.txt")));
}

class failing_engine : public ocr_engine {
 public:
  ocr_result recognize(const rgb_image&) override { throw std::runtime_error("engine crashed"); }
};

TEST_F(DebugTrace, FailuresEndTheCallNamingThePathAndWriteNoSummary) {
  // The engine fails: the raw capture stays, no summary is left.
  install_reader(std::make_unique<failing_engine>());
  // The raw capture is written before the engine runs, so it survives the exception. A count of
  // one also shows that the claimed summary name is released on failure. The remaining cases use
  // recorded lines and do not need the engine.
  EXPECT_THROW(process_dxa_image(test::white_image(40, 40), dir_), std::runtime_error);
  ASSERT_EQ(files().size(), 1u);
  EXPECT_TRUE(files()[0].ends_with("_1_raw.png"));

  // The debug directory is a file.
  const auto blocker = dir_ / "not-a-dir";
  write_file_atomic(blocker, "x");
  // A plain file can neither serve as the directory nor have one created beneath it. Both errors
  // must name the path that was passed in.
  for (const auto& bad : {blocker, blocker / "sub"}) {
    try {
      process_dxa_lines(femur_lines(), bad);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
  }
#ifndef _WIN32
  if (geteuid() != 0) {  // root writes anywhere
    const auto locked = dir_ / "locked";
    std::filesystem::create_directory(locked);
    // Read and execute let the directory be listed and entered, but creating a file in it needs
    // write permission.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    try {
      process_dxa_lines(femur_lines(), locked);
      ADD_FAILURE() << "no error for a read-only directory";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(locked.string()), std::string::npos) << e.what();
    }
    // Write permission is needed again before anything inside could be deleted.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
#endif
}

// Whether the pixel is pure red, the colour of every outline and label.
bool red(const rgb_image& img, int x, int y) {
  // Pixels are stored row by row, three bytes each. The cast comes first so that the product is
  // computed in size_t. There is no bounds check, so callers must stay inside the image.
  const auto* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 3];
  return p[0] == 255 && p[1] == 0 && p[2] == 0;
}

// The right and bottom limits are excluded, which lets a check of a box's inside use the far edge
// itself as the limit.
bool any_red(const rgb_image& img, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (red(img, x, y)) return true;
  return false;
}

TEST(AnnotatedImage, OutlinesAndLabelsInRed) {
  const rgb_image img = test::white_image(300, 120);
  const std::vector<ocr_line> lines = {
      test::box_line("NECK", 20, 5, 120, 35),  // label 12 px above would leave the image: drawn at y 0
      {{{{150.9, 70.9}, {260, 70}, {260, 100}, {150, 100}}}, "  TOTAL", 0.5},
      test::box_line("faint", 20, 60, 100, 110, 0.05),
      test::box_line("   ", 200, 5, 280, 30, 0.9),
  };
  const rgb_image out = draw_annotated(img, lines);
  ASSERT_EQ(out.width, 300);
  ASSERT_EQ(out.height, 120);
  // Box edges, corners included; the inside stays white.
  for (int x = 20; x <= 120; ++x) {
    EXPECT_TRUE(red(out, x, 5)) << x;
    EXPECT_TRUE(red(out, x, 35)) << x;
  }
  for (int y = 5; y <= 35; ++y) {
    EXPECT_TRUE(red(out, 20, y)) << y;
    EXPECT_TRUE(red(out, 120, y)) << y;
  }
  // The scan starts at y 18, not just under the top edge at 5, because the first label is drawn
  // from y 0 and reaches down into the box.
  EXPECT_FALSE(any_red(out, 21, 18, 120, 35));
  // The first label is drawn from the top edge, above the box.
  EXPECT_TRUE(any_red(out, 20, 0, 80, 5));
  // Fractional corners are truncated: (150.9, 70.9) becomes (150, 70).
  EXPECT_TRUE(red(out, 150, 70));
  EXPECT_TRUE(red(out, 260, 100));
  // The second label sits 12 px above its first point, untrimmed (leading spaces shift it).
  EXPECT_TRUE(any_red(out, 150, 58, 260, 70));
  // The label starts at 70 - 12 = 58, so the rows down to 56 must still be white.
  EXPECT_FALSE(any_red(out, 150, 40, 260, 57));
  // Lines that make no annotation are not drawn.
  EXPECT_FALSE(red(out, 20, 110));
  // Both points lie on the left side of boxes that were skipped, one for its confidence of 0.05
  // and one for its blank text, the same rules parse_ocr_data applies.
  EXPECT_FALSE(red(out, 200, 30));
  EXPECT_FALSE(any_red(out, 200, 5, 280, 31));
}

}  // namespace
}  // namespace dxa
