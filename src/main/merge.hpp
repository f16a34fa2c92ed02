// Merge of a capture session's page results into one ordered list of items.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/json_text.hpp"

namespace dxa {

using merge_key = std::pair<std::string, std::string>;

// Insertion-ordered map from merge key to item; storing under an existing key keeps its place.
struct merged_results {
  std::vector<std::pair<merge_key, dxa_item>> entries;
  dxa_item* find(const merge_key& key);
  void store(const merge_key& key, dxa_item item);
  std::vector<dxa_item> final_list() const;
  bool empty() const { return entries.empty(); }
};

std::string normalize_target_row(const std::string& text);

void merge_page_items(merged_results& all_results, bool& overwritten, int page_index,
                      std::vector<dxa_item> items);

}  // namespace dxa
