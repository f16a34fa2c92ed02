#include "main/merge.hpp"

#include <algorithm>
#include <cmath>

#include "common/regex.hpp"
#include "common/text.hpp"
#include "dxa_parser/region_match.hpp"

namespace dxa {

namespace {

const char* const GLOBAL_PAGE = "GLOBAL_PAGE";

// Text of a field for keys and tests; a missing or null field counts as empty text. Fields are
// strings in every page result; anything else is keyed by its JSON text rather than refused.
std::string field_text(const dxa_item& item, const char* field) {
  auto it = item.find(field);
  if (it == item.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

bool has_value(const dxa_item& item, const char* field) {
  auto it = item.find(field);
  return it != item.end() && !it->is_null();
}

bool is_global(const dxa_item& item) {
  auto it = item.find("BodyPart");
  return it != item.end() && it->is_string() && it->get_ref<const std::string&>() == GLOBAL_PAGE;
}

// A non-empty text, or any other value that is present and not null.
bool has_nonempty(const dxa_item& item, const char* field) {
  auto it = item.find(field);
  if (it == item.end() || it->is_null()) return false;
  return !it->is_string() || !it->get_ref<const std::string&>().empty();
}

// Carries the old reading over into the new item that replaces it under the same key.
void carry_over(const dxa_item& old_item, dxa_item& new_item) {
  for (const char* f : {"FRAXScore", "PreviousBMDChange", "ScanDate", "PreviousScanDate"})
    if (old_item.contains(f) && !new_item.contains(f)) new_item[f] = old_item[f];

  for (const char* f : {"T-Score", "BMD", "Z-Score"})
    if (has_value(old_item, f) && !has_value(new_item, f)) new_item[f] = old_item[f];

  // A BMD that moved by more than 12 % is taken for a misread: the old values stand.
  auto ob = old_item.find("BMD");
  auto nb = new_item.find("BMD");
  if (ob == old_item.end() || nb == new_item.end() || !ob->is_number() || !nb->is_number()) return;
  const double o = ob->get<double>();
  const double n = nb->get<double>();
  if (std::abs(n - o) / std::max(o, 0.001) > 0.12) {
    new_item["BMD"] = *ob;
    for (const char* f : {"T-Score", "Z-Score"})
      if (old_item.contains(f)) new_item[f] = old_item[f];
  }
}

}  // namespace

dxa_item* merged_results::find(const merge_key& key) {
  for (auto& [k, item] : entries)
    if (k == key) return &item;
  return nullptr;
}

void merged_results::store(const merge_key& key, dxa_item item) {
  if (dxa_item* existing = find(key)) {
    *existing = std::move(item);
    return;
  }
  entries.emplace_back(key, std::move(item));
}

std::vector<dxa_item> merged_results::final_list() const {
  std::vector<dxa_item> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(e.second);
  return out;
}

std::string normalize_target_row(const std::string& text) {
  static const regex radius_33(R"(Radius\s*33%)");
  static const regex one_third(R"(\b(33%|1/3|33\s*\(1/3\)|one\s*third)\b)", true);
  std::string s = radius_33.replace_all(text, "Radius 33%");
  s = one_third.replace_all(s, "Radius 33%");
  return trim(s);
}

void merge_page_items(merged_results& all_results, bool& overwritten, int page_index,
                      std::vector<dxa_item> items) {
  static const regex numeric_label(R"(^-?\d+(\.\d+)?$)");

  // Global page items of this page, kept for the second pass (the stored ones are moved).
  std::vector<dxa_item> globals;

  for (auto& item : items) {
    if (!item.is_object() || !has_value(item, "BodyPart")) continue;

    if (is_global(item)) {
      globals.push_back(item);
      all_results.store({GLOBAL_PAGE, "page_" + std::to_string(page_index)}, std::move(item));
      continue;
    }

    std::string row = normalize_target_row(field_text(item, "TargetRow"));
    // A plain number is a value cell misread as a row label.
    if (numeric_label.search(row)) continue;

    item["TargetRow"] = row;
    merge_key key{field_text(item, "BodyPart"), row};
    if (const dxa_item* old_item = all_results.find(key)) {
      overwritten = true;
      carry_over(*old_item, item);
    }
    all_results.store(key, std::move(item));
  }

  // Changes against the previous examination read on a page without rows go to the items
  // merged before it.
  for (const auto& global : globals) {
    auto changes = global.find("RegionChanges");
    if (changes == global.end() || !changes->is_object() || changes->empty()) continue;
    if (!has_nonempty(global, "PreviousScanDate")) continue;

    std::vector<std::string> labels;
    for (auto it = changes->begin(); it != changes->end(); ++it) labels.push_back(it.key());

    for (auto& [key, item] : all_results.entries) {
      if (is_global(item)) continue;
      if (!item.contains("PreviousBMDChange")) {
        const std::string body_part = field_text(item, "BodyPart");
        const std::string row = to_lower(field_text(item, "TargetRow"));
        for (auto it = changes->begin(); it != changes->end(); ++it) {
          if (region_match_rule(body_part, row, to_lower(it.key()), labels)) {
            item["PreviousBMDChange"] = it.value();
            break;
          }
        }
      }
      if (!item.contains("PreviousScanDate"))
        item["PreviousScanDate"] = global.at("PreviousScanDate");
    }
  }
}

}  // namespace dxa
