// Whether a change read for a region label belongs to an item.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dxa {

// `all_labels`: every region label of the same page (or global page item).
bool region_match_rule(std::string_view body_part, std::string_view target_row,
                       std::string_view label, const std::vector<std::string>& all_labels);

}  // namespace dxa
