#include "cli/commands.hpp"
namespace dxa::cli {
void add_page_commands(CLI::App&) {}
}  // namespace dxa::cli
