/*
 * Decides by substring tests on lower-cased text whether a region label fits a target row, with
 * separate rules for each body part. Unlisted body parts never match, and body_part itself is
 * compared case-sensitively.
 */
#include "dxa_parser/region_match.hpp"

#include "common/text.hpp"

namespace dxa {

bool region_match_rule(std::string_view body_part, std::string_view target_row,
                       std::string_view label, const std::vector<std::string>& all_labels) {
  const std::string row = to_lower(target_row);
  const std::string lab = to_lower(label);
  auto has = [](const std::string& s, std::string_view n) { return contains(s, n); };
  if (body_part == "AXIAL") {
    // An L1-L4 row takes only the combined label, so a change for "L2" alone is not put on it.
    if (has(row, "l1-l4")) return has(lab, "l1-l4");
    for (auto k : {"l1", "l2", "l3", "l4", "spine", "vertebra"})
      if (has(lab, k)) return true;
    return false;
  }
  if (body_part == "FEMUR") {
    if (has(row, "neck") && has(lab, "neck") && !has(lab, "upper") && !has(lab, "lower")) return true;
    return has(row, "total") && has(lab, "total") && !has(lab, "neck");
  }
  if (body_part == "RADIUS") {
    if (has(lab, "33") || has(lab, "1/3")) return true;
    if (has(lab, "radius") && !has(lab, "total")) return true;
    if (has(lab, "radius") && has(lab, "total")) {
      // A total radius label is a fallback: it counts only when no label in all_labels names the
      // 33% or 1/3 region.
      for (const auto& other : all_labels) {
        std::string o = to_lower(other);
        if (has(o, "33") || has(o, "1/3")) return false;
      }
      return true;
    }
    return false;
  }
  return false;
}

}  // namespace dxa
