// Report building: the final list of a session becomes the report text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/json_text.hpp"
#include "report_generator/report_template.hpp"

namespace dxa {

// WHO category text of a T-score (null json or a number).
std::string get_category(const ordered_json& t_score);

// The report context for the final list (exposed for tests and `render`).
report_context build_report_context(const std::vector<dxa_item>& extracted_data);

// Builds the context, loads the template (`template_path`, default the program's
// report_macro.txt) and renders it. template_syntax_error passes through.
std::string build_report(const std::vector<dxa_item>& extracted_data,
                         const std::optional<std::filesystem::path>& template_path = std::nullopt);

}  // namespace dxa
