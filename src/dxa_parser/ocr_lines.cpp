#include "dxa_parser/ocr_lines.hpp"

#include <algorithm>
#include <cstddef>

namespace dxa {

namespace {

struct chain {
  std::vector<const ocr_word*> words;
  double left = 0, top = 0, right = 0, bottom = 0;
  double text_height = 0;  // tallest word: punctuation alone must not shrink the gap allowed
};

double overlap(double a0, double a1, double b0, double b1) {
  return std::min(a1, b1) - std::max(a0, b0);
}

bool rule_between(const std::vector<ocr_rule>& rules, double x0, double x1, double cy) {
  return std::any_of(rules.begin(), rules.end(), [&](const ocr_rule& r) {
    return r.x >= x0 && r.x <= x1 && cy >= r.top && cy <= r.bottom;
  });
}

ocr_line make_line(const chain& c) {
  ocr_line line;
  line.box = {ocr_point{c.left, c.top}, ocr_point{c.right, c.top}, ocr_point{c.right, c.bottom},
              ocr_point{c.left, c.bottom}};
  double sum = 0;
  for (const ocr_word* w : c.words) {
    if (!line.text.empty()) line.text += ' ';
    line.text += w->text;
    sum += w->confidence;
  }
  line.confidence = std::clamp(sum / static_cast<double>(c.words.size()) / 100.0, 0.0, 1.0);
  return line;
}

}  // namespace

std::vector<ocr_line> group_words_into_lines(std::vector<ocr_word> words,
                                             const std::vector<ocr_rule>& rules) {
  std::erase_if(words, [](const ocr_word& w) {
    return w.text.find_first_not_of(" \t\r\n") == std::string::npos || w.right <= w.left ||
           w.bottom <= w.top;
  });
  std::stable_sort(words.begin(), words.end(),
                   [](const ocr_word& a, const ocr_word& b) { return a.left < b.left; });

  std::vector<chain> chains;
  for (const ocr_word& w : words) {
    const double h = w.bottom - w.top;
    const double cy = (w.top + w.bottom) / 2;
    chain* best = nullptr;
    double best_gap = 0;
    for (chain& c : chains) {
      const double ref_h = std::max(c.text_height, h);
      if (overlap(c.top, c.bottom, w.top, w.bottom) < 0.5 * std::min(c.bottom - c.top, h)) continue;
      const double gap = w.left - c.right;
      if (gap < -0.5 * ref_h || gap > max_word_gap_ratio * ref_h) continue;
      if (rule_between(rules, c.right - 1, w.left + 1, cy)) continue;
      if (!best || gap < best_gap) {
        best = &c;
        best_gap = gap;
      }
    }
    if (best) {
      best->words.push_back(&w);
      best->left = std::min(best->left, w.left);
      best->right = std::max(best->right, w.right);
      best->top = std::min(best->top, w.top);
      best->bottom = std::max(best->bottom, w.bottom);
      best->text_height = std::max(best->text_height, h);
    } else {
      chains.push_back(chain{{&w}, w.left, w.top, w.right, w.bottom, h});
    }
  }

  std::vector<ocr_line> lines;
  lines.reserve(chains.size());
  for (const chain& c : chains) lines.push_back(make_line(c));
  sort_reading_order(lines);
  return lines;
}

void sort_reading_order(std::vector<ocr_line>& lines) {
  auto top = [](const ocr_line& l) { return l.box[0].y; };
  auto bottom = [](const ocr_line& l) { return l.box[2].y; };
  auto left = [](const ocr_line& l) { return l.box[0].x; };
  std::stable_sort(lines.begin(), lines.end(), [&](const ocr_line& a, const ocr_line& b) {
    return top(a) + bottom(a) < top(b) + bottom(b);
  });
  // Rows: a line joins the row when its centre lies within the row's first line's band.
  std::size_t start = 0;
  while (start < lines.size()) {
    const double band_top = top(lines[start]);
    const double band_bottom = bottom(lines[start]);
    std::size_t end = start + 1;
    while (end < lines.size()) {
      const double cy = (top(lines[end]) + bottom(lines[end])) / 2;
      if (cy < band_top || cy > band_bottom) break;
      ++end;
    }
    std::stable_sort(lines.begin() + static_cast<std::ptrdiff_t>(start),
                     lines.begin() + static_cast<std::ptrdiff_t>(end),
                     [&](const ocr_line& a, const ocr_line& b) { return left(a) < left(b); });
    start = end;
  }
}

}  // namespace dxa
