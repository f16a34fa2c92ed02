// The UI queue poll: order, no re-entry, EXIT, failures, EDIT and TEMPLATE_ERROR.
#include "main/tray/ui_poll.hpp"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "report_generator/report_template.hpp"
#include "tray_test_support.hpp"

namespace dxa::tray {
namespace {

using namespace std::chrono_literals;
using testing::event_log;
using testing::recording_icon;
using testing::spin_for;
using testing::spin_until;
using testing::temp_dir;

// The icon and the handlers write to one log, which lets a test check the order of commands,
// notifications and the stop. poll is declared last so that it is destroyed before the queue, root
// and log it works with.
struct poll_fixture {
  temp_dir dir;
  event_log log;
  recording_icon icon{&log};
  ui_queue queue;
  QWidget root;
  int quits = 0;
  std::function<void(tray_handle*)> capture = [this](tray_handle*) { log.push_back("capture"); };
  std::function<void(const std::filesystem::path&)> open = [this](const std::filesystem::path& p) {
    log.push_back("open " + p.filename().string());
  };
  std::unique_ptr<ui_poll> poll;

  std::filesystem::path template_file() const { return dir.path() / "report_macro.txt"; }
  std::filesystem::path error_log() const { return dir.path() / "error.log"; }

  // Builds the poll without starting it. A test then either calls start() and spins the event
  // loop, or calls process_ui_queue() for a drain that runs within the call.
  ui_poll& make() {
    ui_handlers h;
    // The handlers look up the capture and open members at each call, so a test may replace them
    // after make() as well as before.
    h.capture = [this](tray_handle* i) { capture(i); };
    h.open_file = [this](const std::filesystem::path& p) { open(p); };
    h.quit = [this] {
      ++quits;
      log.push_back("quit");
    };
    h.template_file = template_file();
    h.error_log = error_log();
    poll = std::make_unique<ui_poll>(queue, &root, std::move(h));
    return *poll;
  }
  // Posts without an error payload; the TEMPLATE_ERROR tests post to the queue themselves to
  // attach one.
  void post(const std::string& name) { queue.post({name, &icon, std::nullopt}); }
};

TEST(UiPoll, HandlesCommandsInPostingOrderAndNeverReentersDuringANestedLoop) {
  poll_fixture f;
  int captures = 0;
  // Starts out true so that the later check passes only if the handler ran and saw no poll
  // scheduled.
  bool scheduled_inside = true;
  f.capture = [&](tray_handle*) {
    const int n = ++captures;
    f.log.push_back("capture " + std::to_string(n) + " begins");
    if (n == 1) {
      // A nested loop, as a dialog or the overlay runs: longer than the poll interval, and
      // it even calls the poll directly. Neither may start the EDIT behind this command.
      QEventLoop nested;
      QTimer::singleShot(50, [&] { f.poll->process_ui_queue(); });
      QTimer::singleShot(350, &nested, &QEventLoop::quit);
      scheduled_inside = f.poll->scheduled();
      nested.exec();
    }
    f.log.push_back("capture " + std::to_string(n) + " ends");
  };
  ui_poll& poll = f.make();
  f.post(CAPTURE);
  f.post(EDIT);
  f.post("BOGUS");  // unknown names are skipped
  f.post(CAPTURE);
  poll.start();
  // captures reaches 2 when the second one begins, so the last log entry is checked as well. The
  // condition is tested between processEvents calls, after the drain has returned, which is why
  // scheduled() can be checked straight away.
  ASSERT_TRUE(spin_until([&] { return captures == 2 && f.log.back() == "capture 2 ends"; }));
  EXPECT_FALSE(scheduled_inside);
  EXPECT_EQ(f.log, (event_log{"capture 1 begins", "capture 1 ends", "open report_macro.txt",
                              "capture 2 begins", "capture 2 ends"}));
  EXPECT_TRUE(poll.scheduled());  // re-armed after the drain
}

TEST(UiPoll, ExitStopsTheIconEndsTheLoopAndLeavesLaterCommandsUnhandled) {
  poll_fixture f;
  ui_poll& poll = f.make();
  f.post(EDIT);
  f.post(EXIT);
  f.post(CAPTURE);
  f.post(EDIT);
  poll.start();
  ASSERT_TRUE(spin_until([&] { return f.quits > 0; }));
  // CAPTURE and the second EDIT were queued behind EXIT and leave no entry, and the icon is
  // stopped before quit is called.
  EXPECT_EQ(f.log, (event_log{"open report_macro.txt", "stop", "quit"}));
  EXPECT_TRUE(poll.stopped());
  EXPECT_FALSE(poll.scheduled());
  // Nothing drains again: later posts and direct calls stay unhandled.
  f.post(CAPTURE);
  poll.process_ui_queue();
  spin_for(300ms);
  EXPECT_EQ(f.log.size(), 3u);
  EXPECT_EQ(f.icon.stops, 1);
}

TEST(UiPoll, AFailingCommandIsLoggedAndNotifiedAndThePollGoesOn) {
  // 262 characters: the log must keep them all, while the notification shows the first 197 plus
  // three dots, 200 after its prefix.
  const std::string long_message = "cannot open " + std::string(250, 'x');
  struct failure_case {
    const char* name;
    std::string command;
    std::string message;
    std::string notified;
  } cases[] = {
      {"shell open", EDIT, "no application for report_macro.txt",
       "An error occurred: no application for report_macro.txt"},
      {"capture session", CAPTURE, long_message,
       "An error occurred: " + long_message.substr(0, 197) + "..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    poll_fixture f;
    bool failed_once = false;
    // Throws on the first call only, so the second identical command succeeds and shows that the
    // poll survived.
    auto fail_first = [&] {
      if (failed_once) return false;
      failed_once = true;
      throw std::runtime_error(c.message);
    };
    f.open = [&](const std::filesystem::path&) {
      if (c.command == EDIT) fail_first();
      f.log.push_back("open");
    };
    f.capture = [&](tray_handle*) {
      if (c.command == CAPTURE) fail_first();
      f.log.push_back("capture");
    };
    ui_poll& poll = f.make();
    f.post(c.command);
    f.post(c.command);
    f.post(EXIT);
    poll.start();
    ASSERT_TRUE(spin_until([&] { return f.quits == 1; }));
    EXPECT_EQ(read_file(f.error_log()), c.message + "\n");
    ASSERT_FALSE(f.icon.notes.empty());
    EXPECT_EQ(f.icon.notes.front(), std::pair(std::string("Kelvora-DXA Error"), c.notified));
    // The second command and EXIT were still handled.
    EXPECT_EQ(f.log.size(), 4u) << ::testing::PrintToString(f.log);
    // The four entries are the notification, the second command's own entry, stop and quit.
    EXPECT_EQ(f.log.back(), "quit");
  }
}

TEST(UiPoll, EditCreatesTheTemplateOnlyWhenMissingThenOpensIt) {
  for (bool exists : {false, true}) {
    SCOPED_TRACE(exists ? "existing file" : "missing file");
    poll_fixture f;
    const std::string custom = "My own template {{ AXIAL_BMD }}\n";
    if (exists) write_file_atomic(f.template_file(), custom);
    std::string content_when_opened;
    f.open = [&](const std::filesystem::path& p) {
      EXPECT_EQ(p, f.template_file());
      // Read inside the hook, because reading after the drain could not tell whether the template
      // was written before it was opened.
      content_when_opened = read_file(p);
    };
    ui_poll& poll = f.make();
    f.post(EDIT);
    poll.process_ui_queue();
    // A created file holds the default text with platform line ends; an existing one must come
    // back unchanged.
    const std::string expected = exists ? custom : to_platform_newlines(DEFAULT_TEMPLATE);
    EXPECT_EQ(content_when_opened, expected);
    EXPECT_EQ(read_file(f.template_file()), expected);
  }
}

TEST(UiPoll, TemplateErrorAsksThenRestoresOnYesAndAlwaysNotifiesAfterTheBoxes) {
  poll_fixture f;
  const std::string broken = "{% if AXIAL_BMD %}\nno end\n";
  write_file_atomic(f.template_file(), broken);
  // One answer per box, in order: No to the first error, Yes to the second, and Ok to the Restored
  // box that Yes brings up. With too few answers the last box would stay open and the test would
  // hang.
  testing::dialog_answerer answerer({QMessageBox::No, QMessageBox::Yes, QMessageBox::Ok}, &f.log);
  ui_poll& poll = f.make();
  // Two workers failed on the same template: two dialogs, one after the other.
  f.queue.post({TEMPLATE_ERROR, &f.icon, template_syntax_error("Unexpected end of template", 2)});
  f.queue.post({TEMPLATE_ERROR, &f.icon, template_syntax_error("Unexpected end of template", 2)});
  f.post(EXIT);
  f.capture = [](tray_handle*) {};
  poll.start();
  ASSERT_TRUE(spin_until([&] { return f.quits == 1; }));

  const std::string notification =
      "notify Kelvora-DXA Error: Compilation aborted due to Template "
      "Syntax Error.";
  // Each error notifies once its own boxes are closed: after one box for No, after two for Yes.
  // The second error's dialog comes after the first notification, so the two never overlap.
  EXPECT_EQ(f.log,
            (event_log{"dialog Template Syntax Error", notification, "dialog Template Syntax Error",
                       "dialog Restored", notification, "stop", "quit"}));
  ASSERT_EQ(answerer.seen.size(), 3u);
  EXPECT_EQ(answerer.seen[0].text,
            "Your custom 'report_macro.txt' has a formatting error:\n\n"
            "Unexpected end of template at line 2\n\nRewrite defaults?");
  EXPECT_EQ(answerer.seen[2].text,
            "Macro restored to default. Resubmit final screenshot to compile.");
  EXPECT_EQ(read_file(f.template_file()), to_platform_newlines(DEFAULT_TEMPLATE));
}

TEST(UiPoll, TemplateErrorAnsweredNoLeavesTheFileUntouched) {
  poll_fixture f;
  const std::string broken = "{% if AXIAL_BMD %}\nno end\n";
  write_file_atomic(f.template_file(), broken);
  testing::dialog_answerer answerer({QMessageBox::No}, &f.log);
  ui_poll& poll = f.make();
  f.queue.post({TEMPLATE_ERROR, &f.icon, template_syntax_error("bad tag", 7)});
  // Returns only once the box is closed. The answerer's timer fires in the box's own event loop
  // and clicks No, so the checks can follow without spinning.
  poll.process_ui_queue();
  EXPECT_EQ(read_file(f.template_file()), broken);
  ASSERT_EQ(answerer.seen.size(), 1u);
  EXPECT_EQ(answerer.seen[0].title, "Template Syntax Error");
  EXPECT_EQ(f.icon.notes,
            (std::vector<std::pair<std::string, std::string>>{
                {"Kelvora-DXA Error", "Compilation aborted due to Template Syntax Error."}}));
}

}  // namespace
}  // namespace dxa::tray
