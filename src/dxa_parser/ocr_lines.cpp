#include "dxa_parser/ocr_lines.hpp"

#include "common/regex.hpp"
#include "common/text.hpp"
#include "dxa_parser/page_extraction.hpp"

#include <algorithm>
#include <functional>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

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

// Grid lines and cell edges that survive the rule eraser come back as words of bars and
// underscores ("|", "_", "¦"), often with tildes and long dashes among them ("_~"): they
// part cells, never belong to one.
const std::vector<std::string>& bar_marks() {
  static const std::vector<std::string> marks = {"|", "_", "\u00A6", "\u00A7", "[", "]"};
  return marks;
}

// Long dashes and tildes: alone, a minus sign read apart from its number, or a cell edge. (A
// plain "-" alone is as often the hyphen of a header such as "T - Score".)
const std::vector<std::string>& dash_marks() {
  static const std::vector<std::string> marks = {"~", "\u2013", "\u2014", "\u2212"};
  return marks;
}

// Whether `text` is made of the marks of `sets` only (and is not empty); `used_first` tells
// whether a mark of the first set occurs.
bool made_of(const std::string& text, std::initializer_list<const std::vector<std::string>*> sets,
             bool* used_first = nullptr) {
  if (used_first) *used_first = false;
  std::size_t i = 0;
  while (i < text.size()) {
    bool found = false;
    bool first_set = true;
    for (const auto* set : sets) {
      for (const std::string& m : *set) {
        if (text.compare(i, m.size(), m) == 0) {
          i += m.size();
          found = true;
          if (first_set && used_first) *used_first = true;
          break;
        }
      }
      if (found) break;
      first_set = false;
    }
    if (!found) return false;
  }
  return !text.empty();
}

bool is_bar_word(const std::string& text) { return made_of(text, {&bar_marks()}); }

// "=", "+" and "©" that the engine makes of the empty gap between two table columns ("BMD =
// Young-Adult + Age-Matched", "Upper Neck Right = 0.658", "Young-Adult T-Score © Age-Matched
// Z-Score" in a shaded header, "AM% # Z-Score"): stepping stones that chain two cells into one
// line and lose a column header. (Read tight against its neighbours, the same mark may be a
// misread glyph, "+ - Score" for "T - Score", and stays.)
const std::vector<std::string>& gap_marks() {
  static const std::vector<std::string> marks = {"=", "+", "#", "\u00A9", "\u00AE"};
  return marks;
}

// Punctuation of two marks or more and nothing else ("—_—‘"): what the engine makes of
// an empty column gap in a shaded header as well. (Dashes alone stay: a minus sign may be
// read as two.)
// A mark a minus sign may be read as.
bool is_dash_mark(char32_t cp) {
  return cp == U'-' || cp == U'~' || cp == 0x2013 || cp == 0x2014 || cp == 0x2212;
}

bool is_punctuation_run(const std::string& text) {
  std::size_t marks = 0;
  bool only_dashes = true;
  for (char32_t cp : decode_utf8(text)) {
    // Not brackets, "%" or "/": "(%)" is a header line of its own.
    const bool ascii_mark = cp < 0x80 && std::string_view("-_~'\"`.,:;^*=+").find(
                                             static_cast<char>(cp)) != std::string_view::npos;
    const bool general_mark = cp >= 0x2010 && cp <= 0x2027;
    if (!ascii_mark && !general_mark) return false;
    if (!is_dash_mark(cp)) only_dashes = false;
    ++marks;
  }
  return marks >= 2 && !only_dashes;
}

bool is_gap_word(const std::string& text) {
  return made_of(text, {&gap_marks()}) || is_punctuation_run(text);
}

// Bars and dashes together: noise when it holds a bar, a sign or an edge when it does not.
bool is_junk_word(const std::string& text) { return made_of(text, {&bar_marks(), &dash_marks()}); }

bool holds_bar(const std::string& text) {
  bool bar = false;
  return made_of(text, {&bar_marks(), &dash_marks()}, &bar) && bar;
}

// A bar with gap marks ("|="): a grid line too. Read between two column headers, it glued
// them into one line, and a T-score column took the Z-scores.
bool is_bar_with_gap_marks(const std::string& text) {
  bool bar = false;
  return made_of(text, {&bar_marks(), &gap_marks()}, &bar) && bar;
}

// A word of letters alone, a colon or a point after them allowed ("Femur:", "Diff.").
bool is_letter_word(const std::string& text) {
  static const regex letters(R"(^\p{L}{2,}[:.]?$)");
  return letters.search(text);
}

// A forearm site's bone and its third ("Radius" then "33%" or "1/3"), or a heading and its
// region ("Trend:" then "L1-L4", "AP Spine:" then "L1-L4"): one label, whose space a
// monospaced face draws as wide as two letter words'. (The region may come with a vertebra's
// 1 read as a letter, "AP Spine:" then "Li-L4", mended once the line is built.)
bool is_site_and_third(const std::string& last, const std::string& next) {
  static const regex bone(R"(^(?:Radius|Ulna|Both|Forearm)$)");
  static const regex any_region(R"(^\p{L})");
  static const regex region(
      R"(^(?:L[1-5]|L[lIi|!]-|Total|Neck|Troch|Inter|Radius|Ulna|Both|Femur|Forearm|Spine|Hip|)"
      R"(Left|Right))");
  return ((next == "33%" || next == "1/3") && bone.search(last)) ||
         (last == "Trend:" && any_region.search(next)) ||
         (last.ends_with(':') && is_letter_word(last) && region.search(next));
}

// A column's name and its unit in brackets ("BMD" then "(g/cm*)"): one header. The engine's
// box of the name may leave out its last letter, and the gap it leaves is wider than a space;
// apart, the name stands over the column before the unit's, the BMC's cells taken for BMDs.
bool is_name_and_unit(const std::string& last, const std::string& next) {
  static const regex unit(R"(^[(\[{]\S{1,8}[)\]}]$)");
  return is_letter_word(last) && unit.search(next);
}

// The spaced hyphen of a header "T - Score" in a monospaced face, whose spaces are as wide as
// two letter words' (`words`: the chain so far; `next` the word after it): the hyphen after
// the one letter, the word after the hyphen. ("TT - Score’": the letter read twice, a quote
// of the gap after the word; "Z- Score": the hyphen glued to its letter. Apart, a bare
// "Score" is taken for the other score's header, and the row's T-score for its Z-score.)
bool is_spaced_header_hyphen(const std::vector<const ocr_word*>& words, const std::string& next) {
  static const regex one_letter(R"(^(?:\p{L}|([TZ])\1)$)");
  static const regex letter_and_hyphen(R"(^\p{L}-$)");
  static const regex header_word(R"(^\p{L}{2,}[:.\x{2019}']?$)");
  const std::string& last = words.back()->text;
  if (next == "-") return one_letter.search(last);
  if (!header_word.search(next)) return false;
  return letter_and_hyphen.search(last) ||
         (last == "-" && words.size() >= 2 && one_letter.search(words[words.size() - 2]->text));
}

// A score header's last word, then the next column's heading ("Young-Adult T-Score
// Age-Matched Z-Score" in a narrow face, the column gap no wider than a space; the first two
// words may come as one, "Young-AdultT-Score"): the two are two columns' headers, and glued,
// the T-scores' column would stand over the Z-scores.
bool heading_after_score_header(const std::string& last, const std::string& next) {
  static const regex score(R"((?:^|Young-Adult|Age-Matched)[TZ]-[Ss][a-z]{3,4}$)");
  static const regex heading(R"(^(?:Young-Adult|Age-Matched)$)");
  return score.search(last) && heading.search(next);
}

// Whether `next` may follow `last` in one line: bars part cells, and a lone dash after text is
// a cell edge or the minus sign of the next cell's number, not part of the text.
bool may_follow(const ocr_word& last, const ocr_word& next) {
  if (heading_after_score_header(last.text, next.text)) return false;
  if (is_bar_word(last.text) || is_bar_word(next.text) || is_bar_with_gap_marks(last.text) ||
      is_bar_with_gap_marks(next.text)) {
    return false;
  }
  if (is_junk_word(next.text) && !is_junk_word(last.text)) return false;
  if (is_junk_word(last.text) && !next.text.empty()) {
    const unsigned char c = static_cast<unsigned char>(next.text[0]);
    if (std::isalpha(c)) return false;
  }
  return true;
}

// The words not `joined` to another.
std::vector<ocr_word> without_joined(std::vector<ocr_word> words,
                                     const std::vector<bool>& joined) {
  std::vector<ocr_word> out;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (!joined[k]) out.push_back(std::move(words[k]));
  }
  return out;
}

// "33" and "%" for "33%" (a bold row label, "Radius 33%"): the engine boxed the digits over
// the percent sign too and gave the sign a word of its own inside that box. Such a sign is
// put back at the end of the word whose box holds it, which ends in a digit; apart, it would
// start a line of its own and the label would lose it.
std::vector<ocr_word> join_percent_inside_word(std::vector<ocr_word> words) {
  std::vector<bool> joined(words.size(), false);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const ocr_word& p = words[k];
    if (p.text != "%") continue;
    const double ph = p.bottom - p.top;
    for (std::size_t j = 0; j < words.size(); ++j) {
      ocr_word& w = words[j];
      if (j == k || joined[j] || w.text.empty() ||
          !std::isdigit(static_cast<unsigned char>(w.text.back()))) {
        continue;
      }
      if (p.left > w.left && p.right <= w.right + 1 &&
          overlap(w.top, w.bottom, p.top, p.bottom) >= 0.5 * std::min(w.bottom - w.top, ph)) {
        w.text += '%';
        joined[k] = true;
        break;
      }
    }
  }
  return without_joined(std::move(words), joined);
}

// "Rig" and "ht" for "Right" (a row label's side): the engine boxed the first letters over
// the whole word and gave the last ones a word of their own at its end, inside that box: a
// few letters, in the box's last half, on its line and ending where it ends. Such letters
// go back to the end of the word whose box holds them; apart, they would start a line of
// their own, and the row's label would lose them.
std::vector<ocr_word> join_letters_inside_word(std::vector<ocr_word> words) {
  static const regex letters(R"(^\p{L}{1,3}$)");
  static const regex word(R"(^\p{L}+$)");
  // (Only where the two make a row label's word: "Based" and "on" of a wrapped footnote
  // line may be boxed so too.)
  static const regex label_word(R"(^(?:Left|Right|Neck|Total|Troch|Inter|Shaft|Wards|)"
                                R"(Radius|Ulna|Both|Femur|Spine|Mean|Diff)$)");
  std::vector<bool> joined(words.size(), false);
  for (std::size_t k = 0; k < words.size(); ++k) {
    const ocr_word& p = words[k];
    if (!letters.search(p.text)) continue;
    for (std::size_t j = 0; j < words.size(); ++j) {
      ocr_word& w = words[j];
      if (j == k || joined[j] || !word.search(w.text) || !label_word.search(w.text + p.text)) {
        continue;
      }
      const double h = w.bottom - w.top;
      const double middle = (w.top + w.bottom) / 2, p_middle = (p.top + p.bottom) / 2;
      if (p.left > (w.left + w.right) / 2 && p.right <= w.right + 1 &&
          p.right >= w.right - 0.3 * h && std::abs(p_middle - middle) <= 0.25 * h) {
        w.text += p.text;
        joined[k] = true;
        break;
      }
    }
  }
  return without_joined(std::move(words), joined);
}

// "{g/cm')__'T": the engine glued two column headers into one word across an empty gap,
// with underscores (and quotes) for the gap. Such a word is parted there, each part given
// its share of the box by its count of characters (the gap run included); the run goes.
std::vector<ocr_word> split_at_underscore_runs(std::vector<ocr_word> words) {
  static const regex run(R"([\x{2018}\x{2019}'`"]*_{2,}[\x{2018}\x{2019}'`"]*)");
  std::vector<ocr_word> out;
  out.reserve(words.size());
  for (ocr_word& w : words) {
    const auto m = run.first(w.text);
    if (!m || m->start == 0 || m->end == w.text.size()) {
      out.push_back(std::move(w));
      continue;
    }
    const double total = static_cast<double>(code_point_count(w.text));
    const double width = w.right - w.left;
    const std::string before = w.text.substr(0, m->start), after = w.text.substr(m->end);
    const double a = code_point_count(before) / total;
    const double b = (total - code_point_count(after)) / total;
    ocr_word first = w, second = w;
    first.text = before;
    first.right = w.left + a * width;
    second.text = after;
    second.left = w.left + b * width;
    out.push_back(std::move(first));
    out.push_back(std::move(second));
  }
  return out;
}

// A bar or section mark glued to the front of a word ("§Age-Matched", "|Total") is the cell
// edge before it.
void strip_leading_bars(std::string& text) {
  std::size_t i = 0;
  for (bool more = true; more && i < text.size();) {
    more = false;
    for (const std::string& m : bar_marks()) {
      if (text.compare(i, m.size(), m) == 0) {
        i += m.size();
        more = true;
        break;
      }
    }
  }
  // A dash between the bar and the word ("_-Young-Adult") is the same edge.
  if (i > 0) {
    while (i < text.size() && text[i] == '-') ++i;
  }
  if (i > 0 && i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) {
    text.erase(0, i);
  }
}

bool rule_between(const std::vector<ocr_rule>& rules, double x0, double x1, double cy) {
  return std::any_of(rules.begin(), rules.end(), [&](const ocr_rule& r) {
    return r.x >= x0 && r.x <= x1 && cy >= r.top && cy <= r.bottom;
  });
}

chain chain_of(std::vector<const ocr_word*> words) {
  chain c;
  c.left = c.top = 1e18;
  c.right = c.bottom = -1e18;
  for (const ocr_word* w : words) {
    c.left = std::min(c.left, w->left);
    c.top = std::min(c.top, w->top);
    c.right = std::max(c.right, w->right);
    c.bottom = std::max(c.bottom, w->bottom);
    c.text_height = std::max(c.text_height, w->bottom - w->top);
  }
  c.words = std::move(words);
  return c;
}

// Parts a chain at every gap mark that bridges what would be a column gap without it, and
// drops a gap mark left at a chain's end, where it joins nothing. (A gap mark alone is
// dropped with the bars.)
// Dashes alone ("—-"), which a minus sign may be read as.
bool is_dash_run(const std::string& text) {
  const std::u32string cps = decode_utf8(text);
  return !cps.empty() && std::all_of(cps.begin(), cps.end(), is_dash_mark);
}

void split_at_gap_marks(const chain& c, std::vector<chain>& out) {
  std::vector<const ocr_word*> part;
  const std::size_t n = c.words.size();
  for (std::size_t i = 0; i < n; ++i) {
    const ocr_word* w = c.words[i];
    // (Two dashes or more before a word of letters are no minus sign: between two column
    // headers, "BMD (g/cm²) —- Young-Adult T-Score", they are the gap's, as other marks are.
    // One is a header's own hyphen, "T - Score"; so are any after a letter alone, "Z —- Score".)
    const bool dashes_before_letters =
        i > 0 && i + 1 < n && is_dash_run(w->text) && decode_utf8(w->text).size() >= 2 &&
        decode_utf8(c.words[i - 1]->text).size() >= 2 &&
        std::isalpha(static_cast<unsigned char>(c.words[i + 1]->text.front()));
    // (A stray mark read as a lone digit between a percentage's header and a score's, "AM% 8
    // Z-Score", is the gap's too: glued, the score column had no header of its own and took
    // the percentage beside it.)
    static const regex score_header(R"(^[TZ]\s?-?\s?[Ss]core)");
    const bool digit_between_headers =
        i > 0 && i + 1 < n && w->text.size() == 1 &&
        std::isdigit(static_cast<unsigned char>(w->text[0])) &&
        c.words[i - 1]->text.ends_with('%') && c.words[i - 1]->text.size() >= 3 &&
        score_header.search(c.words[i + 1]->text);
    if (n > 1 && (is_gap_word(w->text) || dashes_before_letters || digit_between_headers)) {
      const bool last = i + 1 == n;
      const bool bridges =
          !last && !part.empty() &&
          c.words[i + 1]->left - part.back()->right > max_word_gap_ratio * c.text_height;
      if (last || bridges) {
        if (bridges) {
          out.push_back(chain_of(std::move(part)));
          part.clear();
        }
        continue;
      }
    }
    part.push_back(w);
  }
  if (!part.empty()) out.push_back(chain_of(std::move(part)));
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
  // (A word's text may come with spaces about it: " _" between "BMD" and "Young-Adult" was no
  // bar then, and glued the two headers, so that the BMD header stood over the T-scores.)
  for (ocr_word& w : words) {
    w.text = trim(w.text);
    strip_leading_bars(w.text);
  }
  words = split_at_underscore_runs(std::move(words));
  words = join_percent_inside_word(std::move(words));
  words = join_letters_inside_word(std::move(words));
  std::erase_if(words, [](const ocr_word& w) {
    return w.text.find_first_not_of(" \t\r\n") == std::string::npos || w.right <= w.left ||
           w.bottom <= w.top;
  });
  std::stable_sort(words.begin(), words.end(),
                   [](const ocr_word& a, const ocr_word& b) { return a.left < b.left; });
  // A word of bars is a grid line the eraser missed: it parts the words either side of it as
  // a found rule does.
  std::vector<ocr_rule> all_rules = rules;
  for (const ocr_word& w : words) {
    if (holds_bar(w.text)) all_rules.push_back(ocr_rule{(w.left + w.right) / 2, w.top, w.bottom});
  }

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
      // Two words of letters take a wider space: a bold heading's ("Left Femur: Total"), or
      // its side would go.
      const std::string& last = c.words.back()->text;
      const double max_gap = ((is_letter_word(last) && is_letter_word(w.text)) ||
                                      is_site_and_third(last, w.text) ||
                                      is_name_and_unit(last, w.text) ||
                                      is_spaced_header_hyphen(c.words, w.text)
                                  ? max_letter_gap_ratio
                                  : max_word_gap_ratio) *
                             ref_h;
      if (gap < -0.5 * ref_h || gap > max_gap) continue;
      if (rule_between(all_rules, c.right - 1, w.left + 1, cy)) continue;
      if (!may_follow(*c.words.back(), w)) continue;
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

  std::vector<chain> parted;
  parted.reserve(chains.size());
  for (const chain& c : chains) split_at_gap_marks(c, parted);

  std::vector<ocr_line> lines;
  lines.reserve(parted.size());
  for (const chain& c : parted) {
    if (c.words.size() == 1 &&
        (holds_bar(c.words.front()->text) || is_gap_word(c.words.front()->text) ||
         is_bar_with_gap_marks(c.words.front()->text))) {
      continue;
    }
    lines.push_back(make_line(c));
  }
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

namespace dxa {

int number_decimals(const std::string& text, bool* percent) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t int_start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == int_start) return -1;
  int decimals = 0;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {  // a comma is read for a point
    ++i;
    const std::size_t frac_start = i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    if (i == frac_start) return -1;
    decimals = static_cast<int>(i - frac_start);
  }
  *percent = i < text.size() && text[i] == '%';
  if (*percent) ++i;
  return i == text.size() ? decimals : -1;
}

std::vector<misshapen_number> find_misshapen_numbers(const std::vector<ocr_line>& lines) {
  struct cell {
    int decimals = -1;
    bool percent = false;
    double left = 0, right = 0, centre = 0, height = 0;
  };
  std::vector<cell> cells(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    cell& c = cells[i];
    c.decimals = number_decimals(lines[i].text, &c.percent);
    c.left = lines[i].box[0].x;
    c.right = lines[i].box[2].x;
    c.height = std::max(1.0, lines[i].box[2].y - lines[i].box[0].y);
    c.centre = (lines[i].box[0].y + lines[i].box[2].y) / 2;
  }
  std::vector<misshapen_number> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const cell& c = cells[i];
    if (c.decimals < 0) continue;
    // Neighbours: clean numbers of like height in other rows a few rows away whose boxes
    // share most of their width with this one (one column, however it is aligned).
    misshapen_number m;
    m.line = i;
    m.decimals = -1;
    bool unanimous = true;
    std::vector<std::size_t> pointless;  // its pointless neighbours, when it has no point
    for (std::size_t k = 0; k < lines.size() && unanimous; ++k) {
      const cell& n = cells[k];
      if (k == i || n.decimals < 0) continue;
      const double h = std::max(c.height, n.height);
      if (std::min(c.height, n.height) < 0.7 * h) continue;
      const double dy = std::abs(n.centre - c.centre);
      if (dy < 0.5 * h || dy > 10 * h) continue;
      const double overlap = std::min(c.right, n.right) - std::max(c.left, n.left);
      if (overlap < 0.5 * std::min(c.right - c.left, n.right - n.left)) continue;
      // A pointless text is measured against the pointed neighbours only: the others may
      // have lost theirs too (a trend column of "-11", "-13", "-1.0").
      if (c.decimals == 0 && !c.percent && n.decimals == 0 && !n.percent) {
        pointless.push_back(k);
        continue;
      }
      if (m.column.empty()) {
        m.decimals = n.decimals;
        m.percent = n.percent;
      } else if (n.decimals != m.decimals || n.percent != m.percent) {
        unanimous = false;
      }
      m.column.push_back(k);
    }
    // A T- or Z-score of two decimals: a digit made up ("-0.35", a small serif 3 read as two
    // digits). Both makers show scores with one.
    if (!c.percent && c.decimals >= 2 && under_score_header(lines, i)) {
      m.decimals = 1;
      m.percent = false;
      m.digit_made_up = true;
      out.push_back(std::move(m));
      continue;
    }
    if (!unanimous || m.percent != c.percent || c.decimals >= m.decimals) continue;
    const bool point_misplaced = c.decimals >= 1 && m.column.size() >= 2;
    const bool point_lost_from_percent = c.percent && c.decimals == 0 && !m.column.empty() &&
                                         std::atof(lines[i].text.c_str()) > 100;
    // Same digit count as the neighbours: the point dropped out, no digit with it.
    auto digit_count = [&](std::size_t k) {
      return std::count_if(lines[k].text.begin(), lines[k].text.end(),
                           [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    m.point_lost = !c.percent && c.decimals == 0 && !m.column.empty() &&
                   std::all_of(m.column.begin(), m.column.end(),
                               [&](std::size_t k) { return digit_count(k) == digit_count(i); });
    // Fewer digits and no point, where two neighbours or more all have one ("-1" for "-1.1":
    // the point and the digit after it merged into one glyph), which the value rules would
    // read as -1.0.
    // (Neighbours that lost their point count too where they have the pointed ones' digit
    // count: "110" for 1.110 below "1.182", "1121" and "1129".)
    const auto pointed_digits = m.column.empty() ? 0 : digit_count(m.column.front());
    const auto lost_point = [&](std::size_t k) {
      return std::all_of(m.column.begin(), m.column.end(),
                         [&](std::size_t p) { return digit_count(p) == pointed_digits; }) &&
             digit_count(k) == pointed_digits;
    };
    // (One neighbour is enough under a plus sign, which no table shows without a point:
    // "+4" for -0.4, its minus merged into the 0 and read as a plus, which the value rules
    // would read as 4.0.)
    const bool digit_lost =
        !c.percent && c.decimals == 0 && !m.column.empty() &&
        std::all_of(m.column.begin(), m.column.end(),
                    [&](std::size_t k) { return digit_count(k) > digit_count(i); }) &&
        (m.column.size() >= 2 || lines[i].text.starts_with('+') ||
         (!pointless.empty() && std::all_of(pointless.begin(), pointless.end(), lost_point)));
    if (point_misplaced || point_lost_from_percent || m.point_lost || digit_lost) {
      out.push_back(std::move(m));
    }
  }
  return out;
}

namespace {

// The clean numbers with at least `min_decimals` decimals in line i's column: of like height,
// a few rows above or below it, sharing most of its width.
// `also`: other texts to count as numbers of the column; `rows`: how many of its heights away
// they may be.
std::vector<std::size_t> column_numbers(const std::vector<ocr_line>& lines, std::size_t i,
                                        int min_decimals, const regex* also = nullptr,
                                        double rows = 10) {
  const ocr_line& c = lines[i];
  const double c_height = std::max(1.0, c.box[2].y - c.box[0].y);
  const double c_centre = (c.box[0].y + c.box[2].y) / 2;
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& n = lines[k];
    bool percent = false;
    // A chart's tick number keeps its tick mark ("0.8-"): a number all the same.
    std::string text = n.text;
    while (text.size() > 1 && text.back() == '-') text.pop_back();
    const int decimals = k == i ? -1 : number_decimals(text, &percent);
    const bool counted = k != i && also && also->search(n.text);
    if (!counted && (decimals < min_decimals || percent)) continue;
    const double n_height = std::max(1.0, n.box[2].y - n.box[0].y);
    const double h = std::max(c_height, n_height);
    if (std::min(c_height, n_height) < 0.7 * h) continue;
    const double dy = std::abs((n.box[0].y + n.box[2].y) / 2 - c_centre);
    if (dy < 0.5 * h || dy > rows * h) continue;
    const double overlap = std::min(c.box[2].x, n.box[2].x) - std::max(c.box[0].x, n.box[0].x);
    if (overlap < 0.5 * std::min(c.box[2].x - c.box[0].x, n.box[2].x - n.box[0].x)) continue;
    out.push_back(k);
  }
  return out;
}

}  // namespace

bool in_number_column(const std::vector<ocr_line>& lines, std::size_t i, double rows,
                      bool ticks) {
  static const regex tick(R"(^\S{1,4} ?-$)");
  return column_numbers(lines, i, 0, ticks ? &tick : nullptr, rows).size() >= 2;
}

bool is_stray_percent(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex percentage(R"(^-?[0-9]+(?:[.,][0-9]+)?%$)");
  bool percent = false;
  if (number_decimals(lines[i].text, &percent) < 0 || !percent) return false;
  // (A fracture's risk is one whatever stands below it: the next risk misread as a plain
  // number, "7.196", is no column of the table's.)
  if (after_a_fracture(lines, i)) return false;
  const std::vector<std::size_t> plain = column_numbers(lines, i, 0);
  // (The next row's number must be near: a risk block's "24.3%" a few rows below a table's
  // T-scores, under a heading of its own, is none of theirs.)
  const double h = std::max(1.0, lines[i].box[2].y - lines[i].box[0].y);
  const double cy = (lines[i].box[0].y + lines[i].box[2].y) / 2;
  const bool next_row = std::any_of(plain.begin(), plain.end(), [&](std::size_t k) {
    return std::abs((lines[k].box[0].y + lines[k].box[2].y) / 2 - cy) <= 4 * h;
  });
  return plain.size() >= 2 && next_row &&
         column_numbers(lines, i, 0, &percentage).size() == plain.size();
}

int number_column_decimals(const std::vector<ocr_line>& lines, std::size_t i) {
  const std::vector<std::size_t> numbers = column_numbers(lines, i, 1);
  if (numbers.size() < 2) return -1;
  bool percent = false;
  const int first = number_decimals(lines[numbers.front()].text, &percent);
  for (std::size_t k : numbers) {
    if (number_decimals(lines[k].text, &percent) != first) return -1;
  }
  return first;
}

namespace {

// The lines above line `i` in its column, whose bottom is within `reach` of its heights,
// nearest first: text lines alone (no number, none unreadable), or, with `cells`, every line.
// Without `cells`, the first is its column's header, a stacked header's upper line after it.
// A line counts as above when its bottom is (or, with `overlap`, its centre is).
std::vector<const ocr_line*> headers_above(const std::vector<ocr_line>& lines, std::size_t i,
                                           bool cells = false, double reach = 12,
                                           bool overlap = false) {
  const ocr_line& c = lines[i];
  const double left = c.box[0].x, right = c.box[2].x, top = c.box[0].y;
  const double h = std::max(1.0, c.box[2].y - top);
  const double centre = (left + right) / 2;
  std::vector<const ocr_line*> headers;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& n = lines[k];
    bool percent = false;
    const double bottom = overlap ? (n.box[0].y + n.box[2].y) / 2 : n.box[2].y;
    if (k == i || bottom > top || n.box[2].y < top - reach * h) continue;
    if (!cells && (n.text == "?" || number_decimals(n.text, &percent) >= 0)) continue;
    const double n_centre = (n.box[0].x + n.box[2].x) / 2;
    const bool same_column = (centre >= n.box[0].x && centre <= n.box[2].x) ||
                             (n_centre >= left && n_centre <= right);
    if (same_column) headers.push_back(&n);
  }
  std::stable_sort(headers.begin(), headers.end(), [](const ocr_line* a, const ocr_line* b) {
    return a->box[2].y > b->box[2].y;
  });
  return headers;
}

}  // namespace

bool in_unused_column(const std::vector<ocr_line>& lines, std::size_t i) {
  // (The unit may share the name's line, as misread as the engine reads it: "Area (cn)".)
  static const regex unused(
      R"(^(?:(?:Area|BMC|PR|AM|YA) ?(?:\(\S{1,4}\))?|\(cm\S?\)|\(g\)|\(%\)|(?:YA|AM) ?%)$)");
  const std::vector<const ocr_line*> headers = headers_above(lines, i);
  return !headers.empty() && unused.search(trim(headers.front()->text));
}

namespace {

bool under_density_header(const std::vector<ocr_line>& lines, std::size_t i) {
  // (The unit as misread: "(g/cm?)", "(glcm2)", "(g‘cm‘*}"; after the name, any unit:
  // "BMD(g/em?)".)
  static const regex density(
      R"(^(?:BMD|(?:BMD ?)?\(g\S{0,2}c\S{1,3}[)}\]]|BMD ?\(\S{2,8}[)}\]])$)");
  // (Or its name above a unit misread past knowing: "BMD" over "(g/em?)".)
  static const regex unit(R"(^\(\S{2,8}\)$)");
  // (Far down a long table too: a row's cells sit two heights or more apart.)
  const std::vector<const ocr_line*> headers = headers_above(lines, i, false, 40);
  return !headers.empty() &&
         (density.search(trim(headers.front()->text)) ||
          (headers.size() >= 2 && unit.search(trim(headers[0]->text)) &&
           trim(headers[1]->text) == "BMD"));
}

}  // namespace

bool density_short_of_decimals(const std::vector<ocr_line>& lines, std::size_t i) {
  bool percent = false;
  const int decimals = number_decimals(std::string(trim(lines[i].text)), &percent);
  if (decimals < 1 || decimals > 2 || percent) return false;
  return under_density_header(lines, i);
}

bool density_a_digit_short(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex short_one(R"(^1[0-9]{2}$)");
  return short_one.search(trim(lines[i].text)) && under_density_header(lines, i);
}

std::string density_with_its_one_as_a_letter(const std::vector<ocr_line>& lines,
                                             std::size_t i) {
  static const regex one_as_letter(R"(^[LlI|]([0-9]{3})$)");
  const auto m = one_as_letter.first(trim(lines[i].text));
  if (!m || !under_density_header(lines, i)) return "";
  return "1." + m->groups[1].value_or("");
}

namespace {

// The lines left of line `i` in its row (sharing half its height), nearest first.
std::vector<const ocr_line*> left_in_row(const std::vector<ocr_line>& lines, std::size_t i) {
  const ocr_line& c = lines[i];
  const double top = c.box[0].y, bottom = c.box[2].y, h = std::max(1.0, bottom - top);
  std::vector<const ocr_line*> left;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& n = lines[k];
    const double overlap = std::min(bottom, n.box[2].y) - std::max(top, n.box[0].y);
    if (k != i && n.box[2].x <= c.box[0].x && overlap >= 0.5 * h) left.push_back(&n);
  }
  std::sort(left.begin(), left.end(),
            [](const ocr_line* a, const ocr_line* b) { return a->box[2].x > b->box[2].x; });
  return left;
}

}  // namespace

bool follows_a_number(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex lumbar(R"(^L[1-5]$)");
  for (const ocr_line* left : left_in_row(lines, i)) {
    const std::string text(trim(left->text));
    if (text == "?" || lumbar.search(text)) continue;  // unreadable or misread values too
    bool percent = false;
    return number_decimals(text, &percent) >= 0;
  }
  return false;
}

bool follows_two_values(const std::vector<ocr_line>& lines, std::size_t i) {
  int values = 0;
  for (const ocr_line* left : left_in_row(lines, i)) {
    const std::string text(trim(left->text));
    if (text == "?") continue;
    bool percent = false;
    if (number_decimals(text, &percent) < 0 && !is_full_date(text)) return false;
    if (++values == 2) return true;
  }
  return false;
}

namespace {

// Which score a column's header names: 'T' for a T-score, 't' for the percentage of the
// young-adult mean ("YA %", "Young-Adult (%)", Hologic's "PR (%)"), 'Z' for a Z-score, 'z' for
// the percentage of the age-matched mean ("AM %", "Age-Matched"); 0 for none. A stacked
// header's unit line "(%)" is passed over for the name above it.
// The header of line `i`'s column however far down the table it sits: the column is climbed
// cell by cell (each at most a few rows above the last) up to its first text line; that line
// and the text line just above it, nearest first.
std::vector<const ocr_line*> header_of_column(const std::vector<ocr_line>& lines, std::size_t i) {
  std::size_t at = i;
  for (std::size_t step = 0; step < lines.size(); ++step) {
    const std::vector<const ocr_line*> above = headers_above(lines, at, true, 5);
    if (above.empty()) return {};
    const ocr_line* next = above.front();
    const ocr_line& cell = lines[at];
    at = static_cast<std::size_t>(next - lines.data());
    bool percent = false;
    if (next->text == "?" || number_decimals(next->text, &percent) >= 0) continue;
    // A text line nearer the column's top cell that overlaps a third of it or more is its
    // header: right-aligned numbers under a centred header ("-4.0" under "T-Score" below
    // "Young-Adult") may miss its middle, and the line above would name their column.
    const double left = cell.box[0].x, right = cell.box[2].x;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const ocr_line& n = lines[k];
      const double overlap = std::min(right, n.box[2].x) - std::max(left, n.box[0].x);
      // (The nearest such line, whatever order the lines come in.)
      if (n.box[2].y <= next->box[2].y || n.box[2].y > cell.box[0].y || n.text == "?" ||
          number_decimals(n.text, &percent) >= 0 || overlap < (right - left) / 3) {
        continue;
      }
      next = &n;
      at = k;
    }
    std::vector<const ocr_line*> headers{next};
    // (A stacked header's lines may be one box apiece that overlap.)
    const std::vector<const ocr_line*> upper = headers_above(lines, at, true, 2, true);
    if (!upper.empty()) headers.push_back(upper.front());
    return headers;
  }
  return {};
}

char score_of_header(const std::vector<ocr_line>& lines, std::size_t i) {
  // (A two-line header read as one line names its score last: "Young-Adult T-score".)
  static const regex t_score(R"((?:^|\s)T ?-? ?Score)", true);
  static const regex z_score(R"((?:^|\s)Z ?-? ?Score)", true);
  static const regex t_share(R"(^(?:YA\b|PR\b|Young))", true);
  static const regex z_share(R"(^(?:AM\b|Age.?Matched))", true);
  static const regex unit(R"(^\(%\)$)");
  const std::vector<const ocr_line*> headers = header_of_column(lines, i);
  for (std::size_t k = 0; k < headers.size(); ++k) {
    const std::string text(trim(headers[k]->text));
    if (t_score.search(text)) return 'T';
    if (z_score.search(text)) return 'Z';
    if (t_share.search(text)) return 't';
    if (z_share.search(text)) return 'z';
    if (!unit.search(text)) return 0;
  }
  return 0;
}

}  // namespace

bool under_score_header(const std::vector<ocr_line>& lines, std::size_t i) {
  const char kind = score_of_header(lines, i);
  return kind == 'T' || kind == 'Z';
}

namespace {

// The percentage of the reference mean in score cell `i`'s row (the young-adult one for a
// T-score, the age-matched one for a Z-score), the nearest such cell; none in a row of
// left-right differences, or where it is outside 40-200, which no percentage of a mean is.
std::optional<double> share_beside_score(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex difference("diff", true);
  bool percent = false;
  const char kind = score_of_header(lines, i);
  if (kind != 'T' && kind != 'Z') return std::nullopt;
  const char share_kind = kind == 'T' ? 't' : 'z';
  const ocr_line& c = lines[i];
  const double top = c.box[0].y, bottom = c.box[2].y, h = std::max(1.0, bottom - top);
  const ocr_line* nearest = nullptr;
  double nearest_gap = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& n = lines[k];
    const double overlap = std::min(bottom, n.box[2].y) - std::max(top, n.box[0].y);
    if (k == i || overlap < 0.5 * h) continue;
    // (A difference row holds the two sides' differences, all of them positive.)
    if (difference.search(n.text)) return std::nullopt;
    const std::string value(trim(n.text));
    if (number_decimals(value, &percent) != 0 || percent || value.front() == '-' ||
        score_of_header(lines, k) != share_kind) {
      continue;
    }
    const double gap = std::abs((n.box[0].x + n.box[2].x) / 2 - (c.box[0].x + c.box[2].x) / 2);
    if (!nearest || gap < nearest_gap) {
      nearest = &n;
      nearest_gap = gap;
    }
  }
  if (!nearest) return std::nullopt;
  const double share = std::strtod(std::string(trim(nearest->text)).c_str(), nullptr);
  if (share < 40 || share > 200) return std::nullopt;
  return share;
}

}  // namespace

bool sign_against_its_percentage(const std::vector<ocr_line>& lines, std::size_t i) {
  const std::string text(trim(lines[i].text));
  bool percent = false;
  if (number_decimals(text, &percent) < 0 || percent) return false;
  const double score = std::strtod(text.c_str(), nullptr);
  if (score == 0) return false;
  const std::optional<double> share = share_beside_score(lines, i);
  if (!share) return false;
  return (score < 0 && *share > 100) || (score > 0 && *share < 100);
}

namespace {

// The text of the leftmost line in cell `i`'s row, left of it: the row's label.
std::string row_label_of(const std::vector<ocr_line>& lines, std::size_t i) {
  const std::vector<const ocr_line*> left = left_in_row(lines, i);
  const auto label = std::min_element(left.begin(), left.end(), [](const auto* a, const auto* b) {
    return a->box[0].x < b->box[0].x;
  });
  return label == left.end() ? std::string() : std::string(trim((*label)->text));
}

// Score cell `i` of one decimal as its row's percentage of the reference mean scales it: the
// score over the share's distance from 100 % (the reference's mean over its SD, some 8-10 for
// every vertebra); none where the share lies within 8 % of the mean, which tells too little.
std::optional<double> score_per_share(const std::vector<ocr_line>& lines, std::size_t i) {
  const std::string text(trim(lines[i].text));
  bool percent = false;
  if (number_decimals(text, &percent) != 1 || percent) return std::nullopt;
  const std::optional<double> share = share_beside_score(lines, i);
  if (!share || std::abs(*share - 100) < 8) return std::nullopt;
  const double scale = std::strtod(text.c_str(), nullptr) / (*share / 100 - 1);
  return scale > 0 ? std::optional<double>(scale) : std::nullopt;
}

// The density of cell `i`'s row, left of it (the one number of three decimals there that a
// density can be); none where it is unread.
std::optional<double> row_density_of(const std::vector<ocr_line>& lines, std::size_t i) {
  bool percent = false;
  for (const ocr_line* left : left_in_row(lines, i)) {
    const std::string text(trim(left->text));
    if (number_decimals(text, &percent) != 3 || percent) continue;
    const double value = std::strtod(text.c_str(), nullptr);
    if (value >= 0.2 && value <= 2.0) return value;
  }
  return std::nullopt;
}

}  // namespace

bool score_against_the_spines_percentages(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex lumbar(R"(^L[1-5](?:-L[1-5])?$)");
  const std::optional<double> scale = score_per_share(lines, i);
  if (!scale) return false;
  const std::string label = row_label_of(lines, i);
  if (!lumbar.search(label) && label != "Total") return false;
  const std::vector<const ocr_line*> header = header_of_column(lines, i);
  if (header.empty()) return false;
  const ocr_line& c = lines[i];
  const double cx = (c.box[0].x + c.box[2].x) / 2, w = c.box[2].x - c.box[0].x;
  // The scales of the vertebrae's rows under the same header (a hip's rows differ by site),
  // and the reference means their densities and shares give.
  std::vector<double> others, means;
  for (std::size_t j = 0; j < lines.size(); ++j) {
    const ocr_line& n = lines[j];
    if (j == i || std::abs((n.box[0].x + n.box[2].x) / 2 - cx) > std::max(w, 1.0)) continue;
    const std::optional<double> other = score_per_share(lines, j);
    if (!other || !lumbar.search(row_label_of(lines, j))) continue;
    const std::vector<const ocr_line*> its = header_of_column(lines, j);
    if (its.empty() || its.front() != header.front()) continue;
    others.push_back(*other);
    const std::optional<double> share = share_beside_score(lines, j);
    if (const std::optional<double> density = row_density_of(lines, j); density && share) {
      means.push_back(*density * 100 / *share);
    }
  }
  if (others.size() < 3) return false;
  std::nth_element(others.begin(), others.begin() + others.size() / 2, others.end());
  const double median = others[others.size() / 2];
  // (Three of them must agree: a misread percentage, "69" for 89, makes its row's scale
  // another, and two such among four once made the scale the total's was measured by.)
  // And the scale must be one a reference has: its SD some 7-17 % of its mean. (A page whose
  // 8s read as 6s had its age-matched shares "64" and "69" for 84 and 89 alike, a scale of
  // 3.5 that made a right total's Z-score unreadable.)
  if (median < 6 || median > 14 || std::count_if(others.begin(), others.end(), [&](double o) {
                                        return o >= 0.85 * median && o <= 1.18 * median;
                                      }) < 3) {
    return false;
  }
  const double score = std::strtod(std::string(trim(c.text)).c_str(), nullptr);
  const double expected = score / *scale * median;
  if ((*scale >= 0.8 * median && *scale <= 1.25 * median) || std::abs(score - expected) < 0.3) {
    return false;
  }
  // The vertebrae's reference means are alike too: a row whose density and share give
  // another has its share misread ("61" for 81), not its score.
  const std::optional<double> density = row_density_of(lines, i);
  const std::optional<double> share = share_beside_score(lines, i);
  if (density && share && means.size() >= 3) {
    std::nth_element(means.begin(), means.begin() + means.size() / 2, means.end());
    const double mean = means[means.size() / 2], own = *density * 100 / *share;
    if (own < 0.88 * mean || own > 1.12 * mean) return false;
  }
  return true;
}

namespace {

// The tenths of a cell read "4.x" or "-4.x" (".x"); empty for any other text. With
// `point_lost_too`, of one read "4x" or "-4x" as well: a value of one decimal whose point
// was lost with its sign merged.
std::string tenths_after_a_four(const ocr_line& line, bool point_lost_too = false) {
  // (The page pass's minus may be any of its dashes, or a tilde: "~4.0".)
  static const regex four(R"(^[-\x{2010}-\x{2015}\x{2212}~]?4(\.[0-9])$)");
  static const regex pointless_four(R"(^[-\x{2010}-\x{2015}\x{2212}~]?4([0-9])$)");
  const std::string text(trim(line.text));
  if (const auto m = four.first(text)) return m->groups[1].value_or("");
  const auto m = point_lost_too ? pointless_four.first(text) : std::nullopt;
  return m ? "." + m->groups[1].value_or("") : "";
}

// The tenths of a score read "-40.x" (".3" of "-40.3": the minus and the 0 it touches read
// as a 4, and the 0 as well, which only a -0.x has); empty for any other text.
std::string tenths_after_a_four_and_zero(const ocr_line& line) {
  static const regex four_and_zero(R"(^-40(\.[0-9])$)");
  const auto m = four_and_zero.first(std::string(trim(line.text)));
  return m ? m->groups[1].value_or("") : "";
}

}  // namespace

std::string minus_four_by_its_percentage(const std::vector<ocr_line>& lines, std::size_t i) {
  if (const std::string tenths = tenths_after_a_four_and_zero(lines[i]); !tenths.empty()) {
    const std::optional<double> share = share_beside_score(lines, i);
    return share && *share >= 93 && *share < 100 ? "-0" + tenths : "";
  }
  // (Its point may be lost too, "41" for a coloured serif -4.1: a score has one decimal.)
  const std::string tenths = tenths_after_a_four(lines[i], true);
  const std::optional<double> share = tenths.empty() ? std::nullopt : share_beside_score(lines, i);
  if (!share) return "";
  // One standard deviation is some 10-14 % of the mean: -4.x lies 40-60 % below it, -0.x
  // within 8 % under it, +4.x far above it. The bands leave out -1.x and -2.x, which a 1
  // read as a 4 might be, and -3.x.
  if (*share <= 62) return "-4" + tenths;
  if (*share >= 93 && *share < 100) return "-0" + tenths;
  return "";
}

std::string zero_score_signed_by_its_percentage(const std::vector<ocr_line>& lines,
                                                std::size_t i,
                                                const std::string& unsigned_score) {
  // (Its point may be lost, "04": a score has one decimal.)
  static const regex zero_score(R"(^0\.?([0-9])$)");
  const auto m = zero_score.first(unsigned_score);
  const std::optional<double> share = m ? share_beside_score(lines, i) : std::nullopt;
  if (!share) return "";
  const std::string score = "0." + m->groups[1].value_or("");
  // (A score of 0.x lies within some 8 % of the mean; 100 % tells no sign.)
  if (*share >= 90 && *share < 100) return "-" + score;
  if (*share > 100 && *share <= 110) return score;
  return "";
}

namespace {

bool same_row(const ocr_line& a, const ocr_line& b) {
  const double h = std::max(1.0, std::min(a.box[2].y - a.box[0].y, b.box[2].y - b.box[0].y));
  return std::min(a.box[2].y, b.box[2].y) - std::max(a.box[0].y, b.box[0].y) >= 0.5 * h;
}

// A score of one decimal, as read ("-1.1", "0.4"); none for any other text.
std::optional<double> one_decimal_score(const ocr_line& line) {
  const std::string text(trim(line.text));
  bool percent = false;
  if (number_decimals(text, &percent) != 1 || percent) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::string minus_four_by_its_partner_scores(const std::vector<ocr_line>& lines,
                                             std::size_t i) {
  static const regex difference("diff", true);
  // (A score has one decimal: "-45" is one whose point was lost. "-40.3" is a -0.x alone.)
  const std::string zero_tenths = tenths_after_a_four_and_zero(lines[i]);
  const bool zero_read = !zero_tenths.empty();
  const std::string tenths = zero_read ? zero_tenths : tenths_after_a_four(lines[i], true);
  const char kind = tenths.empty() ? 0 : score_of_header(lines, i);
  if (kind != 'T' && kind != 'Z') return "";
  const char partner_kind = kind == 'T' ? 'Z' : 'T';
  // Each row's T- and Z-score, a row by the label or cell it shares with cell i's row.
  auto partner_in_row = [&](std::size_t k, char want) -> std::optional<double> {
    std::optional<double> found;
    int scores = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
      if (j == k || !same_row(lines[j], lines[k])) continue;
      // (A row of left-right differences holds no scores of one age.)
      if (difference.search(lines[j].text)) return std::nullopt;
      if (score_of_header(lines, j) != want) continue;
      ++scores;
      // (Another four read beside a touching minus is in doubt itself.)
      if (tenths_after_a_four(lines[j]).empty()) found = one_decimal_score(lines[j]);
    }
    return scores == 1 ? found : std::nullopt;
  };
  const std::optional<double> partner = partner_in_row(i, partner_kind);
  if (!partner) return "";
  // The Z-score less the T-score of every other row: one age's reference means against the
  // young adult's, which differ by site no more than a little.
  // (Not of a T-score led by a 4 either: "-40.7" or "4.4" may be a -0.x whose minus merged
  // into its 0, in doubt itself.)
  std::vector<double> gaps;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k == i || same_row(lines[k], lines[i]) || score_of_header(lines, k) != 'T' ||
        !tenths_after_a_four(lines[k]).empty() || digits_of(lines[k].text).starts_with('4')) {
      continue;
    }
    const std::optional<double> t = one_decimal_score(lines[k]);
    const std::optional<double> z = t ? partner_in_row(k, 'Z') : std::nullopt;
    if (z) gaps.push_back(*z - *t);
  }
  if (gaps.size() < 2) return "";
  const auto bounds = std::minmax_element(gaps.begin(), gaps.end());
  const double lo = *bounds.first, hi = *bounds.second;
  if (hi - lo > 2.0) return "";
  auto gap_of = [&](double score) { return kind == 'Z' ? score - *partner : *partner - score; };
  auto fits = [&](double score, double slack) {
    return gap_of(score) >= lo - slack && gap_of(score) <= hi + slack;
  };
  const double tenth = std::strtod(tenths.c_str(), nullptr);
  const double four = -(4 + tenth), zero = -tenth;
  if (zero_read) return fits(zero, 0.8) ? "-0" + tenths : "";
  // The one that keeps the row's gap with the others' wins where the other lies far out.
  if (fits(four, 0.8) && !fits(zero, 2.0)) return "-4" + tenths;
  if (fits(zero, 0.8) && !fits(four, 2.0)) return "-0" + tenths;
  return "";
}

namespace {

// The first line of a column's header (its cell-by-cell climb); null for none.
const ocr_line* column_head(const std::vector<ocr_line>& lines, std::size_t i) {
  const std::vector<const ocr_line*> headers = header_of_column(lines, i);
  return headers.empty() ? nullptr : headers.front();
}

// Whether a column's header names it, on its first line or a stacked one above.
bool header_says(const std::vector<ocr_line>& lines, std::size_t i, const regex& name) {
  for (const ocr_line* h : header_of_column(lines, i)) {
    if (name.search(h->text)) return true;
  }
  return false;
}

// Density cell `i`'s row's BMC and area cells (under a BMD header; "BMC (g)", "Area (cm²)"),
// each one positive number under its header: none where the row shows no such pair.
std::optional<std::pair<std::size_t, std::size_t>> bmc_and_area_of_row(
    const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex density_header(R"((?i)\bBMD\b|^[(\[{]g\s?/)");
  // ("Area tcm*)", "(cm?)": the area's units read with marks; "(g)" alone is the BMC's.)
  static const regex area_header(R"((?i)\barea\b|^[(\[{]\s?cm\b)");
  static const regex bmc_header(R"((?i)\bBMC\b|^[(\[{]g[)\]}]$)");
  if (!header_says(lines, i, density_header) || header_says(lines, i, area_header) ||
      header_says(lines, i, bmc_header)) {
    return std::nullopt;
  }
  // The row's one number cell under the one header (and not the other's).
  auto cell = [&](const regex& want, const regex& not_this) -> std::optional<std::size_t> {
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (k == i || !same_row(lines[k], lines[i]) || !header_says(lines, k, want) ||
          header_says(lines, k, not_this) || header_says(lines, k, density_header)) {
        continue;
      }
      const std::string t(trim(lines[k].text));
      bool pct = false;
      if (number_decimals(t, &pct) < 1 || pct || t.front() == '-' || found) return std::nullopt;
      found = k;
    }
    return found;
  };
  const auto bmc = cell(bmc_header, area_header);
  const auto area = cell(area_header, bmc_header);
  if (!bmc || !area) return std::nullopt;
  return std::pair(*bmc, *area);
}

// The value of a number text whose point may be read as a comma ("25,09").
double value_of(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  return std::strtod(text.c_str(), nullptr);
}

// The densities a BMC over an area allows, both as shown (rounded to their decimals).
std::pair<double, double> density_range(const std::string& bmc, const std::string& area) {
  bool percent = false;
  const double b = value_of(bmc), a = value_of(area);
  const double hb = 0.5 * std::pow(10.0, -number_decimals(bmc, &percent));
  const double ha = 0.5 * std::pow(10.0, -number_decimals(area, &percent));
  if (a - ha <= 0) return {0, 1e9};
  return {(b - hb) / (a + ha), (b + hb) / (a - ha)};
}

// Whether a density text of three decimals lies in `range`, as rounded to them.
bool density_in_range(const std::string& text, const std::pair<double, double>& range) {
  bool percent = false;
  if (number_decimals(text, &percent) != 3 || percent) return false;
  const double d = value_of(text);
  constexpr double half = 0.0005, slack = 1e-9;
  return d + half >= range.first - slack && d - half <= range.second + slack;
}

}  // namespace

bool under_one_header(const std::vector<ocr_line>& lines, std::size_t i,
                      const std::vector<std::size_t>& others) {
  const ocr_line* head = column_head(lines, i);
  return head && std::all_of(others.begin(), others.end(),
                             [&](std::size_t k) { return column_head(lines, k) == head; });
}

namespace {

enum class change_against { header, previous, baseline };

// The words a trend's change headers are told by: "Change vs Previous (%)", "vs Baseline".
struct change_header_words {
  regex previous{"previous", true};
  regex baseline{"baseline", true};
  regex change{"change", true};
};

const change_header_words& change_headers() {
  static const change_header_words words;
  return words;
}

// The change that trend cell `i`'s densities show: its row's density against the previous
// row's (toward the baseline, the end row that shows no change) or the baseline's, by its
// column's header or as `against` asks; none where the table does not tell.
std::optional<double> change_shown_by_densities(const std::vector<ocr_line>& lines,
                                                std::size_t i,
                                                change_against against = change_against::header) {
  static const regex density_header("BMD", true);
  const regex& previous = change_headers().previous;
  const regex& baseline = change_headers().baseline;
  const regex& change_header = change_headers().change;
  const bool against_previous = against == change_against::header
                                    ? header_says(lines, i, previous)
                                    : against == change_against::previous;
  if (against == change_against::header && !against_previous && !header_says(lines, i, baseline)) {
    return std::nullopt;
  }
  const ocr_line* change_head = column_head(lines, i);
  // The row's density, and its column: the cells under the same header line, in order down.
  auto is_density = [&](std::size_t k) {
    const std::string t(trim(lines[k].text));
    bool pct = false;
    if (number_decimals(t, &pct) != 3 || pct) return false;
    const double v = std::strtod(t.c_str(), nullptr);
    return v >= 0.2 && v <= 2.5;
  };
  std::size_t density = lines.size();
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k != i && same_row(lines[k], lines[i]) && is_density(k) &&
        header_says(lines, k, density_header) && !header_says(lines, k, change_header)) {
      density = k;
      break;
    }
  }
  if (density == lines.size()) return std::nullopt;
  const ocr_line* density_head = column_head(lines, density);
  // (Every cell of the column counts, however misread, lest a row be skipped; a footer line
  // below the table, whose climb may end at the same header, does not.)
  std::vector<std::size_t> column;  // top down
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string t(trim(lines[k].text));
    if (&lines[k] != density_head && t.size() <= 8 && t.find(' ') == std::string::npos &&
        column_head(lines, k) == density_head) {
      column.push_back(k);
    }
  }
  std::sort(column.begin(), column.end(),
            [&](std::size_t a, std::size_t b) { return lines[a].box[0].y < lines[b].box[0].y; });
  if (column.size() < 2) return std::nullopt;
  // The baseline's row shows no change: the end of the column whose row has no number under
  // the change's header (a misread one counts: "L9" has a digit, a dash for none has not).
  // Exactly one end must be so.
  auto shows_change = [&](std::size_t row) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (same_row(lines[k], lines[row]) && column_head(lines, k) == change_head &&
          std::any_of(lines[k].text.begin(), lines[k].text.end(),
                      [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return true;
      }
    }
    return false;
  };
  const bool top_shows = shows_change(column.front()), bottom_shows = shows_change(column.back());
  if (top_shows == bottom_shows) return std::nullopt;
  const auto at = std::find(column.begin(), column.end(), density);
  if (at == column.end()) return std::nullopt;
  const std::size_t here = static_cast<std::size_t>(at - column.begin());
  std::size_t reference = 0;
  if (!against_previous) {
    reference = top_shows ? column.size() - 1 : 0;
  } else if (top_shows) {
    if (here + 1 >= column.size()) return std::nullopt;
    reference = here + 1;
  } else {
    if (here == 0) return std::nullopt;
    reference = here - 1;
  }
  if (reference == here || !is_density(column[reference])) return std::nullopt;
  const double now = std::strtod(std::string(trim(lines[density].text)).c_str(), nullptr);
  const double then =
      std::strtod(std::string(trim(lines[column[reference]].text)).c_str(), nullptr);
  return (now - then) / then * 100;
}

}  // namespace

bool change_against_densities(const std::vector<ocr_line>& lines, std::size_t i) {
  const std::string text(trim(lines[i].text));
  bool percent = false;
  if (number_decimals(text, &percent) < 0) return false;
  const double change = std::strtod(text.c_str(), nullptr);
  if (change == 0) return false;
  const std::optional<double> shown = change_shown_by_densities(lines, i);
  // (Three-decimal densities move a percentage by 0.15 at most in rounding.)
  return shown && std::abs(*shown) >= 0.3 && (*shown < 0) != (change < 0);
}

bool change_value_against_densities(const std::vector<ocr_line>& lines, std::size_t i) {
  const regex& previous = change_headers().previous;
  const regex& baseline = change_headers().baseline;
  const regex& change_header = change_headers().change;
  // Whether change cell k matches the densities; none where it is no change of one decimal
  // or the table does not tell. A header that names neither (misread) leaves both to match.
  // (One that names one with its "Change" misread is a change's too: "Cha" over "vs" over
  // "Previous (4%)".)
  auto matches = [&](std::size_t k) -> std::optional<bool> {
    const std::string text(trim(lines[k].text));
    bool percent = false;
    if (number_decimals(text, &percent) != 1 ||
        !(header_says(lines, k, change_header) || header_says(lines, k, previous) ||
          header_says(lines, k, baseline))) {
      return std::nullopt;
    }
    const double change = std::strtod(text.c_str(), nullptr);
    std::vector<change_against> against;
    if (header_says(lines, k, previous)) against.push_back(change_against::previous);
    if (header_says(lines, k, baseline)) against.push_back(change_against::baseline);
    if (against.empty()) against = {change_against::previous, change_against::baseline};
    bool any = false;
    for (change_against a : against) {
      const std::optional<double> shown = change_shown_by_densities(lines, k, a);
      // (Rounding moves a change worked out from three-decimal densities by 0.15 at most.
      // Past 8 % a screen may show its change capped; none is checked there.)
      if (!shown || std::abs(*shown) >= 8 || std::abs(change) >= 8) return std::nullopt;
      any = any || std::abs(*shown - change) <= 0.2;
    }
    return any;
  };
  const std::optional<bool> here = matches(i);
  if (!here || *here) return false;
  // The densities may be the ones misread (a 3 read as a 5 in the row's own): only where
  // another change of the row matches them are they to be trusted over this one.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k != i && same_row(lines[k], lines[i]) && matches(k).value_or(false)) return true;
  }
  return false;
}

std::string change_with_its_point(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex whole(R"(^([-+]?[0-9]{1,2})([0-9]%?)$)");
  static const regex density_header("BMD", true);
  const std::string text(trim(lines[i].text));
  const std::optional<regex_match> parts = whole.first(text);
  const std::string digits = digits_of(text);
  // (A lead 0 the value rules read as "0." already.)
  if (!parts || digits.front() == '0') return {};
  // Under a change's header, "Change" misread or not, and none of a density's.
  const auto& words = change_headers();
  if (!(header_says(lines, i, words.previous) || header_says(lines, i, words.baseline)) ||
      (header_says(lines, i, density_header) && !header_says(lines, i, words.change))) {
    return {};
  }
  return *parts->groups[1] + "." + *parts->groups[2];
}

namespace {
bool in_column_of(const ocr_line& c, const ocr_line& n);
}  // namespace

bool changes_against_each_other(const std::vector<ocr_line>& lines, std::size_t i) {
  const regex& previous = change_headers().previous;
  const regex& baseline = change_headers().baseline;
  const regex& change_header = change_headers().change;
  // A change column's cell: against the previous exam or the baseline, its header naming one.
  auto against = [&](std::size_t k, const regex& which, const regex& other) {
    return header_says(lines, k, change_header) && header_says(lines, k, which) &&
           !header_says(lines, k, other);
  };
  auto value = [&](std::size_t k) -> std::optional<double> {
    const std::string text(trim(lines[k].text));
    bool percent = false;
    if (number_decimals(text, &percent) != 1) return std::nullopt;
    const double v = std::strtod(text.c_str(), nullptr);
    // (Past 8 % a screen may show its change capped.)
    return std::abs(v) < 8 ? std::optional<double>(v) : std::nullopt;
  };
  // The cell of row `row` (a line of it) under the one or the other change header.
  auto cell_in_row = [&](std::size_t row, const regex& which,
                         const regex& other) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (same_row(lines[k], lines[row]) && against(k, which, other)) return k;
    }
    return std::nullopt;
  };
  auto has_digit = [&](std::size_t k) {
    return std::any_of(lines[k].text.begin(), lines[k].text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
  };
  if (!against(i, previous, baseline) && !against(i, baseline, previous)) return false;
  const auto p = cell_in_row(i, previous, baseline);
  const auto b = cell_in_row(i, baseline, previous);
  if (!p || !b || !value(*p) || !value(*b)) return false;
  // The rows, by their dates: the baseline's is the end one that shows no change.
  std::optional<std::size_t> date;
  for (std::size_t k = 0; k < lines.size() && !date; ++k) {
    if (same_row(lines[k], lines[i]) && is_full_date(std::string(trim(lines[k].text)))) date = k;
  }
  if (!date) return false;
  std::vector<std::size_t> rows = date_column(lines, *date);
  std::sort(rows.begin(), rows.end(),
            [&](std::size_t x, std::size_t y) { return lines[x].box[0].y < lines[y].box[0].y; });
  auto shows_change = [&](std::size_t row) {
    const auto pc = cell_in_row(row, previous, baseline);
    const auto bc = cell_in_row(row, baseline, previous);
    return (pc && has_digit(*pc)) || (bc && has_digit(*bc));
  };
  if (rows.size() < 2 || shows_change(rows.front()) == shows_change(rows.back())) return false;
  const auto at =
      static_cast<std::size_t>(std::find(rows.begin(), rows.end(), *date) - rows.begin());
  const bool baseline_last = shows_change(rows.front());
  if (at >= rows.size() || (baseline_last ? at + 1 >= rows.size() : at == 0)) return false;
  const std::size_t before = rows[baseline_last ? at + 1 : at - 1];
  // (A row whose date is misread past a date's shape, "03/01/2022)", is no row of the column:
  // any cell of the column between the two says a row was passed over.)
  const double y0 = std::min(lines[before].box[2].y, lines[*date].box[2].y);
  const double y1 = std::max(lines[before].box[0].y, lines[*date].box[0].y);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const double cy = (lines[k].box[0].y + lines[k].box[2].y) / 2;
    if (cy > y0 && cy < y1 && in_column_of(lines[*date], lines[k])) return false;
  }
  // (Only the end row is the baseline's: a row between whose changes are unreadable tells
  // nothing.)
  std::optional<double> before_baseline = 0.0;
  const bool next_to_baseline = before == (baseline_last ? rows.back() : rows.front());
  if (!next_to_baseline) {
    const auto bc = cell_in_row(before, baseline, previous);
    before_baseline = bc ? value(*bc) : std::nullopt;
  }
  if (!before_baseline) return false;
  // The change to the baseline is the previous row's, then this row's against it; each shown
  // rounded to 0.1, the three agree within 0.25. Next to the baseline's row the previous exam
  // is the baseline: the two changes are one number, shown alike ("2.6" beside "2.5" is a
  // misread one).
  const double worked_out = ((1 + *value(*b) / 100) / (1 + *before_baseline / 100) - 1) * 100;
  return std::abs(worked_out - *value(*p)) > (next_to_baseline ? 0.05 : 0.25);
}

std::string minus_four_by_its_densities(const std::vector<ocr_line>& lines, std::size_t i) {
  // (A change may show its percent sign, "4.3%"; it stays. A change has one decimal: "-45" is
  // one whose point was lost.)
  ocr_line bare = lines[i];
  const std::string text(trim(bare.text));
  const std::string percent = !text.empty() && text.back() == '%' ? "%" : "";
  bare.text = text.substr(0, text.size() - percent.size());
  const std::string tenths = tenths_after_a_four(bare, true);
  const std::optional<double> shown =
      tenths.empty() ? std::nullopt : change_shown_by_densities(lines, i);
  if (!shown) return "";
  const double part = std::strtod(tenths.c_str(), nullptr);
  // (Rounding moves a change worked out from three-decimal densities by 0.15 at most, and the
  // shown change by 0.05: the two readings lie 4 apart.)
  if (std::abs(*shown - (-4 - part)) <= 0.2) return "-4" + tenths + percent;
  if (std::abs(*shown - (-part)) <= 0.2) return "-0" + tenths + percent;
  // A serif 4's bar, its foot left of the stem, passes for a minus touching it too.
  if (std::abs(*shown - (4 + part)) <= 0.2) return "4" + tenths + percent;
  return "";
}

std::string number_look_alikes(const std::string& in) {
  // (A quote first is the page pass's minus sign, as elsewhere: "\u201CL5" is "-15".)
  static const dxa::regex quote_sign(R"(^[\x{2018}-\x{201D}"](?=[0-9OoQD@lILT|]))");
  std::string text = in;
  if (const auto m = quote_sign.first(text)) text.replace(0, m->end, "-");
  static const dxa::regex shape(R"(^-?[0-9OoQD@lIT|\]\[]+(?:\.[0-9OoQD@lIT|\]\[]+)?%?$)");
  // (A serif 1 reads as an L too, "L.OL7"; with a point or a sign only, so that no "L1" is a
  // number. Last after a point, as a "t" too: "-L.t".)
  static const dxa::regex shape_l(R"(^-?[0-9OoQD@lIL|]+\.(?:[0-9OoQD@lIL|]*t|[0-9OoQD@lIL|]+)%?$)");
  static const dxa::regex signed_l(R"(^-[0-9OoQD@lIL|]+%?$)");
  if (!shape.search(text) && !shape_l.search(text) && !signed_l.search(text)) return in;
  std::string out;
  for (char c : text) {
    if (c == 'O' || c == 'o' || c == 'Q' || c == 'D' || c == '@') out += '0';
    else if (c == 'l' || c == 'I' || c == 'L' || c == '|' || c == ']' || c == '[' || c == 't')
      out += '1';
    else if (c == 'T') out += '7';
    else out += c;
  }
  return out;
}

std::string lettered_change_by_its_densities(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex one_as_l(R"(^(-?)L\.?([0-9])(%?)$)");
  const std::string text(trim(lines[i].text));
  std::vector<std::string> readings{number_look_alikes(text)};
  if (const auto m = one_as_l.first(text)) {
    readings.insert(readings.begin(), m->groups[1].value_or("") + "1." +
                                          m->groups[2].value_or("") + m->groups[3].value_or(""));
  }
  const std::optional<double> shown = change_shown_by_densities(lines, i);
  for (const std::string& reading : readings) {
    bool percent = false;
    // (Rounding moves a change worked out from three-decimal densities by 0.15 at most.)
    if (shown && reading != text && number_decimals(reading, &percent) == 1 &&
        std::abs(*shown - std::strtod(reading.c_str(), nullptr)) <= 0.15) {
      return reading;
    }
  }
  return "";
}

bool densities_show_change(const std::vector<ocr_line>& lines, std::size_t i,
                           const std::string& text) {
  bool percent = false;
  if (number_decimals(text, &percent) != 1) return false;
  const std::optional<double> shown = change_shown_by_densities(lines, i);
  return shown && std::abs(*shown - std::strtod(text.c_str(), nullptr)) <= 0.1;
}

std::vector<std::string> dual_row_values(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex side_label(R"(^(.*\S)\s+(Left|Right|Mean|Diff\.?|Difference)$)", true);
  const std::vector<const ocr_line*> left = left_in_row(lines, i);
  if (left.empty()) return {};
  const ocr_line& label = *left.back();
  const auto m = side_label.first(std::string(trim(label.text)));
  if (!m) return {};
  const std::string site = m->groups[1].value_or("");
  const auto side_of = [](const regex_match& match) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(
        match.groups[2].value_or("?").front())));  // L, R, M or D
  };
  const char here = side_of(*m);
  const double h = std::max(1.0, label.box[2].y - label.box[0].y);
  // The number under cell `i` in each other row of the site; NaN where it is none.
  std::map<char, double> values;
  int decimals = -1;
  for (const ocr_line& other : lines) {
    const auto o = side_label.first(std::string(trim(other.text)));
    if (&other == &label || !o || o->groups[1].value_or("") != site ||
        std::abs(other.box[0].x - label.box[0].x) > std::max(3.0, h) ||
        std::abs(other.box[0].y - label.box[0].y) > 12 * h) {
      continue;
    }
    const char side = side_of(*o);
    if (side == here || values.count(side) != 0) return {};  // one row of each side
    double& value = values[side] = std::nan("");
    int found = 0;
    for (const ocr_line& n : lines) {
      const double overlap = std::min(n.box[2].x, lines[i].box[2].x) -
                             std::max(n.box[0].x, lines[i].box[0].x);
      if (&n == &other || !same_row(n, other) || overlap <= 0) continue;
      const std::string t(trim(n.text));
      bool percent = false;
      const int d = number_decimals(t, &percent);
      if (++found > 1) return {};
      if (d < 0 || percent) continue;  // unreadable or misread: no number to follow from
      if (decimals >= 0 && d != decimals) return {};
      decimals = d;
      value = std::strtod(t.c_str(), nullptr);
    }
  }
  const auto known = [&](char side) {
    const auto at = values.find(side);
    return at != values.end() && !std::isnan(at->second);
  };
  const bool side_cell = here == 'L' || here == 'R';
  const char partner = here == 'L' ? 'R' : 'L';
  const double unit = std::pow(10.0, -decimals);
  // Each shown value is within half a unit of its own: a sum or difference of two is within
  // one unit of theirs, twice the mean less a side within one and a half. Each way the cell
  // may follow is a set of (value, allowance in units) it must meet at once.
  using bound = std::pair<double, double>;
  std::vector<std::vector<bound>> ways;
  if (side_cell) {
    if (!known(partner) || (!known('M') && !known('D'))) return {};
    const double p = values[partner];
    if (known('D')) {
      ways = {{{p - values['D'], 1.0}}, {{p + values['D'], 1.0}}};
    } else {
      ways = {{}};
    }
    if (known('M')) {
      for (std::vector<bound>& way : ways) way.push_back({2 * values['M'] - p, 1.5});
    }
  } else {
    // (A difference may be shown signed or not, as the scanner chooses: its own cell is not
    // to be filled.)
    if (here == 'D' || !known('L') || !known('R')) return {};
    const double l = values['L'], r = values['R'];
    if (known('D') && std::abs(std::abs(l - r) - std::abs(values['D'])) > 1.5 * unit) return {};
    ways = {{{(l + r) / 2, 1.0}}};
  }
  std::vector<long> steps;  // in units
  for (const std::vector<bound>& way : ways) {
    if (way.empty()) continue;  // (no bound: nothing follows)
    double lo = -1e18, hi = 1e18;
    for (const auto& [value, allowance] : way) {
      lo = std::max(lo, value / unit - allowance);
      hi = std::min(hi, value / unit + allowance);
    }
    for (long k = std::lround(std::ceil(lo - 1e-6)); static_cast<double>(k) <= hi + 1e-6; ++k) {
      steps.push_back(k);
    }
  }
  std::sort(steps.begin(), steps.end());
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  std::vector<std::string> out;
  for (long k : steps) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(k) * unit);
    out.emplace_back(text);
  }
  return out;
}

bool is_patient_detail(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex detail_label(
      R"(^(?:Height|Weight|Age|BMI|(?:Patient )?ID|Height ?/ ?Weight)\s*:$)");
  const std::vector<const ocr_line*> left = left_in_row(lines, i);
  const double h = std::max(1.0, lines[i].box[2].y - lines[i].box[0].y);
  return !left.empty() && lines[i].box[0].x - left[0]->box[2].x < 8 * h &&
         detail_label.search(trim(left[0]->text));
}

bool after_a_fracture(const std::vector<ocr_line>& lines, std::size_t i) {
  // (The major fracture's label by its first words too, its last misread: "Major
  // Osteoporotic Practure", an F read as a P. The risk lookup takes the percentage nearest
  // that label, the hip fracture's where this one is no number.)
  static const regex fracture_label(R"([fp]racture\s?:?$|osteoporotic)", true);
  const std::vector<const ocr_line*> left = left_in_row(lines, i);
  return !left.empty() && fracture_label.search(trim(left.front()->text));
}

bool in_risk_row(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex risk_label("fracture|osteoporotic|frax|risk", true);
  for (const ocr_line* left : left_in_row(lines, i)) {
    if (risk_label.search(left->text)) return true;
  }
  return false;
}

bool is_impossible_risk(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex percent(R"(^[0-9]{3,}\s?%$)");
  return percent.search(trim(lines[i].text)) && in_risk_row(lines, i);
}

std::string risk_with_its_point(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex whole(R"(^([0-9]{1,2})([0-9])\s?%$)");
  const auto m = whole.first(trim(lines[i].text));
  if (!m || !in_risk_row(lines, i)) return "";
  // The page's other risks, every one with one decimal; or every one whole, as this one is,
  // where one of them is 100 % or more, which shows that the page's risks lost their points.
  std::size_t pointed = 0, whole_others = 0;
  bool impossible = m->groups[1].value_or("").size() == 2;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bool percent = false;
    const std::string text(trim(lines[k].text));
    const int decimals = k == i ? -1 : number_decimals(text, &percent);
    if (decimals < 0 || !percent || !in_risk_row(lines, k)) continue;
    if (decimals > 1) return "";
    ++(decimals == 1 ? pointed : whole_others);
    impossible = impossible || (decimals == 0 && text.size() == 4 && text[0] != '-');
  }
  if (!(pointed > 0 && whole_others == 0) && !(pointed == 0 && whole_others > 0 && impossible)) {
    return "";
  }
  return m->groups[1].value_or("") + "." + m->groups[2].value_or("") + "%";
}

bool whole_risk_with_no_pointed_one(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex whole(R"(^[0-9]{2}\s?%$)");
  if (!whole.search(trim(lines[i].text)) || !after_a_fracture(lines, i)) return false;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bool percent = false;
    if (k != i && number_decimals(std::string(trim(lines[k].text)), &percent) == 1 && percent &&
        in_risk_row(lines, k)) {
      return false;
    }
  }
  return true;
}

bool risk_not_a_number(const std::vector<ocr_line>& lines, std::size_t i) {
  std::string text(trim(lines[i].text));
  // (A space before the sign is a risk's as well: "7.4 %"; a mark after it is no part of the
  // number, which the risk lookup reads up to the sign: "23.4%o".)
  if (const auto at = text.find(" %"); at != std::string::npos) text.erase(at, 1);
  const auto sign = text.find('%');
  bool percent = false;
  if (sign == std::string::npos) {
    // (Or one garbled whole, its % lost too: "7AN" for 7.4 %, a digit first and letters after
    // it. No risk of the row is left, and the lookup took the hip's 2.9 for the major one.)
    static const regex garbled(R"(^[0-9]\S*\p{L})");
    return garbled.search(text) && number_decimals(text, &percent) < 0 &&
           after_a_fracture(lines, i);
  }
  return number_decimals(text.substr(0, sign + 1), &percent) < 0 && after_a_fracture(lines, i);
}

std::string risk_with_its_percent(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex risk(R"(^[0-9]{1,2}\.[0-9]$)");
  const std::string text(trim(lines[i].text));
  if (!risk.search(text) || !after_a_fracture(lines, i)) return "";
  std::size_t with_percent = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bool percent = false;
    if (k == i || number_decimals(std::string(trim(lines[k].text)), &percent) < 0 ||
        !after_a_fracture(lines, k)) {
      continue;
    }
    if (!percent) return "";
    ++with_percent;
  }
  return with_percent > 0 ? text + "%" : "";
}

bool is_impossible_density(const std::string& text) {
  static const regex density(R"(^-?[3-9]\.[0-9]{3}$)");
  return density.search(trim(text));
}

bool is_full_date(const std::string& text) {
  static const regex date(R"(^([0-9]{1,2})([-/.])([0-9]{1,2})\2((?:19|20)[0-9]{2})$)");
  const auto m = date.first(text);
  if (!m) return false;
  const int a = std::stoi(*m->groups[1]), b = std::stoi(*m->groups[3]);
  // Month first or day first: one of the two is a month, both are days.
  return a >= 1 && b >= 1 && a <= 31 && b <= 31 && (a <= 12 || b <= 12);
}

int day_month_order(const std::string& text) {
  if (!is_full_date(text)) return 0;
  const std::size_t sep = text.find_first_of("-/.");
  const int a = std::stoi(text.substr(0, sep)), b = std::stoi(text.substr(sep + 1));
  return a <= 12 && b > 12 ? 1 : b <= 12 && a > 12 ? -1 : 0;
}

int date_order_in_doubt(const std::vector<ocr_line>& lines) {
  int month_first = 0, day_first = 0;
  for (const ocr_line& line : lines) {
    std::size_t start = 0;
    while (start < line.text.size()) {
      const std::size_t end = std::min(line.text.find(' ', start), line.text.size());
      const int order = day_month_order(line.text.substr(start, end - start));
      month_first += order == 1;
      day_first += order == -1;
      start = end + 1;
    }
  }
  if (month_first == 0 || day_first == 0) return 0;
  return month_first == day_first ? 2 : month_first < day_first ? 1 : -1;
}

bool date_order_doubted(const std::string& text, int in_doubt) {
  const int order = day_month_order(text);
  return in_doubt != 0 && order != 0 && (in_doubt == 2 || order == in_doubt);
}

namespace {

// A cell that may be a date, however damaged: four digits or more, ending in two, and two
// separators or a year after the one ("9/2019", "@8-14-2617", "$/23/2026"; not "0.836"). A
// slash may read as an apostrophe or a bar, or as a space beside a spaced one ("07'28'2017",
// "02 /04 2020").
bool may_be_date_cell(const std::string& spaced) {
  std::string text;
  for (char c : spaced) {
    if (c != ' ') text += c;
  }
  if (spaced.size() - text.size() > 2 || text.empty()) return false;
  static const regex shape(R"(^\S{1,5}[-/.'|]\S{0,5}\S{2}[0-9]{2}$)");
  static constexpr const char* marks = "/-.'|";
  const auto digits = std::count_if(text.begin(), text.end(),
                                    [](unsigned char c) { return std::isdigit(c) != 0; });
  const auto separators = std::count_if(spaced.begin(), spaced.end(), [](char c) {
    return c == ' ' || std::string_view(marks).find(c) != std::string_view::npos;
  });
  const std::size_t last = text.find_last_of(marks);
  return text.size() <= 12 && digits >= 4 && text[0] != '-' && shape.search(text) &&
         (separators >= 2 || (last != std::string::npos && text.size() - last - 1 == 4));
}

// Whether a number of a column of numbers lies right of line `i` in its row (an age, a
// density): `i` is a table row's cell, no header's or heading's word.
bool number_right_in_row(const std::vector<ocr_line>& lines, std::size_t i) {
  const ocr_line& c = lines[i];
  for (std::size_t k = 0; k < lines.size(); ++k) {
    bool percent = false;
    if (k != i && lines[k].box[0].x >= c.box[2].x && same_row(lines[k], c) &&
        number_decimals(std::string(trim(lines[k].text)), &percent) >= 0 &&
        in_number_column(lines, k)) {
      return true;
    }
  }
  return false;
}

// A table row's date cell the page pass smashed, its slashes lost or read as letters
// ("0422019", "OSIY21I7" for 05/12/2017, "OLOA2020" for 01/06/2020): six to ten digits and
// letters, three digits at least, the last a digit; digits alone only when they end in a year.
// A number of a column of numbers lies to its right in its row (an age, a density); a
// patient's ID in a header has none.
bool may_be_smashed_date(const std::vector<ocr_line>& lines, std::size_t i) {
  // (One space may split it: "LVN 017" for 10/15/2017, its first digits and slashes smashed.)
  static const regex smashed(R"(^(?=(?:\D*\d){3})(?=.*\D)(?!.* .* )[0-9A-Za-z|$/'. -]{6,10}$)");
  static const regex digits_to_year(R"(^[0-9]{2,4}(?:19|20)[0-9]{2}$)");
  const std::string text(trim(lines[i].text));
  if ((!smashed.search(text) && !digits_to_year.search(text)) ||
      !std::isdigit(static_cast<unsigned char>(text.back()))) {
    return false;
  }
  return number_right_in_row(lines, i);
}

}  // namespace

namespace {

// A table row's cell read unsurely as marks and letters alone ("IWIN" at 0.04 for
// 12/13/2017, a trend's date whose slashes touch): no header or heading ends a column there.
// (Not one with a digit: a date with a mark after it, "09/21/2022,", or a "1/3" label.)
bool garbled_row_cell(const std::vector<ocr_line>& lines, std::size_t k) {
  const std::string text(trim(lines[k].text));
  return lines[k].confidence < 0.5 && text.size() >= 3 &&
         std::none_of(text.begin(), text.end(),
                      [](unsigned char c) { return std::isdigit(c) != 0; }) &&
         number_right_in_row(lines, k);
}

// Left-aligned, right-aligned or centred under `c`, a few rows up or down.
bool in_column_of(const ocr_line& c, const ocr_line& n) {
  const double h = std::max(1.0, c.box[2].y - c.box[0].y);
  const double cx = (c.box[0].x + c.box[2].x) / 2;
  const bool aligned = std::abs(n.box[0].x - c.box[0].x) < 1.5 * h ||
                       std::abs(n.box[2].x - c.box[2].x) < 1.5 * h ||
                       std::abs((n.box[0].x + n.box[2].x) / 2 - cx) < 1.5 * h;
  return aligned && std::abs(n.box[0].y - c.box[0].y) < 12 * h;
}

}  // namespace

std::vector<std::size_t> date_column(const std::vector<ocr_line>& lines, std::size_t i) {
  std::vector<std::size_t> column, words;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k == i || !in_column_of(lines[i], lines[k])) continue;
    const std::string text = trim(lines[k].text);
    if (may_be_date_cell(text) || may_be_smashed_date(lines, k)) {
      column.push_back(k);
    } else if (std::count_if(text.begin(), text.end(), [](unsigned char c) {
                 return std::isalpha(c) != 0;
               }) >= 3 &&
               !garbled_row_cell(lines, k)) {
      words.push_back(k);
    }
  }
  // A column's header ("Measured Date") or a heading ends it: a chart's tick read "0.655 40"
  // above a trend table is none of its dates.
  const double y = lines[i].box[0].y;
  std::erase_if(column, [&](std::size_t k) {
    const double other = lines[k].box[0].y;
    return std::any_of(words.begin(), words.end(), [&](std::size_t w) {
      const double at = lines[w].box[0].y;
      return std::min(y, other) < at && at < std::max(y, other);
    });
  });
  column.insert(std::lower_bound(column.begin(), column.end(), i), i);
  return column;
}

std::vector<std::size_t> dates_lost_with_undated_rows(const std::vector<ocr_line>& lines) {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (!garbled_row_cell(lines, k)) continue;
    // (A cell of a date column: a date cell a row above or below it, whole dates in its
    // column, none past a header or heading.)
    const double h = std::max(1.0, lines[k].box[2].y - lines[k].box[0].y);
    const bool next_to_a_date = std::any_of(lines.begin(), lines.end(), [&](const ocr_line& n) {
      return std::abs(n.box[0].y - lines[k].box[0].y) < 4 * h && &n != &lines[k] &&
             in_column_of(lines[k], n) && may_be_date_cell(trim(n.text));
    });
    if (!next_to_a_date) continue;
    bool dated = false;
    for (std::size_t i = 0; i < lines.size() && !dated; ++i) {
      if (!is_full_date(trim(lines[i].text)) || !in_column_of(lines[i], lines[k])) continue;
      const double top = std::min(lines[i].box[0].y, lines[k].box[0].y);
      const double bottom = std::max(lines[i].box[0].y, lines[k].box[0].y);
      dated = std::none_of(lines.begin(), lines.end(), [&](const ocr_line& w) {
        const std::string text(trim(w.text));
        const auto letters = std::count_if(text.begin(), text.end(), [](unsigned char c) {
          return std::isalpha(c) != 0;
        });
        const std::size_t at = static_cast<std::size_t>(&w - lines.data());
        return at != k && letters >= 3 && !garbled_row_cell(lines, at) &&
               in_column_of(lines[i], w) && top < w.box[0].y && w.box[0].y < bottom;
      });
    }
    if (!dated) continue;
    for (std::size_t c : dates_lost_with(lines, k)) {
      if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
  }
  return out;
}

std::vector<std::size_t> dates_lost_with(const std::vector<ocr_line>& lines, std::size_t i,
                                         const std::vector<std::size_t>& doubted) {
  std::vector<std::size_t> column = date_column(lines, i);
  std::stable_sort(column.begin(), column.end(), [&](std::size_t a, std::size_t b) {
    return lines[a].box[0].y < lines[b].box[0].y;
  });
  const auto at = std::find(column.begin(), column.end(), i);
  if (at == column.end()) return column;
  // The column's other dates top down; a row not read whole (on the far side from the
  // newest) holds its place and says nothing of the order.
  std::vector<calendar_date> dates;
  std::size_t above = 0, below = 0;  // rows either side of `i` read whole and not in doubt
  for (auto k = column.begin(); k != column.end(); ++k) {
    if (k == at) continue;
    const std::string text(trim(lines[*k].text));
    const std::vector<calendar_date> read = is_full_date(text) ? dates_in_text(text)
                                                               : std::vector<calendar_date>{};
    const bool in_doubt = std::find(doubted.begin(), doubted.end(), *k) != doubted.end();
    if (read.empty()) continue;
    dates.push_back(read.front());
    if (!in_doubt) ++(k < at ? above : below);
  }
  if (dates.size() < 2) return column;
  bool falling = true, rising = true;
  for (std::size_t k = 1; k < dates.size(); ++k) {
    falling = falling && dates[k] < dates[k - 1];
    rising = rising && dates[k - 1] < dates[k];
  }
  // Newest first, the two newest rows are above it; oldest first, below it. Every row on that
  // side must be read and not in doubt.
  const std::size_t newer_rows = falling ? static_cast<std::size_t>(at - column.begin())
                                         : static_cast<std::size_t>(column.end() - at - 1);
  const std::size_t newer_read = falling ? above : below;
  if ((!falling && !rising) || newer_rows < 2 || newer_read != newer_rows) return column;
  // (A row on that side already left unreadable is no date cell, but holds its place.)
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const bool newer_side = falling ? lines[k].box[0].y < lines[i].box[0].y
                                    : lines[k].box[0].y > lines[i].box[0].y;
    if (trim(lines[k].text) == "?" && newer_side && in_column_of(lines[i], lines[k])) {
      return column;
    }
  }
  return {i};
}

namespace {

// Whether line `i` holds six digits or more, no more than a date's text, right of a label
// (its nearest line to the left in its row) that `label` matches.
bool date_cell_after(const std::vector<ocr_line>& lines, std::size_t i, const regex& label) {
  const std::string& text = lines[i].text;
  if (text.size() > 16 || std::count_if(text.begin(), text.end(), [](unsigned char c) {
                            return std::isdigit(c) != 0;
                          }) < 6) {
    return false;
  }
  const std::vector<const ocr_line*> left = left_in_row(lines, i);
  return !left.empty() && label.search(trim(left.front()->text));
}

}  // namespace

bool is_exam_date_cell(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex label(R"(^(?:Scan\s?Date|Measured|Exam\s?Date)\s?:$)", true);
  return date_cell_after(lines, i, label);
}

bool is_header_date_cell(const std::vector<ocr_line>& lines, std::size_t i) {
  // (With a separator: a patient's ID is digits alone.)
  static const regex label(R"(^\p{L}[\p{L} ]{1,24}:$)");
  return lines[i].text.find_first_of("/-.") != std::string::npos &&
         date_cell_after(lines, i, label);
}

namespace {

// The header's exam date as written ("11/10/2017"), after its label or in a cell of its own,
// and its line; of two, the later (the other misread: no row is to be lost for it). None
// where the page shows none.
std::optional<std::pair<std::size_t, std::string>> exam_date_of(
    const std::vector<ocr_line>& lines) {
  static const regex exam_label(R"(\b(?:Scan\s?Date|Measured|Exam\s?Date)\s?:\s?(.+)$)", true);
  static const regex label_alone(R"(^(?:Scan\s?Date|Measured|Exam\s?Date)\s?:$)", true);
  static const regex date(R"((?<![0-9])[0-9]{1,2}([-/])[0-9]{1,2}\1[0-9]{4}(?![0-9]))");
  std::optional<std::pair<std::size_t, std::string>> out;
  std::optional<calendar_date> latest;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string rest;
    if (const auto m = exam_label.first(lines[i].text)) {
      rest = m->groups[1].value_or("");
    } else if (is_exam_date_cell(lines, i)) {
      rest = lines[i].text;
    } else if (const std::vector<const ocr_line*> left = left_in_row(lines, i);
               !left.empty() && label_alone.search(trim(left.front()->text))) {
      const std::string cell(trim(lines[i].text));
      rest = cell.substr(0, cell.find(' '));  // a cell of the date and its time
    }
    const auto d = date.first(rest);
    if (!d) continue;
    for (const calendar_date& c : dates_in_text(*d->groups[0])) {
      if (!latest || c > *latest) {
        latest = c;
        out = std::pair(i, *d->groups[0]);
      }
    }
  }
  return out;
}

// The same date as written alone; empty for none.
std::string exam_date_text(const std::vector<ocr_line>& lines) {
  const auto exam = exam_date_of(lines);
  return exam ? exam->second : std::string();
}

// The trend's date cells: whole dates of a column of dates.
std::vector<std::size_t> trend_dates(const std::vector<ocr_line>& lines) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (is_full_date(trim(lines[i].text)) && date_column(lines, i).size() >= 2) out.push_back(i);
  }
  return out;
}

}  // namespace

std::string digits_of(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out += c;
  }
  return out;
}

std::size_t one_digit_apart(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return std::string::npos;
  std::size_t at = std::string::npos;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k] == b[k]) continue;
    if (at != std::string::npos) return std::string::npos;
    at = k;
  }
  return at;
}

bool serif_partners_apart(const std::string& a, const std::string& b) {
  const std::size_t at = one_digit_apart(a, b);
  if (at == std::string::npos) return false;
  const std::string pair{std::min(a[at], b[at]), std::max(a[at], b[at])};
  return pair == "35" || pair == "59" || pair == "68";
}

bool one_digit_more(const std::string& longer, const std::string& shorter) {
  if (longer.size() != shorter.size() + 1) return false;
  for (std::size_t k = 0; k < longer.size(); ++k) {
    if (longer[k] >= '0' && longer[k] <= '9' &&
        longer.compare(0, k, shorter, 0, k) == 0 &&
        longer.compare(k + 1, std::string::npos, shorter, k, std::string::npos) == 0) {
      return true;
    }
  }
  return false;
}

std::vector<std::size_t> dates_after_exam(const std::vector<ocr_line>& lines) {
  std::vector<std::size_t> out;
  const std::string exam_text = exam_date_text(lines);
  std::vector<calendar_date> exam = dates_in_text(exam_text);
  if (exam.empty()) return out;
  // (A trend date with one digit more than the header's, "11/05/2017" against "1/05/2017",
  // is the exam's: the header's lost the digit.)
  for (std::size_t i : trend_dates(lines)) {
    const std::string text(trim(lines[i].text));
    if (one_digit_more(digits_of(text), digits_of(exam_text))) exam = dates_in_text(text);
  }
  if (exam.empty()) return out;
  for (std::size_t i : trend_dates(lines)) {
    const std::vector<calendar_date> dates = dates_in_text(trim(lines[i].text));
    if (!dates.empty() && dates.front() > exam.front()) out.push_back(i);
  }
  return out;
}

namespace {

// The trend's date cells that may be the exam's row misread (above), and those of them one
// digit apart from the header's date and later, which the re-reads read alike.
struct exam_row_candidates {
  std::vector<std::size_t> all, reread_alike;
};

exam_row_candidates exam_row_candidates_of(const std::vector<ocr_line>& lines,
                                           const std::string& exam_text,
                                           const std::vector<bool>& reread_alike) {
  exam_row_candidates out;
  const std::vector<calendar_date> exam = dates_in_text(exam_text);
  if (exam.empty()) return out;
  for (std::size_t i : trend_dates(lines)) {
    const std::string text(trim(lines[i].text));
    const std::vector<calendar_date> dates = dates_in_text(text);
    if (!dates.empty() && dates.front() == exam.front()) return {};  // the exam's row stands
    const std::string digits = digits_of(text), exam_digits = digits_of(exam_text);
    const bool one_apart = one_digit_apart(digits, exam_digits) != std::string::npos;
    const bool later = one_apart && !dates.empty() && dates.front() > exam.front();
    if (one_digit_more(exam_digits, digits) || later) out.all.push_back(i);
    if (later && i < reread_alike.size() && reread_alike[i]) out.reread_alike.push_back(i);
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> exam_row_date_misread(
    const std::vector<ocr_line>& lines, const std::vector<bool>& reread_alike) {
  std::vector<std::pair<std::size_t, std::string>> out;
  const std::string exam_text = exam_date_text(lines);
  const exam_row_candidates candidates = exam_row_candidates_of(lines, exam_text, reread_alike);
  const std::vector<std::size_t>& short_of_it = candidates.all;
  if (short_of_it.size() != 1 || !candidates.reread_alike.empty()) return out;
  // In the cell's own separators.
  const std::string cell(trim(lines[short_of_it[0]].text));
  const char separator = cell[cell.find_first_of("-/.")];
  std::string replaced = exam_text;
  for (char& c : replaced) {
    if (c == '-' || c == '/' || c == '.') c = separator;
  }
  out.emplace_back(short_of_it[0], replaced);
  return out;
}

std::optional<std::pair<std::size_t, std::string>> exam_date_against_its_row(
    const std::vector<ocr_line>& lines, const std::vector<bool>& reread_alike) {
  const auto exam = exam_date_of(lines);
  if (!exam) return std::nullopt;
  const exam_row_candidates candidates = exam_row_candidates_of(lines, exam->second,
                                                                reread_alike);
  if (candidates.all.size() != 1 || candidates.reread_alike.size() != 1) return std::nullopt;
  return exam;
}

namespace {

// The patient's birth date and whole-year age as written, and the header's exam dates
// ("Measured:", "Scan Date:", "Analyzed:"): lines and dates as written. None where the page
// shows no birth date and age, or either twice.
struct patient_age {
  std::string born, years;
  std::vector<std::pair<std::size_t, std::string>> shown;
};

// The same, the birth date or the age possibly empty; none where either is shown twice.
std::optional<patient_age> patient_details(const std::vector<ocr_line>& lines) {
  static const regex date(R"((?<![0-9])[0-9]{1,2}([-/])[0-9]{1,2}\1[0-9]{4}(?![0-9]))");
  static const regex birth(R"(^(?:Birth\s?Date|DOB|Date\s?of\s?Birth)\s?:\s?(.*)$)", true);
  static const regex age(R"(^Age\s?:\s?(.*)$)", true);
  static const regex exam(R"(\b(?:Scan\s?Date|Measured|Exam\s?Date|Analyzed)\s?:\s?(.*)$)",
                          true);
  static const regex whole_years(R"(^([0-9]{2,3})$)");
  // A label's value: after it in its line, or the nearest cell right of it.
  const auto value_of = [&](std::size_t i, const regex_match& m) {
    std::string rest(trim(m.groups[1].value_or("")));
    if (!rest.empty()) return rest;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::vector<const ocr_line*> left = left_in_row(lines, k);
      if (!left.empty() && left.front() == &lines[i]) return std::string(trim(lines[k].text));
    }
    return std::string();
  };
  std::string born, years;
  std::vector<std::pair<std::size_t, std::string>> shown;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text(trim(lines[i].text));
    if (const auto m = birth.first(text)) {
      const auto d = date.first(value_of(i, *m));
      if (!d || dates_in_text(*d->groups[0]).size() != 1 || !born.empty()) {
        return std::nullopt;  // none, or two birth dates: nothing told
      }
      born = *d->groups[0];
    } else if (const auto a = age.first(text)) {
      const auto y = whole_years.first(value_of(i, *a));
      if (!y || !years.empty()) return std::nullopt;
      years = *y->groups[1];
    } else if (const auto e = exam.first(text)) {
      if (const auto d = date.first(value_of(i, *e))) {
        // (In the label's line, or the cell right of it.)
        std::size_t at = i;
        if (!date.first(text)) {
          for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::vector<const ocr_line*> left = left_in_row(lines, k);
            if (!left.empty() && left.front() == &lines[i]) at = k;
          }
        }
        shown.emplace_back(at, *d->groups[0]);
      }
    }
  }
  return patient_age{born, years, shown};
}

std::optional<patient_age> patient_age_on_page(const std::vector<ocr_line>& lines) {
  std::optional<patient_age> p = patient_details(lines);
  if (!p || p->born.empty() || p->years.empty() || std::stoi(p->years) < 20 ||
      std::stoi(p->years) > 110) {
    return std::nullopt;
  }
  return p;
}

// Whether an exam date is the patient's age in whole years since the birthday, give or take
// one: a scanner may count a day either way.
bool agrees_with_age(const patient_age& p, const std::string& exam_text) {
  const std::vector<calendar_date> b = dates_in_text(p.born), e = dates_in_text(exam_text);
  if (b.empty() || e.empty()) return false;
  const int full = e[0].year - b[0].year -
                   (std::pair(e[0].month, e[0].day) < std::pair(b[0].month, b[0].day));
  const int age_years = std::stoi(p.years);
  return full >= age_years - 1 && full <= age_years + 1;
}

// The texts one digit a serif face confuses (3 and 5, 5 and 9, 6 and 8) from `text` at `at`.
std::vector<std::string> serif_partners_at(const std::string& text, std::size_t at) {
  std::vector<std::string> out;
  for (const char d : std::string("35689")) {
    if (at >= text.size() || !serif_partners_apart(std::string(1, text[at]), std::string(1, d))) {
      continue;
    }
    std::string other = text;
    other[at] = d;
    out.push_back(other);
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::string>> header_dates_against_age(
    const std::vector<ocr_line>& lines) {
  const std::optional<patient_age> age = patient_age_on_page(lines);
  if (!age) return {};
  std::vector<std::pair<std::size_t, std::string>> out;
  for (const auto& [i, text] : age->shown) {
    if (dates_in_text(text).empty() || agrees_with_age(*age, text)) continue;
    // One of the three is misread. Only an exam date that one digit a serif face confuses (3
    // and 5, 5 and 9, 6 and 8) would bring in line is taken for the misread one: a birth date
    // is misread too ("02/26/1944" for 1934 beside "Age: 86", "06-22-1945" for 1943).
    bool mended = false;
    for (std::size_t k = 0; k < text.size(); ++k) {
      const std::vector<std::string> others = serif_partners_at(text, k);
      mended = mended || std::any_of(others.begin(), others.end(), [&](const std::string& o) {
                 return agrees_with_age(*age, o);
               });
    }
    if (mended) out.emplace_back(i, text);
  }
  return out;
}

std::optional<bool> agrees_with_the_patients_age(const std::vector<ocr_line>& lines,
                                                 const std::string& date_text) {
  const std::optional<patient_age> age = patient_age_on_page(lines);
  if (!age || dates_in_text(date_text).empty()) return std::nullopt;
  return agrees_with_age(*age, date_text);
}

std::string header_date_in_doubt_by_the_age(const std::vector<ocr_line>& lines, std::size_t i,
                                            const std::string& seen) {
  const std::optional<patient_age> age = patient_age_on_page(lines);
  if (!age) return "";
  const std::size_t at = seen.find('?');
  if (at == std::string::npos || seen.find('?', at + 1) != std::string::npos) return "";
  for (const auto& [line, text] : age->shown) {
    if (line != i || text.size() != seen.size() ||
        text.compare(0, at, seen, 0, at) != 0 ||
        text.compare(at + 1, std::string::npos, seen, at + 1, std::string::npos) != 0) {
      continue;
    }
    std::vector<std::string> fits;
    std::vector<std::string> candidates = serif_partners_at(text, at);
    candidates.push_back(text);
    for (const std::string& c : candidates) {
      if (agrees_with_age(*age, c)) fits.push_back(c);
    }
    return fits.size() == 1 ? fits.front() : "";
  }
  return "";
}

namespace {

// Years from one date to another, a year 365.25 days.
double years_between(const calendar_date& from, const calendar_date& to) {
  using namespace std::chrono;
  const auto days_of = [](const calendar_date& d) {
    return sys_days{year{d.year} / month{static_cast<unsigned>(d.month)} /
                    day{static_cast<unsigned>(d.day)}};
  };
  return static_cast<double>((days_of(to) - days_of(from)).count()) / 365.25;
}

}  // namespace

std::string trend_date_by_its_age(const std::vector<ocr_line>& lines, std::size_t i,
                                  const std::vector<std::string>& readings) {
  static const regex age_header(R"(^Age\b)", true);
  const std::optional<patient_age> patient = patient_details(lines);
  const std::vector<calendar_date> born =
      patient ? dates_in_text(patient->born) : std::vector<calendar_date>{};
  if (born.size() != 1) return "";
  // The age in date cell k's row: the one cell under an "Age" header, one decimal.
  const auto age_beside = [&](std::size_t k) -> std::optional<double> {
    std::optional<double> found;
    int cells = 0;
    for (std::size_t j = 0; j < lines.size(); ++j) {
      if (j == k || !same_row(lines[j], lines[k]) || !header_says(lines, j, age_header)) continue;
      ++cells;
      const std::string text(trim(lines[j].text));
      bool percent = false;
      if (number_decimals(text, &percent) == 1 && !percent) found = std::strtod(text.c_str(), nullptr);
    }
    return cells == 1 && found && *found >= 1 && *found <= 120 ? found : std::nullopt;
  };
  const std::optional<double> age = age_beside(i);
  if (!age) return "";
  // The shown age less the worked-out one on the column's other rows: how this scanner
  // counts and rounds, and that the birth date and the ages were read alike.
  std::vector<double> offsets;
  for (const std::size_t k : date_column(lines, i)) {
    const std::string text(trim(lines[k].text));
    const std::vector<calendar_date> dates = is_full_date(text) ? dates_in_text(text)
                                                                : std::vector<calendar_date>{};
    const std::optional<double> shown = k == i || dates.size() != 1 ? std::nullopt : age_beside(k);
    if (shown) offsets.push_back(*shown - years_between(born[0], dates[0]));
  }
  if (offsets.empty()) return "";
  const auto bounds = std::minmax_element(offsets.begin(), offsets.end());
  const double lo = *bounds.first, hi = *bounds.second;
  if (hi - lo > 0.15 || lo < -0.2 || hi > 0.2) return "";
  std::vector<calendar_date> fits;
  std::string fit_text;
  bool near = false;
  for (const std::string& r : readings) {
    const std::string text(trim(r));
    const std::vector<calendar_date> dates = is_full_date(text) ? dates_in_text(text)
                                                                : std::vector<calendar_date>{};
    if (dates.size() != 1) continue;
    const double offset = *age - years_between(born[0], dates[0]);
    // (Rounding to a tenth moves each row's difference by 0.05 either way.)
    if (offset >= lo - 0.1 && offset <= hi + 0.1) {
      if (std::find(fits.begin(), fits.end(), dates[0]) == fits.end()) fits.push_back(dates[0]);
      fit_text = text;
    } else if (offset >= lo - 0.35 && offset <= hi + 0.35) {
      near = true;  // too close to tell from the one that fits
    }
  }
  return fits.size() == 1 && !near ? fit_text : "";
}

std::string lumbar_range_between(const std::vector<ocr_line>& lines, std::size_t i) {
  static const regex range(R"(^L([1-5])-L([1-5])$)");
  static const regex vertebra(R"(^L[1-5](?:-L[1-5])?$)");
  static const regex fifth(R"(L5)");
  const ocr_line& cell = lines[i];
  const std::string text(trim(cell.text));
  bool percent = false;
  if (text.empty() || text.size() > 8 || vertebra.search(text) ||
      number_decimals(text, &percent) >= 0) {
    return "";
  }
  const double h = std::max(1.0, cell.box[2].y - cell.box[0].y);
  const double width = cell.box[2].x - cell.box[0].x;
  const double cy = (cell.box[0].y + cell.box[2].y) / 2;
  // The nearest line above or below it in its column (by the left edge), and its distance.
  const auto nearest = [&](bool above) -> std::pair<const ocr_line*, double> {
    const ocr_line* best = nullptr;
    double best_d = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const ocr_line& o = lines[k];
      const double d = (above ? cy - (o.box[0].y + o.box[2].y) / 2
                              : (o.box[0].y + o.box[2].y) / 2 - cy);
      if (k == i || d < 0.5 * h || std::abs(o.box[0].x - cell.box[0].x) > 0.5 * h) continue;
      if (!best || d < best_d) {
        best = &o;
        best_d = d;
      }
    }
    return {best, best_d};
  };
  const auto [up, up_d] = nearest(true);
  const auto [down, down_d] = nearest(false);
  // (Loose rows stand three text heights apart.)
  if (!up || !down || up_d > 4 * h || std::abs(up_d - down_d) > 0.25 * up_d) return "";
  const auto a = range.first(std::string(trim(up->text)));
  const auto b = range.first(std::string(trim(down->text)));
  if (!a || !b) return "";
  for (const ocr_line* o : {up, down}) {
    const double w = o->box[2].x - o->box[0].x;
    if (std::abs(w - width) > 0.2 * w) return "";  // a label of another length
  }
  // (With an L5 on the page the ranges may run further.)
  if (std::any_of(lines.begin(), lines.end(),
                  [](const ocr_line& l) { return fifth.search(l.text); })) {
    return "";
  }
  // The ranges in their order: L1-L2, L1-L3, L1-L4, L2-L3, L2-L4, L3-L4.
  const auto next = [](int first, int last) -> std::pair<int, int> {
    if (last < 4) return {first, last + 1};
    if (first + 2 <= 4) return {first + 1, first + 2};
    return {0, 0};
  };
  const auto digit = [](const regex_match& m, std::size_t g) {
    return std::stoi(m.groups[g].value_or("0"));
  };
  const auto [f, l] = next(digit(*a, 1), digit(*a, 2));
  if (f == 0 || next(f, l) != std::pair(digit(*b, 1), digit(*b, 2))) return "";
  std::string between = "L" + std::to_string(f) + "-L" + std::to_string(l);
  // A label read with some confidence is what it is, unless it is the range but for a 1 read
  // as a letter ("LL-L4": the serif 1's flag and foot), or it keeps the range's L and both its
  // digits at its ends, the hyphen and the second L read as one mark or two ("L144").
  if (cell.confidence >= 0.5) {
    static const regex ends_kept(R"(^L([1-5]).{1,2}([1-5])$)");
    if (const auto m = ends_kept.first(text); m && digit(*m, 1) == f && digit(*m, 2) == l) {
      return between;
    }
    if (text.size() != between.size()) return "";
    std::size_t differ = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == between[k]) continue;
      if (between[k] != '1' ||
          std::string_view("lLIi|]!").find(text[k]) == std::string_view::npos) {
        return "";
      }
      ++differ;
    }
    if (differ != 1) return "";
  }
  return between;
}

std::string header_date_by_an_age_in_doubt(const std::vector<ocr_line>& lines, std::size_t i,
                                           const std::string& seen, std::size_t age_cell,
                                           const std::vector<std::string>& age_readings) {
  if (age_cell >= lines.size() || patient_age_on_page(lines)) return "";
  std::vector<std::string> ages;
  for (const std::string& r : age_readings) {
    const std::string text(trim(r));
    if (text.empty() || text.size() > 3 || digits_of(text) != text) return "";
    if (std::find(ages.begin(), ages.end(), text) == ages.end()) ages.push_back(text);
  }
  // (The readings split on one digit a serif face confuses, "61" and "81": no other.)
  if (ages.size() != 2 || !serif_partners_apart(ages[0], ages[1])) return "";
  std::vector<std::string> dates;
  for (const std::string& a : ages) {
    std::vector<ocr_line> with_age = lines;
    with_age[age_cell].text = a;
    const std::string d = header_date_in_doubt_by_the_age(with_age, i, seen);
    if (!d.empty()) dates.push_back(d);
  }
  return dates.size() == 1 ? dates.front() : "";
}

std::string exam_row_date_in_doubt(const std::vector<ocr_line>& lines, std::size_t i,
                                   const std::string& seen) {
  // (Not the header's own date cell, which would vouch for itself.)
  if (is_header_date_cell(lines, i) || date_column(lines, i).size() < 2) return "";
  const std::string exam_text = exam_date_text(lines);
  const std::vector<calendar_date> exam = dates_in_text(exam_text);
  const std::string cell(trim(lines[i].text));
  const std::size_t sep_at = cell.find_first_of("-/.");
  if (exam.empty() || sep_at == std::string::npos || seen.size() != exam_text.size()) return "";
  std::string replaced = exam_text;
  for (char& c : replaced) {
    if (c == '-' || c == '/' || c == '.') c = cell[sep_at];
  }
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (seen[k] != '?' && seen[k] != replaced[k]) return "";
  }
  // The newest row: every other date of the column is before the exam's.
  for (std::size_t k : date_column(lines, i)) {
    const std::vector<calendar_date> dates = dates_in_text(trim(lines[k].text));
    if (k != i && !dates.empty() && !(dates.front() < exam.front())) return "";
  }
  return replaced;
}

std::string exam_row_date_by_the_age(const std::vector<ocr_line>& lines, std::size_t i,
                                     const std::string& a, const std::string& b) {
  const std::string exam_text = exam_date_text(lines);
  const std::optional<patient_age> age = patient_age_on_page(lines);
  const std::vector<calendar_date> exam = dates_in_text(exam_text);
  if (!age || exam.empty() || !agrees_with_age(*age, exam_text) ||
      !serif_partners_apart(digits_of(a), digits_of(b))) {
    return "";
  }
  for (const std::string& r : {a, b}) {
    const std::vector<calendar_date> read = dates_in_text(r);
    if (is_full_date(r) && !read.empty() && !(read.front() < exam.front()) &&
        !(exam.front() < read.front())) {
      return exam_row_date_in_doubt(lines, i, r);
    }
  }
  return "";
}

std::string date_in_doubt_by_its_neighbours(const std::vector<ocr_line>& lines, std::size_t i,
                                            const std::string& seen,
                                            const std::vector<std::size_t>& in_doubt) {
  const std::string cell(trim(lines[i].text));
  const std::size_t at = seen.find('?');
  if (seen.size() != cell.size() || at == std::string::npos ||
      seen.find('?', at + 1) != std::string::npos || is_header_date_cell(lines, i)) {
    return "";
  }
  std::vector<std::size_t> column = date_column(lines, i);
  std::stable_sort(column.begin(), column.end(), [&](std::size_t a, std::size_t b) {
    return lines[a].box[0].y < lines[b].box[0].y;
  });
  // Every other cell a whole date, in order one way, `i` between two of them.
  std::vector<calendar_date> others;
  std::size_t here = 0;
  for (std::size_t k : column) {
    if (k == i) {
      here = others.size();
      continue;
    }
    const std::string text(trim(lines[k].text));
    const std::vector<calendar_date> dates =
        is_full_date(text) ? dates_in_text(text) : std::vector<calendar_date>{};
    if (dates.empty() || std::find(in_doubt.begin(), in_doubt.end(), k) != in_doubt.end()) {
      return "";
    }
    others.push_back(dates.front());
  }
  if (here == 0 || here >= others.size()) return "";
  bool rising = true, falling = true;
  for (std::size_t k = 1; k < others.size(); ++k) {
    rising = rising && others[k - 1] < others[k];
    falling = falling && others[k] < others[k - 1];
  }
  if (!rising && !falling) return "";
  const calendar_date before = others[here - 1], after = others[here];
  std::vector<std::string> fits;
  std::vector<std::string> candidates = serif_partners_at(cell, at);
  candidates.push_back(cell);
  for (const std::string& candidate : candidates) {
    const std::vector<calendar_date> dates =
        is_full_date(candidate) ? dates_in_text(candidate) : std::vector<calendar_date>{};
    if (dates.empty()) continue;
    const calendar_date c = dates.front();
    if (rising ? (before < c && c < after) : (after < c && c < before)) fits.push_back(candidate);
  }
  return fits.size() == 1 ? fits.front() : "";
}

std::vector<std::size_t> doubtful_date_cells(
    const std::vector<ocr_line>& lines, const std::function<bool(std::size_t)>& unchecked) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string text = trim(lines[i].text);
    if (!may_be_date_cell(text) && !may_be_smashed_date(lines, i)) continue;
    // (A sure reading whose glyphs the page's own cannot check, all touching, is doubted too:
    // "6/16/2022" for 6/18/2022 at 0.90 in a small face, which made the previous exam.)
    if (is_full_date(text) && lines[i].confidence >= 0.8 &&
        (lines[i].confidence >= 0.95 || !unchecked || !unchecked(i))) {
      continue;
    }
    // (A column whose other dates are all misread too is a date column still: a small serif
    // face's slashes and 0s read as brackets and letters all down the trend.)
    const std::vector<std::size_t> column = date_column(lines, i);
    if (column.size() >= 3 ||
        std::any_of(column.begin(), column.end(),
                    [&](std::size_t k) { return k != i && is_full_date(trim(lines[k].text)); })) {
      out.push_back(i);
    }
  }
  return out;
}

// The percentages of the column a box stands in, below it: of like height, sharing most of
// its width, a few rows down.
std::vector<std::size_t> percents_below(const std::vector<ocr_line>& lines,
                                        const std::array<ocr_point, 4>& box) {
  static const regex percentage(R"(^-?[0-9]+(\.[0-9]+)?%$)");
  std::vector<std::size_t> out;
  const double h = std::max(1.0, box[2].y - box[0].y);
  const double cy = (box[0].y + box[2].y) / 2;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& n = lines[k];
    // (A trend's change is no risk: its row holds it, whatever the row above it lost.)
    if (!percentage.search(n.text) || header_says(lines, k, change_headers().change)) continue;
    const double nh = std::max(1.0, n.box[2].y - n.box[0].y);
    if (std::min(h, nh) < 0.7 * std::max(h, nh)) continue;
    const double dy = (n.box[0].y + n.box[2].y) / 2 - cy;
    if (dy < 0.5 * h || dy > 10 * h) continue;
    const double overlap = std::min(box[2].x, n.box[2].x) - std::max(box[0].x, n.box[0].x);
    if (overlap < 0.5 * std::min(box[2].x - box[0].x, n.box[2].x - n.box[0].x)) continue;
    out.push_back(k);
  }
  return out;
}

bool in_score_column(const std::vector<ocr_line>& lines, std::size_t i) {
  // A face that merges one "1." merges them all: its other "-L7" cells count as scores, so
  // long as one clean number is among them.
  static const regex merged(R"(^-?L\.?[0-9]$)");
  const std::vector<std::size_t> numbers = column_numbers(lines, i, 0, &merged);
  if (numbers.size() < 2) return false;
  bool clean = false;
  const bool all_scores = std::all_of(numbers.begin(), numbers.end(), [&](std::size_t k) {
    bool percent = false;
    const std::string& t = lines[k].text;
    if (merged.search(t)) return true;
    clean = true;
    const auto digits = std::count_if(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    return digits == 2 && number_decimals(t, &percent) <= 1;
  });
  return all_scores && clean;
}

std::vector<bool> axis_ticks(const std::vector<ocr_line>& lines) {
  static const regex tick(R"(^(-?[0-9]+(?:\.[0-9]+)?)\s?-?$)");
  struct cell {
    std::size_t line;
    double value, left, right, cx, cy, h;
  };
  std::vector<cell> cells;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.size() > 12) continue;
    const auto m = tick.first(lines[i].text);
    if (!m) continue;
    const ocr_line& l = lines[i];
    const double h = l.box[2].y - l.box[0].y;
    cells.push_back({i, std::stod(*m->groups[1]), l.box[0].x, l.box[2].x,
                     (l.box[0].x + l.box[2].x) / 2, (l.box[0].y + l.box[2].y) / 2, h});
  }
  std::vector<bool> out(lines.size(), false);
  // Cells `run` (in order along the axis) that are evenly spaced (by `pos`) and step evenly in
  // value, four or more in a row, are flagged.
  auto flag_runs = [&](std::vector<cell> run, double cell::*pos) {
    std::sort(run.begin(), run.end(),
              [&](const cell& a, const cell& b) { return a.*pos < b.*pos; });
    std::size_t start = 0;
    while (start + 3 < run.size()) {
      std::size_t end = start + 1;
      const double gap = run[start + 1].*pos - run[start].*pos;
      const double step = run[start + 1].value - run[start].value;
      auto steps_on = [&](std::size_t k) {
        return std::fabs(run[k + 1].*pos - run[k].*pos - gap) <= 0.15 * gap &&
               std::fabs(run[k + 1].value - run[k].value - step) <= 1e-6 * std::fabs(step) + 1e-9;
      };
      while (end + 1 < run.size() && gap > 0 && step != 0 && steps_on(end)) {
        ++end;
      }
      if (end - start >= 3) {
        for (std::size_t k = start; k <= end; ++k) out[run[k].line] = true;
        start = end;
      } else {
        ++start;
      }
    }
  };
  for (std::size_t a = 0; a < cells.size(); ++a) {
    std::vector<cell> row, by_right, by_left;
    for (std::size_t b = 0; b < cells.size(); ++b) {
      const double h = std::max(1.0, std::min(cells[a].h, cells[b].h));
      if (std::fabs(cells[b].cy - cells[a].cy) <= 0.5 * h) row.push_back(cells[b]);
      if (std::fabs(cells[b].right - cells[a].right) <= 3) by_right.push_back(cells[b]);
      if (std::fabs(cells[b].left - cells[a].left) <= 3) by_left.push_back(cells[b]);
    }
    if (row.size() >= 4) flag_runs(row, &cell::cx);
    if (by_right.size() >= 4) flag_runs(by_right, &cell::cy);
    if (by_left.size() >= 4) flag_runs(by_left, &cell::cy);
  }
  return out;
}

std::string density_by_bmc_over_area(const std::vector<ocr_line>& lines, std::size_t i,
                                     const std::vector<std::string>& readings) {
  const auto row = bmc_and_area_of_row(lines, i);
  if (!row) return "";
  // The texts a serif partner of one digit makes of `text`, and `text` itself.
  auto with_partners = [](const std::string& text) {
    std::vector<std::string> out{text};
    for (std::size_t at = 0; at < text.size(); ++at) {
      for (const std::string& other : serif_partners_at(text, at)) out.push_back(other);
    }
    return out;
  };
  std::vector<std::string> candidates;
  for (const std::string& reading : readings) {
    for (const std::string& c : with_partners(std::string(trim(reading)))) {
      if (std::find(candidates.begin(), candidates.end(), c) == candidates.end()) {
        candidates.push_back(c);
      }
    }
  }
  // The candidates the row allows as read, and those it allows with its BMC or area read
  // with a partner digit too (a face that reads a density's 3 as a 5 reads the area's so).
  // (A BMC's or area's 3 read as an 8 too, read once as they are, where the density stands as
  // read, nothing doubting it: "23.18" g for 23.13 made a right 0.693 its partner 0.695. One
  // left unreadable is in doubt already.)
  const bool as_read = trim(lines[i].text) != "?";
  auto with_misreads = [&](const std::string& text) {
    std::vector<std::string> out = with_partners(text);
    for (std::size_t at = 0; as_read && at < text.size(); ++at) {
      if (text[at] != '3' && text[at] != '8') continue;
      std::string other = text;
      other[at] = text[at] == '3' ? '8' : '3';
      out.push_back(other);
    }
    return out;
  };
  const std::string bmc(trim(lines[row->first].text)), area(trim(lines[row->second].text));
  const std::vector<std::string> bmcs = with_misreads(bmc), areas = with_misreads(area);
  std::vector<std::string> allowed_as_read, any;
  const auto read_range = density_range(bmc, area);
  for (const std::string& c : candidates) {
    if (density_in_range(c, read_range)) allowed_as_read.push_back(c);
    bool allowed = false;
    for (const std::string& b : bmcs) {
      for (const std::string& a : areas) {
        allowed = allowed || density_in_range(c, density_range(b, a));
      }
    }
    if (allowed) any.push_back(c);
  }
  return allowed_as_read.size() == 1 && any.size() == 1 ? allowed_as_read.front() : "";
}

}  // namespace dxa
