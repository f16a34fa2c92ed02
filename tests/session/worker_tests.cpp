// The OCR worker against a recording desktop port: notification sequences, clipboard text,
// the template error hand-off and the error log.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "common/json_text.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "main/worker.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace dxa {
namespace {

using testing_support::temp_dir;

// Every call the worker makes on the desktop, in order.
class recording_port : public desktop_port {
 public:
  // Joins title and text into one string, so an expected "Processing: Processing 1 pages..." is
  // the title "Processing" followed by its text.
  void notify(const std::string& title, const std::string& text) override {
    events.push_back(title + ": " + text);
  }
  // The marker fixes when the clipboard was set relative to the notifications; the text is kept
  // apart so that the event lists stay short.
  void set_clipboard(const std::string& text) override {
    events.push_back("<clipboard>");
    clipboard.push_back(text);
  }
  // Keeps a copy of the error, so its message and line can be examined after the worker has
  // returned.
  void post_template_error(const template_syntax_error& error) override {
    events.push_back("<template error>");
    template_errors.push_back(error);
  }
  std::vector<std::string> events;
  std::vector<std::string> clipboard;
  std::vector<template_syntax_error> template_errors;
};

// Stands in for the engine on image pages: each test says what the next call does.
class scripted_engine : public ocr_engine {
 public:
  // The function runs anew on every recognize call, so a script can count calls, return nothing or
  // throw.
  explicit scripted_engine(std::function<ocr_result(const rgb_image&)> script)
      : script_(std::move(script)) {}
  ocr_result recognize(const rgb_image& img) override { return script_(img); }

 private:
  std::function<ocr_result(const rgb_image&)> script_;
};

// Takes the edges in the order left, right, top, bottom and lists the corners from top left to top
// right, bottom right and bottom left.
ocr_line line(const std::string& text, double l, double r, double t, double b) {
  ocr_line out;
  out.box = {ocr_point{l, t}, ocr_point{r, t}, ocr_point{r, b}, ocr_point{l, b}};
  out.text = text;
  out.confidence = 0.99;
  return out;
}

// All four headers share the band 100 to 120. Their horizontal ranges mark the columns that the
// cells of add_row must fall under.
std::vector<ocr_line> headers() {
  return {line("Region", 40, 110, 100, 120), line("BMD (g/cm\u00b2)", 200, 310, 100, 120),
          line("T-score", 400, 450, 100, 120), line("Z-score", 560, 630, 100, 120)};
}

// Boxes are centred on cy: for 150 the label spans 140 to 160 and the values 141 to 159. Each
// value lies inside its header's range, such as BMD at 230 to 280 under 200 to 310, so moving one
// without the other would break the table.
void add_row(std::vector<ocr_line>& lines, const std::string& label, double cy,
             const std::string& bmd, const std::string& t, const std::string& z) {
  lines.push_back(line(label, 40, 140, cy - 10, cy + 10));
  lines.push_back(line(bmd, 230, 280, cy - 9, cy + 9));
  lines.push_back(line(t, 400, 440, cy - 9, cy + 9));
  lines.push_back(line(z, 575, 615, cy - 9, cy + 9));
}

// A femur table with two rows: two items, Neck Left and Total Left.
page_input femur_page() {
  auto lines = headers();
  add_row(lines, "Neck Left", 150, "0.812", "-1.6", "-0.4");
  add_row(lines, "Total Left", 180, "0.905", "-0.9", "0.1");
  return {lines, "femur.ocr.json"};
}

// A spine table: one AXIAL item.
page_input spine_page() {
  auto lines = headers();
  add_row(lines, "L1-L4", 150, "1.105", "-0.6", "0.2");
  return {lines, "spine.ocr.json"};
}

// The same neck row twice on one page, no date: two items under one key.
page_input doubled_neck_page() {
  auto lines = headers();
  add_row(lines, "Neck Left", 150, "0.812", "-1.6", "-0.4");
  add_row(lines, "Neck Left", 200, "0.820", "-1.5", "-0.3");
  return {lines, "doubled.ocr.json"};
}

// Text without any body part: the page yields nothing.
page_input empty_page() {
  return {std::vector<ocr_line>{line("Patient report", 10, 200, 10, 30)}, "empty.ocr.json"};
}

// A white 4 by 4 image with three bytes per pixel, hence 48. It holds pixels and no recorded
// lines, so the worker has to ask the installed reader.
page_input image_page() { return {rgb_image{4, 4, std::vector<std::uint8_t>(48, 255)}, "page 1"}; }


// Two rows are the two items of one femur page; merging the same page again does not raise the
// number.
const char* const SUCCESS_2 =
    "Kelvora-DXA Success: Merged DXA Report (2 rows) copied to clipboard!";
const char* const NOTICE =
    "Kelvora-DXA Notice: Overlap found! Using the newest scan's data while preserving global "
    "context.";

// GoogleTest builds a new fixture object for each test, so directory, settings and recorded events
// start fresh every time.
class WorkerTest : public ::testing::Test {
 protected:
  // The template names one femur and one spine field, so the clipboard shows which pages reached
  // the report. The error log is only named here, not created: if it exists later, the worker
  // wrote it.
  void SetUp() override {
    settings.error_log = dir.path() / "error.log";
    settings.template_file = dir.path() / "report_macro.txt";
    write_file_atomic(*settings.template_file,
                      "Neck {{ FEMORAL_NECK_LEFT_BMD }} spine {{ AXIAL_BMD }}\n");
  }
  worker_outcome run(std::vector<page_input> pages) {
    return perform_ocr_worker(port, std::move(pages), settings);
  }
  bool log_exists() const { return fs::exists(settings.error_log); }

  temp_dir dir;
  worker_settings settings;
  recording_port port;
};

// The femur page has no spine value, so AXIAL_BMD renders as nothing and the blank before the line
// end remains. The success message must follow the clipboard call, and the row count equals the
// number of items in the dump.
TEST_F(WorkerTest, OnePageDeliversReportSeparatorAndDump) {
  EXPECT_EQ(run({femur_page()}), worker_outcome::success);
  EXPECT_EQ(port.events, (std::vector<std::string>{"Processing: Processing 1 pages...",
                                                   "<clipboard>", SUCCESS_2}));
  ASSERT_EQ(port.clipboard.size(), 1u);
  EXPECT_EQ(port.clipboard[0],
            "Neck 0.812 spine \n\n--- DEBUG EXTRACTED DICTIONARY ---\n"
            "[\n"
            "  {\n"
            "    \"Manufacturer\": \"GE_LUNAR\",\n"
            "    \"BodyPart\": \"FEMUR\",\n"
            "    \"TargetRow\": \"Neck Left\",\n"
            "    \"BMD\": 0.812,\n"
            "    \"T-Score\": -1.6,\n"
            "    \"Z-Score\": -0.4\n"
            "  },\n"
            "  {\n"
            "    \"Manufacturer\": \"GE_LUNAR\",\n"
            "    \"BodyPart\": \"FEMUR\",\n"
            "    \"TargetRow\": \"Total Left\",\n"
            "    \"BMD\": 0.905,\n"
            "    \"T-Score\": -0.9,\n"
            "    \"Z-Score\": 0.1\n"
            "  }\n"
            "]");
  EXPECT_FALSE(log_exists());
}

// An overlap on any page is remembered, but the notice depends on the last page yielding items.
// With femur, femur, spine it appears although the spine page overlaps nothing; with an empty
// third page the same overlap goes unmentioned. It is shown once at most, before the clipboard is
// set.
TEST_F(WorkerTest, OverlapNoticeOnlyAfterTheLastPageThatYields) {
  const struct {
    const char* name;
    std::vector<std::function<page_input()>> pages;
    std::vector<std::string> events;
  } cases[] = {
      {"same table twice",
       {femur_page, femur_page},
       {"Processing: Processing 2 pages...", NOTICE, "<clipboard>", SUCCESS_2}},
      {"overlap early, last page yields",
       {femur_page, femur_page, spine_page},
       {"Processing: Processing 3 pages...", NOTICE, "<clipboard>",
        "Kelvora-DXA Success: Merged DXA Report (3 rows) copied to clipboard!"}},
      {"overlap early, last page empty",
       {femur_page, femur_page, empty_page},
       {"Processing: Processing 3 pages...", "<clipboard>", SUCCESS_2}},
      {"three times, shown once",
       {femur_page, femur_page, femur_page},
       {"Processing: Processing 3 pages...", NOTICE, "<clipboard>", SUCCESS_2}},
      {"overlap within one page",
       {doubled_neck_page},
       {"Processing: Processing 1 pages...", NOTICE, "<clipboard>",
        "Kelvora-DXA Success: Merged DXA Report (1 rows) copied to clipboard!"}},
      {"no overlap",
       {femur_page, spine_page},
       {"Processing: Processing 2 pages...", "<clipboard>",
        "Kelvora-DXA Success: Merged DXA Report (3 rows) copied to clipboard!"}},
  };
  for (const auto& c : cases) {
    // A new port per case, since the fixture's own would collect the events of all cases in one
    // list.
    recording_port fresh;
    std::vector<page_input> pages;
    // The table holds functions instead of pages, so each case builds its own pages and can move
    // them into the worker.
    for (const auto& make : c.pages) pages.push_back(make());
    EXPECT_EQ(perform_ocr_worker(fresh, std::move(pages), settings), worker_outcome::success)
        << c.name;
    EXPECT_EQ(fresh.events, c.events) << c.name;
  }
}

// Finding nothing is an outcome of its own and not a failure: one warning, no log entry, and
// whatever the clipboard held stays there.
TEST_F(WorkerTest, NoDataWarnsAndLeavesClipboardAlone) {
  EXPECT_EQ(run({empty_page(), empty_page()}), worker_outcome::no_data);
  EXPECT_EQ(port.events,
            (std::vector<std::string>{"Processing: Processing 2 pages...",
                                      "Kelvora-DXA Warning: No DXA report data was found."}));
  EXPECT_FALSE(log_exists());
}

// Two femur pages are used so that the overlap notice shows how far the run got: the pages are
// merged before the template is rendered. The error then goes to the port alone, with no
// notification, log entry or clipboard text.
TEST_F(WorkerTest, TemplateErrorIsHandedOverWithNothingElse) {
  write_file_atomic(*settings.template_file, "ok\n{% if AXIAL_BMD %}\nnever closed\n");
  EXPECT_EQ(run({femur_page(), femur_page()}), worker_outcome::template_error);
  EXPECT_EQ(port.events, (std::vector<std::string>{"Processing: Processing 2 pages...", NOTICE,
                                                   "<template error>"}));
  ASSERT_EQ(port.template_errors.size(), 1u);
  EXPECT_FALSE(port.template_errors[0].message().empty());
  EXPECT_GE(port.template_errors[0].line(), 2);  // the fault is not on the first line
  EXPECT_TRUE(port.clipboard.empty());
  EXPECT_FALSE(log_exists());
}

// The first page already fails, and the sound spine page after it does not rescue the run: no
// partial report reaches the clipboard.
TEST_F(WorkerTest, FailingPageIsLoggedAndNotifiedAndEndsTheRun) {
  // A debug directory below a regular file cannot be created.
  write_file_atomic(dir.path() / "plain", "x");
  settings.debug_dir = dir.path() / "plain" / "debug";
  EXPECT_EQ(run({femur_page(), spine_page()}), worker_outcome::failure);
  ASSERT_TRUE(log_exists());
  std::string logged = read_file(settings.error_log);
  ASSERT_FALSE(logged.empty());
  ASSERT_EQ(logged.back(), '\n');
  // The log entry is the message plus a newline. Without it the text can be compared with the
  // notification below.
  logged.pop_back();
  EXPECT_NE(logged.find("plain"), std::string::npos) << logged;  // names the directory
  // The notification carries the full message only up to 200 characters. A very long temporary
  // path would stop here instead of failing the comparison below in a confusing way.
  ASSERT_LE(logged.size(), 200u);
  EXPECT_EQ(port.events,
            (std::vector<std::string>{"Processing: Processing 2 pages...",
                                      "Kelvora-DXA Error: An error occurred: " + logged}));
  EXPECT_TRUE(port.clipboard.empty());
}

// The limit is 200 characters including the dots: 200 stay whole, while 201 are cut to 197 plus
// "...". The accented text has 402 bytes but is cut at 197 letters as well, so no letter is split.
// Line breaks and an empty message pass unchanged.
TEST_F(WorkerTest, ErrorMessagesShortenedForTheNotificationOnly) {
  const struct {
    std::string message;
    std::string notified;
  } cases[] = {
      {std::string(200, 'a'), std::string(200, 'a')},
      {std::string(201, 'b'), std::string(197, 'b') + "..."},
      // Counted in code points, not bytes: 201 two-byte letters.
      {[] {
         std::string s;
         for (int i = 0; i < 201; ++i) s += "\u00e9";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 197; ++i) s += "\u00e9";
         return s + "...";
       }()},
      {"two\nlines", "two\nlines"},
      {"", ""},
  };
  // Grows over the cases, because they all append to the same log file.
  std::string expected_log;
  for (const auto& c : cases) {
    // The message is copied into the script, as the engine stays installed after this loop step
    // has ended.
    install_reader(
        std::make_unique<scripted_engine>([message = c.message](const rgb_image&) -> ocr_result {
          throw std::runtime_error(message);
        }));
    recording_port fresh;
    // A good page follows the failing one to show that the run stops at the failure.
    EXPECT_EQ(perform_ocr_worker(fresh, {image_page(), femur_page()}, settings),
              worker_outcome::failure);
    EXPECT_EQ(fresh.events,
              (std::vector<std::string>{"Processing: Processing 2 pages...",
                                        "Kelvora-DXA Error: An error occurred: " + c.notified}));
    // An empty message still adds a bare newline, and "two\nlines" takes up two lines of the log.
    expected_log += c.message + "\n";
  }
  // One entry per failure, appended in order, each the full message.
  EXPECT_EQ(read_file(settings.error_log), expected_log);
}

// The exception type decides the outcome. Log entry and notification have the same form as for any
// other failure.
TEST_F(WorkerTest, EngineUnavailableIsAFailureOfItsOwnKind) {
  install_reader(std::make_unique<scripted_engine>([](const rgb_image&) -> ocr_result {
    throw ocr_unavailable_error("OCR engine is not installed; the pipeline will fail");
  }));
  EXPECT_EQ(run({image_page()}), worker_outcome::engine_unavailable);
  EXPECT_EQ(read_file(settings.error_log), "OCR engine is not installed; the pipeline will fail\n");
  EXPECT_EQ(port.events.back(),
            "Kelvora-DXA Error: An error occurred: OCR engine is not installed; the pipeline will "
            "fail");
}

// The femur page brings its own lines and bypasses the engine, which leaves two calls for three
// pages. The first image gives no text, which contributes nothing but does not end the run. The
// second gives the spine row, which lands behind the two femur rows.
TEST_F(WorkerTest, ImagePagesGoThroughTheEngineInCaptureOrder) {
  int calls = 0;
  install_reader(std::make_unique<scripted_engine>([&](const rgb_image&) -> ocr_result {
    ++calls;
    if (calls == 1) return std::nullopt;  // the engine saw no text
    return std::get<std::vector<ocr_line>>(spine_page().content);
  }));
  EXPECT_EQ(run({image_page(), femur_page(), image_page()}), worker_outcome::success);
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(port.clipboard.size(), 1u);
  // The dump is the first thing to open with a bracket at the start of a line, so this finds it
  // behind report and separator. The newline kept in front is plain white space to a JSON parser.
  const auto dump = port.clipboard[0].substr(port.clipboard[0].find("\n["));
  const auto list = parse_json_text(dump, "dump");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["TargetRow"], "Neck Left");
  EXPECT_EQ(list[2]["TargetRow"], "L1-L4");
}

// Removes the file SetUp wrote, so the worker has to create it and then use it in the same run.
// Line ends are normalised before comparing because the file may carry those of the platform.
TEST_F(WorkerTest, MissingTemplateFileIsCreatedFromTheDefault) {
  fs::remove(*settings.template_file);
  EXPECT_EQ(run({spine_page()}), worker_outcome::success);
  EXPECT_EQ(normalize_newlines(read_file(*settings.template_file)), DEFAULT_TEMPLATE);
  ASSERT_EQ(port.clipboard.size(), 1u);
  // rfind with position 0 can match only at the very start, so this is a test for the report's
  // first line.
  EXPECT_EQ(port.clipboard[0].rfind("EXAM: BONE MINERAL DENSITOMETRY\n", 0), 0u);
}

}  // namespace
}  // namespace dxa
