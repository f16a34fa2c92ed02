// report: a capture session run headless; render: one template with a given context.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "common/errors.hpp"
#include "common/files.hpp"
#include "common/json_text.hpp"
#include "common/paths.hpp"
#include "dxa_parser/page.hpp"
#include "main/worker.hpp"
#include "report_generator/report_template.hpp"

namespace fs = std::filesystem;

namespace dxa::cli {

namespace {

// run_report finds the start of the JSON dump by this exact text, so it has to match what the
// worker puts between the report and the dump.
const std::string DUMP_SEPARATOR = "\n\n--- DEBUG EXTRACTED DICTIONARY ---\n";

// The desktop as a terminal: notifications on stderr in order, the clipboard kept for stdout.
class cli_port : public desktop_port {
 public:
  void notify(const std::string& title, const std::string& text) override {
    std::cerr << title << ": " << text << "\n" << std::flush;
  }
  void set_clipboard(const std::string& text) override { clipboard = text; }
  // Only prints the message; the exit code comes from the worker_outcome that run_report receives.
  void post_template_error(const template_syntax_error& error) override {
    std::cerr << "error: report template: " << error.message() << " at line " << error.line()
              << "\n"
              << std::flush;
  }
  // Unset until the worker sets the clipboard, which tells "nothing was set" apart from an empty
  // text.
  std::optional<std::string> clipboard;
};

struct report_options {
  std::string template_file;
  std::string debug_dir;
  bool json_only = false;
  std::vector<std::string> pages;
};

// A template file named on the command line is input: missing, unreadable or not UTF-8 is
// bad input, and it is never created.
fs::path existing_template(const fs::path& path) {
  // The error_code overloads keep a file system fault from throwing its own exception type, so
  // whatever goes wrong in these checks ends as a bad_input_error.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    throw bad_input_error("cannot read template '" + path.string() +
                          "': " + (fs::exists(path, ec) ? "not a regular file" : "no such file"));
  return path;
}

// Turns read failures into bad_input_error, so that main returns 2 instead of 5. A bad_input_error
// from existing_template already has the right type and passes through unchanged.
std::string read_template(const fs::path& path) {
  try {
    return read_report_template(existing_template(path));
  } catch (const bad_input_error&) {
    throw;
  } catch (const std::runtime_error& e) {
    throw bad_input_error(e.what());
  }
}

// Runs the session in three steps: settings, loading the pages, then the worker. The worker
// delivers its text through the port, and only the success outcome goes on to print it.
int run_report(const report_options& opt) {
  worker_settings settings;
  // Only a file named by the user is checked for existence. The default path is passed on
  // unchecked, because that file may still have to be created.
  settings.template_file =
      opt.template_file.empty() ? report_template_file() : existing_template(opt.template_file);
  if (!opt.debug_dir.empty()) settings.debug_dir = fs::path(opt.debug_dir);
  settings.error_log = error_log_file();

  // Every page is read before the first one is processed, so a bad file fails at once.
  std::vector<page_input> pages;
  pages.reserve(opt.pages.size());
  for (const auto& p : opt.pages) pages.push_back(load_page(p));

  cli_port port;
  // The pages are moved into the worker, so the vector must not be used after this call. Each
  // outcome other than success returns its exit code here, with nothing written to standard
  // output.
  switch (perform_ocr_worker(port, std::move(pages), settings)) {
    case worker_outcome::success:
      break;
    case worker_outcome::no_data:
      return nothing_found;
    case worker_outcome::template_error:
      return template_error;
    case worker_outcome::engine_unavailable:
      return engine_unavailable;
    case worker_outcome::failure:
      return other_failure;
  }
  // value() throws if the clipboard was never set, so a success outcome relies on the worker
  // having called set_clipboard.
  const std::string& payload = port.clipboard.value();
  // The search runs from the end, so a report that happens to contain the separator text itself
  // does not cut the dump in the wrong place.
  if (opt.json_only) {
    // The dump holds no empty line, so the last separator is the one the worker put there.
    std::cout << payload.substr(payload.rfind(DUMP_SEPARATOR) + DUMP_SEPARATOR.size());
  } else {
    std::cout << payload;
  }
  std::cout.flush();
  return done;
}

// Loads the context and checks it before rendering starts. Unreadable files, invalid JSON, a top
// level that is not an object and values of other types, such as booleans, arrays or nested
// objects, all end as bad_input_error.
report_context read_context(const fs::path& path) {
  std::string text;
  ordered_json ctx;
  try {
    text = read_file(path);
    ctx = parse_json_text(text, "context '" + path.string() + "'");
  } catch (const std::runtime_error& e) {
    throw bad_input_error(e.what());
  }
  if (!ctx.is_object()) throw bad_input_error("context '" + path.string() + "': not a JSON object");
  for (auto it = ctx.begin(); it != ctx.end(); ++it) {
    // This is a reference into ctx, so the assignment below changes the context itself: an integer
    // 3 is stored as 3.0.
    auto& v = it.value();
    if (v.is_number()) {
      v = v.get<double>();  // integers too: the report prints every number as a double
    } else if (!v.is_string() && !v.is_null()) {
      throw bad_input_error("context '" + path.string() + "': value of key \"" + it.key() +
                            "\" is not a string, a number or null");
    }
  }
  return ctx;
}

// The template is read first, so when both files are bad the template's error is the one reported.
// A syntax error thrown by the renderer leaves standard output empty and is mapped to exit code 3
// in main.
int run_render(const std::string& template_path, const std::string& context_path) {
  const std::string text = read_template(template_path);
  const report_context ctx = read_context(context_path);
  std::cout << render_report_template(text, ctx);
  std::cout.flush();
  return done;
}

}  // namespace

void add_report_commands(CLI::App& app) {
  auto opt = std::make_shared<report_options>();
  auto* report = app.add_subcommand(
      "report",
      "Runs the pages as one capture session and prints the clipboard text (report, separator, "
      "JSON dump); notifications go to standard error.");
  report->add_option("--template", opt->template_file,
                     "report template file (default: the program's report_macro.txt, created "
                     "when missing)");
  report->add_option("--debug-dir", opt->debug_dir, "write each page's debug trace here");
  report->add_flag("--json-only", opt->json_only, "print only the JSON dump of the merged items");
  report->add_option("PAGE", opt->pages, "page images or recorded OCR results (*.ocr.json)")
      ->required();
  report->callback([opt] { result_code() = run_report(*opt); });

  // Holds TEMPLATE in first and CONTEXT in second. Positional arguments are filled in the order
  // they are added below, so swapping the two add_option calls would swap the files.
  auto paths = std::make_shared<std::pair<std::string, std::string>>();
  auto* render = app.add_subcommand(
      "render", "Renders a report template with a context given as a JSON object.");
  render->add_option("TEMPLATE", paths->first, "report template file")->required();
  render->add_option("CONTEXT", paths->second, "JSON object of names to strings, numbers or null")
      ->required();
  render->callback([paths] { result_code() = run_render(paths->first, paths->second); });
}

}  // namespace dxa::cli
