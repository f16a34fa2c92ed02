#include "cli/commands.hpp"
namespace dxa::cli {
void add_report_commands(CLI::App&) {}
}  // namespace dxa::cli
