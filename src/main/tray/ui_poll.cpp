/*
 * Runs queued commands one at a time on the UI thread and turns their failures into a log entry
 * and a notification. The timer starts a drain, which passes commands to handle until the queue is
 * empty and only then starts the timer again. The draining_ flag keeps nested event loops from
 * starting a second drain, and stopped_ ends the cycle for good.
 */
#include "main/tray/ui_poll.hpp"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "common/files.hpp"
#include "common/text.hpp"
#include "main/tray/qt_text.hpp"
#include "report_generator/report_template.hpp"

namespace dxa::tray {

void open_with_associated_application(const std::filesystem::path& file) {
  // fromLocalFile treats the text as a path, so a character such as # in a file name is not read
  // as URL syntax.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(to_qstring(file))))
    throw std::runtime_error("cannot open " + file.string() + " with its associated application");
}

std::string shorten_message(const std::string& message) {
  // A message of 200 code points stays whole; one of 201 becomes 197 plus three dots, 200 again.
  if (code_point_count(message) <= 200) return message;
  return first_code_points(message, 197) + "...";
}

ui_poll::ui_poll(ui_queue& queue, QWidget* root, ui_handlers handlers)
    : queue_(queue), root_(root), handlers_(std::move(handlers)) {
  // A single shot counts the pause from the end of a drain, so a long session does not pile up
  // timeouts.
  timer_.setSingleShot(true);
  timer_.setInterval(100);
  QObject::connect(&timer_, &QTimer::timeout, [this] { process_ui_queue(); });
}

void ui_poll::start() {
  if (!stopped_) timer_.start();
}

void ui_poll::process_ui_queue() {
  if (draining_ || stopped_) return;
  draining_ = true;
  // The queue is asked again after each command, so commands posted while one runs are handled in
  // the same drain.
  while (auto command = queue_.take()) {
    // A failing command must not end the poll: the commands behind it, "Exit" included,
    // still have to be handled.
    try {
      handle(*command);
    } catch (const std::exception& e) {
      report_failure(command->icon, e.what());
    } catch (...) {
      report_failure(command->icon, "unknown error while handling " + command->name);
    }
    // Commands queued behind EXIT are left untaken and the timer is not started again.
    if (stopped_) {
      draining_ = false;
      return;
    }
  }
  draining_ = false;
  timer_.start();
}

void ui_poll::handle(const ui_command& command) {
  if (command.name == CAPTURE) {
    handlers_.capture(command.icon);
  } else if (command.name == EDIT) {
    // If this throws, the file is not opened and the error goes to report_failure.
    ensure_report_template(handlers_.template_file);
    handlers_.open_file(handlers_.template_file);
  } else if (command.name == EXIT) {
    // Set first, so polling ends even if stop() or quit throws.
    stopped_ = true;
    if (command.icon) command.icon->stop();
    handlers_.quit();
  } else if (command.name == TEMPLATE_ERROR) {
    show_template_error(command);
  }
  // Any other name is skipped.
}

void ui_poll::show_template_error(const ui_command& command) {
  // process_ui_queue catches this and reports it like any other failure.
  if (!command.error) throw std::logic_error("TEMPLATE_ERROR command without its error");
  const template_syntax_error& error = *command.error;
  const QString text =
      QStringLiteral("Your custom 'report_macro.txt' has a formatting error:\n\n") +
      QString::fromStdString(error.message()) + QStringLiteral(" at line ") +
      QString::number(error.line()) + QStringLiteral("\n\nRewrite defaults?");
  // The dialog runs its own event loop, during which workers can go on posting; their commands
  // wait until this one is done.
  const auto answer = QMessageBox::question(root_, QStringLiteral("Template Syntax Error"), text,
                                            QMessageBox::Yes | QMessageBox::No);
  if (answer == QMessageBox::Yes) {
    restore_report_template(handlers_.template_file);
    QMessageBox::information(
        root_, QStringLiteral("Restored"),
        QStringLiteral("Macro restored to default. Resubmit final screenshot to compile."));
  }
  // Sent after either answer, because restoring the template does not build the report again.
  if (command.icon)
    command.icon->notify(QStringLiteral("Kelvora-DXA Error"),
                         QStringLiteral("Compilation aborted due to Template Syntax Error."));
}

void ui_poll::report_failure(tray_handle* icon, const std::string& message) {
  // A log that cannot be written must not hide the failure: both messages then go to stderr, and
  // the notification is still sent.
  try {
    // The log is in the system's text encoding (the ANSI code page on Windows).
    append_file(
        handlers_.error_log,
        to_platform_newlines(QString::fromStdString(message + "\n").toLocal8Bit().toStdString()));
  } catch (const std::exception& log_error) {
    std::cerr << "kelvora-dxa: " << message << "\nkelvora-dxa: " << log_error.what() << std::endl;
  }
  // The log gets the full message. Here the limit covers the message alone, and the prefix adds 19
  // characters to it.
  if (icon)
    icon->notify(QStringLiteral("Kelvora-DXA Error"),
                 QString::fromStdString("An error occurred: " + shorten_message(message)));
}

}  // namespace dxa::tray
