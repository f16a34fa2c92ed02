// Subcommands of kelvora-dxa-cli. Each adds itself to the app; its callback sets the exit code.
#pragma once

#include <CLI/CLI.hpp>

namespace dxa::cli {

// Exit codes: 0 done, 1 nothing found, 2 bad input, 3 report template syntax error,
// 4 OCR engine unavailable, 5 any other failure.
enum exit_code : int { done = 0, nothing_found = 1, bad_input = 2, template_error = 3,
                       engine_unavailable = 4, other_failure = 5 };

int& result_code();  // set by the subcommand that ran

void add_page_commands(CLI::App& app);    // page, ocr
void add_report_commands(CLI::App& app);  // report, render

}  // namespace dxa::cli
