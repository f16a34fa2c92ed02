// kelvora-dxa-cli: the headless front end. Standard output carries only the result; the
// engine's start-up line and notifications go to standard error.
#include <iostream>

#include "cli/commands.hpp"
#include "common/errors.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "report_generator/report_template.hpp"

namespace dxa::cli {
// Starts as done and is overwritten by the subcommand's callback while main is parsing; main
// returns it afterwards.
int& result_code() {
  static int code = done;
  return code;
}
}  // namespace dxa::cli

int main(int argc, char** argv) {
  using namespace dxa::cli;
  CLI::App app{"Kelvora-DXA command line: reads DXA results pages (screenshots or recorded OCR "
               "results) and prints page results, reports and OCR recordings.\n"
               "Exit codes: 0 done, 1 nothing found, 2 bad input, 3 report template syntax "
               "error, 4 OCR engine unavailable, 5 other failure."};
  app.require_subcommand(1);
  add_page_commands(app);
  add_report_commands(app);
  // Has to come before parse, because the callbacks run inside it and may start the engine, whose
  // start-up line must not mix with the result.
  dxa::set_reader_startup_stream(&std::cerr);
  try {
    // Runs the chosen subcommand as well as reading the arguments, so the handlers below also
    // catch errors from the command itself.
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // exit prints the help or the error text and returns 0 for a help request; other codes from
    // the library become 2.
    int rc = app.exit(e);
    return rc == 0 ? 0 : bad_input;
  } catch (const dxa::bad_input_error& e) {
    std::cerr << "error: " << e.what() << "\n";
    return bad_input;
  } catch (const dxa::template_syntax_error& e) {
    std::cerr << "error: report template: " << e.message() << " at line " << e.line() << "\n";
    return template_error;
  } catch (const dxa::ocr_unavailable_error& e) {
    std::cerr << "error: " << e.what() << "\n";
    return engine_unavailable;
  } catch (const std::exception& e) {
    // This handler must stay last: it would also catch a bad_input_error and return 5 in place of
    // 2.
    std::cerr << "error: " << e.what() << "\n";
    return other_failure;
  }
  std::cout.flush();
  return result_code();
}
