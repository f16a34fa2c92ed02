// The JSON text form of page results and merged items: two-space indentation, ASCII only
// with lower-case \u escapes, shortest round-trip numbers always with a point or exponent.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace dxa {

using ordered_json = nlohmann::ordered_json;
// One record of a page result: fields keep the order in which they were first set.
using dxa_item = ordered_json;

std::string to_json_text(const ordered_json& value);

// Parses JSON text keeping member order; throws std::runtime_error with `what` named.
ordered_json parse_json_text(const std::string& text, const std::string& what);

}  // namespace dxa
