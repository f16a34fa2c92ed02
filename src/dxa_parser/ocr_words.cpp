#include "dxa_parser/ocr_words.hpp"

#include "common/regex.hpp"

namespace dxa {

std::string repair_table_word(const std::string& text) {
  // "2-Score", "2Z-Score'", "7 - score": the Z of a Z-score header, with stray marks after it.
  static const regex z_score(R"(^(?:2Z|Z2|2|7)(\s?-\s?)([Ss])(core)[^\p{L}\p{N}]*$)");
  if (const auto m = z_score.first(text)) {
    return "Z" + m->groups[1].value_or("-") + m->groups[2].value_or("S") + "core";
  }
  // "Li-L4", "11-13", "LI-L3": a spine range, whose L and 1 look alike. Both ends must be an
  // L or a look-alike of one before a digit 1-5: "12-13" is no number, so nothing is lost.
  static const regex range(
      R"(^[Ll1I|!]([1-5lIi|!])\s?[-\x{2013}\x{2014}]\s?[Ll1I|!]([1-5lIi|!])$)");
  if (const auto m = range.first(text)) {
    auto digit = [](std::string d) {
      return d == "2" || d == "3" || d == "4" || d == "5" ? d : std::string("1");
    };
    const std::string fixed = "L" + digit(m->groups[1].value_or("")) + "-L" +
                              digit(m->groups[2].value_or(""));
    return fixed;
  }
  // "l4-", "L2 -": a chart's tick number (1.4, 1.2) with its tick mark, whose 1 reads as an
  // L; a row label never ends in a dash.
  static const regex tick(R"(^[LlI|]([0-9])\s?[-\x{2013}\x{2014}]$)");
  if (const auto m = tick.first(text)) return "1" + m->groups[1].value_or("") + "-";
  // "L113", "LLL4": a spine range whose hyphen was lost. An L must be among the letters, so
  // that a number with its decimal point lost ("1121") is never taken for one.
  static const regex joined_range(R"(^([Ll1I|])([1-5lLI|])([Ll1I|])([1-5])$)");
  if (const auto m = joined_range.first(text)) {
    const std::string a = m->groups[1].value_or(""), c = m->groups[3].value_or("");
    if (a == "L" || a == "l" || c == "L" || c == "l") {
      const std::string d = m->groups[2].value_or("");
      const std::string first = d == "2" || d == "3" || d == "4" || d == "5" ? d : "1";
      return "L" + first + "-L" + m->groups[4].value_or("");
    }
  }
  // "Ll", "LI", "Li": the first lumbar vertebra. (A bare "12" may be a value: left alone.)
  static const regex l1(R"(^L[lIi|!]$)");
  if (l1.search(text)) return "L1";
  // "LA", "LS", "LZ": a lumbar label whose digit reads as its look-alike letter.
  if (text == "LA") return "L4";
  if (text == "LS") return "L5";
  if (text == "LZ") return "L2";
  // "V3", "l/3", "|/3": the one-third radius row.
  static const regex third(R"(^(?:[Vv]|[lI|\\]/?)3$)");
  if (third.search(text)) return "1/3";
  return repair_dates(text);
}

std::string repair_dates(const std::string& text) {
  // "0802/2023", "08/022023": a date of two-digit month and day with one slash lost. Eight
  // digits in this shape are nothing else on these screens.
  static const regex lost_first(R"((?<![\d/.])(\d{2})(\d{2})/(\d{4})(?![\d/.]))");
  static const regex lost_second(R"((?<![\d/.])(\d{2})/(\d{2})(\d{4})(?![\d/.]))");
  std::string out = text;
  for (const regex* r : {&lost_first, &lost_second}) {
    std::string result;
    std::size_t last = 0;
    for (const auto& m : r->find_all(out)) {
      result.append(out, last, m.start - last);
      result += m.groups[1].value_or("") + "/" + m.groups[2].value_or("") + "/" +
                m.groups[3].value_or("");
      last = m.end;
    }
    result.append(out, last);
    out = std::move(result);
  }
  return out;
}

bool holds_table_word(const std::string& text) {
  static const regex words(
      R"(\b(?:BMD|BMC|[TZ]\s?-\s?score|Young-Adult|Age-Matched|Region|Neck|Total|Troch|Ward'?s|)"
      R"(Shaft|Inter|Radius|Ulna|Femur|Hip|Spine|Forearm|Change|Previous|Baseline|Measured)\b)",
      true);
  return words.search(text);
}

}  // namespace dxa
