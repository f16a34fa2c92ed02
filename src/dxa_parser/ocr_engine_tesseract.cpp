#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/regex.hpp"
#include "common/text.hpp"
#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/ocr_glyphs.hpp"
#include "dxa_parser/ocr_lines.hpp"
#include "dxa_parser/ocr_preprocess.hpp"
#include "dxa_parser/ocr_tesseract.hpp"
#include "dxa_parser/ocr_words.hpp"
#include "dxa_parser/pix_image.hpp"

namespace dxa {

namespace {

#ifdef _WIN32
constexpr const char* null_device = "NUL";
#else
constexpr const char* null_device = "/dev/null";
#endif

std::string tessdata_description(const std::optional<std::filesystem::path>& tessdata) {
  if (tessdata) return "'" + tessdata->string() + "'";
  if (const char* env = std::getenv("TESSDATA_PREFIX"); env && *env) {
    return "'" + std::string(env) + "' (TESSDATA_PREFIX)";
  }
  return "the system tessdata directory";
}

// Height (recognition pixels) to which a re-read cell is scaled.
constexpr double reread_height = 40.0;

// Text the page pass made of a number cell: digits with whatever it read the minus sign and
// decimal point as (quotes, dashes, middle dots).
bool looks_numeric(const std::string& text) {
  static const dxa::regex pattern(R"(^[-\x{2010}-\x{2015}\x{2212}~_'"\x{2018}-\x{201D}\x{00B7}.,:;]*[0-9][0-9.,:;'\x{00B7}]*%?$)");
  return text.size() <= 12 && pattern.search(text);
}

// An unsigned percentage of one decimal ("26.6%"), as fracture risks and trend changes show.
const dxa::regex& one_decimal_percent() {
  static const dxa::regex pattern(R"(^[0-9]+\.[0-9]%$)");
  return pattern;
}

// An unsigned number of two decimals, with a percent sign or none ("26.05%").
const dxa::regex& two_decimals() {
  static const dxa::regex pattern(R"(^[0-9]+\.[0-9]{2}%?$)");
  return pattern;
}

// A one-decimal number both whitelisted readings read alike ("0.4"), or one of them with its
// point lost ("04"), where the page pass and the grey reading each read its point as a 0
// ("004", "\u201CO04"): a light serif point joined to the 0 before it by the whole model. Empty
// where the readings are not so.
std::string point_read_as_a_zero(const std::string& page, const std::string& second,
                                 const std::string& third, const std::string& grey) {
  static const dxa::regex tenths(R"(^-?([0-9])\.([0-9])$)");
  // (One whitelisted reading may have lost the point the other shows: "04" and "0.4".)
  const auto pointless = [](std::string t) {
    t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    return t;
  };
  const std::string& pointed = second == third || second == pointless(third) ? third : second;
  if (second != third && third != pointless(second) && second != pointless(third)) return "";
  const auto m = tenths.first(pointed);
  if (!m || page.find('.') != std::string::npos) return "";
  const std::string with_zero = *m->groups[1] + "0" + *m->groups[2];
  return digits_of(page) == with_zero && digits_of(number_look_alikes(grey)) == with_zero
             ? pointed
             : "";
}

// A number whose digits the page pass read partly as letters ("-L5" for -1.5): a minus-like
// sign first, so no row label ("L1") is taken for one.
// So is a number with a bracket among its digits ("4).2": a minus sign and a 0 read as one;
// "+4).8", a plus sign and a 0, which the value rules would read as 4.8).
bool looks_like_garbled_number(const std::string& text) {
  // (A 7 reads as a T: "-T4" for -7.4, which the value rules would read as -4. The sign may
  // be read as a quote, as the page pass reads minus signs now and then: "\u201CL5" for
  // -1.5, which they would read as 5.)
  // (A serif 1 after the point reads as a "t" too: "-L.t" for -1.1.)
  static const dxa::regex signed_letters(
      R"(^[-\x{2013}\x{2014}\x{2212}~\x{2018}-\x{201D}"]+)"
      R"([0-9LlIOT|.,]*[LlIOT|][0-9LlIOT|.,]*t?%?$)");
  static const dxa::regex bracketed(R"(^[-~+]?[0-9]+[()][0-9()]*[.,][0-9]+%?$)");
  // (Or after it: "-2.)" for -2.1, which the value rules would read as -2.)
  static const dxa::regex bracketed_fraction(R"(^[-~+]?[0-9]+[.,][0-9]*[()][0-9()]*%?$)");
  // And digits with letter look-alikes about a decimal point ("Q.8SI" for 0.851, "@.922").
  static const dxa::regex lettered(
      R"(^(?=.*[QODSIlLBZo|@])[0-9QODSIlLBZo|@]+[.,][0-9QODSIlLBZo|@]+$)");
  // And a score's 0 read as a round letter, with its point lost ("O5" for -0.5). (A longer
  // one, "O914", has the misshapen cells' larger re-reads.)
  static const dxa::regex round_zero(R"(^[-~]?[OoQD][0-9]{1,2}%?$)");
  // And a serif 1 read as a bracket ("1]" for 1.1, its point lost too; "+0.]" for +0.1,
  // which the value rules would read as 0.0).
  static const dxa::regex bracket_one(R"(^(?=.*[\]\[])[-~+]?[0-9\]\[]+(?:[.,][0-9\]\[]+)?%?$)");
  // And digits about an L, a serif "1." merged ("7L3" for 71.3).
  static const dxa::regex inner_one(R"(^-?[0-9]{1,2}L\.?[0-9]$)");
  // (Letters alone stand for digits too where a sign and a point show a number: "-L.l".)
  return text.size() <= 12 &&
         (signed_letters.search(text) || bracketed.search(text) ||
          bracketed_fraction.search(text) || lettered.search(text) ||
          round_zero.search(text) || bracket_one.search(text) || inner_one.search(text)) &&
         (text.find_first_of("0123456789") != std::string::npos ||
          (signed_letters.search(text) && text.find('.') != std::string::npos));
}

// A cell of ones the page pass read as letters ("-ll", "1l" for -1.1 and 1.1, their points
// lost): a number where a minus sign shows it or its column is one of numbers.
bool ones_as_letters(const std::vector<ocr_line>& lines, std::size_t i) {
  // (With a sign, a serif 1 read as an L too: "-Ll". Without, "L1" is a lumbar label. A
  // quote first is the page pass's minus sign, as elsewhere: "\u2018ll".)
  static const dxa::regex pattern(
      R"(^([-\x{2013}\x{2014}\x{2212}~\x{2018}-\x{201D}"]?)(?=.*[lIL|])[1lIL|]{2,3}$)");
  const auto m = pattern.first(lines[i].text);
  if (!m) return false;
  if (!m->groups[1].value_or("").empty()) return true;
  return lines[i].text.find('L') == std::string::npos && in_number_column(lines, i);
}

// A density the readings agree on but for its first digit, which some read as a 0 and the
// others as a digit no density leads with (a monospaced face's slashed 0 read as an 8, a 6 or
// a 9 by turns: "8.793", "0.793"): the one with the 0. Empty where a reading leads with
// another digit, or none with the 0.
std::string zero_led_density(const std::vector<std::string>& readings) {
  static const dxa::regex density(R"(^([0-9])(\.[0-9]{3})$)");
  std::string rest;
  bool zero = false, impossible = false;
  for (const std::string& r : readings) {
    const auto m = density.first(r);
    if (!m) continue;
    const std::string lead = m->groups[1].value_or(""), tail = m->groups[2].value_or("");
    if (!rest.empty() && tail != rest) return "";
    rest = tail;
    if (lead == "0") {
      zero = true;
    } else if (is_impossible_density(r)) {
      impossible = true;
    } else {
      return "";
    }
  }
  return zero && impossible ? "0" + rest : "";
}

// A score of one decimal the readings agree on but for its first digit: two read a 0, the
// others two different digits of 6, 8 and 9 (a slashed 0 read as an 8 and a 9 by turns:
// "-0.2", "-9.2", "-0.2", "-8.2"), or an 8 or a 9 alone ("-8.6" twice): scores no one has.
// The one with the 0; else empty.
std::string zero_led_score(const std::vector<std::string>& readings) {
  static const dxa::regex score(R"(^(-?)([0-9])(\.[0-9])$)");
  std::string sign, rest, others;
  int zeros = 0;
  for (const std::string& r : readings) {
    const auto m = score.first(r);
    if (!m) continue;
    const std::string lead = m->groups[2].value_or("");
    if (!rest.empty() && (m->groups[1].value_or("") != sign || m->groups[3].value_or("") != rest)) {
      return "";
    }
    sign = m->groups[1].value_or("");
    rest = m->groups[3].value_or("");
    if (lead == "0") {
      ++zeros;
    } else if (lead.find_first_of("689") == std::string::npos) {
      return "";
    } else {
      others += lead;
    }
  }
  const bool eights_and_nines = !others.empty() && others.find('6') == std::string::npos;
  const bool distinct = others.size() == 2 && others[0] != others[1];
  return zeros >= 2 && (eights_and_nines || distinct) ? sign + "0" + rest : "";
}

// Whether the page's glyphs show a number's 4s as 1s and nothing else ("11" for "-1.4": a
// sans 1 that the page pass read as a 4).
bool ones_for_fours_only(const std::string& seen, const std::string& read) {
  if (seen.size() != read.size() || seen == read) return false;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (seen[k] != read[k] && (seen[k] != '1' || read[k] != '4')) return false;
  }
  return true;
}

// Whether `seen` differs from `read` only in 0s where `read` has an 8, a 6 or a 9: a slashed
// 0 misread.
bool zeros_only(const std::string& seen, const std::string& read) {
  if (seen.size() != read.size()) return false;
  for (std::size_t k = 0; k < seen.size(); ++k) {
    if (seen[k] != read[k] &&
        (seen[k] != '0' || std::string_view("689").find(read[k]) == std::string_view::npos)) {
      return false;
    }
  }
  return true;
}

// `count` 1s as a number of line `i`'s column, its point where the column's numbers have
// theirs (one decimal in a column of scores): none where the column does not tell.
std::optional<std::string> ones_of_column(const std::vector<ocr_line>& lines, std::size_t i,
                                          std::size_t count, bool negative) {
  int decimals = number_column_decimals(lines, i);
  // (A score has one decimal, in a column too loose to tell, its rows far apart, as well.)
  if (decimals < 0 && (in_score_column(lines, i) || under_score_header(lines, i))) decimals = 1;
  if (decimals < 0 || static_cast<std::size_t>(decimals) >= count) return std::nullopt;
  const std::size_t whole = count - static_cast<std::size_t>(decimals);
  return (negative ? "-" : "") + std::string(whole, '1') +
         (decimals > 0 ? "." + std::string(static_cast<std::size_t>(decimals), '1') : "");
}

// A two-character cell that may be a lumbar row label with its L read as a 1 ("14" for L4).
bool may_be_lumbar_label(const std::string& text, double confidence) {
  static const dxa::regex pattern(R"(^[1lI|][1-5]$)");
  return confidence < 0.9 && pattern.search(text);
}

const dxa::regex& lumbar_label_pattern() {
  static const dxa::regex pattern(R"(^L[1-5]$)");
  return pattern;
}


// Whether a text starts with a mark that the page pass makes of a minus sign.
bool starts_with_minus(const std::string& text) {
  static const dxa::regex pattern(R"(^[-\x{2010}-\x{2015}\x{2212}~])");
  return pattern.search(text);
}

// A one-decimal number whose "1." (or its 1 alone) the page pass read as an L ("-L5", "-L.5"
// for -1.5; "7L3" for an age of 71.3).
const dxa::regex& serif_one_point() {
  static const dxa::regex pattern(R"(^(-?[0-9]{0,2})L\.?([0-9])$)");
  return pattern;
}

// `text` with its glyph characters (all but signs and points) replaced, in order, by `chars`
// ("-8.819" with "0819" is "-0.819").
std::string with_glyph_chars(std::string text, const std::string& chars) {
  std::size_t k = 0;
  for (char& c : text) {
    if (c != '-' && c != '.' && k < chars.size()) c = chars[k++];
  }
  return text;
}

// What an undecidable number cell becomes: a line kept in its place (so that the cell lookup
// finds it rather than the neighbouring cell) whose text no number can be made of.
constexpr const char* unreadable_text = "?";

// A date left unreadable, with a confidence the extraction keeps, so that it holds its place.
void leave_unreadable(ocr_line& line) {
  line.text = unreadable_text;
  line.confidence = std::max(line.confidence, 0.1);
}

// A line's text up to its first space, leading spaces aside.
std::string first_token(const std::string& text) {
  const std::string t(trim(text));
  return t.substr(0, t.find(' '));
}

// Where a word stands in a line's text as a token of its own, never inside a longer one (the
// word "1/29/2017" inside the line "11/29/2017"); npos for nowhere.
std::size_t token_at(const std::string& text, const std::string& word) {
  const auto part_of_token = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '/' || c == '-' || c == '.';
  };
  for (std::size_t at = text.find(word); at != std::string::npos;
       at = text.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || !part_of_token(text[at - 1])) &&
        (end == text.size() || !part_of_token(text[end]))) {
      return at;
    }
  }
  return std::string::npos;
}

// A word that is a date: "01/27/2023", "2023-01-27", "27.01.2023".
const dxa::regex& date_word() {
  static const dxa::regex pattern(R"(^[0-9]{1,4}([-/.])[0-9]{1,2}\1[0-9]{2,4}$)");
  return pattern;
}

// A header's date the page pass garbled beside its label ("Scan Date: OS27/2021", its slash
// lost; "Scan Date: O81 1/2023"): the one or two words right after a word ending in "Date:",
// "Measured:" or "Analyzed:" on its line, no date word, with letters for digits perhaps, four
// digits at least, ending in two, and no time's colon. Each is read again as a date word the
// page pass doubted is (its confidence made low).
std::vector<ocr_word> header_dates_garbled(const std::vector<ocr_word>& words) {
  static const dxa::regex label(R"((?:Date|Measured|Analyzed):$)");
  static const dxa::regex shape(R"(^[0-9A-Za-z$|/.'-]{5,9}[0-9]{2}$)");
  const auto damaged = [](const std::string& text) {
    std::string bare;
    for (char c : text) {
      if (c != ' ') bare += c;
    }
    const auto digits = std::count_if(bare.begin(), bare.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
    return !date_word().search(text) && digits >= 4 && shape.search(bare);
  };
  // (A patient header sets its values well apart from their labels, in columns.)
  const auto beside = [](const ocr_word& a, const ocr_word& b) {
    const double h = std::max(a.bottom - a.top, b.bottom - b.top);
    return b.left >= a.right - 1 && b.left - a.right <= 8 * h &&
           std::min(a.bottom, b.bottom) - std::max(a.top, b.top) >= h / 2;
  };
  std::vector<ocr_word> out;
  for (std::size_t k = 0; k + 1 < words.size(); ++k) {
    if (!label.search(words[k].text) || !beside(words[k], words[k + 1])) continue;
    const ocr_word& a = words[k + 1];
    if (date_word().search(a.text)) continue;
    ocr_word w = a;
    if (!damaged(a.text)) {
      // (A part split off by a space: "O81" and "1/2023".)
      if (k + 2 >= words.size() || !beside(a, words[k + 2])) continue;
      const ocr_word& b = words[k + 2];
      const double h = std::max(a.bottom - a.top, b.bottom - b.top);
      if (b.left - a.right > h || !damaged(a.text + " " + b.text)) continue;
      w = ocr_word{a.left, std::min(a.top, b.top), b.right, std::max(a.bottom, b.bottom),
                   a.text + " " + b.text, std::min(a.confidence, b.confidence)};
    }
    w.confidence = std::min(w.confidence, 50.0);
    out.push_back(w);
  }
  return out;
}

bool is_number(const std::string& text) {
  static const dxa::regex pattern(R"(^-?[0-9]+(\.[0-9]+)?%?$)");
  return pattern.search(text);
}

// A density whose point after its leading 0 was lost, the 0 perhaps read as a round letter
// ("0750", "O882"), with the point: three digits after a 0 are a density's alone, as the value
// rules read them. Empty for any other text.
std::string zero_led_density_text(const std::string& text) {
  static const dxa::regex pattern(R"(^[0OoQD]([0-9]{3})$)");
  const auto m = pattern.first(text);
  return m ? "0." + m->groups[1].value_or("") : "";
}

// A number read with a comma for its point ("-4,2"), with the point.
std::string comma_as_point(const std::string& text) {
  static const dxa::regex comma(R"(^(-?[0-9]+),([0-9]+%?)$)");
  const auto m = comma.first(text);
  return m ? m->groups[1].value_or("") + "." + m->groups[2].value_or("") : text;
}

// The shortest texts of which both `a` and `b` are parts (their characters in order).
std::vector<std::string> shortest_joins(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return {a + b};
  std::vector<std::string> out;
  if (a[0] == b[0]) {
    for (const std::string& rest : shortest_joins(a.substr(1), b.substr(1))) {
      out.push_back(a[0] + rest);
    }
    return out;
  }
  for (const std::string& rest : shortest_joins(a.substr(1), b)) out.push_back(a[0] + rest);
  for (const std::string& rest : shortest_joins(a, b.substr(1))) out.push_back(b[0] + rest);
  std::size_t shortest = out.front().size();
  for (const std::string& t : out) shortest = std::min(shortest, t.size());
  std::erase_if(out, [&](const std::string& t) { return t.size() > shortest; });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The one whole number of which every reading is a part (its characters in order, some lost),
// every character of it read by two readings: a reading itself, or the one shortest join of
// two ("-3.7" of "3.7" and "-37"); none where no number or more than one is so.
std::string whole_of_partial_readings(const std::vector<std::string>& readings) {
  const auto part_of = [](const std::string& part, const std::string& whole) {
    std::size_t at = 0;
    for (char c : whole) at += at < part.size() && part[at] == c;
    return at == part.size();
  };
  std::vector<std::string> candidates = readings;
  for (std::size_t i = 0; i < readings.size(); ++i) {
    for (std::size_t k = i + 1; k < readings.size(); ++k) {
      if (readings[i].size() > 8 || readings[k].size() > 8) continue;
      const std::vector<std::string> joins = shortest_joins(readings[i], readings[k]);
      if (joins.size() == 1) candidates.push_back(joins.front());
    }
  }
  std::string found;
  for (const std::string& whole : candidates) {
    if (!is_number(whole) || whole == found) continue;
    const bool all_parts = std::all_of(readings.begin(), readings.end(), [&](const std::string& r) {
      return !r.empty() && part_of(r, whole);
    });
    // (Each character counted as often as the number has it: "-2.6" read by every reading
    // does not vouch for a second 6.)
    const bool each_read = std::all_of(whole.begin(), whole.end(), [&](char c) {
      const auto wanted = std::count(whole.begin(), whole.end(), c);
      return std::count_if(readings.begin(), readings.end(), [&](const std::string& r) {
               return std::count(r.begin(), r.end(), c) >= wanted;
             }) >= 2;
    });
    if (!all_parts || !each_read) continue;
    if (!found.empty()) return "";
    found = whole;
  }
  return found;
}

// A word as a line of its own: its box, its text, its confidence (0-1).
ocr_line line_of(const ocr_word& w) {
  return ocr_line{{ocr_point{w.left, w.top}, ocr_point{w.right, w.top},
                   ocr_point{w.right, w.bottom}, ocr_point{w.left, w.bottom}},
                  w.text, w.confidence / 100};
}

// A whole percentage of two or three digits ("70%"): a fracture risk whose point may be lost.
bool is_whole_percent(const std::string& text) {
  static const dxa::regex pattern(R"(^[0-9]{2,3}%$)");
  return pattern.search(text);
}

// Leftmost x a cell's ink may reach: short of the line or grid line to its left.
double left_limit(const std::vector<ocr_line>& lines, std::size_t i,
                  const std::vector<ocr_rule>& rules) {
  const ocr_line& line = lines[i];
  const double left = line.box[0].x, top = line.box[0].y, bottom = line.box[2].y;
  double limit = -1e9;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const ocr_line& other = lines[k];
    if (k == i || other.box[2].x > left || other.box[2].y < top || other.box[0].y > bottom) {
      continue;
    }
    limit = std::max(limit, other.box[2].x + 2);
  }
  for (const ocr_rule& rule : rules) {
    if (rule.x < left && rule.top < bottom && rule.bottom > top) {
      limit = std::max(limit, rule.x + 2);
    }
  }
  return limit;
}

// Short labels the page pass read with little confidence: row labels such as "L1-L4", "L1".
bool doubtful_label(const ocr_line& line) {
  return line.confidence < 0.75 && line.text.size() <= 12;
}

// A column header word the page pass garbled ("Bi D" for BMD, "'. Score" for T-Score, "—_‘_T-
// Score" with a shaded header's rule before it): a lost BMD or T-/Z-score header sends a row's
// cell lookup to the neighbouring column, so such words are read again alone. (So is a
// "score" with one letter misread, "Z-acore": the rows took the AM % column's "101" for their
// Z-scores, under another table's Z-score header.)
bool may_be_header_word(const ocr_line& line) {
  static const dxa::regex pattern(R"(^(?:B\S{0,2}\s?[A-Z0-9]|\S{0,6}\s?-?\s?)"
                                  R"((?:[Ss]core|[a-z]core|[Ss][a-z]ore|[Ss]c[a-z]re))$)");
  // (A score header's end alone, its start lost however sure: "-ore" under "Age-Matched".)
  static const dxa::regex end_alone(R"(^-?[a-z]?ore$)");
  return line.text.size() <= 16 && !holds_table_word(line.text) &&
         ((line.confidence < 0.9 && pattern.search(line.text)) || end_alone.search(line.text));
}

// The glyphs of `digit` the page's number and date cells show apart (not as their first).
std::vector<glyph_shape> page_digit_shapes(PIX* gray, const std::vector<ocr_line>& lines,
                                           char digit) {
  std::vector<glyph_shape> out;
  for (const ocr_line& line : lines) {
    if (line.text.size() > 12) continue;
    std::vector<glyph_shape> some = digits_in_line(gray, line, digit);
    out.insert(out.end(), some.begin(), some.end());
  }
  return out;
}

// The digits the page's number and date cells show apart, the cells in dispute aside.
std::vector<glyph_mask> page_glyphs(PIX* gray, const std::vector<ocr_line>& lines,
                                    const std::vector<std::size_t>& disputed_lines) {
  std::vector<glyph_mask> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].text.size() > 12 ||
        std::find(disputed_lines.begin(), disputed_lines.end(), i) != disputed_lines.end()) {
      continue;
    }
    std::vector<glyph_mask> some = glyphs_in_line(gray, lines[i], i);
    out.insert(out.end(), some.begin(), some.end());
  }
  return out;
}

// A serif "1." read as an L before a digit that no vertebra has ("L0", "L6" for 1.0 and
// -1.6, the minus lost too).
const dxa::regex& one_read_as_l_of_a_score() {
  static const dxa::regex pattern(R"(^L[06-9]$)");
  return pattern;
}

// A negative score whose point and serif 1 the engine read as one bracket ("-4)" for -4.1:
// the value rules would read -4), in a number column under a score header: the score with
// its tenth. (Not a -0.1, whose "-0)" may be a chart's tick; nor a whole number, whose ")"
// may be a 0's side: "6)" for a percentage of 60.) Empty for any other line.
std::string score_with_its_tenth_as_a_bracket(const std::vector<ocr_line>& lines,
                                              std::size_t i) {
  static const dxa::regex pattern(R"(^-([1-4])\)$)");
  const auto m = pattern.first(trim(lines[i].text));
  if (!m || !in_number_column(lines, i) || !under_score_header(lines, i)) return "";
  return "-" + *m->groups[1] + ".1";
}

// Whether another row label of a spine table (a vertebra, a range of them or the total)
// stands in line `i`'s column, a few rows off.
bool among_lumbar_labels(const std::vector<ocr_line>& lines, std::size_t i) {
  static const dxa::regex label(R"(^(?:L[1-5](?:-L[1-5])?|Total)$)");
  const ocr_line& c = lines[i];
  const double h = std::max(1.0, c.box[2].y - c.box[0].y);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k == i || !label.search(trim(lines[k].text))) continue;
    if (std::abs(lines[k].box[0].x - c.box[0].x) < 1.5 * h &&
        std::abs(lines[k].box[0].y - c.box[0].y) < 8 * h) {
      return true;
    }
  }
  return false;
}

// A number cell whose first glyph, read as a 4, has a minus sign touching it (or a crossbar
// long enough to hide one): the page's own glyphs decide between "-4", "4" and "-0" (a minus
// sign merged into a 0 reads as a 4 too). False when they cannot, or when the engine read a
// sign that the ink does not show beside a plain 4.
bool settle_first_four(PIX* gray, std::vector<ocr_line>& lines, std::size_t i,
                       const std::vector<ocr_rule>& rules, const std::vector<glyph_shape>& fours,
                       const std::vector<glyph_shape>& zeros,
                       const std::vector<glyph_mask>& glyphs) {
  ocr_line& line = lines[i];
  const double limit = left_limit(lines, i, rules);
  const four_verdict verdict = first_four_against(gray, line, limit, fours, zeros);
  const std::size_t digits_from = line.text.find_first_of("0123456789");
  if (verdict == four_verdict::minus) {
    line.text = "-" + line.text.substr(digits_from);
    return true;
  }
  if (verdict == four_verdict::minus_zero) {
    line.text = "-0" + line.text.substr(digits_from + 1);
    return true;
  }
  if (verdict == four_verdict::plain) return !starts_with_minus(line.text);
  if (first_glyph_is_minus_zero(gray, line, limit, glyphs)) {
    line.text = "-0" + line.text.substr(digits_from + 1);
    return true;
  }
  if (verdict == four_verdict::unknown && minus_merged_into_a_four(gray, line, limit, glyphs)) {
    line.text = "-" + line.text.substr(digits_from);
    return true;
  }
  return false;
}

// What the second readings found out about one line.
struct reread_note {
  bool confirmed = false;      // a re-read, a third reading or the ink confirmed its text
  bool sign_disputed = false;  // the page pass and the re-read disagree on a minus sign
  bool ones_as_letters = false;  // the page pass read its 1s as letters ("-ll")
  bool point_pending = false;    // its 1s taken before the column showed their point
};

class tesseract_engine final : public ocr_engine {
 public:
  tesseract_engine(const std::optional<std::filesystem::path>& tessdata,
                   const ocr_options& options)
      : options_(options) {
    quiet_leptonica();
    std::string path;
    if (tessdata) {
      path = tessdata->string();
    } else if (const char* env = std::getenv("TESSDATA_PREFIX"); env && *env) {
      path = env;
    }
    // LSTM only: the legacy engine is not in the shipped model and would only add time.
    if (api_.Init(path.empty() ? nullptr : path.c_str(), "eng", tesseract::OEM_LSTM_ONLY) != 0) {
      throw ocr_unavailable_error(
          "OCR engine not installed: the Tesseract English model (eng.traineddata) cannot be "
          "loaded from " + tessdata_description(tessdata) +
          "; the OCR pipeline will fail until it is installed");
    }
    // Tesseract's per-page diagnostics ("Empty page!!" and the like) are noise for a tray tool.
    api_.SetVariable("debug_file", null_device);
    // Light-on-dark regions are turned before recognition; Tesseract's own retry of every
    // unsure line on an inverted image (noise words above all) is time for nothing.
    api_.SetVariable("invert_threshold", "0");
  }

  ocr_result recognize(const rgb_image& img) override {
    pix_ptr rgb = pix_from_rgb(img);
    std::lock_guard lock(mutex_);
    given_up_percents_.clear();
    doubted_.clear();
    parted_cells_.clear();
    eights_read_as_sixes_ = false;
    dates_reread_alike_.clear();
    prepared_page page = prepare_page(rgb.get(), options_);
    std::vector<ocr_word> words = read_words(page);
    if (options_.reread_labels) reread_merged_header_lines(page, words);
    if (options_.check_glyphs) {
      // (A grid line found inside a word is a rule from here on: it parts cells.)
      const std::vector<ocr_rule> missed = drop_image_noise(page, words);
      page.rules.insert(page.rules.end(), missed.begin(), missed.end());
    }
    std::vector<ocr_word> date_words, damaged_header_dates;
    if (options_.check_glyphs) {
      std::copy_if(words.begin(), words.end(), std::back_inserter(date_words),
                   [](const ocr_word& w) { return date_word().search(w.text); });
      // A date the page pass read as two words ("08", "/22/'2020") is one once its line is
      // mended: it is checked and read again as one.
      for (std::size_t k = 0; k + 1 < words.size(); ++k) {
        const ocr_word& a = words[k];
        const ocr_word& b = words[k + 1];
        const double h = std::max(a.bottom - a.top, b.bottom - b.top);
        if (date_word().search(a.text) || date_word().search(b.text) || b.left < a.right ||
            b.left - a.right > h || std::min(a.bottom, b.bottom) - std::max(a.top, b.top) < h / 2) {
          continue;
        }
        const std::string joined = repair_dates(a.text + " " + b.text);
        if (!date_word().search(joined)) continue;
        ocr_word w{std::min(a.left, b.left), std::min(a.top, b.top), b.right,
                   std::max(a.bottom, b.bottom), joined, std::min(a.confidence, b.confidence)};
        date_words.push_back(w);
      }
      damaged_header_dates = header_dates_garbled(words);
    }
    std::vector<ocr_line> lines = group_words_into_lines(std::move(words), page.rules);
    // The forearm label "1/3" read short ("18", "13") is known by its place before the number
    // votes, which would leave it unreadable as a disputed number; so is a lumbar label that
    // lost its L ("2").
    repair_one_third_labels(lines);
    repair_lumbar_digits(lines);
    std::vector<reread_note> notes(lines.size());
    if (options_.reread_numbers || options_.reread_labels) reread_cells(page, lines, notes);
    if (options_.check_glyphs) {
      // The page's own glyphs, gathered when first needed.
      std::optional<std::vector<glyph_shape>> fours, zeros;
      std::optional<std::vector<glyph_mask>> glyphs;
      std::vector<std::size_t> fours_in_doubt;
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (looks_numeric(lines[i].text)) {
          bool touching = false;
          if (check_number_glyphs(page.native.get(), lines[i], left_limit(lines, i, page.rules),
                                  &touching)) {
            notes[i].confirmed = true;
          } else if (is_whole_percent(lines[i].text) && after_a_fracture(lines, i) &&
                     glyph_widths_hold_more_digits(page.native.get(), lines[i])) {
            // A risk with its point lost and a glyph of two digits touching beside its other
            // digit ("54%" for 15.4 %): a digit is lost too.
            give_up(lines[i], "a risk's point lost beside digits touching");
            continue;
          } else if (is_whole_percent(lines[i].text) && after_a_fracture(lines, i) &&
                     check_number_glyphs(page.native.get(), lines[i],
                                         left_limit(lines, i, page.rules), nullptr, true)) {
            // A fracture risk's point may touch the digit after it corner to corner ("70%"
            // for 7.0%): parted so, the ink shows it.
            notes[i].confirmed = true;
          }
          // Every reading may put a risk's point after the wrong digit ("1.78%" for 17.8%):
          // the ink shows where it stands.
          if (after_a_fracture(lines, i)) {
            const std::string moved = point_where_the_ink_shows(
                page.native.get(), lines[i], left_limit(lines, i, page.rules));
            if (!moved.empty()) {
              note_decision("a risk's point where the ink shows it", lines[i].text,
                            lines[i].box[0].x, lines[i].box[0].y);
              lines[i].text = moved;
            }
          }
          // A minus or a 4 read where the ink's first glyph is a plus sign: the whitelisted
          // readings, which have no "+", take its bar for a minus ("+0.3" read "-0.3" by all of
          // them, the bar run into the 0), and every reading may take the sign for a 4 ("42.1"
          // for +2.1, which the value rules would make 4.21).
          if ((starts_with_minus(lines[i].text) || lines[i].text.starts_with('4')) &&
              first_glyph_starts_with_plus(page.native.get(), lines[i],
                                           left_limit(lines, i, page.rules))) {
            give_up(lines[i], "a plus sign in the ink where a minus or a 4 was read");
            continue;
          }
          // A sign merged into a first digit other than 4, which the ink cannot name.
          if (!starts_with_minus(lines[i].text) &&
              sign_may_hide_in_first_digit(page.native.get(), lines[i],
                                           left_limit(lines, i, page.rules))) {
            give_up(lines[i], "a sign merged into the first digit");
            continue;
          }
          // A score's sign that the ink shows a trace of, too short to read as one.
          if (!starts_with_minus(lines[i].text) &&
              (in_score_column(lines, i) || under_score_header(lines, i)) &&
              speck_where_a_minus_sign_would_be(page.native.get(), lines[i],
                                                left_limit(lines, i, page.rules))) {
            give_up(lines[i], "a speck where a minus sign would be");
            continue;
          }
          // No score reaches 10: "-40.5" is a -0.5 whose minus merged into its 0, the two read
          // as a 4 and the 0 again, however the ink looks (the page's 4s may match the glyph).
          // Its row tells, or nothing does.
          static const dxa::regex forty(R"(^-40\.[0-9]$)");
          if (forty.search(trim(lines[i].text)) && under_score_header(lines, i)) {
            std::string score = minus_four_by_its_percentage(lines, i);
            if (score.empty()) score = minus_four_by_its_partner_scores(lines, i);
            if (score.empty()) {
              give_up(lines[i], "a score read with a 4 and a 0 before its point");
              continue;
            }
            note_decision("a score read with a 4 and a 0 before its point, told by its row",
                          lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
            lines[i].text = score;
            notes[i].confirmed = true;
          } else if (touching && digits_of(lines[i].text).starts_with('4')) {
            // A minus sign joined to a 0 reads as a 4: with the sign found touching the first
            // digit, a 4 there is as likely a 0. The page's own 4s tell, where one matches the
            // glyph; else the value is not to be guessed.
            if (!fours) fours = page_digit_shapes(page.native.get(), lines, '4');
            if (!zeros) zeros = page_digit_shapes(page.native.get(), lines, '0');
            if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, {i});
            if (settle_first_four(page.native.get(), lines, i, page.rules, *fours, *zeros,
                                  *glyphs)) {
              notes[i].confirmed = true;
            } else if (const std::string score = minus_four_by_its_percentage(lines, i);
                       !score.empty()) {
              // (A small serif face whose 4s the page's glyphs cannot tell from a merged 0.)
              note_decision("minus touching a 4, told by its row's percentage", lines[i].text,
                            lines[i].box[0].x, lines[i].box[0].y);
              lines[i].text = score;
              notes[i].confirmed = true;
            } else if (const std::string change = minus_four_by_its_densities(lines, i);
                       !change.empty()) {
              note_decision("minus touching a 4, told by the trend's densities", lines[i].text,
                            lines[i].box[0].x, lines[i].box[0].y);
              lines[i].text = change;
              notes[i].confirmed = true;
            } else {
              fours_in_doubt.push_back(i);
            }
          }
        } else if (lumbar_label_pattern().search(lines[i].text) ||
                   (one_read_as_l_of_a_score().search(lines[i].text) &&
                    in_number_column(lines, i) && under_score_header(lines, i))) {
          // "L3" may be the value 1.3 with its decimal point lost and its 1 read as an L: a
          // point in the ink between the two glyphs tells. (So may "L0" or "L6" under a
          // score header, which names no vertebra: 1.0, or -1.6 with the minus the ink shows.)
          ocr_line as_number = lines[i];
          as_number.text = "1" + lines[i].text.substr(1);
          if (check_number_glyphs(page.native.get(), as_number, left_limit(lines, i, page.rules),
                                  nullptr, true) &&
              as_number.text.find('.') != std::string::npos) {
            lines[i].text = as_number.text;
            notes[i].confirmed = true;
          } else if (in_number_column(lines, i) && under_score_header(lines, i) &&
                     lines[i].text.size() == 2) {
            // Under a T- or Z-score header no value reaches 10: "L4" is "14" whose point
            // merged into the serif 1's foot, which the column's other scores put back, as
            // they do any score's lost point.
            // (With the minus sign the ink shows left of it, which the page pass lost with the
            // point: "L5" for -1.5.)
            note_decision("a score's 1 read as an L, its point merged into it", lines[i].text,
                          lines[i].box[0].x, lines[i].box[0].y);
            lines[i].text = as_number.text;
          } else if (in_number_column(lines, i)) {
            // No point seen, yet the column is one of numbers: a point merged into a serif
            // 1's foot. Its value ("1.3"? "13"?) is not to be guessed, nor read as 3.
            give_up(lines[i], "lumbar label in a number column");
          }
        }
      }
      // (Once every cell's ink has been seen: a row's other score may have had its minus
      // found only then.)
      std::vector<std::string> told(fours_in_doubt.size());
      for (std::size_t k = 0; k < fours_in_doubt.size(); ++k) {
        told[k] = minus_four_by_its_partner_scores(lines, fours_in_doubt[k]);
      }
      for (std::size_t k = 0; k < fours_in_doubt.size(); ++k) {
        ocr_line& line = lines[fours_in_doubt[k]];
        if (told[k].empty()) {
          give_up(line, "minus touching a 4");
          continue;
        }
        note_decision("minus touching a 4, told by its row's other score", line.text,
                      line.box[0].x, line.box[0].y);
        line.text = told[k];
        notes[fours_in_doubt[k]].confirmed = true;
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      ocr_line& line = lines[i];
      // The page pass saw a minus sign that neither the re-read nor the ink shows (or the
      // other way round, and the ink has no dash to add): the sign is in doubt, and a number
      // with a doubtful sign is worse than none.
      if (notes[i].sign_disputed && !starts_with_minus(line.text) && line.text != unreadable_text) {
        give_up(line, "sign disputed");
      }
      fit_box_to_ink(page.native.get(), line);
      // (Not in a column of numbers: a serif 1 with its foot is no L there. Nor under a
      // score's header, its top row's "1." one glyph with a foot: no label stands there.)
      if (may_be_lumbar_label(line.text, 0) && first_glyph_is_capital_l(page.native.get(), line) &&
          !in_number_column(lines, i) && !under_score_header(lines, i)) {
        line.text = "L" + line.text.substr(1);
        notes[i].confirmed = true;
      }
      const std::string repaired = repair_table_word(line.text);
      if (repaired != line.text) {
        line.text = repaired;
        notes[i].confirmed = true;
      }
      // A trend change read with letters for digits ("L9" for 1.9, its serif "1." one glyph;
      // "O.8%"): the densities may tell it.
      // Else digits and letters in one short cell of a column of numbers ("2A" for -2.1): the
      // value rules would keep the digits ("2") and make a number of them.
      // (A percentage is a number wherever it stands: "7A%" for 7.4 %, a risk. So is a cell
      // after a number in its row: a trend's one change, "-L.t" right of its density.)
      if (const std::string change = lettered_change_by_its_densities(lines, i); !change.empty()) {
        note_decision("a change in letters, told by the densities", line.text, line.box[0].x,
                      line.box[0].y);
        line.text = change;
        notes[i].confirmed = true;
      } else if (const std::string density = density_with_its_one_as_a_letter(lines, i);
                 !density.empty()) {
        note_decision("a density's 1 read as a letter, its point merged into it", line.text,
                      line.box[0].x, line.box[0].y);
        line.text = density;
        notes[i].confirmed = true;
      } else if (const std::string score = score_with_its_tenth_as_a_bracket(lines, i);
                 !score.empty()) {
        note_decision("a score's point and 1 read as a bracket", line.text, line.box[0].x,
                      line.box[0].y);
        line.text = score;
        notes[i].confirmed = true;
      } else if (looks_like_lettered_number(line.text) &&
                 (in_number_column(lines, i) || line.text.back() == '%' ||
                  follows_a_number(lines, i))) {
        give_up(line, "letters in a number column");
      }
      // A lumbar label in a column of numbers ("LI" repaired to "L1" for a faint "-1.1"): the
      // value rules would read it as 1. (A chart's axis too, its ticks rows apart, where no
      // other vertebra's label stands by: "L4" for its top tick's 1.4 would make a forearm
      // page a spine's. Its other ticks may be misread too, "L2-" below it.)
      if (lumbar_label_pattern().search(line.text) &&
          (in_number_column(lines, i) || follows_a_number(lines, i) ||
           (in_number_column(lines, i, 16, true) && !among_lumbar_labels(lines, i)))) {
        give_up(line, "lumbar label in a number column");
      }
      // (So is a range right of a row's values: "L1-L4" for a trend row's density 1.114, which
      // made a spine's item of a femur page, its scores the row's changes.)
      static const dxa::regex lumbar_range(R"(^L[1-5]-L[1-5]$)");
      if (lumbar_range.search(trim(line.text)) && follows_two_values(lines, i)) {
        give_up(line, "lumbar range right of its row's values");
      }
      // A line whose text a second reading or the ink confirmed is kept, however unsure the
      // page pass was of it; so is an unreadable cell, which must keep its place.
      if (notes[i].confirmed || line.text == unreadable_text || holds_table_word(line.text)) {
        line.confidence = std::max(line.confidence, 0.1);
      }
    }
    // A range whose first vertebra is a 1 read as a letter ("LL-L4": a serif 1's flag and
    // foot) is one from L1, where its column holds another lumbar label: no other vertebra's
    // digit looks like a letter. (Two such rows one below the other, "LL-L3" above "LL-L4",
    // left each other no neighbour to tell them by, and the spine row was lost. Its end's 4
    // may read as an A too, as a lone label's does: "LL-LA".)
    static const dxa::regex one_as_letter(R"(^L[lLIi|\]!]-L([2-5A])$)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const auto m = one_as_letter.first(std::string(trim(lines[i].text)));
      if (!m || !among_lumbar_labels(lines, i)) continue;
      note_decision("a lumbar range from L1, its 1 read as a letter", lines[i].text,
                    lines[i].box[0].x, lines[i].box[0].y);
      const std::string end = m->groups[1].value_or("");
      lines[i].text = "L1-L" + (end == "A" ? std::string("4") : end);
      lines[i].confidence = std::max(lines[i].confidence, 0.1);
    }
    // A lumbar range read as no label at all, between two ranges of the table's order.
    std::vector<std::pair<std::size_t, std::string>> ranges;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (std::string range = lumbar_range_between(lines, i); !range.empty()) {
        ranges.emplace_back(i, std::move(range));
      }
    }
    for (const auto& [i, range] : ranges) {
      note_decision("a lumbar range between the ranges before and after it", lines[i].text,
                    lines[i].box[0].x, lines[i].box[0].y);
      lines[i].text = range;
      lines[i].confidence = std::max(lines[i].confidence, 0.1);
    }
    if (options_.check_glyphs) {
      check_digits_against_page(page.native.get(), lines);
      check_dates_against_page(page.native.get(), lines, date_words);
      std::vector<ocr_word> to_reread = date_words;
      to_reread.insert(to_reread.end(), damaged_header_dates.begin(), damaged_header_dates.end());
      reread_doubtful_dates(page, lines, to_reread, date_words.size());
      // (After the re-reads, which may mend a misread birth date.)
      for (const auto& [i, text] : header_dates_against_age(lines)) {
        note_decision("a header date the patient's age denies", text, lines[i].box[0].x,
                      lines[i].box[0].y);
        if (trim(lines[i].text) == text) {
          leave_unreadable(lines[i]);
        } else if (const std::size_t at = token_at(lines[i].text, text);
                   at != std::string::npos) {
          lines[i].text.replace(at, text.size(), unreadable_text);
        }
      }
      if (const auto exam = exam_date_against_its_row(lines, dates_reread_alike_)) {
        ocr_line& line = lines[exam->first];
        note_decision("a header's exam date one digit from its row's, which re-reads confirm",
                      exam->second, line.box[0].x, line.box[0].y);
        if (trim(line.text) == exam->second) {
          leave_unreadable(line);
        } else if (const std::size_t at = token_at(line.text, exam->second);
                   at != std::string::npos) {
          line.text.replace(at, exam->second.size(), unreadable_text);
        }
      }
      for (const auto& [i, date] : exam_row_date_misread(lines, dates_reread_alike_)) {
        note_decision("the exam's row date, a digit lost", lines[i].text, lines[i].box[0].x,
                      lines[i].box[0].y);
        lines[i].text = date;
      }
      for (std::size_t i : dates_after_exam(lines)) {
        for (std::size_t k : date_column(lines, i)) {
          note_decision("a date of its column after the exam's", lines[k].text,
                        lines[k].box[0].x, lines[k].box[0].y);
          leave_unreadable(lines[k]);
        }
      }
      read_one_third_labels(page.native.get(), lines);
    }
    for (std::size_t k : dates_lost_with_undated_rows(lines)) {
      note_decision("a date of its column, a row's date read as none", lines[k].text,
                    lines[k].box[0].x, lines[k].box[0].y);
      leave_unreadable(lines[k]);
    }
    repair_one_third_labels(lines);
    repair_bare_score_headers(lines);
    repair_density_headers(lines);
    reread_misshapen(page, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (notes[i].point_pending && lines[i].text.find('.') == std::string::npos) {
        give_up(lines[i], "1s whose point the column does not show");
      }
    }
    // A density's "1.0" read as letters, its point lost ("LO74" for 1.074): the value rules
    // would read the digits alone (0.74).
    static const dxa::regex letters_lead(R"(^[LlI|][OoQD][0-9]{1,3}%?$)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (letters_lead.search(trim(lines[i].text)) && in_number_column(lines, i)) {
        give_up(lines[i], "a number's first digits read as letters");
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (density_short_of_decimals(lines, i)) {
        give_up(lines[i], "a density of fewer than three decimals");
      } else if (density_a_digit_short(lines, i)) {
        give_up(lines[i], "a density of 1 or more read in three digits");
      }
    }
    // Digits the readings lost, which the ink still shows ("28%" for "12.8%", "-1" for
    // "-0.1"), or made up ("-1.35%" for "-1.3%"): the value is not the text's.
    if (options_.check_glyphs) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!is_number(lines[i].text) || in_unused_column(lines, i)) continue;
        PIX* gray = page.native.get();
        // (A risk's glyph as wide as tall is two digits touching: "54%" whose "15" is one. A
        // glyph read as a 1 that is two 1s' stems holds two digits in any number with a point.)
        const bool risk = after_a_fracture(lines, i);
        const bool pointed = lines[i].text.find('.') != std::string::npos;
        // (A risk's glyph that is two 1s' stems and nothing else is those 1s, touching.)
        if (const std::string ones = risk && pointed ? ones_read_by_their_stems(gray, lines[i])
                                                     : std::string();
            !ones.empty()) {
          note_decision("a risk's 1s touching, read from their stems", lines[i].text,
                        lines[i].box[0].x, lines[i].box[0].y);
          lines[i].text = ones;
          continue;
        }
        if (a_one_leans_as_a_two(gray, lines[i])) {
          give_up(lines[i], "a 1 that leans as a 2");
          continue;
        }
        if (ink_shows_more_digits(gray, lines[i]) ||
            (risk && ink_wider_than_its_digits(gray, lines[i])) ||
            (pointed && glyph_widths_hold_more_digits(gray, lines[i]))) {
          give_up(lines[i], "more digits in the ink than read");
        } else if (ink_shows_fewer_digits(page.native.get(), lines[i])) {
          give_up(lines[i], "fewer digits in the ink than read");
        }
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // (A whole risk of two digits may be one: "99%" for 9.9 % beside "2.1%" is not.)
      const std::string pointed = risk_with_its_point(lines, i);
      // (Not where a digit's glyph is as wide as tall, two digits touching: "54%" for 15.4 %,
      // its 1 on the 5, is no 5.4 %.)
      if (!pointed.empty() && options_.check_glyphs &&
          glyph_widths_hold_more_digits(page.native.get(), lines[i])) {
        give_up(lines[i], "a risk's point lost beside digits touching");
      } else if (!pointed.empty() && options_.check_glyphs &&
                 !ink_shows_more_digits(page.native.get(), lines[i])) {
        note_decision("a risk's point lost, put back as the page's other risks show it",
                      lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = pointed;
      } else if (is_impossible_risk(lines, i)) {
        give_up(lines[i], "a fracture risk of 100 % or more");
      } else if (const std::string sign = risk_with_its_percent(lines, i); !sign.empty()) {
        note_decision("a risk's % lost, put back as the page's other risks show it",
                      lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = sign;
      } else if (whole_risk_with_no_pointed_one(lines, i)) {
        give_up(lines[i], "a whole risk of two digits, no risk of the page with a decimal");
      } else if (risk_not_a_number(lines, i)) {
        give_up(lines[i], "a risk that is no number");
      }
      if (is_impossible_density(lines[i].text)) {
        // A slashed 0 read as an 8 or a 6 where it leads a density: where the page's own 0s
        // show it, and clearly not its glyphs of the digit read, it is the 0.
        // (Or where its glyph is clearly none of the page's 1s and 2s, the other digits a
        // density starts with.)
        const std::string t(trim(lines[i].text));
        bool zero = false;
        if (options_.check_glyphs && t.front() != '-') {
          const std::vector<glyph_mask> others = page_glyphs(page.native.get(), lines, {i});
          zero = digit_by_page_glyphs(page.native.get(), lines[i], 0, '0', t.front(), others) ==
                     '0' ||
                 density_lead_is_zero(page.native.get(), lines[i], others);
        }
        if (zero) {
          note_decision("a density's first digit its glyph shows a 0", lines[i].text,
                        lines[i].box[0].x, lines[i].box[0].y);
          lines[i].text = "0" + t.substr(1);
        } else {
          give_up(lines[i], "a density of 3 g/cm2 or more");
        }
      }
      if (is_stray_percent(lines, i)) give_up(lines[i], "a percentage among plain numbers");
      if (sign_against_its_percentage(lines, i)) {
        give_up(lines[i], "a score's sign against its row's percentage");
      }
      if (score_against_the_spines_percentages(lines, i)) {
        give_up(lines[i], "a score against its row's percentage, as the spine's rows scale it");
      }
      if (const std::string pointed = change_with_its_point(lines, i); !pointed.empty()) {
        note_decision("a change's point lost, put back where its value is read",
                      lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = pointed;
      }
      if (change_against_densities(lines, i)) {
        give_up(lines[i], "a change's sign against the densities");
      } else if (change_value_against_densities(lines, i)) {
        give_up(lines[i], "a change against the densities");
      }
      if (options_.check_glyphs && is_full_date(trim(lines[i].text)) &&
          glyph_left_of_line(page.native.get(), lines[i], left_limit(lines, i, page.rules))) {
        if (const std::string whole = date_with_its_left_glyph(page, lines, i); !whole.empty()) {
          note_decision("a date read again with the glyph left of it", lines[i].text,
                        lines[i].box[0].x, lines[i].box[0].y);
          lines[i].text = whole;
        } else {
          give_up(lines[i], "a glyph left of the date that its text lacks");
        }
      } else if (const std::string first = first_token(lines[i].text);
                 options_.check_glyphs && first.size() < trim(lines[i].text).size() &&
                 is_full_date(first) &&
                 glyph_left_of_line(page.native.get(), lines[i],
                                    left_limit(lines, i, page.rules))) {
        // So does a header line's that leads it ("1-28-2024 16:50:21" right of "Measured:",
        // its first 1 dropped: 2024-01-28 for the exam's 11-28-2024). The rest stays.
        note_decision("a glyph left of the line's date that its text lacks", lines[i].text,
                      lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text.replace(lines[i].text.find(first), first.size(), unreadable_text);
      }
    }
    // A trend row's two changes at odds with each other and the row before (one of the three
    // misread): both are left unreadable, all told before any is.
    std::vector<std::size_t> at_odds;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (changes_against_each_other(lines, i)) at_odds.push_back(i);
    }
    for (std::size_t i : at_odds) give_up(lines[i], "trend changes against each other");
    // A percentage left unreadable takes the ones below it with it: the risk lookup would
    // otherwise take the next percentage (the hip fracture risk for the major one). So does
    // any fracture's risk left unreadable, its "%" lost ("20.1" beside "Major Osteoporotic
    // Fracture", its digits in doubt).
    // (One read too unsurely to be kept is dropped, and as good as unreadable.)
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text.ends_with('%') && lines[i].confidence < 0.1 &&
          is_number(trim(lines[i].text)) && after_a_fracture(lines, i)) {
        give_up(lines[i], "a percentage too unsure to keep");
      } else if (lines[i].text == unreadable_text && after_a_fracture(lines, i)) {
        given_up_percents_.push_back(lines[i].box);
      }
    }
    for (std::size_t k = 0; k < given_up_percents_.size(); ++k) {
      for (std::size_t i : percents_below(lines, given_up_percents_[k])) {
        give_up(lines[i], "percentage below an unreadable one");
      }
    }
    // What every reading and repair left neither a clean number nor unreadable, in a column
    // of numbers or right of one, is given up last: a density left so may yet be told by its
    // row's BMC over its area.
    // (Save a density's "0." read as one round letter, "O882".)
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!looks_like_damaged_number(lines[i].text) || in_unused_column(lines, i) ||
          !(in_number_column(lines, i) || follows_a_number(lines, i))) {
        continue;
      }
      if (const std::string density = zero_led_density_text(std::string(trim(lines[i].text)));
          !density.empty()) {
        note_decision("a density's 0 and point read as a round letter", lines[i].text,
                      lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = density;
      } else {
        give_up(lines[i], "a damaged number in a number column");
      }
    }
    // A cell of a number column, or a whole date, that every reading left unsure below the
    // confidence at which a line counts at all ("-LI" for -1.1 at 0.0) is unreadable in its
    // place: dropped, its row would take the score of the row above, a trend the next row's
    // date. (Not a chart's tick, its mark after it: "LO-".) So is a short one of letters or
    // digits right of a number in its row: a short trend's change ("LO" for -1.0%, its column
    // two cells long), dropped, gave its row's density for the change. (A speck read as a mark,
    // ":", is none.)
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string text(trim(lines[i].text));
      const bool short_word =
          text.size() <= 6 && std::any_of(text.begin(), text.end(), [](unsigned char c) {
            return std::isalnum(c) != 0;
          });
      if (lines[i].confidence < 0.1 && text != unreadable_text && !text.ends_with('-') &&
          (in_number_column(lines, i) || is_full_date(text) ||
           (short_word && follows_a_number(lines, i)))) {
        give_up(lines[i], "a cell too unsure to count");
      }
    }
    give_up_dual_cells_their_column_denies(lines);
    read_dual_rows_by_their_column(lines);
    densities_by_bmc_over_area(lines);
    if (options_.check_glyphs) give_up_one_ink_read_two_ways(page.native.get(), lines);
    repair_neck_labels(lines);
    drop_lone_vertebra_guesses(lines);
    if (options_.reread_labels) reread_broken_titles(page, lines);
    sort_reading_order(lines);
    return lines;
  }

 private:
  static ocr_point centre_of(const ocr_line& line) {
    return {(line.box[0].x + line.box[2].x) / 2, (line.box[0].y + line.box[2].y) / 2};
  }

  // A two-sided table's score whose value its column's other rows deny, where they allow the
  // value with a serif partner of one of its digits ("+0.5" for +0.3 beside a right side of
  // +0.1 and a mean of +0.2): the digit is misread, though no reading doubted it (a plus-signed
  // cell has no second reading, and a small face's 3s touching their neighbours leave the
  // page no 3 to measure a 5 against). All are told before any is left unreadable.
  void give_up_dual_cells_their_column_denies(std::vector<ocr_line>& lines) {
    std::vector<std::size_t> denied;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string text(trim(lines[i].text));
      bool percent = false;
      // (Scores only: a density's mean and difference are worked out from the sides'
      // unrounded values, and stand up to three units off the shown ones.)
      if (number_decimals(text, &percent) != 1 || percent) continue;
      const std::vector<std::string> values = dual_row_values(lines, i);
      const double read = std::strtod(text.c_str(), nullptr);
      if (values.empty() || std::any_of(values.begin(), values.end(), [&](const auto& v) {
            return std::abs(std::strtod(v.c_str(), nullptr) - read) < 1e-6;
          })) {
        continue;
      }
      if (std::any_of(values.begin(), values.end(), [&](const auto& v) {
            return serif_partners_apart(digits_of(v), digits_of(text));
          })) {
        denied.push_back(i);
      }
    }
    for (std::size_t i : denied) {
      give_up(lines[i], "a two-sided table's score its column denies, a serif partner allowed");
    }
  }

  // A density is its row's BMC over its area, where the table shows both. One the two deny,
  // where they allow it with a serif partner of one of its digits ("0.745" for 0.743, beside
  // 46.84 g over 63.04 cm²), is that partner: no reading doubted it, a small serif face's 3
  // read as a 5. One left unreadable is the one of its readings (or their partners) the two
  // allow, where they allow one alone. Neither where the area or BMC read with a partner
  // digit would allow another (the face misreads them too). One they deny with no partner
  // allowed stays as read: the area or the BMC, read once, may be the misread one.
  void densities_by_bmc_over_area(std::vector<ocr_line>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string text(trim(lines[i].text));
      bool percent = false;
      const bool unreadable = text == unreadable_text;
      if (!unreadable && (number_decimals(text, &percent) != 3 || percent)) continue;
      std::vector<std::string> readings;
      if (unreadable) {
        // (A reading whose point was lost after its leading 0, "0750", is 0.750.)
        for (const std::string& r : readings_of_cell(lines, i)) {
          const std::string reading = number_look_alikes(std::string(trim(r)));
          const std::string density = zero_led_density_text(reading);
          readings.push_back(density.empty() ? reading : density);
        }
      } else {
        readings.push_back(text);
      }
      const std::string shown = density_by_bmc_over_area(lines, i, readings);
      if (shown.empty() || shown == text) continue;
      note_decision(("a density as its row's BMC over its area shows it: '" + shown + "'").c_str(),
                    text, lines[i].box[0].x, lines[i].box[0].y);
      lines[i].text = shown;
      lines[i].confidence = std::max(lines[i].confidence, 0.1);
    }
  }

  // A two-sided table's cell left unreadable ("-0.6" read "0.6" and "40.6", its minus merged
  // into the 0) whose column's other rows leave it few values: the one of them that two of
  // its readings (or its only one) read digit for digit, and none reads another of, is its
  // value. The sign is the column's. (A minus read as a 4 before a value's digits reads them
  // too.)
  void read_dual_rows_by_their_column(std::vector<ocr_line>& lines) const {
    // (Digit look-alikes of a point-less serif 1 too: "-L7" for -1.7.)
    static const dxa::regex number_like(R"(^[-0-9.,%OoQD@lILi|\[\]]+$)");
    const auto digits_read = [](const std::string& reading) {
      std::string text = number_look_alikes(reading);
      if (!number_like.search(text)) return std::string();
      for (char& c : text) {
        if (c == 'L' || c == 'l' || c == 'I' || c == 'i' || c == '|') c = '1';
      }
      return digits_of(text);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // (A cell read with a stray mark, "-1,.2", is no number either.)
      const std::string text(trim(lines[i].text));
      if (is_number(text) || (text != unreadable_text && digits_read(text).empty())) continue;
      const std::vector<std::string> values = dual_row_values(lines, i);
      if (values.empty()) continue;
      std::vector<std::string> readings;
      if (text != unreadable_text) readings.push_back(text);
      const std::vector<std::string> doubted = readings_of_cell(lines, i);
      readings.insert(readings.end(), doubted.begin(), doubted.end());
      std::vector<std::string> read;
      long supports = 0;
      for (const std::string& v : values) {
        const std::string digits = digits_of(v);
        const long n = std::count_if(readings.begin(), readings.end(), [&](const std::string& r) {
          const std::string got = digits_read(r);
          return got == digits || (starts_with_minus(v) && got == "4" + digits);
        });
        if (n > 0) {
          read.push_back(v);
          supports = n;
        }
      }
      // Every reading may misread a serif 3 as a 5 alike ("-1.3" read "-1.5" thrice, the
      // glyphs doubting it): a value the column allows a partner digit from the one read is
      // not told apart by them.
      const bool partner_allowed =
          read.size() == 1 && std::any_of(values.begin(), values.end(), [&](const auto& v) {
            return serif_partners_apart(digits_of(v), digits_of(read.front()));
          });
      if (read.size() == 1 && !partner_allowed &&
          (supports >= 2 || supports == static_cast<long>(readings.size()))) {
        note_decision("a two-sided table's cell as its column and a reading show it",
                      read.front(), lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = read.front();
      }
    }
  }

  // Number cells whose ink is the same are one text. Where they were read with other digits,
  // each may be the misread one: the page pass read two of eight "2.5"s in a column as "2.9",
  // surely, where the whitelisted readings read every one so, and the six others were left
  // unreadable. The cells read stand only where they agree and more than two thirds of the
  // cells' first readings (the page pass's, for one left unreadable) read them so; else all
  // are unreadable. (Digits alone: a minus sign may lie outside a cell's box, and other rules
  // see to signs. A reading of another digit count tells nothing here.)
  void give_up_one_ink_read_two_ways(PIX* gray, std::vector<ocr_line>& lines) {
    const auto digits_read = [](const std::string& text) {
      const std::string t = number_look_alikes(std::string(trim(text)));
      return is_number(t) ? digits_of(t) : std::string();
    };
    std::vector<std::size_t> cells;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text == unreadable_text || !digits_read(lines[i].text).empty()) {
        cells.push_back(i);
      }
    }
    for (const std::vector<std::size_t>& group : lines_alike_in_ink(gray, lines, cells)) {
      std::vector<std::string> read;
      for (const std::size_t i : group) {
        const std::string d = digits_read(lines[i].text);
        if (!d.empty() && std::find(read.begin(), read.end(), d) == read.end()) read.push_back(d);
      }
      if (read.empty()) continue;
      std::size_t agree = 0, other = 0;
      for (const std::size_t i : group) {
        std::string d = digits_read(lines[i].text);
        if (lines[i].text == unreadable_text) {
          // (One given up for the digits the page's glyphs showed is read as they show it.)
          const std::vector<std::string> readings = readings_of_cell(lines, i);
          const std::string shown = glyphs_shown_of_cell(lines, i);
          d = !shown.empty()      ? shown
              : readings.empty() ? std::string()
                                 : digits_read(readings.front());
        }
        if (d == read.front()) {
          ++agree;
        } else if (d.size() == read.front().size()) {
          ++other;
        }
      }
      if (read.size() == 1 && agree > 2 * other) {
        // A cell given up for the digits its glyphs showed, those its like cells read, sign
        // and all, is what they read.
        std::string standing;
        bool one_text = true;
        for (const std::size_t i : group) {
          if (lines[i].text == unreadable_text) continue;
          one_text = one_text && (standing.empty() || standing == lines[i].text);
          standing = lines[i].text;
        }
        if (!one_text) standing.clear();
        for (const std::size_t i : group) {
          const std::string shown = glyphs_shown_of_cell(lines, i);
          const std::vector<std::string> readings = readings_of_cell(lines, i);
          if (lines[i].text != unreadable_text || shown != read.front() || readings.empty()) {
            continue;
          }
          const std::string restored = with_glyph_chars(readings.front(), shown);
          if (restored != standing) continue;
          note_decision("a cell as its like cells and its glyphs read it", restored,
                        lines[i].box[0].x, lines[i].box[0].y);
          lines[i].text = restored;
        }
        continue;
      }
      for (const std::size_t i : group) {
        if (lines[i].text != unreadable_text) give_up(lines[i], "one ink read two ways");
      }
    }
  }

  // A hip table's "Neck" misread by a letter ("Nek" in a bold face) leaves the page naming no
  // hip, and its "Total" row makes it a spine's. Where the hip's own rows stand in the word's
  // column ("Troch", "Inter", "Ward's") and no line names the neck, the word is the neck's.
  void repair_neck_labels(std::vector<ocr_line>& lines) const {
    static const dxa::regex neck(R"((?i)\bneck\b)");
    static const dxa::regex hip_row(R"(^(?:Troch|Inter|Ward['\x{2019}]?s)$)");
    if (std::any_of(lines.begin(), lines.end(),
                    [](const ocr_line& l) { return neck.search(l.text); })) {
      return;
    }
    // Letters one edit from "Neck": one changed, lost or added.
    const auto one_edit = [](const std::string& text) {
      const std::string want = "neck";
      std::string t;
      for (unsigned char c : text) {
        if (std::isalpha(c) == 0) return false;
        t += static_cast<char>(std::tolower(c));
      }
      if (t == want || t.size() + 1 < want.size() || t.size() > want.size() + 1) return false;
      std::size_t a = 0, b = 0, edits = 0;
      while (a < t.size() && b < want.size()) {
        if (t[a] == want[b]) {
          ++a, ++b;
          continue;
        }
        if (++edits > 1) return false;
        if (t.size() > want.size()) {
          ++a;
        } else if (t.size() < want.size()) {
          ++b;
        } else {
          ++a, ++b;
        }
      }
      return edits + (t.size() - a) + (want.size() - b) == 1;
    };
    for (ocr_line& l : lines) {
      const std::string text(trim(l.text));
      if (text.empty() || text[0] != 'N' || !one_edit(text)) continue;
      const double h = std::max(1.0, l.box[2].y - l.box[0].y);
      const bool in_hip_column = std::any_of(lines.begin(), lines.end(), [&](const ocr_line& o) {
        return hip_row.search(trim(o.text)) && std::abs(o.box[0].x - l.box[0].x) < 1.5 * h &&
               o.box[0].y > l.box[0].y && o.box[0].y - l.box[0].y < 8 * h;
      });
      if (!in_hip_column) continue;
      note_decision("a hip table's neck label misread by a letter", l.text, l.box[0].x,
                    l.box[0].y);
      l.text = "Neck";
    }
  }

  // A vertebra label read with little confidence and no other spine label in its column is
  // a guess at a bone image's edge (a region box's corner read "L4"). Kept, it names the
  // spine first on a hip page, and the page's hip results are reported as the spine's.
  // A spine table or image has its labels one under another, which keeps them.
  void drop_lone_vertebra_guesses(std::vector<ocr_line>& lines) const {
    std::vector<std::size_t> lone;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].confidence < 0.5 && lumbar_label_pattern().search(trim(lines[i].text)) &&
          !among_lumbar_labels(lines, i)) {
        lone.push_back(i);
      }
    }
    for (auto i = lone.rbegin(); i != lone.rend(); ++i) {
      note_decision("a lone vertebra label read with little confidence dropped",
                    lines[*i].text, lines[*i].box[0].x, lines[*i].box[0].y);
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*i));
    }
  }

  // A page that names no body part ("Neck", "Radius", "L1"...) is taken for a spine's by its
  // "Total" row alone. A table's title in bold on a dark strip may come out of the page pass
  // in pieces of a letter or two ("Ri", "t R", "1i" for "Right Radius"), and a forearm page
  // is then reported as a spine's. On such a page each row of two pieces or more, side by
  // side, is read again as one line; a reading that names a body part replaces them.
  void reread_broken_titles(const prepared_page& page, std::vector<ocr_line>& lines) {
    static const dxa::regex body_part(
        R"((?i)\b(?:neck|radius|forearm|femur|hip|spine|axial|lumbar|L[1-5])\b)");
    if (std::any_of(lines.begin(), lines.end(),
                    [](const ocr_line& l) { return body_part.search(l.text); })) {
      return;
    }
    // A piece is a line of short words ("Ri I t R" for "Right Radius", one line of four).
    const auto piece = [](const std::string& text) {
      std::size_t ink = 0;
      bool letter = false;
      for (unsigned char c : text) {
        ink = std::isspace(c) != 0 ? 0 : ink + 1;
        letter = letter || std::isalpha(c) != 0;
        if (ink > 3) return false;
      }
      return letter;
    };
    const auto words = [](const std::string& text) {
      std::size_t n = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        n += std::isspace(static_cast<unsigned char>(text[i])) == 0 &&
             (i == 0 || std::isspace(static_cast<unsigned char>(text[i - 1])) != 0);
      }
      return n;
    };
    const auto height = [](const ocr_line& l) { return std::max(1.0, l.box[2].y - l.box[0].y); };
    // Grows `into`'s box over the row's pieces' boxes.
    const auto span = [&](ocr_line& into, const std::vector<std::size_t>& row) {
      for (std::size_t k : row) {
        into.box[0].y = std::min(into.box[0].y, lines[k].box[0].y);
        into.box[2].x = std::max(into.box[2].x, lines[k].box[2].x);
        into.box[2].y = std::max(into.box[2].y, lines[k].box[2].y);
      }
      into.box[1] = {into.box[2].x, into.box[0].y};
      into.box[3] = {into.box[0].x, into.box[2].y};
    };
    std::vector<bool> used(lines.size(), false);
    std::vector<std::vector<std::size_t>> rows;
    std::vector<reread_job> jobs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (used[i] || !piece(lines[i].text)) continue;
      std::vector<std::size_t> row{i};
      for (;;) {
        const ocr_line& last = lines[row.back()];
        const double h = height(last), cy = (last.box[0].y + last.box[2].y) / 2;
        std::size_t next = lines.size();
        for (std::size_t k = 0; k < lines.size(); ++k) {
          const ocr_line& n = lines[k];
          const double gap = n.box[0].x - last.box[2].x;
          if (used[k] || k == row.back() || !piece(n.text) || gap < -1 || gap > 1.5 * h ||
              std::abs((n.box[0].y + n.box[2].y) / 2 - cy) > 0.4 * h ||
              (next < lines.size() && n.box[0].x >= lines[next].box[0].x)) {
            continue;
          }
          next = k;
        }
        if (next == lines.size() ||
            std::find(row.begin(), row.end(), next) != row.end()) {
          break;
        }
        row.push_back(next);
      }
      std::size_t pieces = 0;
      for (std::size_t k : row) pieces += words(lines[k].text);
      if (pieces < 2) continue;
      ocr_line whole = lines[row.front()];
      for (std::size_t k : row) used[k] = true;
      span(whole, row);
      // (The pieces' boxes may miss the title's last letters: the crop runs on past them, up
      // to the next word of its row.)
      const double h = height(whole);
      double right = whole.box[2].x + 3 * h;
      for (const ocr_line& n : lines) {
        if (n.box[0].x >= whole.box[2].x && n.box[0].y < whole.box[2].y &&
            n.box[2].y > whole.box[0].y) {
          right = std::min(right, n.box[0].x - 2);
        }
      }
      whole.box[2].x = std::max(whole.box[2].x, right);
      whole.box[1] = {whole.box[2].x, whole.box[0].y};
      whole.box[3] = {whole.box[0].x, whole.box[2].y};
      if (auto job = crop_job(page, whole, rows.size(), whole.box[0].x - 0.5 * h, false)) {
        jobs.push_back(*job);
        rows.push_back(std::move(row));
      }
    }
    if (jobs.empty()) return;
    std::vector<reread_result> results(jobs.size());
    read_strip(page, jobs, results, 1.0, "strip_titles.png", false, false);
    std::vector<std::size_t> dropped;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const std::string text(trim(results[r].text));
      if (!results[r].found || !body_part.search(text)) continue;
      ocr_line& first = lines[rows[r].front()];
      note_decision(("a title in pieces read again: '" + text + "'").c_str(), first.text,
                    first.box[0].x, first.box[0].y);
      first.text = text;
      first.confidence = std::max(results[r].confidence, 0.1);
      span(first, rows[r]);
      dropped.insert(dropped.end(), rows[r].begin() + 1, rows[r].end());
    }
    std::sort(dropped.rbegin(), dropped.rend());
    for (std::size_t k : dropped) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(k));
  }

  // Both readings lost a point or a digit where the column's other cells agree on their
  // decimals. Such a cell is read again at two larger scales; a reading with the column's
  // shape replaces it, else it is unreadable rather than silently wrong. A percentage left
  // unreadable takes its column with it: the risk value would otherwise be taken from the
  // next percentage (the hip risk for the major one).
  // A number whose point no reading shows, in a column whose numbers all have `decimals`: the
  // point goes where they have it ("-13" is "-1.3"), as the value rules would put it. The
  // text is then as the table shows it, for a value cell the extraction matches as text (a
  // forearm's "-1.3" taken for the "1/3" row's label) as for any other. A text with no more
  // digits than that ("-1" for "-1.1") lost a digit, and is left as it is.
  void put_point_back(ocr_line& line, const misshapen_number& m) {
    static const dxa::regex pointless(R"(^([-+]?)([0-9]+)(%?)$)");
    const auto found = pointless.first(std::string(trim(line.text)));
    if (!found || m.decimals < 1) return;
    const std::string digits = found->groups[2].value_or("");
    const std::size_t whole = digits.size() - std::min<std::size_t>(digits.size(), m.decimals);
    if (whole == 0) return;
    note_decision("a lost point put back as the column shows it", line.text, line.box[0].x,
                  line.box[0].y);
    line.text = found->groups[1].value_or("") + digits.substr(0, whole) + "." +
                digits.substr(whole) + found->groups[3].value_or("");
  }

  static bool four_after_minus_made_up(const std::string& reading, const std::string& text) {
    return starts_with_minus(reading) && digits_of(reading).starts_with('4') &&
           !digits_of(text).starts_with('4');
  }

  void reread_misshapen(const prepared_page& page, std::vector<ocr_line>& lines) {
    const std::vector<misshapen_number> cells = find_misshapen_numbers(lines);
    if (cells.empty()) return;
    std::vector<reread_job> jobs;
    std::vector<std::size_t> cell_of;
    if (options_.reread_numbers) {
      const std::vector<reread_job> all = plan_rereads(page, lines);
      for (std::size_t c = 0; c < cells.size(); ++c) {
        for (const reread_job& job : all) {
          if (job.line == cells[c].line && job.numeric) {
            jobs.push_back(job);
            cell_of.push_back(c);
          }
        }
      }
    }
    std::vector<bool> fixed(cells.size(), false);
    for (double zoom : {1.5, 2.5}) {
      if (jobs.empty()) break;
      std::vector<reread_result> results(jobs.size());
      read_strip(page, jobs, results, zoom, zoom < 2 ? "strip3.png" : "strip4.png");
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        const misshapen_number& m = cells[cell_of[k]];
        bool percent = false;
        if (fixed[cell_of[k]] || !results[k].found) continue;
        if (number_decimals(results[k].text, &percent) == m.decimals && percent == m.percent &&
            starts_with_minus(results[k].text) == starts_with_minus(lines[m.line].text) &&
            (!m.point_lost || digits_of(results[k].text) == digits_of(lines[m.line].text)) &&
            // (Nor a 4 after the minus where the text has none: a minus joined to a 0 reads
            // as one, "-4.1" for a "-1" whose "0." was lost, and no ink check follows.)
            !four_after_minus_made_up(results[k].text, lines[m.line].text) &&
            // (A made-up digit is the last: the reading is the text without it. Another
            // reading, "-0.5" for "-0.35", is a 3 misread again.)
            (!m.digit_made_up ||
             digits_of(results[k].text) + digits_of(lines[m.line].text).back() ==
                 digits_of(lines[m.line].text))) {
          take(results[k], lines[m.line]);
          lines[m.line].confidence = std::max(lines[m.line].confidence, 0.1);
          fixed[cell_of[k]] = true;
        }
      }
    }
    // (Not a patient's age under a weight of one decimal, nor a chart's tick, nor a cell
    // whose neighbours are another table's: a percentage above a column of scores.)
    const std::vector<bool> ticks = axis_ticks(lines);
    bool put_back = false;
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (!fixed[c] && cells[c].point_lost && !ticks[cells[c].line] &&
          !is_patient_detail(lines, cells[c].line) &&
          under_one_header(lines, cells[c].line, cells[c].column)) {
        put_point_back(lines[cells[c].line], cells[c]);
        put_back = true;
      }
      if (fixed[c] || cells[c].point_lost) continue;
      // (A fracture risk that lost its point, "132%" above "1.6%", gets it back from the
      // page's other risks once its ink is checked, after this.)
      if (cells[c].percent && !risk_with_its_point(lines, cells[c].line).empty()) continue;
      std::vector<std::size_t> blank{cells[c].line};
      if (cells[c].percent) blank.insert(blank.end(), cells[c].column.begin(), cells[c].column.end());
      for (std::size_t i : blank) {
        give_up(lines[i], "misshapen");
        lines[i].confidence = std::max(lines[i].confidence, 0.1);
      }
    }
    // A column that lost most of its points ("+11", "+19" above "+1.0"): the cells given
    // theirs back lend them to the ones further out, as far as the column runs.
    for (int round = 0; put_back && round < 8; ++round) {
      put_back = false;
      for (const misshapen_number& m : find_misshapen_numbers(lines)) {
        if (m.point_lost && !ticks[m.line] && !is_patient_detail(lines, m.line) &&
            under_one_header(lines, m.line, m.column)) {
          const std::string before = lines[m.line].text;
          put_point_back(lines[m.line], m);
          put_back = put_back || lines[m.line].text != before;
        }
      }
    }
  }

  std::vector<ocr_word> read_words(const prepared_page& page) {
    api_.SetPageSegMode(static_cast<tesseract::PageSegMode>(options_.page_seg_mode));
    api_.SetImage(page.image.get());
    api_.SetSourceResolution(300);
    if (api_.Recognize(nullptr) != 0) {
      throw std::runtime_error("OCR engine failed to recognise the page");
    }
    return words_recognised(page.scale, 0, 0);
  }

  // The words of the last recognition, in capture pixels: its image's pixels at `scale` per
  // capture pixel, the image's corner at (x0, y0) of the recognition image.
  std::vector<ocr_word> words_recognised(double scale, l_int32 x0, l_int32 y0) {
    std::vector<ocr_word> words;
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (!it) return words;
    const auto level = tesseract::RIL_WORD;
    do {
      if (it->Empty(level)) continue;
      std::unique_ptr<char[]> text(it->GetUTF8Text(level));
      int l = 0, t = 0, r = 0, b = 0;
      if (!text || !it->BoundingBox(level, &l, &t, &r, &b)) continue;
      words.push_back(ocr_word{(l + x0) / scale, (t + y0) / scale, (r + x0) / scale,
                               (b + y0) / scale, text.get(), it->Confidence(level)});
    } while (it->Next(level));
    return words;
  }

  // A table's two-line header whose lines the page pass took for one ("BMD" over "(g/cm²)",
  // "Young-Adult" over "T-Score", set close): its words come out garbled, twice as tall as a
  // line, and with them every column's name, so that a row's cells are taken for the wrong
  // columns. Such words, side by side, are read again as one block of their own, which
  // parts the two lines (lines set closer still: each line alone). The new words take the
  // garbled words' place, save where a word the page pass read within the block stands;
  // only where the block reads two lines, a table's header word among the new words, and
  // those surely.
  void reread_merged_header_lines(const prepared_page& page, std::vector<ocr_word>& words) {
    const double h = page.text_height;
    if (h <= 0) return;
    auto two_lines_tall = [&](const ocr_word& w) { return w.bottom - w.top >= 2.0 * h; };
    auto merged = [&](const ocr_word& w) { return w.confidence < 60 && two_lines_tall(w); };
    std::vector<bool> done(words.size(), false), replaced(words.size(), false);
    std::vector<ocr_word> added;
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (done[k] || !merged(words[k])) continue;
      // The band: every such word beside this one, and every word as tall of letters alone
      // that starts on its first line, however sure (a confident "Young-Adult" is
      // "Young-Adult" over "T-Score" read short). (Not a number, nor a word that starts
      // lower: some pages box every word of a row as tall as two lines.)
      std::vector<std::size_t> garbled;
      const double first_line = words[k].top;
      double left = words[k].left, top = words[k].top, right = words[k].right;
      double bottom = words[k].bottom;
      auto header_word_as_tall = [&](const ocr_word& w) {
        return two_lines_tall(w) && std::abs(w.top - first_line) <= 0.5 * h &&
               std::none_of(w.text.begin(), w.text.end(),
                            [](unsigned char c) { return std::isdigit(c) != 0; });
      };
      for (std::size_t j = 0; j < words.size(); ++j) {
        const ocr_word& w = words[j];
        const double overlap = std::min(bottom, w.bottom) - std::max(top, w.top);
        if (done[j] || !(merged(w) || header_word_as_tall(w)) ||
            overlap < 0.5 * (w.bottom - w.top)) {
          continue;
        }
        done[j] = true;
        garbled.push_back(j);
        left = std::min(left, w.left);
        right = std::max(right, w.right);
        top = std::min(top, w.top);
        bottom = std::max(bottom, w.bottom);
      }
      // (With the words it cuts through or touches, whole: a cut word reads as no word, and
      // "-Matched" beside the garbled "Age" over "Z-s" is the rest of its cell.)
      for (bool grown = true; grown;) {
        grown = false;
        for (const ocr_word& w : words) {
          const double overlap = std::min(bottom, w.bottom) - std::max(top, w.top);
          if (overlap < 0.5 * (w.bottom - w.top) || w.right <= left - 0.5 * h ||
              w.left >= right + 0.5 * h ||
              (w.left >= left && w.right <= right)) {
            continue;
          }
          left = std::min(left, w.left);
          right = std::max(right, w.right);
          grown = true;
        }
      }
      left -= 0.5 * h;
      right += 0.5 * h;
      top -= 0.2 * h;
      bottom += 0.2 * h;
      // The page pass's words within the band that stand: every one not garbled.
      auto standing = [&](const ocr_word& n) {
        const double cx = (n.left + n.right) / 2, cy = (n.top + n.bottom) / 2;
        for (std::size_t j = 0; j < words.size(); ++j) {
          const ocr_word& w = words[j];
          if (std::find(garbled.begin(), garbled.end(), j) == garbled.end() && cx >= w.left &&
              cx <= w.right && cy >= w.top && cy <= w.bottom) {
            return true;
          }
        }
        return false;
      };
      auto new_words = [&](const std::vector<ocr_word>& block) -> std::vector<ocr_word> {
        // (Words read with little confidence are the ink's leavings and left out, save a
        // header word, "Z-score", or one garbled, "I-score", which is read again alone as any
        // such. A word read surely yet as tall as the two lines is their ink read as one
        // still, "Previous" over the "Change vs" above it: the block is not parted.)
        std::vector<ocr_word> out, garbled_headers;
        std::size_t fresh = 0;
        bool two_lines = false;
        std::optional<double> first_centre;
        for (const ocr_word& w : block) {
          if (w.confidence >= 50) {
            if (two_lines_tall(w)) return {};
            const double centre = (w.top + w.bottom) / 2;
            if (!first_centre) first_centre = centre;
            two_lines = two_lines || std::abs(centre - *first_centre) >= 0.8 * h;
          }
          if (standing(w)) continue;
          ++fresh;
          // (A number is no header's: the page pass's reading of a cell stands.)
          if (looks_numeric(w.text)) continue;
          if (w.confidence >= 50) {
            out.push_back(w);
          } else if (holds_table_word(w.text) || may_be_header_word(line_of(w))) {
            garbled_headers.push_back(w);
          }
        }
        if (out.empty() || 2 * (out.size() + garbled_headers.size()) < fresh) return {};
        double sum = 0;
        bool table_word = false;
        for (const ocr_word& w : out) {
          sum += w.confidence;
          table_word = table_word || holds_table_word(w.text);
        }
        if (!two_lines || !table_word || sum < 75 * static_cast<double>(out.size())) return {};
        out.insert(out.end(), garbled_headers.begin(), garbled_headers.end());
        return out;
      };
      std::vector<ocr_word> found = new_words(
          read_block(page, left, top, right, bottom, tesseract::PSM_SINGLE_BLOCK));
      if (found.empty()) {
        // Lines set closer still read as one in a block too: each is read alone, parted at
        // the row of least ink between them.
        const double cut = least_ink_row(page, left, top, right, bottom);
        std::vector<ocr_word> block =
            read_block(page, left, top, right, cut, tesseract::PSM_SINGLE_LINE);
        const std::vector<ocr_word> lower =
            read_block(page, left, cut, right, bottom, tesseract::PSM_SINGLE_LINE);
        block.insert(block.end(), lower.begin(), lower.end());
        found = new_words(block);
        if (found.empty()) continue;
      }
      note_decision("a header's two lines read as one, read again apart", words[k].text,
                    words[k].left, words[k].top);
      for (std::size_t j : garbled) replaced[j] = true;
      added.insert(added.end(), found.begin(), found.end());
    }
    if (added.empty()) return;
    std::vector<ocr_word> out;
    for (std::size_t j = 0; j < words.size(); ++j) {
      if (!replaced[j]) out.push_back(std::move(words[j]));
    }
    out.insert(out.end(), added.begin(), added.end());
    words = std::move(out);
  }

  // The row (capture pixels) of least ink in the middle half of a region of the recognition
  // image: where two lines set close part.
  static double least_ink_row(const prepared_page& page, double left, double top, double right,
                              double bottom) {
    PIX* image = page.image.get();
    const l_int32 width = pixGetWidth(image), height = pixGetHeight(image);
    const l_int32 x0 = std::clamp(static_cast<l_int32>(left * page.scale), 0, width);
    const l_int32 x1 = std::clamp(static_cast<l_int32>(right * page.scale), 0, width);
    const double span = (bottom - top) * page.scale;
    const l_int32 y0 = std::clamp(static_cast<l_int32>(top * page.scale + span / 4), 0, height);
    const l_int32 y1 =
        std::clamp(static_cast<l_int32>(top * page.scale + 3 * span / 4), 0, height);
    const l_uint32* data = pixGetData(image);
    const l_int32 wpl = pixGetWpl(image);
    l_int32 best = (y0 + y1) / 2;
    long least = -1;
    for (l_int32 y = y0; y < y1; ++y) {
      const l_uint32* row = data + static_cast<std::ptrdiff_t>(y) * wpl;
      long ink = 0;
      for (l_int32 x = x0; x < x1; ++x) ink += 255 - static_cast<int>(GET_DATA_BYTE(row, x));
      if (least < 0 || ink < least) {
        least = ink;
        best = y;
      }
    }
    return best / page.scale;
  }

  // The words of a region of the page (capture pixels), read in the given page mode.
  std::vector<ocr_word> read_block(const prepared_page& page, double left, double top,
                                   double right, double bottom, tesseract::PageSegMode mode) {
    const l_int32 width = pixGetWidth(page.image.get()), height = pixGetHeight(page.image.get());
    const l_int32 x0 = std::clamp(static_cast<l_int32>(left * page.scale), 0, width);
    const l_int32 y0 = std::clamp(static_cast<l_int32>(top * page.scale), 0, height);
    const l_int32 x1 = std::clamp(static_cast<l_int32>(std::ceil(right * page.scale)), 0, width);
    const l_int32 y1 =
        std::clamp(static_cast<l_int32>(std::ceil(bottom * page.scale)), 0, height);
    std::vector<ocr_word> out;
    if (x1 - x0 < 8 || y1 - y0 < 8) return out;
    BOX* box = boxCreate(x0, y0, x1 - x0, y1 - y0);
    pix_ptr crop(pixClipRectangle(page.image.get(), box, nullptr));
    boxDestroy(&box);
    if (!crop) return out;
    api_.SetPageSegMode(mode);
    api_.SetImage(crop.get());
    api_.SetSourceResolution(300);
    if (api_.Recognize(nullptr) != 0) return out;
    return words_recognised(page.scale, x0, y0);
  }

  struct reread_job {
    std::size_t line = 0;
    bool numeric = false;
    bool header = false;  // a garbled column header word: only a header word replaces it
    l_int32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // crop, native pixels (exclusive ends)
    double scale = 1;
    l_int32 px = 0, py = 0, pw = 0, ph = 0;  // where its scaled crop sits in the strip
  };

  struct reread_result {
    std::string text;
    double confidence = 0;
    double left = 0, top = 0, right = 0, bottom = 0;  // capture pixels
    bool found = false;
  };

  // Short cells that the page pass is known to garble are read again alone, each a small
  // crop scaled up and read as one line: numbers with a digits-only whitelist (the page pass
  // drops minus signs and decimal points), and doubtful short labels ("L1-L4", "L1"). All
  // crops go into one strip image, so the engine gets one image for the whole pass. When the
  // page pass and the re-read disagree on a number's digits, two more readings decide; when
  // they do not both agree with one of the two, the cell is left unreadable rather than
  // guessed.
  void reread_cells(const prepared_page& page, std::vector<ocr_line>& lines,
                    std::vector<reread_note>& notes) {
    std::vector<reread_job> jobs = plan_rereads(page, lines);
    if (jobs.empty()) return;
    std::vector<reread_result> results(jobs.size());
    {
      // Header words are often bold, and taller than the body text: the grid-line eraser may
      // take a stem for a rule, and the binarisation of the cell strip breaks their strokes
      // up. They are read grey and unerased, in a strip of their own.
      std::vector<reread_job> cells, headers;
      std::vector<std::size_t> cells_of, headers_of;
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        (jobs[k].header ? headers : cells).push_back(jobs[k]);
        (jobs[k].header ? headers_of : cells_of).push_back(k);
      }
      std::vector<reread_result> cell_results(cells.size()), header_results(headers.size());
      if (!cells.empty()) read_strip(page, cells, cell_results, 1.0, "strip.png");
      if (!headers.empty()) {
        read_strip(page, headers, header_results, 1.0, "strip_headers.png", false);
      }
      for (std::size_t i = 0; i < cells.size(); ++i) results[cells_of[i]] = cell_results[i];
      for (std::size_t i = 0; i < headers.size(); ++i) results[headers_of[i]] = header_results[i];
    }

    std::vector<reread_job> disputed;
    std::vector<std::size_t> disputed_of;
    std::vector<std::size_t> sixes_read_alike;  // numbers with a 6 both readings read alike
    static const dxa::regex paren_zero(R"(^[4A]\)\.([0-9]+)$)");
    std::optional<std::vector<glyph_mask>> early_glyphs;  // gathered when first needed
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const reread_job& job = jobs[k];
      ocr_line& line = lines[job.line];
      const reread_result& r = results[k];
      if (job.header) {
        if (r.found && holds_table_word(r.text)) take(r, line);
        continue;
      }
      if (!job.numeric) {
        // "+).8", re-read "+4).8": a plus sign merged into a 0, the engine splitting the two
        // into a bracket (and a 4). The ink tells, as for a minus merged into a 0.
        static const dxa::regex plus_paren_zero(R"(^\+[H4]?[)\]]\.([0-9])$)");
        if (const auto m = plus_paren_zero.first(line.text); m && options_.check_glyphs) {
          ocr_line as_four = line;
          as_four.text = "4." + m->groups[1].value_or("");
          if (!early_glyphs) early_glyphs = page_glyphs(page.native.get(), lines, {job.line});
          if (first_glyph_is_minus_zero(page.native.get(), as_four,
                                        left_limit(lines, job.line, page.rules), *early_glyphs,
                                        true)) {
            line.text = "+0." + m->groups[1].value_or("");
            notes[job.line].confirmed = true;
            note_decision("a plus sign merged into a 0", line.text, line.box[0].x,
                          line.box[0].y);
            continue;
          }
        }
        // A light serif 0, thin at its top and foot, read alone as two brackets ("().1",
        // "+().7"): the number is the re-read's where the page pass read its digits and sign
        // ("ol", "+07", "+0.7").
        static const dxa::regex bracket_zero(R"(^([-+]?)\(\)(\.[0-9]+)$)");
        if (const auto m = r.found ? bracket_zero.first(trim(r.text)) : std::nullopt) {
          const std::string number = *m->groups[1] + "0" + *m->groups[2];
          const std::string page_number = number_look_alikes(trim(line.text));
          if (digits_of(page_number) == digits_of(number) &&
              page_number.starts_with('+') == number.starts_with('+') &&
              starts_with_minus(page_number) == starts_with_minus(number)) {
            note_decision("a 0 read alone as brackets, the page pass reading its digits",
                          line.text, line.box[0].x, line.box[0].y);
            line.text = number;
            notes[job.line].confirmed = true;
            continue;
          }
        }
        // So where the page pass read the brackets ("-().2") and the re-read the digits, however
        // unsure, its sign lost ("0.2"): the number is the page pass's with its 0, its ink to
        // be checked as any number's.
        static const dxa::regex page_brackets(R"(^([-+]?)\(\)(\.[0-9]+)$)");
        if (const auto m = r.found ? page_brackets.first(trim(line.text)) : std::nullopt) {
          const std::string number = *m->groups[1] + "0" + *m->groups[2];
          if (is_number(std::string(trim(r.text))) && digits_of(r.text) == digits_of(number)) {
            note_decision("a 0 read as brackets, the re-read reading its digits", line.text,
                          line.box[0].x, line.box[0].y);
            line.text = number;
            continue;
          }
        }
        // A whole date the page pass read is the label re-read's to mend only as the page
        // pass misreads dates: a serif 3 read as a 5 ("5/23/2025" for 5/23/2023), or two
        // touching 1s read as one ("1/29/2017"). Binarised, the re-read makes other digits
        // too, surely: an Inter 5 a 9 ("9/15/2022" for 5/15/2022), a serif 5 a 2, or no date
        // at all ("S/6' 20122"). The dates' own readings vote on it below.
        bool date_kept = false;
        // (So too a date the page pass read in pieces: "08 /28 /2020".)
        std::string page_date(trim(line.text));
        std::erase(page_date, ' ');
        if (is_full_date(page_date)) {
          const std::string read_date(trim(r.text));
          const std::string page_digits = digits_of(page_date), read_digits = digits_of(read_date);
          const std::size_t apart = one_digit_apart(page_digits, read_digits);
          date_kept = !is_full_date(read_date) ||
                      (read_digits != page_digits && !one_digit_more(read_digits, page_digits) &&
                       !(apart != std::string::npos && page_digits[apart] == '5' &&
                         read_digits[apart] == '3'));
        }
        // A lumbar range the page pass read with look-alikes ("L112", "12-13") is no better
        // read as marks of no range ("ul", "nw"), however sure: a small serif face's label
        // read alone loses its hyphen and its Ls.
        static const dxa::regex lumbar_range(R"(^L[1-5]-L[1-5]$)");
        const bool range_lost = lumbar_range.search(repair_table_word(trim(line.text))) &&
                                !lumbar_range.search(repair_table_word(trim(r.text)));
        // Nor is a column header word better read as none ("\u00a3 \u00a3Z-score" re-read
        // "Z-acore"): the rows would take their Z-scores from another table's header.
        const bool header_lost = holds_table_word(line.text) && !holds_table_word(r.text);
        if (r.found && r.confidence > line.confidence && !date_kept && !range_lost &&
            !header_lost) {
          // "11" for 1.1, taken for a lumbar label, re-read "1]" or "-ll": 1s the ink may
          // show. (Its minus sign too, which the page pass may have lost: a re-read's that the
          // ink does not show leaves the sign in doubt.)
          static const dxa::regex ones_read(R"(^[-\x{2013}\x{2014}\x{2212}~]?[1lI|\]\[]{2,3}$)");
          const bool garbled = looks_like_garbled_number(r.text);
          const std::string ones = digits_of(number_look_alikes(r.text));
          std::optional<std::string> number;
          // (The page pass may have read them as letters too: "ll", re-read "-ll".)
          const std::string page_number = number_look_alikes(line.text);
          if ((garbled || ones_read.search(r.text)) && options_.check_glyphs &&
              (ones == "11" || ones == "111") && digits_of(page_number) == ones &&
              is_number(page_number) && ones_in_ink(page.native.get(), line) == ones.size()) {
            number = ones_of_column(lines, job.line, ones.size(), starts_with_minus(line.text));
          }
          bool touching = false;
          if (number) {
            ocr_line as_number = line;
            as_number.text = *number;
            check_number_glyphs(page.native.get(), as_number,
                                left_limit(lines, job.line, page.rules), &touching);
            number = as_number.text;
            if (starts_with_minus(r.text) && !starts_with_minus(*number)) number.reset();
          }
          if (number && !touching) {
            line.text = *number;
            notes[job.line].confirmed = true;
            note_decision("ones shown by their stems", line.text, line.box[0].x, line.box[0].y);
          } else if (garbled) {
            // Read alone, the "label" turns out a number with letters among its digits
            // ("Q.8SI" for 0.851): a number cell no reading can be trusted for.
            give_up(line, ("label re-read as a garbled number '" + r.text + "'").c_str());
          } else {
            take(r, line);
          }
        }
        continue;
      }
      // A cell parted at a missed grid line has no page-pass reading: its number stands only
      // where both whitelisted readings read it alike and the grey reading reads its digits and
      // sign.
      if (is_parted_cell(line)) {
        if (r.found && is_number(r.text) && r.confidence >= 0.5) {
          disputed.push_back(job);
          disputed_of.push_back(k);
        }
        continue;
      }
      // "-L5": a serif 1 whose foot touches the decimal point reads as an L. In a column of
      // scores, with the re-read seeing a 1 there ("-15", "15"), it is "-1.5". (Under a score
      // header too, where every cell of the column reads so and none is a clean number.)
      if (const auto m = serif_one_point().first(line.text);
          m && r.found &&
          digits_of(r.text) == digits_of(m->groups[1].value_or("")) + "1" +
                                   m->groups[2].value_or("") &&
          (in_score_column(lines, job.line) || number_column_decimals(lines, job.line) == 1 ||
           under_score_header(lines, job.line))) {
        line.text = m->groups[1].value_or("") + "1." + m->groups[2].value_or("");
        notes[job.line].confirmed = true;
        continue;
      }
      // "4).3": a minus sign merged into a 0, the engine splitting the two into a 4 (or an A)
      // and a bracket. The page's own 0s tell, as for "4.3".
      if (const auto m = paren_zero.first(line.text); m && options_.check_glyphs) {
        ocr_line as_four = line;
        as_four.text = "4." + m->groups[1].value_or("");
        if (!early_glyphs) early_glyphs = page_glyphs(page.native.get(), lines, {job.line});
        if (first_glyph_is_minus_zero(page.native.get(), as_four,
                                      left_limit(lines, job.line, page.rules), *early_glyphs)) {
          line.text = "-0." + m->groups[1].value_or("");
          notes[job.line].confirmed = true;
          continue;
        }
      }
      // Letters that stand for digits ("-l4", "Q.707": a 1, a dotted 0): the number they
      // make is the page pass's reading, to be confirmed as any other is.
      bool lettered = false;
      notes[job.line].ones_as_letters = ones_as_letters(lines, job.line);
      if ((looks_like_garbled_number(line.text) || notes[job.line].ones_as_letters) &&
          is_number(number_look_alikes(line.text))) {
        line.text = number_look_alikes(line.text);
        lettered = true;
      }
      // "-0).7": a 0 split into itself and a bracket before the point. Where the re-read reads
      // just the rest, however unsure (its minus sign lost, too, or a plus sign read as a 4,
      // which the whitelist lacks: "40.3" for "+0).3"), the number is in dispute: the further
      // readings decide.
      static const dxa::regex bracket_after_digit(R"(^([-+]?)([0-9])\)(\.[0-9]+)$)");
      if (const auto m = bracket_after_digit.first(line.text);
          m && r.found &&
          (r.text == *m->groups[1] + *m->groups[2] + *m->groups[3] ||
           r.text == *m->groups[2] + *m->groups[3] ||
           (*m->groups[1] == "+" && r.text == "4" + *m->groups[2] + *m->groups[3]))) {
        line.text = *m->groups[1] + *m->groups[2] + *m->groups[3];
        lettered = true;
      }
      const bool valid = r.found && is_number(r.text) && r.confidence >= 0.5;
      if (!valid) {
        // No clean second reading of a number made of letters: the third and grey readings
        // decide.
        // Nor of a number in a column of them that the page pass barely saw: dropped, it would
        // leave its row to take the neighbouring row's value.
        // Nor of one the page pass read with a stray mark among its digits ("1:1" for -1.1,
        // its sign lost too; "-4,.2", a mark before the point), or with nothing after its point
        // ("1." for -1.1), which the value rules would make a number of.
        static const dxa::regex mark_among_digits(
            R"([0-9][:;,'\x{00B7}][.,]?[0-9]|[0-9][.,]%?$)");
        // Nor where an unsure second reading shows a point the page pass read as a digit
        // ("-1.3" for "123"): the page pass is in doubt too.
        const bool point_as_digit = r.found && is_number(r.text) && is_number(line.text) &&
                                    r.text.find('.') != std::string::npos &&
                                    line.text.find('.') == std::string::npos &&
                                    one_digit_more(digits_of(line.text), digits_of(r.text));
        // (So is one of letters for digits that lost all after its point, "-L." for -1.1.)
        // (A percentage too, a risk or a short trend's change: a risk dropped would let the
        // risk lookup take the hip fracture's.)
        if (lettered || (line.confidence < 0.1 && is_number(line.text) &&
                         (in_number_column(lines, job.line) || line.text.ends_with('%'))) ||
            (!is_number(line.text) && mark_among_digits.search(line.text)) ||
            (looks_like_garbled_number(line.text) &&
             (line.text.ends_with('.') || line.text.ends_with(','))) ||
            point_as_digit) {
          disputed.push_back(job);
          disputed_of.push_back(k);
          continue;
        }
        // Letters among the digits and no clean second reading: nothing to trust.
        if (looks_like_garbled_number(line.text)) {
          give_up(line, ("garbled, re-read '" + r.text + "' at " +
                         std::to_string(r.confidence)).c_str());
        }
        continue;
      }
      // (A quote first is the page pass's minus sign: "\u201C3.2" re-read "3.2" is no 3.2. A
      // faint coloured score's short dash reads so, and binarised it is lost.)
      if (starts_with_minus(number_look_alikes(line.text)) != starts_with_minus(r.text)) {
        notes[job.line].sign_disputed = true;
      }
      if (digits_of(line.text) == digits_of(r.text) && !looks_like_garbled_number(line.text)) {
        take(r, line);
        notes[job.line].confirmed = true;
        if (line.text.find('6') != std::string::npos) sixes_read_alike.push_back(k);
      } else {
        disputed.push_back(job);
        disputed_of.push_back(k);
      }
    }
    if (disputed.empty()) return;
    // Two more readings decide: one binarised at another scale, and one grey at a third with
    // the whole model, as the page pass reads. The whitelisted readings share their mistakes
    // (a serif 5 read as a 9 at every scale): they alone outvoting the page pass is not
    // enough. A reading stands only when both agree with it.
    std::vector<reread_result> third(disputed.size()), fourth(disputed.size());
    std::optional<std::vector<glyph_mask>> glyphs;  // gathered when first needed
    std::vector<std::size_t> disputed_lines;
    for (const reread_job& job : disputed) disputed_lines.push_back(job.line);
    read_strip(page, disputed, third, 1.5, "strip2.png");
    read_strip(page, disputed, fourth, 0.75, "strip2_grey.png", false, false);
    // The grey reading, with the whole model, reads a minus sign as a quote now and then, as
    // the page pass does ("\u201C1.2" for -1.2): a number after one is signed.
    static const dxa::regex quote_sign(R"(^[\x{2018}-\x{201D}"'](?=[0-9]))");
    for (reread_result& r : fourth) {
      if (const auto m = quote_sign.first(r.text)) r.text.replace(0, m->end, "-");
    }
    for (std::size_t d = 0; d < disputed.size(); ++d) {
      ocr_line& line = lines[disputed[d].line];
      const reread_result& second = results[disputed_of[d]];
      // "41.2" by both whitelisted readings, "+12" by the grey one: a score's plus sign, which
      // the whitelist lacks, read as a 4 (no score reaches 10). The ink tells.
      static const dxa::regex four_then_number(R"(^4([0-9]\.[0-9]+)$)");
      // (The grey one may read the 4 as well as the plus sign: "4+1.4".)
      static const dxa::regex plus_then_digits(R"(^4?\+([0-9.]+)$)");
      const auto plus = fourth[d].found ? plus_then_digits.first(fourth[d].text) : std::nullopt;
      if (const auto m = four_then_number.first(second.text);
          m && third[d].found && third[d].text == second.text && plus &&
          digits_of(*plus->groups[1]) == digits_of(m->groups[1].value_or("")) &&
          (in_score_column(lines, disputed[d].line) ||
           under_score_header(lines, disputed[d].line)) &&
          options_.check_glyphs &&
          first_glyph_is_plus(page.native.get(), line,
                              left_limit(lines, disputed[d].line, page.rules))) {
        line.text = "+" + m->groups[1].value_or("");
        notes[disputed[d].line].confirmed = true;
        note_decision("a plus sign the whitelisted readings read as a 4", line.text,
                      line.box[0].x, line.box[0].y);
        continue;
      }
      if (is_parted_cell(line)) {
        // (The grey reading may read the grid line beside the cell as a bar.)
        auto unbarred = [](std::string text) {
          while (!text.empty() && (text.front() == '|' || text.front() == ' ')) text.erase(0, 1);
          while (!text.empty() && (text.back() == '|' || text.back() == ' ')) text.pop_back();
          return text;
        };
        // (It may lose the point, which the ink check after this puts back where it is.)
        const std::string grey = unbarred(fourth[d].text);
        if (third[d].found && third[d].text == second.text && fourth[d].found &&
            digits_of(grey) == digits_of(second.text) &&
            starts_with_minus(grey) == starts_with_minus(second.text) &&
            (grey == second.text || grey.find('.') == std::string::npos)) {
          note_decision("a parted cell, as its readings read it", second.text,
                        line.box[0].x, line.box[0].y);
          take(second, line);
          notes[disputed[d].line].confirmed = true;
        }
        continue;
      }
      // A whitelisted reading may drop a leading 0 (".959" for "0.959"), as it does at a
      // dotted or slashed 0. Where the page's own 0s show one there (and no 8 or 9), such a
      // reading agrees with the text that has it.
      auto drops_zero = [](const std::string& text, const std::string& reading) {
        const std::size_t zero = text.find("0.");
        return (zero == 0 || (zero == 1 && starts_with_minus(text))) &&
               reading == text.substr(0, zero) + text.substr(zero + 1);
      };
      // A whitelisted reading may take a "%" for a digit ("10.66" for "10.6%"), or for a
      // digit and itself ("6.06%" for "6.0%"): the rest is the text's.
      auto percent_as_digit = [](const std::string& text, const std::string& reading) {
        const std::size_t n = text.size();
        std::string_view r(reading);
        if (r.ends_with('%') && r.size() == n + 1) r.remove_suffix(1);
        return n >= 2 && text.back() == '%' && r.size() == n &&
               std::isdigit(static_cast<unsigned char>(r.back())) != 0 &&
               r.compare(0, n - 1, std::string_view(text).substr(0, n - 1)) == 0;
      };
      // "-L6" for -1.6 where the column tells no decimals (a change table's one row): both
      // whitelisted readings show the 1 and the point where the L is, and the grey reading
      // reads the L too.
      if (const auto m = serif_one_point().first(line.text)) {
        const std::string as_one =
            m->groups[1].value_or("") + "1." + m->groups[2].value_or("");
        if (second.text == as_one && third[d].found && third[d].text == as_one &&
            fourth[d].found && (fourth[d].text == line.text || fourth[d].text == as_one)) {
          note_decision("a serif 1 and its point, as both re-reads show", line.text,
                        line.box[0].x, line.box[0].y);
          line.text = as_one;
          notes[disputed[d].line].confirmed = true;
          continue;
        }
      }
      bool zero_shown = false;
      if (drops_zero(line.text, second.text) || drops_zero(line.text, third[d].text)) {
        if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, disputed_lines);
        zero_shown = true;
        for (char other : {'8', '9'}) {
          zero_shown = zero_shown && digit_by_page_glyphs(page.native.get(), line, 0, '0', other,
                                                          *glyphs) == '0';
        }
        note_decision(zero_shown ? "page glyphs show the dropped 0" : "dropped 0 not shown",
                      line.text, line.box[0].x, line.box[0].y);
      }
      // How many of the third and grey readings agree with a text on its digits.
      auto agreeing = [&](const std::string& text) {
        int n = 0;
        for (const reread_result* r : {&third[d], &fourth[d]}) {
          // The grey reading has letters to choose from: "-O.1" is its -0.1. (A comma for
          // the point is the point, as the value rules read it: "-4,2".)
          // (Its minus may come doubled, "-—0.2": one sign.)
          static const dxa::regex doubled_minus(R"(^[-\x{2013}\x{2014}\x{2212}]{2}(?=[0-9]))");
          const std::string votes = comma_as_point(
              r == &fourth[d] ? doubled_minus.replace_all(number_look_alikes(r->text), "-")
                              : r->text);
          n += r->found && ((is_number(votes) && digits_of(votes) == digits_of(text)) ||
                            (zero_shown && drops_zero(text, votes)));
        }
        return n;
      };
      auto agree = [&](const std::string& text) { return agreeing(text) == 2; };
      // The two split on one digit (a serif 5 that the whitelisted readings take for a 9, a
      // 6 for an 8): the page's own glyphs of the two digits may tell which the glyph is,
      // and the reading with it stands when one more reading agrees.
      char by_ink = 0;
      const std::string page_digits = digits_of(number_look_alikes(line.text));
      const std::string second_digits = digits_of(second.text);
      if (const std::size_t k = one_digit_apart(page_digits, second_digits);
          k != std::string::npos && is_number(second.text)) {
        ocr_line as_read = line;
        as_read.text = second.text;
        if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, disputed_lines);
        double distances[2] = {1, 1};
        by_ink = digit_by_page_glyphs(page.native.get(), as_read, k, page_digits[k],
                                      second_digits[k], *glyphs, distances);
        if (!options_.debug_prefix.empty()) {
          std::ofstream(options_.debug_prefix + "decisions.txt", std::ios::app)
              << "page glyphs " << page_digits[k] << " " << distances[0] << " "
              << second_digits[k] << " " << distances[1] << ": '" << (by_ink ? by_ink : '0')
              << "' at " << line.box[0].x << "," << line.box[0].y << "\n";
        }
        // (The page's 3s and 5s may be too like each other to tell, where the page pass reads
        // its 3s as 5s everywhere; a 3 still lacks a 5's stem.)
        const std::string split{page_digits[k], second_digits[k]};
        const std::string third_digits = digits_of(third[d].text);
        if (split == "68" && third_digits.size() == second_digits.size() &&
            third_digits[k] == '8') {
          eights_read_as_sixes_ = true;
        }
        if (!by_ink && (split == "35" || split == "53") &&
            three_by_the_pages_fives(page.native.get(), lines, disputed[d].line, as_read, k,
                                     *glyphs)) {
          by_ink = '3';
          note_decision("a 3 without the page's 5s' stem", line.text, line.box[0].x,
                        line.box[0].y);
        }
        if (by_ink) by_ink = by_ink == page_digits[k] ? 'p' : 's';
      }
      if (!options_.debug_prefix.empty()) {
        std::ofstream(options_.debug_prefix + "decisions.txt", std::ios::app)
            << "vote: page '" << line.text << "' reread '" << second.text << "' third '"
            << third[d].text << "' grey '" << fourth[d].text << "' at " << line.box[0].x
            << "," << line.box[0].y << "\n";
      }
      // The whitelisted readings both take a glyph for a 9 where the two readings with the
      // whole model see a 5 or a 0: a serif 5 and a narrow 0 read so under the digits-only
      // whitelist, never the other way round, on the tuning pages (41 such splits).
      bool whitelist_nine = false;
      if (const std::size_t k = one_digit_apart(page_digits, second_digits);
          k != std::string::npos && second_digits[k] == '9' &&
          (page_digits[k] == '5' || page_digits[k] == '0')) {
        const std::string third_digits = digits_of(third[d].text);
        const std::string grey_digits = digits_of(number_look_alikes(fourth[d].text));
        // (The third reading may take the number's other 5 for a 9 as well: "29.9%" and
        // "25.9%" for 25.5 %.)
        bool nines_for_fives = third_digits.size() == page_digits.size() && third_digits[k] == '9';
        for (std::size_t j = 0; nines_for_fives && j < page_digits.size(); ++j) {
          const bool nine =
              third_digits[j] == '9' && (page_digits[j] == '5' || page_digits[j] == '0');
          nines_for_fives = third_digits[j] == page_digits[j] || nine;
        }
        whitelist_nine = fourth[d].found && third[d].found && nines_for_fives &&
                         grey_digits == page_digits &&
                         starts_with_minus(third[d].text) == starts_with_minus(second.text);
      }
      // The page's glyphs showing the 9 against that: they may be 5s misread as 9s elsewhere
      // ("5.55" read "3.95"), one glyph vouching for the misread (24.9 for 24.5 %).
      if (whitelist_nine && by_ink == 's') {
        give_up(line, "a 9 the page's glyphs show, the whole model's readings a 5");
        continue;
      }
      // The page pass's first digit a 4 where the whitelisted reading has an unsigned 0: the
      // 4 may be a 0 with a minus sign merged into it ("4.3" for -0.3), which the re-reads lose.
      // The ink tells a merged sign; else the sign is not to be guessed.
      // (The 4 first in the text: "O.B45" for 0.845 has no 4 where the re-read's 0 stands.)
      if (!page_digits.empty() && page_digits[0] == '4' &&
          number_look_alikes(line.text).starts_with('4') && !second_digits.empty() &&
          second_digits[0] == '0' && !starts_with_minus(line.text) &&
          !starts_with_minus(second.text) && options_.check_glyphs) {
        ocr_line as_four = line;
        as_four.text = number_look_alikes(line.text);
        if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, disputed_lines);
        if (first_glyph_is_minus_zero(page.native.get(), as_four,
                                      left_limit(lines, disputed[d].line, page.rules),
                                      *glyphs) &&
            is_number("-" + second.text)) {
          take(second, line);
          line.text = "-" + line.text;
          notes[disputed[d].line].confirmed = true;
        } else if (const std::string signed_zero = zero_score_signed_by_its_percentage(
                       lines, disputed[d].line, std::string(trim(second.text)));
                   !signed_zero.empty()) {
          // (A serif face's sign merged so that the ink cannot part it: the row's percentage
          // of the mean tells it, "4.7" beside 92 % being -0.7.)
          note_decision("a 4 read as a 0, the sign as its row's percentage tells",
                        line.text, line.box[0].x, line.box[0].y);
          take(second, line);
          line.text = signed_zero;
          notes[disputed[d].line].confirmed = true;
        } else {
          give_up(line, "a 4 read as a 0: a sign may be merged into it");
        }
        continue;
      }
      // Serif 1s whose feet and point run together ("-1.1" as one blob): the whitelisted
      // readings lose a 1 in it, the whole model reads letters, one or two or three. With no
      // reading seeing another digit, the ink tells, showing as many upright stems as the page
      // pass read 1s and nothing else; the point goes where the column has it.
      const auto all_ones = [](const std::string& digits, std::size_t most) {
        return !digits.empty() && digits.size() <= most &&
               digits.find_first_not_of('1') == std::string::npos;
      };
      // (The grey reading's 1s are any of its look-alikes, an "i" too; a bracket after the
      // point it shows, "-1.)".)
      const auto grey_ones = [](const std::string& text) {
        static const dxa::regex ones(R"(^[-\x{2013}\x{2014}\x{2212}~]?([1lIi|]{1,3})$)");
        static const dxa::regex pointed(
            R"(^[-\x{2013}\x{2014}\x{2212}~]?([1lIi|]{1,2}\.[1lIi|\])]{1,2})$)");
        const auto m = ones.first(text);
        const auto p = m ? std::nullopt : pointed.first(text);
        return m ? m->groups[1].value_or("").size()
                 : p ? p->groups[1].value_or("").size() - 1 : std::size_t{0};
      };
      // (So where the page pass read the 1s as digits, its point lost, and the grey reading
      // read them as letters: "-11" beside "-ll" for -1.1.)
      const bool grey_letters =
          fourth[d].text.find_first_of("lIi|") != std::string::npos &&
          line.text.find('.') == std::string::npos;
      // (Or where both whitelisted readings show the point after the first 1 and lose the 1
      // after it, "-1." twice, the page pass and the grey reading "-11".)
      const bool point_seen = second.text.ends_with('.') && third[d].text.ends_with('.') &&
                              line.text.find('.') == std::string::npos;
      // (Or where the page pass and the re-read read them alike, point and all, the third
      // reading losing a 1 and the grey one reading letters: "-.1" and "-1l.l" for -1.1.)
      const bool read_alike = second.text == line.text && line.text.find('.') != std::string::npos;
      // (A whitelisted reading may keep the sign alone: "-" beside "-11", "-1" and "-1l".)
      const auto ones_or_sign = [&](const std::string& text) {
        const std::string digits = digits_of(text);
        return all_ones(digits, page_digits.size()) ||
               (digits.empty() && starts_with_minus(text) && starts_with_minus(line.text));
      };
      if ((notes[disputed[d].line].ones_as_letters || grey_letters || point_seen ||
           read_alike) &&
          options_.check_glyphs &&
          all_ones(page_digits, 3) && ones_or_sign(second.text) &&
          ones_or_sign(third[d].text) &&
          grey_ones(fourth[d].text) > 0 &&
          ones_in_ink(page.native.get(), line) == page_digits.size()) {
        // (A sign the page pass lost stands where every other reading shows it; one that
        // some show and some do not is not to be guessed.)
        const int minus = starts_with_minus(second.text) + starts_with_minus(third[d].text) +
                          starts_with_minus(fourth[d].text);
        const bool negative = starts_with_minus(line.text) || minus == 3;
        if (negative || minus == 0) {
          std::optional<std::string> ones =
              ones_of_column(lines, disputed[d].line, page_digits.size(), negative);
          // (A short trend's column, its other cells' points lost too, does not tell yet: the
          // 1s stand, and the point goes back where the column's cells get theirs.)
          if (!ones && grey_letters) {
            ones = std::string(negative ? "-" : "") + page_digits;
            notes[disputed[d].line].point_pending = true;
          }
          if (ones) {
            line.text = *ones;
            notes[disputed[d].line].confirmed = true;
            note_decision("ones shown by their stems", line.text, line.box[0].x, line.box[0].y);
            continue;
          }
        } else if (const std::optional<std::string> ones =
                       ones_of_column(lines, disputed[d].line, page_digits.size(), false)) {
          // The readings split on a sign the page pass lost: it stands where the ink shows it,
          // apart from the 1s ("11", re-read "-1" twice and "i", for -1.1). Else it is not to
          // be guessed.
          ocr_line as_ones = line;
          as_ones.text = *ones;
          bool touching = false;
          check_number_glyphs(page.native.get(), as_ones,
                              left_limit(lines, disputed[d].line, page.rules), &touching);
          if (!touching && starts_with_minus(as_ones.text)) {
            line.text = as_ones.text;
            notes[disputed[d].line].confirmed = true;
            note_decision("ones shown by their stems, the sign by its ink", line.text,
                          line.box[0].x, line.box[0].y);
            continue;
          }
        }
      }
      // The whitelisted readings lost digits ("1", "-" for "-2.1") where the grey reading
      // reads just what the page pass did: the ink, showing each digit as the page's own, its
      // sign and point and nothing else, confirms the two.
      // (The grey reading may read a serif 1 as a letter and lose the point, "-l4" for -1.4;
      // one whitelisted reading may lose just the sign and the point, "14", the other a digit.)
      const auto fewer_digits = [&](const std::string& text) {
        return digits_of(text).size() < page_digits.size();
      };
      const auto no_other_digit = [&](const std::string& text) {
        const std::string digits = digits_of(text);
        std::size_t at = 0;
        for (char c : page_digits) at += at < digits.size() && digits[at] == c;
        return at == digits.size();
      };
      const bool grey_reads_it =
          fourth[d].found &&
          (fourth[d].text == line.text ||
           (digits_of(number_look_alikes(fourth[d].text)) == page_digits &&
            starts_with_minus(fourth[d].text) == starts_with_minus(line.text)));
      const bool whitelisted_lost =
          (fewer_digits(second.text) && fewer_digits(third[d].text)) ||
          (no_other_digit(second.text) && no_other_digit(third[d].text) &&
           (fewer_digits(second.text) || fewer_digits(third[d].text)));
      const bool grey_and_ink = options_.check_glyphs && grey_reads_it && is_number(line.text) &&
                                whitelisted_lost && [&] {
                                  if (!glyphs) {
                                    glyphs = page_glyphs(page.native.get(), lines, disputed_lines);
                                  }
                                  return ink_confirms_number(
                                      page.native.get(), line,
                                      left_limit(lines, disputed[d].line, page.rules),
                                      disputed[d].line, *glyphs);
                                }();
      if (grey_and_ink) {
        note_decision("the grey reading and the ink confirm the page pass", line.text,
                      line.box[0].x, line.box[0].y);
      }
      // A risk that the page pass and the grey reading read alike as 100 % or more, its point
      // and all ("144.8%": a serif 1 touching its 4, read as "14" and the 4 again), both
      // whitelisted readings alike under it, a digit fewer and the rest in order ("14.8%"):
      // theirs. (Not one whose point the page pass lost: "116%" for 11.6 %, the grey reading
      // "11.6%" and the whitelisted ones "1.6%", two serif 1s touching read as one.)
      const bool risk_digit_read_twice = [&] {
        static const dxa::regex percentage(R"(^([0-9]+\.[0-9])%$)");
        const auto p = percentage.first(std::string(trim(line.text)));
        const auto r = percentage.first(std::string(trim(second.text)));
        return p && r && std::stod(p->groups[1].value_or("0")) >= 100 &&
               std::stod(r->groups[1].value_or("0")) < 100 && third[d].found &&
               third[d].text == second.text && fourth[d].found &&
               trim(fourth[d].text) == trim(line.text) &&
               digits_of(second.text).size() + 1 == page_digits.size() &&
               no_other_digit(second.text) && in_risk_row(lines, disputed[d].line);
      }();
      if (risk_digit_read_twice) {
        note_decision("a risk of 100 % or more, the whitelisted readings under it", line.text,
                      line.box[0].x, line.box[0].y);
      }
      if (is_number(second.text) && !whitelist_nine && !grey_and_ink &&
          (agree(second.text) || (by_ink == 's' && agreeing(second.text) >= 1) ||
           risk_digit_read_twice)) {
        take(second, line);
        notes[disputed[d].line].confirmed = true;
      } else if ((agree(line.text) || (by_ink == 'p' && agreeing(line.text) >= 1) ||
                  grey_and_ink || whitelist_nine ||
                  // (Both whitelisted readings took the "%" for a digit, "10.66" for "10.6%",
                  // where the grey reading reads the page pass's text.)
                  (percent_as_digit(line.text, second.text) &&
                   percent_as_digit(line.text, third[d].text) && fourth[d].found &&
                   fourth[d].text == line.text) ||
                  // (Or the re-read read two decimals, "26.05%" or "29.05%" for "26.6%" and
                  // "29.6%", which no such percentage has, and the third reading two too or a
                  // part of the text, ".6%": on the screens measured before, 32 such splits,
                  // each the page pass's.)
                  (fourth[d].found && fourth[d].text == line.text &&
                   one_decimal_percent().search(line.text) &&
                   two_decimals().search(second.text) && third[d].found &&
                   (two_decimals().search(third[d].text) ||
                    (!third[d].text.empty() &&
                     line.text.find(third[d].text) != std::string::npos))) ||
                  // (The page pass and the re-read read it alike, sign and all; the re-read
                  // was unsure, and one more reading agrees, none reading another number.)
                  (second.text == line.text && agreeing(line.text) >= 1 &&
                   !(fourth[d].found && is_number(number_look_alikes(fourth[d].text)) &&
                     digits_of(number_look_alikes(fourth[d].text)) != digits_of(line.text)) &&
                   !(third[d].found && is_number(third[d].text) &&
                     digits_of(third[d].text) != digits_of(line.text) &&
                     !(zero_shown && drops_zero(line.text, third[d].text)))) ||
                  (zero_shown && drops_zero(line.text, second.text) && agreeing(line.text) >= 1) ||
                  // (Both whitelisted readings dropped the leading 0 that both readings with
                  // the whole model read: nothing read another digit there.)
                  (drops_zero(line.text, second.text) && drops_zero(line.text, third[d].text) &&
                   fourth[d].found && number_look_alikes(fourth[d].text) == line.text) ||
                  // (A density the grey reading reads as the page pass did and the third
                  // reading so but for its leading 0, ".654", the re-read another: "0.084".)
                  (line.text.size() == 5 && drops_zero(line.text, third[d].text) &&
                   fourth[d].found && number_look_alikes(fourth[d].text) == line.text)) &&
                 !looks_like_garbled_number(line.text)) {
        notes[disputed[d].line].confirmed = true;  // the page pass stands
      } else if (const std::string grey = number_look_alikes(fourth[d].text);
                 fourth[d].found && is_number(grey) && starts_with_minus(grey) &&
                 !starts_with_minus(line.text) && grey.substr(1) == line.text &&
                 drops_zero(grey, second.text) && drops_zero(grey, third[d].text)) {
        // A minus sign the page pass lost before a leading 0 that both whitelisted readings
        // dropped ("0.2", "-.2", "-.2"), the grey reading showing both ("-0.2"): every re-read
        // shows the sign, and none another digit.
        note_decision("the sign the re-reads show, the 0 the grey reading shows", line.text,
                      line.box[0].x, line.box[0].y);
        line.text = grey;
        notes[disputed[d].line].confirmed = true;
      } else if (fourth[d].found && third[d].found && is_number(second.text) &&
                 number_look_alikes(fourth[d].text) == second.text &&
                 digits_of(line.text) == digits_of(second.text) && is_number(line.text) &&
                 !(starts_with_minus(line.text) && !starts_with_minus(second.text)) &&
                 ((third[d].text.size() < second.text.size() &&
                   second.text.starts_with(third[d].text) && !third[d].text.empty()) ||
                  drops_zero(second.text, third[d].text))) {
        // The re-read and the grey reading read it alike, sign and all ("-0.7"), the page pass
        // its digits ("0.7", its thin minus lost) and the third reading a part of it ("-0")
        // or it with its leading 0 dropped ("-.7"): no reading reads another digit.
        note_decision("the re-read and the grey reading alike, the others a part of it",
                      line.text, line.box[0].x, line.box[0].y);
        take(second, line);
        notes[disputed[d].line].confirmed = true;
      } else if (const std::string zero = zero_led_density(
                     {line.text, second.text, third[d].text, number_look_alikes(fourth[d].text)});
                 !zero.empty()) {
        note_decision("a density the readings lead with a 0 or a digit none leads with",
                      line.text, line.box[0].x, line.box[0].y);
        line.text = zero;
        notes[disputed[d].line].confirmed = true;
      } else if (const std::string score = zero_led_score(
                     {line.text, second.text, third[d].text, number_look_alikes(fourth[d].text)});
                 !score.empty() && (in_score_column(lines, disputed[d].line) ||
                                    under_score_header(lines, disputed[d].line))) {
        note_decision("a score the readings lead with a 0 or two digits no score leads with",
                      line.text, line.box[0].x, line.box[0].y);
        line.text = score;
        notes[disputed[d].line].confirmed = true;
      } else if (fourth[d].found && number_look_alikes(fourth[d].text) == line.text &&
                 densities_show_change(lines, disputed[d].line, line.text)) {
        // A trend change the whitelisted readings lost a digit of ("-4." for -4.1, a plain
        // stroke of a 1), which the grey reading reads as the page pass did ("-4.]") and the
        // densities beside it show.
        note_decision("a change two readings and the densities agree on", line.text,
                      line.box[0].x, line.box[0].y);
        notes[disputed[d].line].confirmed = true;
      } else if (std::string shown; fourth[d].found && options_.check_glyphs &&
                 number_look_alikes(fourth[d].text) == second.text && is_number(second.text) &&
                 [&] {
                   // (A minus sign both lost is added where the ink shows it.)
                   if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, disputed_lines);
                   ocr_line as_read = line;
                   as_read.text = second.text;
                   bool touching = false;
                   const double limit = left_limit(lines, disputed[d].line, page.rules);
                   check_number_glyphs(page.native.get(), as_read, limit, &touching);
                   if (touching || !ink_confirms_number(page.native.get(), as_read, limit,
                                                        disputed[d].line, *glyphs)) {
                     return false;
                   }
                   shown = as_read.text;
                   return true;
                 }()) {
        // The re-read and the grey reading agree where the page pass read a digit more
        // ("2.55" for -2.5, the third reading "2.9"), and the ink shows just their number.
        note_decision(("the number two readings and the ink agree on: '" + shown + "'").c_str(),
                      line.text, line.box[0].x, line.box[0].y);
        line.text = shown;
        notes[disputed[d].line].confirmed = true;
      } else if (const std::string whole = whole_of_partial_readings(
                     {line.text, second.text, third[d].text, number_look_alikes(fourth[d].text)});
                 !whole.empty() && options_.check_glyphs && [&] {
                   if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, disputed_lines);
                   ocr_line as_whole = line;
                   as_whole.text = whole;
                   return ink_confirms_number(page.native.get(), as_whole,
                                              left_limit(lines, disputed[d].line, page.rules),
                                              disputed[d].line, *glyphs);
                 }()) {
        // Each reading lost a part of one number that one reads whole ("27", "-2.", "-2." and
        // "-2.7"), and the ink shows just it.
        note_decision("the whole number the readings each read a part of", line.text,
                      line.box[0].x, line.box[0].y);
        line.text = whole;
        notes[disputed[d].line].confirmed = true;
      } else if (const std::string ones =
                     options_.check_glyphs && third[d].found && fourth[d].found &&
                             second.text == third[d].text &&
                             after_a_fracture(lines, disputed[d].line)
                         ? risk_ones_touching(page.native.get(), line, second.text,
                                              fourth[d].text)
                         : std::string();
                 !ones.empty()) {
        note_decision("a risk's 1s touching, two readings and the stems agreeing", line.text,
                      line.box[0].x, line.box[0].y);
        take(second, line);
        notes[disputed[d].line].confirmed = true;
      } else if (const std::string pointed = point_read_as_a_zero(
                     line.text, second.text, third[d].found ? third[d].text : "",
                     fourth[d].found ? fourth[d].text : "");
                 !pointed.empty()) {
        note_decision("a point the page pass and the grey reading read as a 0", line.text,
                      line.box[0].x, line.box[0].y);
        take(pointed == second.text ? second : third[d], line);
        notes[disputed[d].line].confirmed = true;
      } else if ([&] {
                   // Every reading a density led by a digit none has, the rest alike ("8.660",
                   // "6.660": a slashed 0): the glyph's ink is told below, as for a density
                   // read so alike.
                   for (const std::string& t : {line.text, second.text, third[d].text,
                                                number_look_alikes(fourth[d].text)}) {
                     if (!is_impossible_density(t) || t.substr(1) != line.text.substr(1)) {
                       return false;
                     }
                   }
                   return third[d].found && fourth[d].found;
                 }()) {
        note_decision("a density every reading leads with a digit none has", line.text,
                      line.box[0].x, line.box[0].y);
      } else if (const std::string one = options_.check_glyphs && third[d].found
                                             ? score_with_its_last_one(line.text, second.text,
                                                                       third[d].text,
                                                                       fourth[d].text)
                                             : std::string();
                 !one.empty() &&
                 (in_score_column(lines, disputed[d].line) ||
                  under_score_header(lines, disputed[d].line)) &&
                 [&] {
                   ocr_line as_one = line;
                   as_one.text = one;
                   return last_glyph_is_a_one(page.native.get(), as_one);
                 }()) {
        note_decision("a score's last 1 the whitelisted readings dropped, its stem shown",
                      line.text, line.box[0].x, line.box[0].y);
        line.text = one;
        notes[disputed[d].line].confirmed = true;
      } else {
        give_up(line, "readings disagree");
        doubted_.back().readings.insert(doubted_.back().readings.end(),
                                        {second.text, third[d].text, fourth[d].text});
      }
      // A minus sign that a further reading shows and the reading taken lacks ("1.1", the
      // grey reading "-11"): only the ink can settle it, below.
      if (line.text != unreadable_text && !starts_with_minus(line.text) &&
          ((third[d].found && starts_with_minus(third[d].text)) ||
           (fourth[d].found && starts_with_minus(fourth[d].text)))) {
        notes[disputed[d].line].sign_disputed = true;
      }
    }
    if (eights_read_as_sixes_) recheck_sixes(page, lines, jobs, sixes_read_alike);
  }

  // On a page whose 8s the page pass reads as 6s (the vote showed it), the whitelisted re-read
  // may read some so too: "0.641" twice for 0.841 in a small serif face, whose 6 closes its
  // hook as an 8 its top. The numbers with a 6 that the two read alike are read by the two
  // further readings as well. Where both read an 8 for a 6 (and all else alike), the 8 stands:
  // they read the page's true 6s as 6s. Where they read other digits (another of its 8s as a 6
  // aside), the number is unreadable.
  void recheck_sixes(const prepared_page& page, std::vector<ocr_line>& lines,
                     const std::vector<reread_job>& jobs, const std::vector<std::size_t>& which) {
    if (which.empty()) return;
    std::vector<reread_job> again;
    for (std::size_t k : which) again.push_back(jobs[k]);
    std::vector<reread_result> third(again.size()), grey(again.size());
    read_strip(page, again, third, 1.5, "strip_sixes.png");
    read_strip(page, again, grey, 0.75, "strip_sixes_grey.png", false, false);
    const auto digits_read = [](const reread_result& r) {
      const std::string text = comma_as_point(number_look_alikes(r.text));
      return r.found && is_number(text) ? digits_of(text) : std::string();
    };
    for (std::size_t d = 0; d < again.size(); ++d) {
      ocr_line& line = lines[again[d].line];
      const std::string digits = digits_of(line.text);
      const std::string a = digits_read(third[d]), b = digits_read(grey[d]);
      // (A reading that makes another of its 8s a 6, the page's misread, says nothing against
      // its 6s: "0.662" for "0.682".)
      const auto alike = [&](const std::string& r) {
        if (r.size() != digits.size()) return false;
        for (std::size_t k = 0; k < r.size(); ++k) {
          if (r[k] != digits[k] && !(digits[k] == '8' && r[k] == '6')) return false;
        }
        return true;
      };
      if (alike(a) && alike(b)) continue;
      bool eights = a == b && a.size() == digits.size() && a != digits;
      for (std::size_t k = 0; eights && k < digits.size(); ++k) {
        eights = a[k] == digits[k] || (digits[k] == '6' && a[k] == '8');
      }
      if (eights) {
        note_decision("a 6 both further readings read as an 8, the page's 8s read as 6s",
                      line.text, line.box[0].x, line.box[0].y);
        line.text = with_glyph_chars(line.text, a);
      } else {
        give_up(line, "a 6 on a page whose 8s read as 6s, the further readings other digits");
      }
    }
  }

  // Reads every job's crop of one strip (scaled `zoom` times the usual re-read size).
  // `whitelist`: numbers are read with the digits-only whitelist (off: with the whole model).
  void read_strip(const prepared_page& page, std::vector<reread_job> jobs,
                  std::vector<reread_result>& results, double zoom, const char* debug_name,
                  bool binarise = true, bool whitelist = true,
                  const char* number_chars = "0123456789-.%", bool darken_small = false) {
    for (reread_job& job : jobs) job.scale = std::clamp(job.scale * zoom, 2.0, 10.0);
    pix_ptr strip = build_strip(page, jobs, binarise, darken_small);
    if (!options_.debug_prefix.empty() && options_.debug_images) {
      pixWrite((options_.debug_prefix + debug_name).c_str(), strip.get(), IFF_PNG);
    }
    api_.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    api_.SetImage(strip.get());
    api_.SetSourceResolution(300);
    for (bool numeric : {true, false}) {
      api_.SetVariable("tessedit_char_whitelist", numeric && whitelist ? number_chars : "");
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        const reread_job& job = jobs[k];
        if (job.numeric != numeric) continue;
        api_.SetRectangle(job.px, job.py, job.pw, job.ph);
        if (api_.Recognize(nullptr) != 0) continue;
        results[k] = read_result(job);
      }
    }
    api_.SetVariable("tessedit_char_whitelist", "");
  }

  std::vector<reread_job> plan_rereads(const prepared_page& page,
                                       const std::vector<ocr_line>& lines) const {
    std::vector<reread_job> jobs;
    const std::vector<bool> ticks = axis_ticks(lines);
    std::optional<std::vector<glyph_mask>> glyphs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ocr_line& line = lines[i];
      // Cells of columns that no result is read from (a Hologic table's area, BMC and
      // percentages) are not worth a second reading: half its numbers, and much of the time;
      // nor are a chart's tick labels, nor the patient's height, weight, age or ID.
      const bool numeric = options_.reread_numbers &&
                           (looks_numeric(line.text) || looks_like_garbled_number(line.text) ||
                            ones_as_letters(lines, i) || is_parted_cell(line)) &&
                           !may_be_lumbar_label(line.text, line.confidence) &&
                           !in_unused_column(lines, i) && !ticks[i] &&
                           !is_patient_detail(lines, i);
      const bool header = options_.reread_labels && !numeric && may_be_header_word(line);
      const bool label = options_.reread_labels && !numeric && !header &&
                         (doubtful_label(line) || may_be_lumbar_label(line.text, line.confidence));
      // (A "1/3" label read or repaired with some confidence is what it is: a re-read can
      // only garble it.)
      if ((!numeric && !label && !header) || (line.text == "1/3" && line.confidence >= 0.1)) {
        continue;
      }
      // A confident number whose ink shows just what it says (each digit like the page's own,
      // its sign and point where the text has them) needs no second reading.
      if (numeric && options_.check_glyphs && line.confidence >= 0.9) {
        if (!glyphs) glyphs = page_glyphs(page.native.get(), lines, {});
        if (ink_confirms_number(page.native.get(), line, left_limit(lines, i, page.rules), i,
                                *glyphs)) {
          continue;
        }
      }
      // Marks with no letter, digit or percent sign (chart specks read as "'" or ".") are no
      // label. (A "(%)" header marks a column whose values are no result: it is read again.)
      if (label && std::none_of(line.text.begin(), line.text.end(), [](unsigned char c) {
            return std::isalnum(c) != 0 || c == '%';
          })) {
        continue;
      }
      const double left = line.box[0].x, h = line.box[2].y - line.box[0].y;
      // Widen to the left, where a dropped minus sign sits, but never into the next cell.
      const double crop_left = std::min(
          left, std::max(left - (numeric ? 0.9 : 0.3) * h, left_limit(lines, i, page.rules)));
      if (auto job = crop_job(page, line, i, crop_left, numeric)) {
        job->header = header;
        jobs.push_back(*job);
      }
    }
    return jobs;
  }

  // The re-read of line `i`: its box from `crop_left`, two pixels more on the other sides,
  // scaled to the re-read height; none when the crop is too small.
  static std::optional<reread_job> crop_job(const prepared_page& page, const ocr_line& line,
                                            std::size_t i, double crop_left, bool numeric) {
    const l_int32 width = pixGetWidth(page.native.get());
    const l_int32 height = pixGetHeight(page.native.get());
    reread_job job;
    job.line = i;
    job.numeric = numeric;
    job.x0 = std::clamp(static_cast<l_int32>(std::floor(crop_left)), 0, width);
    job.x1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].x + 2)), 0, width);
    job.y0 = std::clamp(static_cast<l_int32>(std::floor(line.box[0].y - 2)), 0, height);
    job.y1 = std::clamp(static_cast<l_int32>(std::ceil(line.box[2].y + 2)), 0, height);
    if (job.x1 - job.x0 < 2 || job.y1 - job.y0 < 2) return std::nullopt;
    job.scale =
        std::clamp(reread_height / std::max(1.0, line.box[2].y - line.box[0].y), 2.0, 8.0);
    return job;
  }

  // A cell in coloured text on a light ground (a flagged score in orange) has no ink dark
  // enough for the strip's fixed binarisation, which keeps its digits but loses a thin minus
  // sign. Such a crop's range is stretched to black on white first; a crop with dark ink is
  // left as it is.
  static void stretch_faint_ink(PIX* crop) {
    l_int32 darkest = 0, lightest = 0;
    if (pixGetExtremeValue(crop, 1, L_SELECT_MIN, nullptr, nullptr, nullptr, &darkest) != 0 ||
        pixGetExtremeValue(crop, 1, L_SELECT_MAX, nullptr, nullptr, nullptr, &lightest) != 0) {
      return;
    }
    if (darkest < faint_text_level || lightest - darkest < 40) return;
    pixGammaTRC(crop, crop, 1.0, darkest, lightest);
  }

  pix_ptr build_strip(const prepared_page& page, std::vector<reread_job>& jobs, bool binarise,
                      bool darken_small = false) const {
    constexpr l_int32 small_text_height = 9;  // capture pixels: a face of about 11 px
    constexpr l_int32 pad = 16;
    std::vector<pix_ptr> crops;
    l_int32 strip_w = 0, strip_h = pad;
    for (reread_job& job : jobs) {
      BOX* box = boxCreate(job.x0, job.y0, job.x1 - job.x0, job.y1 - job.y0);
      pix_ptr crop(pixClipRectangle(binarise ? page.native.get() : page.unruled.get(), box,
                                    nullptr));
      boxDestroy(&box);
      if (!crop) throw std::runtime_error("OCR re-read: cannot crop a cell");
      if (binarise) stretch_faint_ink(crop.get());
      pix_ptr scaled(pixScaleGrayLI(crop.get(), static_cast<l_float32>(job.scale),
                                    static_cast<l_float32>(job.scale)));
      if (!scaled) throw std::runtime_error("OCR re-read: cannot scale a cell");
      // (A small face's thin strokes are lighter than the threshold after scaling: a date's
      // "05/12/2022" at 8 px broke into "0S/1 2/2022". Such a crop's ink is darkened, so that
      // what is lighter than 215 of 255 is ink.)
      if (binarise && darken_small && job.y1 - job.y0 - 4 <= small_text_height) {
        pixGammaTRC(scaled.get(), scaled.get(), 1.0, 120, 255);
      }
      job.px = pad;
      job.py = strip_h;
      job.pw = pixGetWidth(scaled.get());
      job.ph = pixGetHeight(scaled.get());
      strip_w = std::max(strip_w, job.pw + 2 * pad);
      strip_h += job.ph + pad;
      crops.push_back(std::move(scaled));
    }
    pix_ptr strip(pixCreate(strip_w, strip_h, 8));
    if (!strip) throw std::bad_alloc();
    pixSetAllGray(strip.get(), 255);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      pixRasterop(strip.get(), jobs[k].px, jobs[k].py, jobs[k].pw, jobs[k].ph, PIX_SRC,
                  crops[k].get(), 0, 0);
    }
    // Rectangles get a margin of white around the crop: Tesseract reads a line that touches
    // the rectangle's edge badly.
    for (reread_job& job : jobs) {
      job.px -= pad / 2;
      job.py -= pad / 2;
      job.pw += pad;
      job.ph += pad;
    }
    if (!binarise) return strip;
    // Binarised: measured better than grey for these single-line reads.
    pix_ptr binary(pixThresholdToBinary(strip.get(), 170));
    if (!binary) throw std::runtime_error("OCR re-read: cannot binarise the cells");
    return binary;
  }

  reread_result read_result(const reread_job& job) {
    reread_result out;
    std::unique_ptr<tesseract::ResultIterator> it(api_.GetIterator());
    if (!it) return out;
    double conf_sum = 0;
    int count = 0;
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    const auto level = tesseract::RIL_WORD;
    do {
      if (it->Empty(level)) continue;
      std::unique_ptr<char[]> word(it->GetUTF8Text(level));
      int wl = 0, wt = 0, wr = 0, wb = 0;
      if (!word || !it->BoundingBox(level, &wl, &wt, &wr, &wb)) continue;
      // Numbers are one token: "- 1.8" is the minus sign read as a word of its own.
      if (!out.text.empty() && !job.numeric) out.text += ' ';
      out.text += word.get();
      conf_sum += it->Confidence(level);
      ++count;
      l = std::min(l, job.x0 + (wl - job.px - 8) / job.scale);
      r = std::max(r, job.x0 + (wr - job.px - 8) / job.scale);
      t = std::min(t, job.y0 + (wt - job.py - 8) / job.scale);
      b = std::max(b, job.y0 + (wb - job.py - 8) / job.scale);
    } while (it->Next(level));
    if (count == 0) return out;
    out.confidence = conf_sum / count / 100.0;
    out.left = l;
    out.top = t;
    out.right = r;
    out.bottom = b;
    out.found = true;
    return out;
  }

  // Every reading of a number may share one mistake (a dotted 0 read as an 8 by all of them).
  // Each digit of a number cell whose value is used is measured against the page's own
  // glyphs; one that clearly shows another digit leaves the cell unreadable.
  // A plus-signed number is measured by its digits alone, its sign's ink out of its box (the
  // checks know no plus: a serif 3 read as a 5 in "+0.3" stood, once), and given its sign
  // back after.
  void check_digits_against_page(PIX* gray, std::vector<ocr_line>& lines) {
    std::vector<std::optional<ocr_line>> plus_signed(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (auto bare = digits_after_a_plus(gray, lines[i])) {
        plus_signed[i] = lines[i];
        lines[i] = std::move(*bare);
      }
    }
    check_unsigned_digits_against_page(gray, lines);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!plus_signed[i]) continue;
      const ocr_line checked = lines[i];
      lines[i] = *plus_signed[i];
      lines[i].text = checked.text == unreadable_text ? checked.text : "+" + checked.text;
      lines[i].confidence = std::max(lines[i].confidence, checked.confidence);
    }
  }

  void check_unsigned_digits_against_page(PIX* gray, std::vector<ocr_line>& lines) {
    std::vector<std::size_t> numbers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (is_number(lines[i].text) && !in_unused_column(lines, i)) numbers.push_back(i);
    }
    if (numbers.empty()) return;
    const std::vector<glyph_mask> glyphs = page_glyphs(gray, lines, {});
    const std::vector<std::size_t> stemless =
        fives_without_the_pages_stem(gray, lines, numbers, glyphs);
    // Cells of the same ink vouch for nothing: six "2.5"s all read "2.9" would make each
    // other's 5 the page's 9. Each is measured against the glyphs of the page's other texts,
    // those of a serif 3 read as a 5 (below) aside.
    const std::vector<std::vector<std::size_t>> alike = lines_alike_in_ink(gray, lines, numbers);
    const auto glyphs_beside = [&](std::size_t i) {
      std::vector<std::size_t> aside = stemless;
      for (const std::vector<std::size_t>& group : alike) {
        if (std::find(group.begin(), group.end(), i) != group.end()) {
          aside.insert(aside.end(), group.begin(), group.end());
        }
      }
      std::vector<glyph_mask> others;
      for (const glyph_mask& m : glyphs) {
        if (std::find(aside.begin(), aside.end(), m.source) == aside.end()) others.push_back(m);
      }
      return others;
    };
    for (std::size_t i : numbers) {
      const std::string seen = digits_by_page_glyphs(gray, lines[i], i, glyphs_beside(i));
      std::string read;
      for (char c : lines[i].text) {
        if (c != '-' && c != '.') read += c;
      }
      // (A slashed 0 the page pass read as an 8, a 6 or a 9, which the page's glyphs show as
      // the 0 it is, is read as they show it: "8.929" is 0.929.)
      if (!seen.empty() && seen != read && zeros_only(seen, read)) {
        const std::string fixed = with_glyph_chars(lines[i].text, seen);
        note_decision(("page glyphs show the 0s of '" + fixed + "'").c_str(), lines[i].text,
                      lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = fixed;
        continue;
      }
      // (So is a 4 they show as a 1, in a number with a point, which no chart tick has: on the
      // tuning pages every such "-1.4", "-2.4" and "1.4" was a 1 misread, 57 cells.)
      if (!seen.empty() && lines[i].text.find('.') != std::string::npos &&
          ones_for_fours_only(seen, read)) {
        const std::string fixed = with_glyph_chars(lines[i].text, seen);
        note_decision(("page glyphs show the 1s of '" + fixed + "'").c_str(), lines[i].text,
                      lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = fixed;
        continue;
      }
      // (A density's 0, and that alone, they show as a digit no density leads with: "8861"
      // for 0.861, a sans 0 touching its point nearest the page's 8s. No density reaches 3
      // g/cm², so that verdict is wrong, and the 0 stands as read.)
      static const dxa::regex zero_led(R"(^0\.[0-9]{3}$)");
      if (!seen.empty() && seen != read && zero_led.search(trim(lines[i].text)) &&
          seen[0] >= '3' && seen[0] <= '9' && seen.substr(1) == read.substr(1)) {
        note_decision(("a density's 0 the page glyphs show as no density's lead: '" + seen +
                       "'").c_str(),
                      lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
        continue;
      }
      if (!seen.empty() && seen != read) {
        give_up(lines[i], ("page glyphs show '" + seen + "'").c_str());
        if (seen.find('?') == std::string::npos) doubted_.back().glyphs_show = seen;
        continue;
      }
      if (std::find(stemless.begin(), stemless.end(), i) != stemless.end()) {
        give_up(lines[i], "a 5 unlike the page's 5s, without their stem");
        continue;
      }
      if (four_is_a_lone_stem(gray, lines[i])) {
        give_up(lines[i], "a 4 whose ink is a lone stem");
        continue;
      }
      const std::string named = digits_by_glyph_labels(gray, lines[i], i, glyphs);
      if (!named.empty() && named != read) {
        const std::string fixed = with_glyph_chars(lines[i].text, named);
        // Only a slashed 0 read as an 8, a 6 or a 9 is taken as the names show it: a face
        // whose 1s are read as 4s now and then names its 1s both ways too, and the names
        // made "-4.9" of a right "-1.9". There a 1 whose ink is a lone stem stays a 1 (a 4's
        // diagonal crosses its middle). Any other digit the names dispute is in doubt.
        if (zeros_only(named, read)) {
          note_decision(("page glyph names show '" + fixed + "'").c_str(), lines[i].text,
                        lines[i].box[0].x, lines[i].box[0].y);
          lines[i].text = fixed;
        } else if (ones_against_their_names(gray, lines[i], named)) {
          note_decision("1s by their stems, the page glyph names aside", lines[i].text,
                        lines[i].box[0].x, lines[i].box[0].y);
        } else {
          give_up(lines[i], ("page glyph names dispute it: '" + fixed + "'").c_str());
        }
      }
    }
  }

  // The line that holds a word (its centre inside the line's box); past the end for none.
  static std::size_t line_of_word(const std::vector<ocr_line>& lines, const ocr_word& w) {
    const double cx = (w.left + w.right) / 2, cy = (w.top + w.bottom) / 2;
    std::size_t i = 0;
    while (i < lines.size() && !(lines[i].box[0].x <= cx && cx <= lines[i].box[2].x &&
                                 lines[i].box[0].y <= cy && cy <= lines[i].box[2].y)) {
      ++i;
    }
    return i;
  }

  // Dates have no second reading that beats the page pass, which takes a serif 3 for a 5 in
  // some faces ("2023" read "2025", confidently). Each date word's digits are measured against
  // the page's own glyphs (its number and date cells'). Word boxes are used, as a
  // header line holds its date among other words ("Measured: 01/27/2023 12:39:01").
  void check_dates_against_page(PIX* gray, std::vector<ocr_line>& lines,
                                const std::vector<ocr_word>& date_words) {
    std::optional<std::vector<glyph_mask>> glyphs, checked_glyphs;
    std::vector<std::pair<std::size_t, std::string>> column_doubts;  // cell, as the glyphs show
    for (const ocr_word& w : date_words) {
      const std::size_t i = line_of_word(lines, w);
      const std::size_t at = i < lines.size() ? token_at(lines[i].text, w.text) : std::string::npos;
      if (at == std::string::npos) continue;
      ocr_line word;
      word.text = w.text;
      word.box = {ocr_point{w.left, w.top}, ocr_point{w.right, w.top},
                  ocr_point{w.right, w.bottom}, ocr_point{w.left, w.bottom}};
      // (The dates in header lines are no references: a face that reads one 3 as a 5 there
      // reads them all so, and the misread would vouch for itself.)
      if (!glyphs) glyphs = page_glyphs(gray, lines, {});
      const bool column_cell = trim(lines[i].text) == w.text && !is_header_date_cell(lines, i);
      const std::string seen = date_digits_by_page_glyphs(gray, word, i, *glyphs, column_cell);
      std::string fixed = with_glyph_chars(w.text, seen);
      if (!seen.empty()) {
        // The cells of columns no value is read from are read once: a misread there ("105"
        // for 103) vouches for the same misread in a date to a pixel. Where the page's other
        // glyphs tell otherwise, the digit is in doubt: left as read, or changed ("02/06/2025"
        // for a right 02/06/2023 by a serif face's 3s read as 5s there).
        if (!checked_glyphs) {
          std::vector<std::size_t> unused;
          for (std::size_t k = 0; k < lines.size(); ++k) {
            if (in_unused_column(lines, k)) unused.push_back(k);
          }
          checked_glyphs = page_glyphs(gray, lines, unused);
        }
        const std::string checked =
            with_glyph_chars(w.text, date_digits_by_page_glyphs(gray, word, i, *checked_glyphs,
                                                                column_cell));
        for (std::size_t k = 0; k < fixed.size() && k < checked.size(); ++k) {
          if (checked[k] != fixed[k]) fixed[k] = '?';
        }
      }
      if (seen.empty() || fixed == w.text) continue;
      note_decision(("date glyphs show '" + fixed + "'").c_str(), w.text, w.left, w.top);
      // (A header's exam date in doubt takes the one reading the patient's age allows.)
      std::string by_age = header_date_in_doubt_by_the_age(lines, i, fixed);
      // (An age left unreadable, its readings split between serif partners, may tell too.)
      for (std::size_t k = 0; by_age.empty() && k < lines.size(); ++k) {
        if (lines[k].text == unreadable_text) {
          by_age = header_date_by_an_age_in_doubt(lines, i, fixed, k, readings_of_cell(lines, k));
        }
      }
      if (!by_age.empty()) {
        note_decision(("a date in doubt, as the patient's age allows: '" + by_age + "'").c_str(),
                      w.text, w.left, w.top);
        lines[i].text.replace(at, w.text.size(), by_age);
      } else if (fixed.find('?') == std::string::npos) {
        lines[i].text.replace(at, w.text.size(), fixed);
      } else if (trim(lines[i].text) == w.text) {
        column_doubts.emplace_back(i, fixed);
      } else {
        lines[i].text.replace(at, w.text.size(), unreadable_text);  // a header's date alone
      }
    }
    header_dates_one_digit_apart(lines, date_words);
    // A digit in doubt: a column's dates mostly go together, as the previous exam's date would
    // come from the next row (or the scan date from the one before). The exam's own row,
    // which the header's exam date fits, takes that date instead.
    std::vector<std::size_t> doubted;
    for (const auto& doubt : column_doubts) doubted.push_back(doubt.first);
    for (const auto& [i, seen] : column_doubts) {
      if (lines[i].text == unreadable_text) continue;  // gone with another cell's doubt
      if (const std::string exam = exam_row_date_in_doubt(lines, i, seen); !exam.empty()) {
        note_decision(("the exam's row date in doubt, as the header's: '" + seen + "'").c_str(),
                      lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = exam;
        continue;
      }
      if (const std::string kept = date_in_doubt_by_its_neighbours(lines, i, seen, doubted);
          !kept.empty()) {
        note_decision(("a date in doubt, as its column's order allows: '" + kept + "'").c_str(),
                      lines[i].text, lines[i].box[0].x, lines[i].box[0].y);
        lines[i].text = kept;
        continue;
      }
      for (std::size_t k : dates_lost_with(lines, i)) leave_unreadable(lines[k]);
    }
  }

  // Two header dates ("Scan Date:", "Analyzed:") one digit apart, where the digits are two
  // that a serif face confuses (3 and 5, 5 and 9, 6 and 8): one of them is misread, and the
  // extraction takes the later for the scan date ("07/06/2025" beside "07/06/2023"). Both
  // are left unreadable, unless the patient's age allows one alone. (The page's other glyphs
  // do not tell which: they named a right "07/06/2023" the misread one.)
  void header_dates_one_digit_apart(std::vector<ocr_line>& lines,
                                    const std::vector<ocr_word>& date_words) const {
    std::vector<const ocr_word*> header;
    for (const ocr_word& w : date_words) {
      const std::size_t i = line_of_word(lines, w);
      if (i < lines.size() && is_full_date(w.text) &&
          (trim(lines[i].text) != w.text || is_header_date_cell(lines, i))) {
        header.push_back(&w);
      }
    }
    std::vector<const ocr_word*> doubted;
    for (std::size_t a = 0; a < header.size(); ++a) {
      for (std::size_t b = a + 1; b < header.size(); ++b) {
        if (!serif_partners_apart(digits_of(header[a]->text), digits_of(header[b]->text))) {
          continue;
        }
        // (Where the patient's age allows one of them alone, that one stands.)
        const auto a_fits = agrees_with_the_patients_age(lines, header[a]->text);
        const auto b_fits = agrees_with_the_patients_age(lines, header[b]->text);
        const bool told = a_fits && b_fits && *a_fits != *b_fits;
        if (!told || !*a_fits) doubted.push_back(header[a]);
        if (!told || !*b_fits) doubted.push_back(header[b]);
      }
    }
    for (const ocr_word* w : doubted) {
      const std::size_t i = line_of_word(lines, *w);
      const std::size_t at = token_at(lines[i].text, w->text);
      if (at == std::string::npos) continue;  // left unreadable already
      note_decision("a header date one confusable digit from another", w->text, w->left, w->top);
      if (trim(lines[i].text) == w->text) {
        leave_unreadable(lines[i]);
      } else {
        lines[i].text.replace(at, w->text.size(), unreadable_text);
      }
    }
  }

  // "-4." by both whitelisted readings, "-4.1" or "-4.]" by the page pass or the grey reading
  // (its point perhaps read as a comma, or lost: "-4,]", "-41"): a plain sans 1 after the
  // point, a bare stem that the whitelisted readings drop and the whole model may take for a
  // bracket. The score with its 1, the sign and the digits before the point as every reading
  // that has them reads them; empty for any other readings.
  static std::string score_with_its_last_one(const std::string& page, const std::string& second,
                                             const std::string& third, const std::string& grey) {
    static const dxa::regex cut(R"(^-?[0-9]\.$)");
    if (second != third || !cut.search(second)) return "";
    const std::string one = second + "1";
    const auto reads_one = [&](std::string text) {
      text = std::string(trim(text));
      for (char& c : text) {
        if (c == ',') c = '.';
        if (c == ')') c = '1';
      }
      text = number_look_alikes(text);
      return text == one || (text.find('.') == std::string::npos &&
                             starts_with_minus(text) == starts_with_minus(one) &&
                             digits_of(text) == digits_of(one));
    };
    const bool page_reads = reads_one(page), grey_reads = reads_one(grey);
    // (The other whole-model reading may have lost the 1 too, or the sign and the point.)
    const auto cut_or_lost = [&](std::string text) {
      text = std::string(trim(text));
      return text == second || digits_of(text) == digits_of(one);
    };
    if (!(page_reads && (grey_reads || cut_or_lost(grey))) &&
        !(grey_reads && (page_reads || cut_or_lost(page)))) {
      return "";
    }
    return one;
  }

  // Where the page pass's date `page` and the re-reads' `reread` are set alike but for one
  // digit, a 0 in the page pass's and a 6, an 8 or a 9 in theirs: the digit the page's own
  // glyphs show at that place (`line`: the date's box), the 0 or the other, or '\0' where they
  // tell neither; 'x' for any other pair of dates.
  static char zero_against_its_misreadings(PIX* gray, const std::vector<ocr_line>& page_lines,
                                           const ocr_line& line, const std::string& page,
                                           const std::string& reread) {
    const std::string a(trim(page)), b(trim(reread));
    if (a.size() != b.size() || !is_full_date(a) || !is_full_date(b)) return 'x';
    std::size_t at = std::string::npos;
    for (std::size_t c = 0; c < a.size(); ++c) {
      if (a[c] == b[c]) continue;
      if (at != std::string::npos) return 'x';
      at = c;
    }
    if (at == std::string::npos || a[at] != '0' ||
        std::string_view("689").find(b[at]) == std::string_view::npos) {
      return 'x';
    }
    // The digit's place among the date's glyphs: its digits and slashes (dashes and dots are
    // too short to be glyphs).
    const auto is_glyph = [](char c) {
      return c == '/' || std::isdigit(static_cast<unsigned char>(c)) != 0;
    };
    const auto glyph = static_cast<std::size_t>(
        std::count_if(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(at), is_glyph));
    ocr_line date = line;
    date.text = a;
    return digit_by_page_glyphs(gray, date, glyph, '0', b[at], page_glyphs(gray, page_lines, {}));
  }

  // A whole date's day, month and year, leading zeros dropped ("4-8-2017" for "04-08-2017");
  // empty for no whole date.
  static std::string date_key(const std::string& text) {
    if (!is_full_date(text)) return "";
    std::string key;
    bool leading = true;
    for (char c : text) {
      if (c == '/' || c == '-' || c == '.') {
        key += '-';
        leading = true;
      } else if (c != '0' || !leading) {
        key += c;
        leading = false;
      }
    }
    return key;
  }

  // Copies of one date read two ways: a header's date that no date of the page's date
  // columns is, where one of them is that date but for one digit that a serif face's glyphs
  // confuse (3 and 5, 5 and 9, 6 and 8). The trend table lists the exam itself, and the page
  // pass may read a 3 as a 5 in one copy only, surely ("Measured: 09-05-2016" above the row
  // "09-03-2016"); the previous exam's date would then be the exam's own. (A header's other
  // date, "Analyzed:", may be another day: each copy's own readings are heard below.) The
  // groups of such copies, indexes into `date_words`: the header's date, the column's, and
  // every other copy read as either.
  static std::vector<std::vector<std::size_t>> dates_read_two_ways(
      const std::vector<ocr_line>& lines, const std::vector<ocr_word>& date_words) {
    struct copy {
      std::size_t word;
      std::string key;
      bool in_column;
    };
    std::vector<copy> copies;
    for (std::size_t k = 0; k < date_words.size(); ++k) {
      const ocr_word& w = date_words[k];
      const std::size_t i = line_of_word(lines, w);
      const std::string key = date_key(w.text);
      if (key.empty() || i >= lines.size() ||
          token_at(lines[i].text, w.text) == std::string::npos) {
        continue;
      }
      const bool in_column = trim(lines[i].text) == w.text && date_column(lines, i).size() >= 2;
      copies.push_back({k, key, in_column});
    }
    std::vector<std::vector<std::size_t>> groups;
    for (const copy& h : copies) {
      if (h.in_column || std::any_of(copies.begin(), copies.end(), [&](const copy& c) {
            return c.in_column && c.key == h.key;
          })) {
        continue;
      }
      std::vector<std::string> near;
      for (const copy& c : copies) {
        if (c.in_column && serif_partners_apart(c.key, h.key) &&
            std::find(near.begin(), near.end(), c.key) == near.end()) {
          near.push_back(c.key);
        }
      }
      if (near.size() != 1) continue;  // (two such dates: no telling which it would be)
      std::vector<std::size_t> group;
      for (const copy& c : copies) {
        if (c.key == h.key || c.key == near[0]) group.push_back(c.word);
      }
      // (Two header dates may each be one digit from the column's: one group for both.)
      if (std::none_of(groups.begin(), groups.end(), [&](const auto& g) {
            return std::find(g.begin(), g.end(), h.word) != g.end();
          })) {
        groups.push_back(std::move(group));
      }
    }
    return groups;
  }

  // A date cell of a column of dates that the page pass doubted or read as no whole date is
  // read again alone: binarised with digits and separators only, and grey with the whole
  // model; binarised larger too where those two do not settle it. The readings and the page
  // pass vote (below); with no date standing, the column's dates are all left unreadable,
  // since the previous exam's date would be taken from the next row.
  // `date_words`: the page pass's words that read as dates. Those it doubted (confidence below
  // 75) inside a longer line, a header's "Scan Date: 09/24/2016", are read again too, as
  // cells of their own; one that no date wins is left unreadable in its line ("Scan Date: ?").
  // `date_words` from `garbled_from` on are header dates the page pass garbled beside their
  // labels (`header_dates_garbled`).
  void reread_doubtful_dates(const prepared_page& page, std::vector<ocr_line>& page_lines,
                             const std::vector<ocr_word>& date_words,
                             std::size_t garbled_from) {
    std::vector<ocr_line> lines = page_lines;
    std::vector<std::size_t> doubtful = doubtful_date_cells(lines, [&](std::size_t i) {
      return options_.check_glyphs && date_glyphs_touch(page.native.get(), lines[i]);
    });
    // A header's date in a cell of its own (the exam's, or "Analyzed:", which the extraction
    // may take for the newest date shown), doubted or damaged: no column to vote with, it is
    // read again as a header's date word is.
    std::vector<bool> header_cell(lines.size(), false);
    // Header dates read surely that are read again only because their glyphs touch, so that
    // the page's glyphs could not check them: as a sure column date, each stands unless the
    // re-reads outvote it (below).
    std::vector<bool> sure_unchecked(lines.size(), false);
    // (Not where a date cell of the page reads it alike: the trend's own row vouches for it.)
    auto vouched = [&](std::size_t i, const std::string& date) {
      return std::any_of(page_lines.begin(), page_lines.end(), [&](const ocr_line& l) {
        return &l != &page_lines[i] && is_full_date(trim(l.text)) &&
               date_key(trim(l.text)) == date_key(date);
      });
    };
    // A date read in the order of day and month that the page's other dates deny ("16-08-2018"
    // beside "01-29-2017": a monospaced face's dotted 0 read as a 6, which made the previous
    // exam's date) is read again however sure, and stands only as the votes have it in the
    // page's order (below).
    const int order_in_doubt = date_order_in_doubt(page_lines);
    const auto order_denied = [&](const std::string& text) {
      return date_order_doubted(std::string(trim(text)), order_in_doubt);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (!is_header_date_cell(lines, i)) continue;
      if (is_full_date(trim(lines[i].text)) && lines[i].confidence >= 0.75 &&
          !order_denied(lines[i].text)) {
        // ("5/19/2025" for 5/19/2023 at 0.86, a serif 3 read as a 5.) A sure one in doubt as
        // a column's date (the "Measured:" and "Analyzed:" dates one above the other) is too:
        // two re-reads reading "12/08/2019" for its 12/03/2019 made the scan date.
        const bool column_doubt =
            std::find(doubtful.begin(), doubtful.end(), i) != doubtful.end();
        if (!column_doubt &&
            (!options_.check_glyphs || !date_glyphs_touch(page.native.get(), lines[i]) ||
             vouched(i, trim(lines[i].text)))) {
          continue;
        }
        sure_unchecked[i] = true;
      }
      header_cell[i] = true;
      if (std::find(doubtful.begin(), doubtful.end(), i) == doubtful.end()) doubtful.push_back(i);
    }
    // Where the page pass read a number's 8 as a 6, its column dates with a 6 are read again
    // however sure, and stand only as a vote has them ("06-28-2021" for 08-28-2021, its row's
    // age "86.5" read "66.5").
    std::vector<bool> six_in_doubt(lines.size(), false);
    if (eights_read_as_sixes_) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string t(trim(lines[i].text));
        if (!is_full_date(t) || t.find('6') == std::string::npos ||
            date_column(lines, i).size() < 2) {
          continue;
        }
        six_in_doubt[i] = true;
        if (std::find(doubtful.begin(), doubtful.end(), i) == doubtful.end()) doubtful.push_back(i);
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (order_denied(lines[i].text) &&
          std::find(doubtful.begin(), doubtful.end(), i) == doubtful.end()) {
        doubtful.push_back(i);
      }
    }
    // Copies of one date read two ways are all read again, however sure, and vote together.
    const std::vector<std::vector<std::size_t>> read_two_ways =
        dates_read_two_ways(page_lines, date_words);
    std::vector<int> two_ways_group(date_words.size(), -1);  // of each date word
    for (std::size_t g = 0; g < read_two_ways.size(); ++g) {
      for (std::size_t k : read_two_ways[g]) two_ways_group[k] = static_cast<int>(g);
    }
    std::vector<int> group_of(lines.size(), -1);  // of each cell, and header word below
    // (A copy in doubt of its own is voted on alone as well, where its copies win no vote.)
    std::vector<bool> own_doubt(lines.size(), false);
    for (std::size_t i : doubtful) own_doubt[i] = true;
    for (std::size_t k = 0; k < date_words.size(); ++k) {
      const std::size_t i = line_of_word(page_lines, date_words[k]);
      if (two_ways_group[k] < 0 || trim(page_lines[i].text) != date_words[k].text) continue;
      group_of[i] = two_ways_group[k];
      if (std::find(doubtful.begin(), doubtful.end(), i) == doubtful.end()) doubtful.push_back(i);
    }
    std::vector<std::pair<std::size_t, std::string>> hosts;  // of each header word: line, text
    for (std::size_t k = 0; k < date_words.size(); ++k) {
      ocr_word w = date_words[k];
      const std::size_t i = line_of_word(page_lines, w);
      // (A word its line holds mended, "0405/2026" there "04/05/2026", is read again as held:
      // as read, it is nowhere in the line, and it would stand unread however doubtful. Not
      // where another word is the date so read: "11/23 /2022", two words joined, beside the
      // page pass's "11/23/2022".)
      if (i < page_lines.size() && token_at(page_lines[i].text, w.text) == std::string::npos) {
        const std::string mended = repair_dates(w.text);
        if (token_at(page_lines[i].text, mended) != std::string::npos &&
            std::none_of(date_words.begin(), date_words.end(),
                         [&](const ocr_word& other) { return other.text == mended; })) {
          w.text = mended;
        }
      }
      // (A garbled one whose line holds another text, no date, is read again too, its line's
      // whole text the word: "LL/L 2/2017" at confidence 0, beside "Scan Date:", was read
      // again "LEAL 2017" as a label and never as a date.)
      if (k >= garbled_from && i < page_lines.size() &&
          token_at(page_lines[i].text, w.text) == std::string::npos &&
          !holds_a_date(page_lines[i].text) && !is_header_date_cell(page_lines, i)) {
        group_of.push_back(-1);
        own_doubt.push_back(true);
        sure_unchecked.resize(lines.size(), false);
        sure_unchecked.push_back(false);
        doubtful.push_back(lines.size());
        hosts.emplace_back(i, std::string(trim(page_lines[i].text)));
        lines.push_back(line_of(w));
        continue;
      }
      // (So is one read surely whose glyphs touch, so that the page's glyphs could not check
      // it: "Scan Date: 12/25/2016" for 12/23/2016, a serif 3 read as a 5; not where a date
      // cell of the page reads it alike, the trend's own row vouching for it.)
      const bool unchecked = options_.check_glyphs && i < page_lines.size() &&
                             !vouched(i, w.text) &&
                             date_glyphs_touch(page.native.get(), line_of(w));
      const bool denied = order_denied(w.text);
      if ((w.confidence >= 75 && two_ways_group[k] < 0 && !unchecked && !denied) ||
          i >= page_lines.size() ||
          trim(page_lines[i].text) == w.text ||
          token_at(page_lines[i].text, w.text) == std::string::npos) {
        continue;
      }
      group_of.push_back(two_ways_group[k]);
      own_doubt.push_back(w.confidence < 75 || denied);
      sure_unchecked.resize(lines.size(), false);
      sure_unchecked.push_back(w.confidence >= 75 && unchecked && !denied);
      doubtful.push_back(lines.size());
      hosts.emplace_back(i, w.text);
      lines.push_back(line_of(w));
    }
    if (doubtful.empty()) return;
    const std::size_t cells = page_lines.size();
    std::vector<reread_job> jobs;
    for (std::size_t i : doubtful) {
      const ocr_line& line = lines[i];
      const double h = std::max(1.0, line.box[2].y - line.box[0].y);
      // (Read as one token, with no spaces, as numbers are.)
      if (auto job = crop_job(page, line, i, line.box[0].x - 0.3 * h, true)) jobs.push_back(*job);
    }
    std::vector<reread_result> binarised(jobs.size()), grey(jobs.size());
    read_strip(page, jobs, binarised, 1.0, "strip_dates.png", true, true, "0123456789/-.");
    read_strip(page, jobs, grey, 0.75, "strip_dates_grey.png", false, false);
    // The grey reading and the page pass have letters to choose from: "Q8-14-2017",
    // "$/23/2026", "OL/11/2018".
    // A space between two digits splits a part ("O7/2 1/2018"): a wide 1 is read apart. And a
    // slash read as an apostrophe, or one and a comma ("08'09,'2020"), is the slash.
    auto date_look_alikes = [](std::string text) {
      for (char& c : text) {
        if (std::string_view("OoQD@").find(c) != std::string_view::npos) c = '0';
        if (std::string_view("lIL|i").find(c) != std::string_view::npos) c = '1';
        if (c == 'S' || c == '$') c = '5';
      }
      static const dxa::regex split_part(R"((?<=[0-9]) (?=[0-9]))");
      static const dxa::regex marks_slash(R"((?<=[0-9])[',]{1,2}(?=[0-9]))");
      // (A leading 0 read twice, "O08/26/2017", makes no month: one of the two is the 0.)
      static const dxa::regex doubled_zero(R"(^0(?=0[1-9][/-]))");
      return doubled_zero.replace_all(
          marks_slash.replace_all(split_part.replace_all(text, ""), "/"), "");
    };
    // (The whitelisted readings drop a slash between two-digit parts, "0728/2017", as the
    // page pass does; such a date is mended as the page pass's is.)
    std::vector<std::array<std::string, 4>> readings(jobs.size());  // page, two binarised, grey
    // Whole dates the page pass read surely (0.8 or more) are here only because the page's
    // glyphs could not check them; without a re-read they would stand as read.
    std::vector<bool> sure(jobs.size(), false);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const ocr_line& line = lines[jobs[k].line];
      sure[k] = is_full_date(trim(line.text)) && line.confidence >= 0.8 &&
                !(jobs[k].line < six_in_doubt.size() && six_in_doubt[jobs[k].line]) &&
                !order_denied(line.text);
    }
    // A month or day of 32 or more led by an 8, a 9 or a 6 ("89/30/2023") is a slashed 0
    // misread: no date has it, and only the 0 makes one. So is one led by a 4 after a
    // separator, a 0 that the slash before it touches ("10/43/2022" for 10/03/2022).
    auto slashed_zero_part = [](std::string text) {
      static const dxa::regex part(R"((?<![0-9])(?:[689]|(?<=[/-])4)[0-9](?=[/-]))");
      for (const auto& m : part.find_all(text)) {
        if (std::stoi(text.substr(m.start, 2)) > 31) text[m.start] = '0';
      }
      return text;
    };
    // The whitelisted readings may take a slash for a point as they lose the other
    // ("04.132026" for 04/13/2026, a header's date read larger): a whole reading of that shape
    // is the date where a sure header date gives way to the three re-reads as one. (Not in a
    // vote: mended so, a serif 3 read as a 5 tied with the right date, and the column went.)
    auto point_for_slash = [](const std::string& text) {
      static const dxa::regex shape(R"(^(\d{1,2})[./](\d{2})[./]?((?:19|20)\d{2})$)");
      const auto m = text.find('.') == std::string::npos ? std::nullopt : shape.first(text);
      return m ? *m->groups[1] + "/" + *m->groups[2] + "/" + *m->groups[3] : text;
    };
    // A header date's crop takes in its label's colon, which the readings may read as a mark
    // before the date (":12/02/2019", the whitelisted ones "-12/02/2019"): none is part of it.
    auto unmarked = [](std::string_view text) {
      return text.substr(std::min(text.size(), text.find_first_not_of(":;.,'-")));
    };
    auto whitelisted = [&](const reread_result& r, bool point = false) {
      const std::string text(unmarked(trim(r.text)));
      return r.found ? slashed_zero_part(repair_dates(point ? point_for_slash(text) : text))
                     : std::string();
    };
    // (The page pass's slash lost beside a letter look-alike is mended once the letter is a
    // digit: "OL31/2021". Not the grey reading's: "09/242016" mended so, it joined the page
    // pass's "09/24/2016" for 09/23/2016.)
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      readings[k][0] =
          slashed_zero_part(repair_dates(date_look_alikes(trim(lines[jobs[k].line].text))));
      readings[k][1] = whitelisted(binarised[k]);
      readings[k][3] = grey[k].found ? slashed_zero_part(date_look_alikes(
                                           std::string(unmarked(trim(grey[k].text)))))
                                     : "";
    }
    // The votes of the page pass and the readings, by the date they read ("4/08/2017" is
    // "04/08/2017"), most first.
    auto tally = [&](std::size_t k) {
      std::vector<std::pair<std::string, int>> votes;  // date key, votes
      for (const std::string& r : readings[k]) {
        const std::string key = date_key(r);
        if (key.empty()) continue;
        auto it = std::find_if(votes.begin(), votes.end(),
                               [&](const auto& v) { return v.first == key; });
        if (it == votes.end()) {
          votes.emplace_back(key, 1);
        } else {
          ++it->second;
        }
      }
      std::stable_sort(votes.begin(), votes.end(),
                       [](const auto& a, const auto& b) { return a.second > b.second; });
      return votes;
    };
    auto stand = [&](std::size_t k, const std::string& key) {
      ocr_line& line = lines[jobs[k].line];
      const auto alike = std::count_if(readings[k].begin() + 1, readings[k].end(),
                                       [&](const std::string& r) { return date_key(r) == key; });
      if (alike >= 2 && jobs[k].line < page_lines.size()) {
        dates_reread_alike_.resize(page_lines.size(), false);
        dates_reread_alike_[jobs[k].line] = true;
      }
      for (const std::string& r : readings[k]) {
        if (date_key(r) == key) {
          line.text = r;
          break;
        }
      }
      line.confidence = std::max(line.confidence, 0.1);
    };
    // Two votes for one date and none for another: no third reading could overturn it.
    std::vector<reread_job> undecided;
    std::vector<std::size_t> undecided_of;
    for (std::size_t k = 0; k < jobs.size(); ++k) {
      const auto votes = tally(k);
      const std::size_t i = jobs[k].line;
      if (votes.size() == 1 && votes[0].second >= 2 && (group_of[i] < 0 || own_doubt[i])) {
        stand(k, votes[0].first);
      } else {
        undecided.push_back(jobs[k]);
        undecided_of.push_back(k);
      }
    }
    // (The larger reading darkens a small face's thin strokes, which break at the plain
    // threshold; the first binarised reading keeps it, a serif 3 darkened reading as an 8.)
    std::vector<reread_result> larger(undecided.size());
    if (!undecided.empty()) {
      read_strip(page, undecided, larger, 1.5, "strip_dates2.png", true, true, "0123456789/-.",
                 true);
    }
    std::vector<std::size_t> lost;
    for (std::size_t u = 0; u < undecided.size(); ++u) {
      const std::size_t k = undecided_of[u];
      readings[k][2] = whitelisted(larger[u]);
      const ocr_line& line = lines[jobs[k].line];
      note_decision(("date vote: reread '" + readings[k][1] + "' larger '" + readings[k][2] +
                     "' grey '" + readings[k][3] + "'").c_str(),
                    line.text, line.box[0].x, line.box[0].y);
      // (Voted on with its copies, below.)
      if (group_of[jobs[k].line] >= 0 && !own_doubt[jobs[k].line]) continue;
      // The date with most votes stands when it has two and no other as many, or when it is
      // the page pass's and no reading reads another (in a column, whose other dates the
      // page pass read surely; a header's date that no reading confirms is not to be trusted).
      const auto votes = tally(k);
      const bool page_alone = votes.size() == 1 && date_key(readings[k][0]) == votes[0].first &&
                              jobs[k].line < cells && !header_cell[jobs[k].line];
      // A date that another reading shows with one digit more ("11/11/2023" against
      // "1/11/2023") wins no vote: two touching 1s read as one fool both binarised readings
      // alike, and the previous exam's date would be wrong.
      // (As read: "12-24-2023" is no digit more than "02-24-2023", whose key drops its 0.)
      const auto digits_read = [&](const std::string& key) {
        for (const std::string& r : readings[k]) {
          if (date_key(r) == key) return digits_of(r).size();
        }
        return std::size_t{0};
      };
      const bool digit_lost = std::any_of(
          votes.begin() + std::min<std::size_t>(1, votes.size()), votes.end(), [&](const auto& v) {
            return one_digit_more(v.first, votes[0].first) &&
                   digits_read(v.first) > digits_read(votes[0].first);
          });
      // (A header's date has no column to vouch for it: a re-read of another date leaves it
      // in doubt, as a serif 3 that the page pass and the grey reading take for a 5.)
      // (Not one that lost a digit beside three votes for the date: "6/31/2017" against the
      // page pass's, the larger and the grey readings' "05/31/2017".)
      const bool header = jobs[k].line >= cells || header_cell[jobs[k].line];
      // (Nor one a digit apart (its date as long) that readings never share a misread of,
      // against three readings or two with the page pass's: "10/24/2018" against three
      // "10/26/2018", "04/04/2021" against the page pass's and the grey reading's
      // "06/04/2021". They do a serif 3, 5 or 9: "9/25/1944" thrice for 5/25.)
      const auto shared_misread = [](const std::string& a, const std::string& b) {
        const std::size_t at = one_digit_apart(a, b);
        if (at == std::string::npos) return true;
        const std::string pair{std::min(a[at], b[at]), std::max(a[at], b[at])};
        return pair == "35" || pair == "59";
      };
      const bool backed = !votes.empty() && (votes[0].second >= 3 ||
                                             (votes[0].second == 2 &&
                                              date_key(readings[k][0]) == votes[0].first));
      const bool reread_dissents =
          !votes.empty() &&
          std::any_of(readings[k].begin() + 1, readings[k].end(), [&](const std::string& r) {
            const std::string key = date_key(r);
            return !key.empty() && key != votes[0].first &&
                   !(votes[0].second >= 3 && digits_of(r).size() < digits_read(votes[0].first)) &&
                   !(backed && !shared_misread(key, votes[0].first));
          });
      // The binarised readings take a serif 5 for a 9, never the other way round: a date whose
      // 9 another reading reads as a 5 stands only where the page pass and the grey reading
      // both read the 9 (on a dark page the page pass may take the 5 for a 9 as well).
      const std::size_t five_at =
          votes.size() >= 2 ? one_digit_apart(votes[0].first, votes[1].first) : std::string::npos;
      const bool nine_unbacked =
          five_at != std::string::npos && votes[0].first[five_at] == '9' &&
          votes[1].first[five_at] == '5' &&
          !(date_key(readings[k][0]) == votes[0].first &&
            date_key(readings[k][3]) == votes[0].first);
      const bool majority = !votes.empty() && votes[0].second >= 2 && !digit_lost &&
                            (votes.size() == 1 || votes[1].second < votes[0].second) &&
                            !(header && reread_dissents) && !nine_unbacked;
      // The two binarised readings take a serif 5 for a 9, as the whitelisted readings of
      // numbers do (never the other way round): where the page pass and the grey reading
      // read the 5, two against two, theirs stands, in a column and in a header alike.
      const std::string page_key = date_key(readings[k][0]);
      const std::string binarised_key = date_key(readings[k][1]);
      const std::size_t nine_at = one_digit_apart(page_key, binarised_key);
      const bool nine_for_five =
          !digit_lost && votes.size() == 2 && votes[1].second == 2 &&
          !page_key.empty() && page_key == date_key(readings[k][3]) &&
          binarised_key == date_key(readings[k][2]) && nine_at != std::string::npos &&
          binarised_key[nine_at] == '9' && page_key[nine_at] == '5';
      // A sure date stands unless the re-reads give another more votes ("6/18/2022" twice
      // against the page pass's "6/16/2022").
      const auto votes_for = [&](const std::string& key) {
        for (const auto& v : votes) {
          if (v.first == key) return v.second;
        }
        return 0;
      };
      const bool unchecked_word =
          jobs[k].line < sure_unchecked.size() && sure_unchecked[jobs[k].line];
      // Such a word gives way only to the three re-reads as one: they and the page pass share
      // a serif face's 3-for-5 mistake now one way, now the other.
      if (unchecked_word && !date_key(readings[k][0]).empty()) {
        const std::string first = date_key(whitelisted(binarised[k], true));
        const bool as_one = !first.empty() && first == date_key(whitelisted(larger[u], true)) &&
                            first == date_key(readings[k][3]);
        // (Not where the page pass read a digit more: a serif face's two 1s whose feet touch
        // read as one by all three, "1/2/2019" for 11/2/2019. No telling which is right.)
        if (as_one && one_digit_more(date_key(readings[k][0]), first) &&
            digits_of(readings[k][0]).size() > digits_read(first)) {
          note_decision("a header's date the re-reads read a digit short", line.text,
                        line.box[0].x, line.box[0].y);
          lost.push_back(jobs[k].line);
          continue;
        }
        // Nor where a re-read reads another date, as many digits, and none the page pass's
        // ("8/9/2021" twice for its "6/9/2021"; "03/14/2025" once, the others no date, for its
        // "04/14/2025"): one against one, or two, tell no more here.
        const std::string page_date = date_key(readings[k][0]);
        const auto another = std::find_if(votes.begin(), votes.end(), [&](const auto& v) {
          return v.first != page_date && digits_read(v.first) == digits_of(readings[k][0]).size();
        });
        // (The grey reading backs it, read with the label's colon too: ":02-10-2019". Its marks
        // before the date were dropped where it was read.)
        const bool grey_backs = date_key(readings[k][3]) == page_date;
        if (!as_one && another != votes.end() && votes_for(page_date) == 1 && !grey_backs) {
          note_decision("a header's date a re-read reads as another", line.text,
                        line.box[0].x, line.box[0].y);
          lost.push_back(jobs[k].line);
          continue;
        }
        stand(k, as_one ? first : page_date);
        continue;
      }
      const bool sure_stands =
          sure[k] && (!header || unchecked_word) && !page_key.empty() && !nine_unbacked &&
          std::none_of(votes.begin(), votes.end(), [&](const auto& v) {
            return v.first != page_key && v.second > votes_for(page_key);
          });
      // Readings split two against two on the exam's own trend row, a serif 3 read as a 5
      // by two of them: the header's exam date decides where the patient's age vouches for it.
      const auto reading_of = [&](const std::string& key) {
        for (const std::string& r : readings[k]) {
          if (date_key(r) == key) return r;
        }
        return std::string();
      };
      const std::string by_age =
          !header && !digit_lost && votes.size() == 2 && votes[0].second == votes[1].second
              ? exam_row_date_by_the_age(page_lines, jobs[k].line, reading_of(votes[0].first),
                                         reading_of(votes[1].first))
              : "";
      // The re-reads' date one digit off the page pass's, a 6, an 8 or a 9 where it read a 0
      // (a monospaced face's dotted 0 read larger, "01-16-2025" twice for 01-10-2025): what
      // the page's own glyphs show, or nothing.
      const char zero_told =
          !page_alone && majority && options_.check_glyphs
              ? zero_against_its_misreadings(page.native.get(), page_lines, lines[jobs[k].line],
                                             readings[k][0], reading_of(votes[0].first))
              : 'x';
      if (nine_for_five || sure_stands) {
        stand(k, page_key);
      } else if (zero_told == '0') {
        note_decision("a date's 0 the re-reads read otherwise, shown by the page's glyphs",
                      lines[jobs[k].line].text, lines[jobs[k].line].box[0].x,
                      lines[jobs[k].line].box[0].y);
        stand(k, page_key);
      } else if (zero_told == '\0') {
        note_decision("a date's 0 the re-reads read otherwise, the page's glyphs not telling",
                      lines[jobs[k].line].text, lines[jobs[k].line].box[0].x,
                      lines[jobs[k].line].box[0].y);
        lost.push_back(jobs[k].line);
      } else if (page_alone || majority) {
        stand(k, votes[0].first);
      } else if (!by_age.empty()) {
        note_decision("a date vote split, the exam's row as the age vouches",
                      lines[jobs[k].line].text, lines[jobs[k].line].box[0].x,
                      lines[jobs[k].line].box[0].y);
        stand(k, date_key(by_age));
      } else if (const std::string by_row_age =
                     header ? "" : trend_date_by_its_age(page_lines, jobs[k].line, [&] {
                       std::vector<std::string> read;
                       for (const auto& v : votes) read.push_back(reading_of(v.first));
                       return read;
                     }());
                 !by_row_age.empty()) {
        note_decision("a date vote split, the reading its row's age allows",
                      lines[jobs[k].line].text, lines[jobs[k].line].box[0].x,
                      lines[jobs[k].line].box[0].y);
        stand(k, date_key(by_row_age));
      } else {
        lost.push_back(jobs[k].line);
      }
    }
    // Copies of one date: the re-reads of every copy vote, and a date stands for them all
    // with three votes or more and more than twice any other's, where the page pass read no
    // other date more often among the copies. Else they stay as read: the re-reads may read
    // a serif 3 as a 5 in every copy too, and the page pass read the copies the extraction
    // takes rightly as often as not. A copy whose every reading reads it alike keeps it
    // (another day's date, or a misreading that no vote can mend).
    for (std::size_t g = 0; g < read_two_ways.size(); ++g) {
      std::vector<std::size_t> members;  // their jobs
      std::vector<std::pair<std::string, int>> votes, page_votes;
      const auto vote = [](std::vector<std::pair<std::string, int>>& to, const std::string& r) {
        const std::string key = date_key(r);
        if (key.empty()) return;
        auto it = std::find_if(to.begin(), to.end(), [&](const auto& v) { return v.first == key; });
        if (it == to.end()) {
          to.emplace_back(key, 1);
        } else {
          ++it->second;
        }
      };
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (group_of[jobs[k].line] != static_cast<int>(g)) continue;
        members.push_back(k);
        vote(page_votes, readings[k][0]);
        for (std::size_t r = 1; r < readings[k].size(); ++r) vote(votes, readings[k][r]);
      }
      if (members.empty() || votes.empty()) continue;
      const auto most_first = [](const auto& a, const auto& b) { return a.second > b.second; };
      std::stable_sort(votes.begin(), votes.end(), most_first);
      const std::string& key = votes[0].first;
      int page_for = 0, page_against = 0;
      for (const auto& [k, n] : page_votes) {
        if (k == key) {
          page_for = n;
        } else {
          page_against = std::max(page_against, n);
        }
      }
      const bool won = votes[0].second >= 3 &&
                       (votes.size() == 1 || votes[0].second > 2 * votes[1].second) &&
                       page_against <= page_for;
      // (Each copy takes a reading of its own where one reads the date: copies may part their
      // digits with other marks.)
      const auto reading_of = [&](std::size_t k) {
        for (const std::string& r : readings[k]) {
          if (date_key(r) == key) return r;
        }
        return std::string();
      };
      std::string winner;
      for (std::size_t k : members) {
        if (winner.empty()) winner = reading_of(k);
      }
      for (std::size_t k : members) {
        ocr_line& line = lines[jobs[k].line];
        const std::string own = date_key(readings[k][0]);
        if (own == key || std::all_of(readings[k].begin() + 1, readings[k].end(),
                                      [&](const std::string& r) { return date_key(r) == own; })) {
          continue;
        }
        if (!won) {
          note_decision("copies of one date read two ways, no vote won", line.text,
                        line.box[0].x, line.box[0].y);
          continue;
        }
        note_decision(("copies of one date: '" + winner + "'").c_str(), line.text, line.box[0].x,
                      line.box[0].y);
        lost.erase(std::remove(lost.begin(), lost.end(), jobs[k].line), lost.end());
        const std::string own_reading = reading_of(k);
        line.text = own_reading.empty() ? winner : own_reading;
        line.confidence = std::max(line.confidence, 0.1);
      }
    }
    // The dates as the votes left them, each header word in its line: one still in an order
    // the page's other dates deny is none to be sure of. (Unless a reading of it reads a 0 for
    // its 6, 8 or 9, in no such order, and the page's glyphs show the 0: "10-08-2018" once
    // against "16-08-2018" twice.)
    if (order_in_doubt != 0) {
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        ocr_line& line = lines[jobs[k].line];
        const std::string text(trim(line.text));
        if (!order_denied(text)) continue;
        for (const std::string& r : readings[k]) {
          if (day_month_order(r) == day_month_order(text) || !options_.check_glyphs ||
              zero_against_its_misreadings(page.native.get(), page_lines, line, r, text) != '0') {
            continue;
          }
          note_decision("a date's 0 a reading shows in the page's order of day and month",
                        line.text, line.box[0].x, line.box[0].y);
          line.text = r;
          break;
        }
      }
      std::vector<ocr_line> now(lines.begin(), lines.begin() + cells);
      for (std::size_t h = 0; h < hosts.size(); ++h) {
        std::string& text = now[hosts[h].first].text;
        const std::size_t at = token_at(text, hosts[h].second);
        if (at != std::string::npos) {
          text.replace(at, hosts[h].second.size(), lines[cells + h].text);
        }
      }
      const int still = date_order_in_doubt(now);
      for (const reread_job& job : jobs) {
        const ocr_line& line = lines[job.line];
        if (date_order_doubted(std::string(trim(line.text)), still) &&
            std::find(lost.begin(), lost.end(), job.line) == lost.end()) {
          note_decision("a date in the order of day and month the page's others deny", line.text,
                        line.box[0].x, line.box[0].y);
          lost.push_back(job.line);
        }
      }
    }
    for (std::size_t i : lost) {
      // (A header's date stands alone; a column's dates mostly go together.)
      const std::vector<std::size_t> column =
          i >= cells || header_cell[i] ? std::vector<std::size_t>{i}
                                       : dates_lost_with(lines, i, lost);
      for (std::size_t k : column) {
        note_decision("a date of its column unreadable", lines[k].text, lines[k].box[0].x,
                      lines[k].box[0].y);
        leave_unreadable(lines[k]);
      }
    }
    for (std::size_t k = 0; k < cells; ++k) page_lines[k] = lines[k];
    for (std::size_t h = 0; h < hosts.size(); ++h) {
      const auto& [i, word] = hosts[h];
      std::string& text = page_lines[i].text;
      const std::size_t at = token_at(text, word);
      if (at != std::string::npos) text.replace(at, word.size(), lines[cells + h].text);
    }
  }

  // Whether a line's text holds a date among its words.
  static bool holds_a_date(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = std::min(text.find(' ', start), text.size());
      if (is_full_date(text.substr(start, end - start))) return true;
      start = end + 1;
    }
    return false;
  }

  // A whole date cell whose box left out a glyph left of it ("1-26-2025" for 11-26-2025, its
  // first 1 apart), read again from the glyph on: the date all three readings (binarised,
  // grey, binarised larger) read alike, one digit ahead of the text and the rest its own;
  // empty where they do not (the cell is then unreadable, as before).
  std::string date_with_its_left_glyph(const prepared_page& page,
                                       const std::vector<ocr_line>& lines, std::size_t i) {
    const ocr_line& line = lines[i];
    const double h = std::max(1.0, line.box[2].y - line.box[0].y);
    const double left = std::max(line.box[0].x - 1.2 * h, left_limit(lines, i, page.rules));
    const std::optional<reread_job> job = crop_job(page, line, i, left, true);
    if (!job) return "";
    std::vector<reread_result> binarised(1), grey(1), larger(1);
    read_strip(page, {*job}, binarised, 1.0, "strip_left_date.png", true, true,
               "0123456789/-.");
    read_strip(page, {*job}, grey, 0.75, "strip_left_date_grey.png", false, false);
    read_strip(page, {*job}, larger, 1.5, "strip_left_date2.png", true, true, "0123456789/-.",
               true);
    const std::string text(trim(line.text));
    std::string read;
    // (Each as read, no look-alike taken for a digit: a bar read as an "l" would be a 1.)
    for (const reread_result* r : {&binarised[0], &grey[0], &larger[0]}) {
      const std::string date(trim(r->text));
      if (!r->found || !is_full_date(date) || (!read.empty() && date != read)) return "";
      read = date;
    }
    const std::string digits = digits_of(read);
    return digits.size() == digits_of(text).size() + 1 && read.ends_with(text) &&
                   read.size() == text.size() + 1
               ? read
               : "";
  }

  // The forearm row label "1/3" that the engine read short or merged ("3", "13", "43"): its ink
  // tells, measured against the page's own 1s and 3s.
  void read_one_third_labels(PIX* gray, std::vector<ocr_line>& lines) {
    // ("W/3": a small sans 1 read as a letter, the slash touching the 3; "U3": the 1 and the
    // slash read as one letter; "143": the slash read as a 4.)
    static const dxa::regex short_third(R"(^(?:1?\s?[/|]?\s?3|[^\d\s]/3|[A-Z]3|18|1?43)$)");
    std::optional<std::vector<glyph_mask>> glyphs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].text == "1/3" || !short_third.search(lines[i].text)) continue;
      if (!glyphs) glyphs = page_glyphs(gray, lines, {i});
      if (ink_reads_one_third(gray, lines[i], *glyphs)) {
        lines[i].text = "1/3";
        lines[i].confidence = std::max(lines[i].confidence, 0.1);
      }
    }
  }

  // The readings of the cell at line `i`'s place that left it unreadable, as given up.
  std::vector<std::string> readings_of_cell(const std::vector<ocr_line>& lines,
                                            std::size_t i) const {
    std::vector<std::string> readings;
    for (const doubted_cell& d : doubted_) {
      if (d.at(lines[i])) {
        readings.insert(readings.end(), d.readings.begin(), d.readings.end());
      }
    }
    return readings;
  }

  // The digits the page's glyphs showed for a cell given up for them; empty for any other.
  std::string glyphs_shown_of_cell(const std::vector<ocr_line>& lines, std::size_t i) const {
    for (const doubted_cell& d : doubted_) {
      if (d.at(lines[i]) && !d.glyphs_show.empty()) return d.glyphs_show;
    }
    return "";
  }

  // Leaves a number cell unreadable; with a debug prefix, says why in {prefix}decisions.txt.
  // (An unreadable cell keeps its place, however unsure its reading was: dropped, it would
  // let its row take the next row's value.)
  void give_up(ocr_line& line, const char* why) {
    if (line.text.ends_with('%')) given_up_percents_.push_back(line.box);
    doubted_.push_back({centre_of(line), {line.text}});
    note_decision(why, line.text, line.box[0].x, line.box[0].y);
    line.text = unreadable_text;
    line.confidence = std::max(line.confidence, 0.1);
  }

  void note_decision(const char* why, const std::string& text, double x, double y) const {
    if (options_.debug_prefix.empty()) return;
    std::ofstream(options_.debug_prefix + "decisions.txt", std::ios::app)
        << why << ": '" << text << "' at " << x << "," << y << "\n";
  }

  // Words the engine found in a bone image or a chart's shading: doubtful readings whose ink
  // runs on far past the word. Kept, they cost a re-read each, and one read as "13" passes
  // for the forearm's "1/3" row label.
  // A number word between two numbers of its row is a table's cell, whatever ink runs past it
  // (a grid line it spans: "4.357745", two cells read as one): it is left unreadable in its
  // place, since a row that lost a cell takes the next row's value in its stead. Returns the
  // grid lines found inside words that the rule finder missed.
  std::vector<ocr_rule> drop_image_noise(const prepared_page& page,
                                         std::vector<ocr_word>& words) {
    auto number_beside = [&](const ocr_word& w, bool left) {
      return std::any_of(words.begin(), words.end(), [&](const ocr_word& n) {
        const double overlap = std::min(w.bottom, n.bottom) - std::max(w.top, n.top);
        return &n != &w && looks_numeric(n.text) && overlap >= 0.5 * (w.bottom - w.top) &&
               (left ? n.right <= w.left : n.left >= w.right);
      });
    };
    // (Digits with a stray mark among them are a number cell too: "14-1" for the "1.4" and
    // "115" either side of a grid line.)
    auto number_like = [](const std::string& text) {
      static const dxa::regex digits_and_marks(R"(^-?[0-9][0-9.,%-]*[0-9%]$)");
      return looks_numeric(text) || digits_and_marks.search(text);
    };
    // (Decided for every word before any changes, as the number beside one may be noise.)
    std::vector<std::size_t> kept, dropped;
    std::vector<std::pair<std::size_t, double>> split;  // word, its grid line's x
    for (std::size_t k = 0; k < words.size(); ++k) {
      const ocr_word& w = words[k];
      if (w.confidence >= 75 ||
          !ink_runs_past_box(page.unruled.get(), page.rules, w.left, w.top, w.right, w.bottom)) {
        continue;
      }
      // A row's last two cells read as one across a grid line the rule finder missed: dropped,
      // the row's last column would take a value of another column in its stead.
      const std::optional<double> grid =
          number_like(w.text) && number_beside(w, true)
              ? grid_line_in_box(page.unruled.get(), w.left, w.top, w.right, w.bottom)
              : std::nullopt;
      if (grid) {
        split.emplace_back(k, *grid);
      } else if (number_like(w.text) && number_beside(w, true) && number_beside(w, false)) {
        kept.push_back(k);
      } else {
        dropped.push_back(k);
      }
    }
    for (std::size_t k : kept) {
      note_decision("a table's number cell with ink past it left unreadable", words[k].text,
                    words[k].left, words[k].top);
      words[k].text = unreadable_text;
      words[k].confidence = 75;
    }
    for (std::size_t k : dropped) {
      note_decision("ink runs past the word", words[k].text, words[k].left, words[k].top);
    }
    // Each side of the line is a cell of its own, unreadable in its place until its readings
    // agree (`reread_cells`).
    std::vector<ocr_word> parts;
    std::vector<ocr_rule> missed;
    for (const auto& [k, x] : split) {
      missed.push_back(ocr_rule{x, words[k].top, words[k].bottom});
      note_decision("two cells read as one across a grid line left unreadable", words[k].text,
                    words[k].left, words[k].top);
      ocr_word left_part = words[k];
      left_part.text = unreadable_text;
      left_part.confidence = 75;
      ocr_word right_part = left_part;
      left_part.right = x - 3;
      right_part.left = x + 3;
      parts.push_back(left_part);
      parts.push_back(right_part);
      parted_cells_.push_back(line_of(left_part).box);
      parted_cells_.push_back(line_of(right_part).box);
      dropped.push_back(k);
    }
    std::sort(dropped.begin(), dropped.end());
    for (auto k = dropped.rbegin(); k != dropped.rend(); ++k) {
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(*k));
    }
    words.insert(words.end(), parts.begin(), parts.end());
    return missed;
  }

  // Whether line `line` is an unreadable cell parted at a missed grid line.
  bool is_parted_cell(const ocr_line& line) const {
    if (line.text != unreadable_text) return false;
    const double cx = (line.box[0].x + line.box[2].x) / 2, cy = (line.box[0].y + line.box[2].y) / 2;
    return std::any_of(parted_cells_.begin(), parted_cells_.end(), [&](const auto& box) {
      return box[0].x <= cx && cx <= box[2].x && box[0].y <= cy && cy <= box[2].y;
    });
  }

  // A risk's two serif 1s touching at their feet, which the whole model reads as one ("1.5%"
  // by the page pass and the grey reading, or either without the point: "14%", the point
  // inside that glyph), the whitelisted readings (both `whitelisted`) as two ("11.5%"):
  // theirs where the ink shows the first glyph as two 1s' stems and nothing else, the second
  // 1's flag touching the first; else empty.
  static std::string risk_ones_touching(PIX* gray, const ocr_line& line,
                                        const std::string& whitelisted, const std::string& grey) {
    if (!whitelisted.starts_with("11") || digits_of(grey) != digits_of(line.text) ||
        digits_of(whitelisted.substr(1)) != digits_of(line.text)) {
      return "";
    }
    ocr_line as_one = line;
    as_one.text = whitelisted.substr(1);
    return ones_read_by_their_stems(gray, as_one, true) == whitelisted ? whitelisted : "";
  }

  static void take(const reread_result& r, ocr_line& line) {
    line.text = r.text;
    line.confidence = r.confidence;
    // The re-read may have found a minus sign left of the old box; keep the box in step.
    const double left = std::min(line.box[0].x, r.left), right = std::max(line.box[2].x, r.right);
    const double top = std::min(line.box[0].y, r.top), bottom = std::max(line.box[2].y, r.bottom);
    line.box = {ocr_point{left, top}, ocr_point{right, top}, ocr_point{right, bottom},
                ocr_point{left, bottom}};
  }

  ocr_options options_;
  std::mutex mutex_;  // one TessBaseAPI is not safe for overlapping calls
  std::vector<std::array<ocr_point, 4>> given_up_percents_;  // boxes, this recognition's
  // Cells given up, by their centres then, with what each reading read: this recognition's.
  struct doubted_cell {
    ocr_point centre;
    std::vector<std::string> readings;
    std::string glyphs_show = {};  // the digits the page's glyphs showed, where they did
    // Whether it stood where `line` stands: centres within its height across and half of it
    // up or down.
    bool at(const ocr_line& line) const {
      const ocr_point c = centre_of(line);
      const double h = std::max(1.0, line.box[2].y - line.box[0].y);
      return std::abs(centre.x - c.x) <= h && std::abs(centre.y - c.y) <= h / 2;
    }
  };
  std::vector<doubted_cell> doubted_;
  // Cells parted at a grid line the rule finder missed, unreadable until their readings agree:
  // boxes, this recognition's.
  std::vector<std::array<ocr_point, 4>> parted_cells_;
  // Whether a number's vote showed the page pass reading an 8 as a 6 (both whitelisted
  // readings reading the 8): its sure dates with a 6 are then in doubt too.
  bool eights_read_as_sixes_ = false;
  // The page's date cells whose date, as it stands after the vote, two re-reads or more read
  // alike: by line, this recognition's.
  std::vector<bool> dates_reread_alike_;
  tesseract::TessBaseAPI api_;
};

std::mutex reader_mutex;
// Created once and never destroyed, not even at exit: Tesseract's global dictionary cache is a
// function-local static made after this one, so it is torn down first, and an engine destroyed
// at exit would hand its dictionaries back to a cache that no longer exists (and leak them).
std::unique_ptr<ocr_engine>& _reader = *new std::unique_ptr<ocr_engine>();
std::ostream* startup_stream = &std::cout;

}  // namespace

std::unique_ptr<ocr_engine> make_tesseract_engine(
    const std::optional<std::filesystem::path>& tessdata, const ocr_options& options) {
  return std::make_unique<tesseract_engine>(tessdata, options);
}

ocr_engine& get_reader() {
  std::lock_guard lock(reader_mutex);
  if (!_reader) {
    auto engine = make_tesseract_engine();
    if (startup_stream) {
      *startup_stream << "OCR engine initialised (Tesseract 5, CPU mode, text direction "
                         "classification disabled)."
                      << std::endl;
    }
    _reader = std::move(engine);
  }
  return *_reader;
}

void set_reader_startup_stream(std::ostream* out) {
  std::lock_guard lock(reader_mutex);
  startup_stream = out;
}

void install_reader(std::unique_ptr<ocr_engine> engine) {
  std::lock_guard lock(reader_mutex);
  _reader = std::move(engine);
}

}  // namespace dxa
