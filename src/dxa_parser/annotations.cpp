/*
 * Turns OCR lines into texts with a centre and an upright box, then finds labels and table cells
 * among them. Label matching compares cleaned texts, either by substring or by a similarity ratio,
 * and yields annotations that can serve as rows or column headers. From those, one function picks
 * the header for a row and another returns the text nearest to the point where row and column
 * cross. Smaller y means higher on the page. The only state kept between calls is the pair of
 * per-thread scratch rows of the similarity ratio.
 */
#include "dxa_parser/annotations.hpp"

#include <algorithm>
#include <cmath>

#include "common/text.hpp"

namespace dxa {

namespace {

bool is_ascii_alnum(char32_t c) {
  return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

// Total length of the matching blocks of a[alo, ahi) and b[blo, bhi).
std::size_t matching_total(std::string_view a, std::size_t alo, std::size_t ahi,
                           std::string_view b, std::size_t blo, std::size_t bhi,
                           std::vector<std::size_t>& prev, std::vector<std::size_t>& cur) {
  if (alo >= ahi || blo >= bhi) return 0;
  // Longest common stretch; scanning a then b with a strict comparison keeps the block that
  // starts earliest in a, then earliest in b.
  std::size_t best_i = 0, best_j = 0, best_len = 0;
  // prev[j] is the length of the common stretch that ends just before a[i] and b[j]. The rows are
  // shared by the whole recursion and still hold other windows' lengths, so this window must be
  // cleared first.
  std::fill(prev.begin() + static_cast<std::ptrdiff_t>(blo),
            prev.begin() + static_cast<std::ptrdiff_t>(bhi) + 1, 0);
  for (std::size_t i = alo; i < ahi; ++i) {
    // A zero at the left border keeps a stretch from reaching outside the window.
    cur[blo] = 0;
    for (std::size_t j = blo; j < bhi; ++j) {
      std::size_t k = a[i] == b[j] ? prev[j] + 1 : 0;
      cur[j + 1] = k;
      if (k > best_len) {
        best_len = k;
        best_i = i + 1 - k;
        best_j = j + 1 - k;
      }
    }
    std::swap(prev, cur);
  }
  if (best_len == 0) return 0;
  // The recursion may overwrite both rows, because the best block is already in locals. For
  // "abxcd" and "abcd" the block "ab" counts 2, the left side is empty, and "xcd" against "cd"
  // adds 2, making 4.
  return best_len + matching_total(a, alo, best_i, b, blo, best_j, prev, cur) +
         matching_total(a, best_i + best_len, ahi, b, best_j + best_len, bhi, prev, cur);
}

}  // namespace

std::vector<annotation> parse_ocr_data(const std::vector<ocr_line>& results) {
  std::vector<annotation> anns;
  anns.reserve(results.size());
  for (const auto& line : results) {
    std::string text = trim(line.text);
    if (text.empty() || line.confidence < 0.1) continue;
    // The corners may come from a tilted line, so the extremes over the four give an upright box,
    // and its midpoint becomes the centre.
    double left = line.box[0].x, right = line.box[0].x;
    double top = line.box[0].y, bottom = line.box[0].y;
    for (const auto& p : line.box) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
    anns.push_back({std::move(text), (left + right) / 2, (top + bottom) / 2, {left, right, top, bottom}});
  }
  return anns;
}

std::string clean_text(std::string_view t) {
  // Byte-wise is exact: every byte of a multi-byte UTF-8 sequence is outside ASCII and goes.
  std::string out;
  out.reserve(t.size());
  for (char c : t) {
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

double similarity_ratio(std::string_view a, std::string_view b) {
  const std::size_t total = a.size() + b.size();
  // Two empty texts count as equal, which also avoids dividing by zero.
  if (total == 0) return 1.0;
  // Reused between calls: label matching computes thousands of short ratios per page.
  thread_local std::vector<std::size_t> prev, cur;
  // The rows only grow. One entry more than b is needed because lengths are stored at j + 1.
  if (prev.size() < b.size() + 1) {
    prev.resize(b.size() + 1);
    cur.resize(b.size() + 1);
  }
  const std::size_t m = matching_total(a, 0, a.size(), b, 0, b.size(), prev, cur);
  return 2.0 * static_cast<double>(m) / static_cast<double>(total);
}

std::vector<annotation> find_all_matches(const std::vector<std::string>& targets,
                                         const std::vector<annotation>& anns, double min_ratio,
                                         bool allow_substring, bool shift_cx) {
  std::vector<std::string> cleaned_targets;
  cleaned_targets.reserve(targets.size());
  for (const auto& t : targets) cleaned_targets.push_back(clean_text(t));

  std::vector<annotation> out;
  for (const auto& ann : anns) {
    const std::string a = clean_text(ann.desc);
    double best = 0;
    std::optional<annotation> chosen;
    for (std::size_t ti = 0; ti < targets.size(); ++ti) {
      const std::string& b = cleaned_targets[ti];
      // Labels shorter than three cleaned characters are left to the ratio, as they would turn up
      // inside too many unrelated texts.
      if (allow_substring && b.size() >= 3) {
        const std::size_t k = a.find(b);
        if (k != std::string::npos) {
          annotation copy = ann;
          // The copy carries the label as the caller spelled it, whereas a ratio match keeps the
          // OCR text.
          copy.desc = targets[ti];
          if (shift_cx) {
            // p: code point index in desc of the character that became a[k].
            const std::u32string chars = decode_utf8(ann.desc);
            std::size_t p = 0, seen = 0;
            for (std::size_t i = 0; i < chars.size(); ++i) {
              if (!is_ascii_alnum(chars[i])) continue;
              if (seen == k) {
                p = i;
                break;
              }
              ++seen;
            }
            // Characters are taken as equally wide. With desc "L1: BMD", label "bmd" and a box
            // from 0 to 70, k is 2 and p is 4; the width is 10, so cx becomes 10 * (4 + 1.5) = 55,
            // the middle of "BMD".
            const double left = ann.bbox[0], right = ann.bbox[1];
            const double char_width =
                (right - left) / static_cast<double>(std::max<std::size_t>(1, chars.size()));
            copy.cx = left + char_width * (static_cast<double>(p) + static_cast<double>(b.size()) / 2.0);
          }
          chosen = std::move(copy);
          // A substring hit ends the search and replaces any ratio match found earlier, so among
          // several contained labels the first in targets wins.
          best = 1.0;
          break;
        }
      }
      // The ratio cannot exceed 2 * min(|a|, |b|) / (|a| + |b|); a label that cannot beat the
      // best so far, or reach min_ratio at all, changes nothing and is not computed.
      const std::size_t total = a.size() + b.size();
      const double bound =
          total == 0 ? 1.0 : 2.0 * static_cast<double>(std::min(a.size(), b.size())) / static_cast<double>(total);
      // Lengths 4 and 12 allow at most 2 * 4 / 16 = 0.5, so a min_ratio of 0.75 skips the label.
      // On equal scores the earlier label stays.
      if (bound <= best || bound < min_ratio) continue;
      const double r = similarity_ratio(a, b);
      if (r > best) {
        best = r;
        chosen = ann;
      }
    }
    if (chosen && best >= min_ratio) out.push_back(std::move(*chosen));
  }
  return out;
}

std::optional<annotation> get_nearest_col(const std::vector<annotation>& cols, position row) {
  if (cols.empty()) return std::nullopt;
  // Two filters narrow the headers: first those not too far left of the row, then those above it
  // or less than 10 below. A filter that leaves nothing is ignored, so the pool is never empty and
  // best is set before it is dereferenced.
  std::vector<const annotation*> spatial;
  for (const auto& c : cols)
    if (c.cx > row.cx - 60) spatial.push_back(&c);
  if (spatial.empty())
    for (const auto& c : cols) spatial.push_back(&c);
  std::vector<const annotation*> valid;
  for (const auto* c : spatial)
    if (c->cy < row.cy + 10) valid.push_back(c);
  const auto& pool = valid.empty() ? spatial : valid;
  const annotation* best = nullptr;
  double best_d = 0;
  for (const auto* c : pool) {
    // Only the vertical distance counts. For a row at (100, 200), a header at x 30 is out; of
    // those at (150, 50) and (300, 120), the second wins with 80 against 150. A tie keeps the
    // earlier header.
    const double d = std::fabs(c->cy - row.cy);
    if (!best || d < best_d) {
      best = c;
      best_d = d;
    }
  }
  return *best;
}

std::optional<std::string> find_intersection(const std::optional<position>& r_ann,
                                             const std::optional<annotation>& c_ann,
                                             const std::vector<annotation>& anns) {
  if (!r_ann || !c_ann) return std::nullopt;
  const double target_x = c_ann->cx;
  const double target_y = r_ann->cy;
  const std::string& col_header_desc = c_ann->desc;
  const annotation* best = nullptr;
  double best_d = 0;
  for (const auto& ann : anns) {
    // A text equal to the header's desc at nearly its height is passed over; for a row close to
    // the header it could otherwise be returned as the cell's value.
    if (ann.desc == col_header_desc && std::fabs(ann.cy - c_ann->cy) < 5) continue;
    const double dx = ann.cx - target_x;
    const double dy = ann.cy - target_y;
    if (std::fabs(dx) > 120 || std::fabs(dy) > 30) continue;
    // Vertical offset weighs three times as much, which favours texts on the row's own line: 60 to
    // the side scores 60, while 25 up or down scores 75.
    const double d = std::sqrt(dx * dx + (3 * dy) * (3 * dy));
    if (!best || d < best_d) {
      best = &ann;
      best_d = d;
    }
  }
  if (!best) return std::nullopt;
  return best->desc;
}

}  // namespace dxa
