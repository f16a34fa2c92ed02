// The capture session's state machine, with a scripted overlay, a fake grab and scripted
// answers.
#include "main/tray/capture_session.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tray_test_support.hpp"

namespace dxa::tray {
namespace {

using notes = std::vector<std::string>;

// Compared whole with the recorded notification texts, so a change of wording in the session has
// to be made here as well.
const std::string READY = "Ready for rapid capture...";
const std::string FINISHED = "Finished capturing.";
const std::string TOO_SMALL =
    "Screenshot too small! Please capture a larger area (at least 100x100).";

// What one scripted session did, as seen from outside, so that a test can compare it field by
// field.
struct session_run {
  notes shown;                      // notification texts, in order
  std::vector<screen_box> grabbed;  // boxes handed to the grab
  int questions = 0;
  // Without a value no worker was started, which is not the same as a worker started with an empty
  // list. Sizes are enough to tell the pages apart, because the fake grab makes each image as
  // large as its box.
  std::optional<std::vector<QSize>> worker;  // the images a worker was started with
};

// Plays one session against two scripts: `boxes` holds the overlay results in order, nullopt being
// a cancelled overlay, and `answers` the replies about another page. The callbacks refer to locals
// of this function, so they are valid only while it runs.
session_run run_session(std::vector<std::optional<screen_box>> boxes, std::deque<bool> answers) {
  testing::recording_icon icon;
  session_run run;
  std::size_t next_box = 0;
  capture_io io;
  io.get_screen_bbox = [&]() -> std::optional<screen_box> {
    // Running past the script throws, because returning nullopt here would pass for a cancel and
    // hide the extra overlay.
    if (next_box >= boxes.size()) throw std::logic_error("overlay shown more often than scripted");
    return boxes[next_box++];
  };
  io.grab = [&](const screen_box& box) {
    run.grabbed.push_back(box);
    return QImage(box.width(), box.height(), QImage::Format_RGB888);
  };
  io.ask_yes_no = [&](const QString& title, const QString& message) {
    EXPECT_EQ(title, "Multiple Pages");
    EXPECT_EQ(message, "Do you have another page of this scan to capture?");
    ++run.questions;
    if (answers.empty()) throw std::logic_error("asked more often than scripted");
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  };
  io.start_worker = [&](tray_handle* worker_icon, std::vector<QImage> images) {
    EXPECT_EQ(worker_icon, &icon);
    EXPECT_FALSE(run.worker) << "a second worker";
    // Gives the optional a value before any size is added, so that even a start with no images is
    // recorded as a start.
    run.worker.emplace();
    for (const auto& img : images) run.worker->push_back(img.size());
  };
  perform_capture_session(&icon, io);
  for (const auto& [title, text] : icon.notes) {
    EXPECT_EQ(title, "Kelvora-DXA");
    run.shown.push_back(text);
  }
  // An overrun throws in the callbacks; these two checks catch the opposite, a session that ended
  // with part of its script unused.
  EXPECT_EQ(next_box, boxes.size()) << "overlay shown fewer times than scripted";
  EXPECT_TRUE(answers.empty()) << "fewer questions than scripted";
  return run;
}

// Left, top, right, bottom, with the size as plain differences: 410 - 10 = 400 and 320 - 20 = 300.
const screen_box page1{10, 20, 410, 320};  // 400 x 300
const screen_box page2{0, 0, 100, 100};    // exactly 100 x 100: accepted
const screen_box click{50, 50, 50, 50};    // a click without a drag
// One pixel short in width only, and `low` in height only, so each side has to be checked by
// itself: 99 x 400 is a larger area than 100 x 100 and is still refused.
const screen_box narrow{0, 0, 99, 400};
const screen_box low{0, 0, 400, 99};

TEST(CaptureSession, FollowsTheStateTable) {
  struct session_case {
    const char* name;
    std::vector<std::optional<screen_box>> boxes;
    std::deque<bool> answers;
    notes shown;
    std::vector<screen_box> grabbed;
    std::optional<std::vector<QSize>> worker;
  } cases[] = {
      {"cancel the first overlay", {std::nullopt}, {}, {READY, FINISHED}, {}, std::nullopt},
      {"one page", {page1}, {false}, {READY}, {page1}, std::vector{QSize(400, 300)}},
      {"too small then retry",
       {click, narrow, low, page1},
       {false},
       {READY, TOO_SMALL, TOO_SMALL, TOO_SMALL},
       {page1},
       std::vector{QSize(400, 300)}},
      {"two pages, the second exactly 100 x 100",
       {page1, page2},
       {true, false},
       {READY},
       {page1, page2},
       std::vector{QSize(400, 300), QSize(100, 100)}},
      {"cancel after one page",
       {page1, std::nullopt},
       {true},
       {READY},
       {page1},
       std::vector{QSize(400, 300)}},
      {"yes, then too small, then Escape",
       {page1, narrow, std::nullopt},
       {true},
       {READY, TOO_SMALL},
       {page1},
       std::vector{QSize(400, 300)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const session_run run = run_session(c.boxes, c.answers);
    EXPECT_EQ(run.shown, c.shown);
    EXPECT_EQ(run.grabbed, c.grabbed);
    // One question follows each grab, and a refused or cancelled overlay asks none: "too small
    // then retry" shows four overlays but has one grab and one question.
    EXPECT_EQ(run.questions, static_cast<int>(c.grabbed.size()));
    EXPECT_EQ(run.worker, c.worker);
  }
}

// The overlay and the answers never end this session by themselves, so only the exception from the
// second grab can. It has to reach the caller of perform_capture_session.
TEST(CaptureSession, AGrabThatFailsEndsTheSessionWithoutAWorker) {
  testing::recording_icon icon;
  bool worker = false;
  capture_io io;
  int overlays = 0;
  io.get_screen_bbox = [&]() -> std::optional<screen_box> {
    ++overlays;
    return page1;
  };
  int grabs = 0;
  io.grab = [&](const screen_box& box) -> QImage {
    // The first grab succeeds, so the session already holds a page when the second one fails.
    if (++grabs == 2) throw std::runtime_error("cannot read screen 1 for the capture");
    return QImage(box.width(), box.height(), QImage::Format_RGB888);
  };
  io.ask_yes_no = [](const QString&, const QString&) { return true; };
  io.start_worker = [&](tray_handle*, std::vector<QImage>) { worker = true; };
  EXPECT_THROW(perform_capture_session(&icon, io), std::runtime_error);
  EXPECT_EQ(overlays, 2);
  EXPECT_FALSE(worker);  // the page captured before is dropped with the session
}

}  // namespace
}  // namespace dxa::tray
