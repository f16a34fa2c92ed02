#include "dxa_parser/ocr_words.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "common/regex.hpp"
#include "common/text.hpp"

namespace dxa {

namespace {

// The region words of headings and labels, lower-cased.
const regex& region_word() {
  static const regex word(
      "^(?:femur|total|neck|spine|radius|forearm|trochanter|lumbar|ulna|measured|previous|"
      "baseline|change)$",
      true);
  return word;
}

// "Right Fe mur: Total": a region word the engine split in two at a bold face's wide letter
// gap; the region label of a change would be "right fe mur: total".
std::string join_split_words(const std::string& text) {
  static const regex pair(R"((?<![\p{L}\p{N}])(\p{L}{2,}) (\p{L}{2,})(?![\p{L}\p{N}]))");
  std::string out = text;
  for (std::size_t from = 0;;) {
    const auto m = pair.first(out, from);
    if (!m) break;
    const std::string joined = *m->groups[1] + *m->groups[2];
    if (region_word().search(joined)) {
      out.replace(m->start, m->end - m->start, joined);
      from = m->start + joined.size();
    } else {
      // The second word may start the next pair.
      from = m->start + m->groups[1]->size() + 1;
    }
  }
  return out;
}

// `text` with every match of `pattern` replaced by what `with` makes of it; a match for which
// it makes nothing stays as it is.
template <typename F>
std::string replace_matches(const std::string& text, const regex& pattern, F with) {
  std::string out;
  std::size_t last = 0;
  for (const auto& m : pattern.find_all(text)) {
    const std::optional<std::string> replacement = with(m);
    if (!replacement) continue;
    out.append(text, last, m.start - last);
    out += *replacement;
    last = m.end;
  }
  out.append(text, last);
  return out;
}

// "Lumhar Spine": a region word with one letter read as its look-alike (b as h, m as rn, d as
// cl). The word is the region label of a change; misspelt, it names no region. Only words of
// five letters or more, that become a region word by one such swap.
std::string repair_region_look_alikes(const std::string& text) {
  static const regex word(R"((?<![\p{L}\p{N}])\p{L}{5,}(?![\p{L}\p{N}]))");
  static const std::pair<const char*, const char*> swaps[] = {
      {"h", "b"}, {"b", "h"}, {"rn", "m"}, {"cl", "d"}, {"e", "c"}, {"c", "e"}, {"i", "l"},
      {"l", "i"}, {"n", "u"}, {"u", "n"}};
  return replace_matches(text, word, [](const regex_match& m) -> std::optional<std::string> {
    const std::string w = *m.groups[0];
    if (region_word().search(w)) return std::nullopt;
    for (const auto& [from, to] : swaps) {
      for (std::size_t at = w.find(from); at != std::string::npos; at = w.find(from, at + 1)) {
        std::string swapped = w;
        swapped.replace(at, std::string(from).size(), to);
        if (region_word().search(swapped)) return swapped;
      }
    }
    return std::nullopt;
  });
}

}  // namespace

std::string repair_table_word(const std::string& text) {
  // "2-Score", "2Z-Score'", "7 - score": the Z of a Z-score header, with stray marks after it
  // (or a mark before it: "@2-score"). A two-line header may be read as one line, its score
  // last: "Age-Matched 2-score".
  static const regex z_score(
      R"(^((?i:Age.?Matched)\s)?[^\p{L}\p{N}\s-]?(?:2Z|Z2|2|7)(\s?-\s?)([Ss])(core))"
      R"([^\p{L}\p{N}]*$)");
  if (const auto m = z_score.first(text)) {
    return m->groups[1].value_or("") + "Z" + m->groups[2].value_or("-") +
           m->groups[3].value_or("S") + "core";
  }
  // "'Fscore", "I-score": the T of a T-score header read as another upright (a 7 is a Z's).
  static const regex t_score(
      R"(^((?i:Young.?Adult)\s)?[\x{2018}'`"]?[FfIl|](\s?-?\s?)([Ss])(core)$)");
  if (const auto m = t_score.first(text)) {
    const std::string gap = m->groups[2].value_or("");
    return m->groups[1].value_or("") + "T" + (gap.empty() ? std::string("-") : gap) +
           m->groups[3].value_or("S") + "core";
  }
  // "BND (g'cm')": a density header whose M was misread, told by its units, which no other
  // header has. Lost, it leaves the footer's "Total BMD CV" to stand for the BMD column, and a
  // row takes its area for the density.
  // ("BMDi(gicem'?)": a mark after it, and the units' m misread too. Or the bold B lost on a
  // shaded header, the rest garbled, "uli (g/cm?)", "Mal: (g/cm?)": a chart's "BMD (g/cm²)"
  // above the table then stood for the column, and a row took its AM % "86" for 0.86.)
  static const regex density_units(
      R"(^(?:B(?:\S{1,2}|MD\S)|\p{L}\S{0,2}:?)\s?[(\[]\s?g\s?\S?\s?c\S?m\S{0,3}[)\]]?$)");
  if (!holds_table_word(text) && density_units.search(text)) return "BMD (g/cm2)";
  // "Li-L4", "11-13", "LI-L3": a spine range, whose L and 1 look alike. Both ends must be an
  // L or a look-alike of one before a digit 1-5: "12-13" is no number, so nothing is lost.
  static const regex range(
      R"(^[Ll1I|!]([1-5lIi|!])\s?[-\x{2013}\x{2014}]\s?[Ll1I|!]([1-5lIi|!AZS])$)");
  if (const auto m = range.first(text)) {
    // (The end's digit may read as its look-alike letter, as a lone label's does: "LI-LA".)
    auto digit = [](std::string d) {
      if (d == "A") return std::string("4");
      if (d == "Z") return std::string("2");
      if (d == "S") return std::string("5");
      return d == "2" || d == "3" || d == "4" || d == "5" ? d : std::string("1");
    };
    const std::string fixed = "L" + digit(m->groups[1].value_or("")) + "-L" +
                              digit(m->groups[2].value_or(""));
    return fixed;
  }
  // "LI1-L4": a range's first 1 read twice, as a letter and as itself. (Its 4 as an A too:
  // "LI1-LA".)
  static const regex doubled_one(
      R"(^[Ll][lIi|!][1lIi|!]\s?[-\x{2013}\x{2014}]\s?[Ll1I|!]([1-5A])$)");
  if (const auto m = doubled_one.first(text)) {
    const std::string end = m->groups[1].value_or("");
    return "L1-L" + (end == "A" ? std::string("4") : end);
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
  // "L1 L4": a spine range whose faint hyphen was lost and left a space. Both Ls must read as
  // Ls, and the range must run down the spine: two numbers ("11 14") are never taken for one.
  static const regex spaced_range(R"(^[Ll]([1-5lIi|!])\s[Ll]([1-5])$)");
  if (const auto m = spaced_range.first(text)) {
    const std::string d = m->groups[1].value_or("");
    const std::string first = d == "2" || d == "3" || d == "4" || d == "5" ? d : "1";
    const std::string last = m->groups[2].value_or("");
    if (first < last) return "L" + first + "-L" + last;
  }
  // "Trend: Li-L4", "Trend: L1-14": a spine range inside a heading, its 1 read as a letter or
  // its second L as a 1 (or its 1 read twice, as itself and a letter: "Trend: L1i-L4"; its
  // second L as an upright and its foot, "Trend: L1-IA4"; its last 4 with a mark after it,
  // "Trend: L1-L4A").
  static const regex inner_range(
      R"((?<![\p{L}\p{N}])L(?:[lIi|!]1?|1[lIi|!])(?=\s?-\s?L[1-5](?![\p{L}\p{N}])))");
  static const regex inner_range_end(
      R"((?<![\p{L}\p{N}])(L[1-5]\s?-\s?)(?:[1lI|!]|IA)([1-5])(?![\p{L}\p{N}.,]))");
  static const regex inner_range_mark(
      R"((?<![\p{L}\p{N}])(L[1-5]\s?-\s?L[1-5])A(?![\p{L}\p{N}.,]))");
  if (text.size() > 5 && (inner_range.search(text) || inner_range_end.search(text) ||
                          inner_range_mark.search(text))) {
    const std::string result = replace_matches(
        text, inner_range, [](const regex_match&) -> std::optional<std::string> { return "L1"; });
    const std::string ended = replace_matches(
        result, inner_range_end, [](const regex_match& m) -> std::optional<std::string> {
          return m.groups[1].value_or("") + "L" + m.groups[2].value_or("");
        });
    return repair_dates(replace_matches(
        ended, inner_range_mark, [](const regex_match& m) -> std::optional<std::string> {
          return m.groups[1].value_or("");
        }));
  }
  // "AP Spine: L114": a spine range inside a heading, its hyphen lost and its second L read as
  // a 1. (After a colon or "Spine" only: elsewhere it may be an identifier.)
  static const regex inner_joined_range(
      R"((:\s?|Spine\s)L([1-5])[1lI|]([1-5])(?![\p{L}\p{N}.,]))");
  if (inner_joined_range.search(text)) {
    return repair_dates(replace_matches(
        text, inner_joined_range, [](const regex_match& m) -> std::optional<std::string> {
          return m.groups[1].value_or("") + "L" + m.groups[2].value_or("") + "-L" +
                 m.groups[3].value_or("");
        }));
  }
  // "BMDChangevsPrevious(%)": a change header read with its spaces lost, at confidence 0.
  // Glued, it is no table word, and it is dropped with the column's changes.
  static const regex glued_change(
      R"(^(BMD ?)?Change ?vs ?(Previous|Baseline) ?(\(%\))?$)", true);
  if (const auto m = glued_change.first(text); m && text.find("Change vs ") == std::string::npos) {
    return std::string(m->groups[1] ? "BMD " : "") + "Change vs " + m->groups[2].value_or("") +
           (m->groups[3] ? " (%)" : "");
  }
  // "Young-AdultT-Score": the space before a score header's letter lost. Glued, the words are
  // no table words, and a header the page pass doubted is dropped with the column's scores.
  static const regex glued_score(
      R"((Young-Adult|Age-Matched)([TZ]\s?-?\s?[Ss](?:core|eore|cere|eere|c0re|care)))", true);
  const std::string spaced = replace_matches(
      text, glued_score, [](const regex_match& m) -> std::optional<std::string> {
        return m.groups[1].value_or("") + " " + m.groups[2].value_or("");
      });
  if (spaced != text) return repair_table_word(spaced);
  // "Age-Matched Z2-score": a Z-score header inside a longer heading, a 2 read beside its Z.
  static const regex z_score_in_heading(
      R"((?<![\p{L}\p{N}])(?:Z2|2Z)(\s?-\s?[Ss]core)(?![\p{L}\p{N}]))");
  if (z_score_in_heading.search(text)) {
    return repair_table_word(replace_matches(
        text, z_score_in_heading, [](const regex_match& m) -> std::optional<std::string> {
          return "Z" + m.groups[1].value_or("-Score");
        }));
  }
  // "Young-Adult TEScore": a score header inside its heading, its hyphen read as an upright
  // letter, or lost with a letter misread too ("Young-Adult TSeore").
  static const regex hyphen_as_letter(
      R"((Young-Adult|Age-Matched)(\s)([TZ])(?:[EFIl|]([Ss]core)|[Ss](?!core)[ceoau0]{2,3}re))"
      R"((?![\p{L}\p{N}]))");
  if (hyphen_as_letter.search(text)) {
    return replace_matches(text, hyphen_as_letter,
                           [](const regex_match& m) -> std::optional<std::string> {
                             return m.groups[1].value_or("") + m.groups[2].value_or("") +
                                    m.groups[3].value_or("") + "-" +
                                    m.groups[4].value_or("Score");
                           });
  }
  // "Young-Adult T-Seore": a score header whose c or o reads as an e (or its o as an a),
  // inside a longer heading or alone ("‘T-scare", "T-Secare"; "T - Xore", its S and c read
  // as one; "T Scure", its hyphen lost and its o read as a u; "T-store", its c read as a t).
  // Its T- or Z- before it makes it no other word; unrepaired, the column has no header and
  // its row's score is sought in the next column.
  static const regex score_word(
      R"((?<![\p{L}\p{N}])([TZ](?:\s?-\s?|\s)))"
      R"((?:[Ss](?!core)[ceoau0t][ceoau0]{1,2}re|Xore)(?![\p{L}\p{N}]))");
  if (score_word.search(text)) {
    return replace_matches(text, score_word,
                           [](const regex_match& m) -> std::optional<std::string> {
                             return m.groups[1].value_or("") + "Score";
                           });
  }
  // "ZSoore": one alone, its hyphen lost too.
  static const regex bare_score_word(R"(^([TZ])[Ss](?!core)[ceoa0]{2,3}re$)");
  if (const auto m = bare_score_word.first(text)) return m->groups[1].value_or("") + "-Score";
  // "Neck Lett", "Total Ditf.": a hip row's side or difference whose f reads as a t. The row
  // would go unread.
  static const regex side(
      R"(^(Neck|Total|Troch|Inter|Shaft|Ward's|Wards) (?:(Le)|(Di))(?!ft)[ft]{2}(\.?)$)");
  if (const auto m = side.first(text)) {
    return m->groups[1].value_or("") + (m->groups[2] ? " Left" : " Diff") +
           m->groups[4].value_or("");
  }
  // "NeckRight": a hip row's side read glued to its region. The row would stand under a name
  // of its own, none of the report's.
  static const regex glued_side(
      R"(^(Neck|Total|Troch|Inter|Shaft|Ward's|Wards)(Left|Right|Mean|Diff\.?)$)");
  if (const auto m = glued_side.first(text)) {
    return m->groups[1].value_or("") + " " + m->groups[2].value_or("");
  }
  // "Tofal", "Tota1": a hip or forearm row's "Total" with its t read as an f or its l as a 1
  // (with its side after it, or none). Unrepaired, the row goes unread.
  static const regex total(R"(^T[o0][tf]a[lI1|i]((?: (?:Left|Right))?)$)");
  if (const auto m = total.first(text); m && !text.starts_with("Total")) {
    return "Total" + m->groups[1].value_or("");
  }
  // "Ll", "LI", "Li": the first lumbar vertebra. (A bare "12" may be a value: left alone.)
  static const regex l1(R"(^L[lIi|!]$)");
  if (l1.search(text)) return "L1";
  // "LA", "LS", "LZ": a lumbar label whose digit reads as its look-alike letter.
  if (text == "LA") return "L4";
  if (text == "LS") return "L5";
  if (text == "LZ") return "L2";
  // "£3": an L over a bone image read as the pound sign, which no table word holds.
  static const regex pound_l(R"(^£([1-5])$)");
  if (const auto m = pound_l.first(text)) return "L" + m->groups[1].value_or("");
  // "V3", "l/3", "|/3": the one-third radius row.
  static const regex third(R"(^(?:[Vv]|[lI|\\]/?)3$)");
  if (third.search(text)) return "1/3";
  // "Radius 35%": a forearm row's one-third site with its second 3 read as a 5 (a serif
  // face). No forearm site is 35 %; left so, the row is lost.
  static const regex third_site(R"(^(Radius|Ulna|Both) 3[5S] ?%$)");
  if (const auto m = third_site.first(text)) return m->groups[1].value_or("") + " 33%";
  // "Radius33%": the site's space lost; the row's label is then none the report knows.
  static const regex glued_site(R"(^(Radius|Ulna|Both)([0-9]{2} ?%)$)");
  if (const auto m = glued_site.first(text)) {
    return m->groups[1].value_or("") + " " + m->groups[2].value_or("");
  }
  return repair_dates(repair_region_look_alikes(join_split_words(text)));
}


std::string repair_dates(const std::string& text) {
  // "08 /29 /2016": a date whose slashes the engine spaced off its digits, as it does at a
  // narrow serif slash; a spaced date matches no date pattern, and the next exam's date
  // would be taken for the previous one.
  // "07 /24 (2023": one slash read as a bracket or a bar as well. One slash must stay, so
  // that nothing but a date is taken for one. ("07 /06/'2020": a mark after a slash.)
  static const regex spaced(
      R"((?<![\d/.])(\d{1,2}) ?([/(|\\)lI])['\x{2018}\x{2019}]? ?(\d{1,2}) ?([/(|\\)lI]))"
      R"(['\x{2018}\x{2019}]? ?(\d{4})(?![\d/.]))");
  std::string out =
      replace_matches(text, spaced, [](const regex_match& m) -> std::optional<std::string> {
        if (m.groups[2].value_or("") != "/" && m.groups[4].value_or("") != "/") return {};
        return m.groups[1].value_or("") + "/" + m.groups[3].value_or("") + "/" +
               m.groups[5].value_or("");
      });
  // "Q2/01/2020", "O1/1Q/2020", "OL/11/2018": a date's 0s read as round letters, its 1s as
  // an L; "\u00A7/22/2020", "T/27/2017": a serif 5 read as a section or dollar sign, a 7 as
  // a T. (Only in a day and a month beside a whole date's separators and year, a digit among
  // them: no word is taken for a date.)
  static const regex lettered(
      R"((?<![\p{L}\p{N}])((?:[0-9OQDLlT$]|\x{A7}){1,2})([/-])((?:[0-9OQDLlT$]|\x{A7}){1,2}))"
      R"(\2(\d{4})(?![\d/.]))");
  out = replace_matches(out, lettered, [](const regex_match& m) -> std::optional<std::string> {
    const std::string day = m.groups[1].value_or(""), month = m.groups[3].value_or("");
    if ((day + month).find_first_of("0123456789") == std::string::npos) return {};
    auto digits = [](const std::string& part) {
      std::string out;
      for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        if (c == 'O' || c == 'Q' || c == 'D') out += '0';
        else if (c == 'L' || c == 'l') out += '1';
        else if (c == 'T') out += '7';
        else if (c == '$') out += '5';
        else if (part.compare(i, 2, "\u00A7") == 0) out += '5', ++i;
        else out += c;
      }
      return out;
    };
    const std::string sep = m.groups[2].value_or("/");
    return digits(day) + sep + digits(month) + sep + m.groups[4].value_or("");
  });
  // "Scan Date: 1 1-07-2025": a two-digit month or day after a label, its first 1 spaced off
  // the next digit. Left so, the date would be read as 1-07-2025.
  static const regex spaced_ones(R"((:\s?)([1I]) ([0-9])([-/])(\d{1,2})\4(\d{4})(?![\d/.]))");
  out = replace_matches(out, spaced_ones, [](const regex_match& m) -> std::optional<std::string> {
    return m.groups[1].value_or("") + "1" + m.groups[3].value_or("") +
           m.groups[4].value_or("") + m.groups[5].value_or("") + m.groups[4].value_or("") +
           m.groups[6].value_or("");
  });
  // "Scan Date: 02 20/2017": a header date's first slash read as a space.
  static const regex spaced_slash(R"((:\s?)(\d{1,2}) (\d{1,2})/(\d{4})(?![\d/.]))");
  out = replace_matches(out, spaced_slash, [](const regex_match& m) -> std::optional<std::string> {
    return m.groups[1].value_or("") + m.groups[2].value_or("") + "/" + m.groups[3].value_or("") +
           "/" + m.groups[4].value_or("");
  });
  // "08/3 1/2025": a date's middle part, its two digits spaced apart between its slashes.
  static const regex spaced_middle(R"((?<![\d/.])(\d{1,2})/(\d) (\d)/(\d{4})(?![\d/.]))");
  out = replace_matches(out, spaced_middle, [](const regex_match& m) -> std::optional<std::string> {
    return m.groups[1].value_or("") + "/" + m.groups[2].value_or("") + m.groups[3].value_or("") +
           "/" + m.groups[4].value_or("");
  });
  // "04/08/202108:56:11": the space between a header's date and its time lost. (A year of
  // ours, then a time with its colons: nothing else reads so.)
  static const regex glued_time(
      R"((?<![\d/.])(\d{1,2}([/-])\d{1,2}\2(?:19|20)\d{2})(\d{2}:\d{2}(?::\d{2})?)(?![\d:]))");
  out = replace_matches(out, glued_time, [](const regex_match& m) -> std::optional<std::string> {
    return m.groups[1].value_or("") + " " + m.groups[3].value_or("");
  });
  static const regex lost_first(R"((?<![\d/.])(\d{2})(\d{2})/(\d{4})(?![\d/.]))");
  // (Also after a one-digit month, "5/192023", where the year is a year of ours.)
  static const regex lost_second(
      R"((?<![\d/.])(\d{2}|\d(?=/\d{2}(?:19|20)\d{2}))/(\d{2})(\d{4})(?![\d/.]))");
  // "05404/2026": a slash between two-digit parts read as a 4 (a small serif slash under the
  // digits-only readings). Five digits before a slash are no date part.
  static const regex four_first(R"((?<![\d/.])(\d{2})4(\d{2})/(\d{4})(?![\d/.]))");
  static const regex four_second(R"((?<![\d/.])(\d{2})/(\d{2})4(\d{4})(?![\d/.]))");
  for (const regex* r : {&lost_first, &lost_second, &four_first, &four_second}) {
    out = replace_matches(out, *r, [](const regex_match& m) -> std::optional<std::string> {
      return m.groups[1].value_or("") + "/" + m.groups[2].value_or("") + "/" +
             m.groups[3].value_or("");
    });
  }
  return out;
}

bool holds_table_word(const std::string& text) {
  static const regex words(
      R"(\b(?:BMD|BMC|[TZ]\s?-?\s?score|Young-Adult|Age-Matched|Region|Neck|Total|Troch|Ward'?s|)"
      R"(Shaft|Inter|Radius|Ulna|Femur|Hip|Spine|Forearm|Change|Previous|Baseline|Measured)\b)",
      true);
  return words.search(text);
}

bool looks_like_damaged_number(const std::string& text) {
  // (A trailing dash is a chart tick's, which the value rules drop; a word of four letters
  // or more in it is a header with a stray mark before it, "7Z-Score". Three letters are none:
  // "OAT7" for 0.477.)
  static const regex clean(R"(^[-+~]?[0-9]+(?:[.,][0-9]+)?%?-?$)");
  static const regex damaged(R"(^(?=.*[0-9])(?!.*[A-Za-z]{4})[^\s/:]{2,8}$)");
  static const regex date_parts(R"([0-9][.-][0-9]+[.-][0-9])");
  static const regex lumbar(R"(^L[1-5](?:-L[1-5])?$)");
  const std::string t(trim(text));
  return damaged.search(t) && !clean.search(t) && !date_parts.search(t) && !lumbar.search(t);
}

bool looks_like_lettered_number(const std::string& text) {
  static const regex pattern(R"(^[-+~]?[0-9](?=.*[A-Za-z])[-+~.,%0-9A-Za-z]{1,5}$)");
  // And a serif 1 read as a letter before the point ("L.175"): the value rules would keep
  // the fraction alone (0.175).
  static const regex letter_point(R"(^[-+~]?[A-Za-z][.,][0-9]{1,4}%?$)");
  // And a 0 read as a round letter, its point lost ("O5" for -0.5): the value rules would
  // keep the 5.
  static const regex round_zero(R"(^[-+~]?[OoQD][0-9]{1,2}%?$)");
  // And marks that are no digit nor sign before the point ("A).1" for -0.1, a minus merged
  // into the 0): the value rules would keep the fraction, with no sign.
  static const regex marks_point(R"(^(?=[-+~]*[^-+~0-9\s.,])[^0-9\s]{1,3}[.,][0-9]{1,4}%?$)");
  // And a sign before a letter and digits ("-T4" for -7.4): the value rules would keep the
  // digits. (Not a 1's or a 0's look-alike: "-L5" is the value rules' -1.5.)
  static const regex signed_letter(R"(^[-+~](?![LlIiOo])[A-Za-z][0-9]{1,3}(?:[.,][0-9]+)?%?$)");
  // And a sign and a point among letters alone ("-L.t" for -1.1, its 1s read as letters that
  // are no 1's look-alikes all).
  static const regex signed_letters_point(
      R"(^[-+~\x{2013}\x{2014}\x{2212}][A-Za-z]{1,2}[.,][A-Za-z0-9]{1,2}%?$)");
  // And a 1 read as a letter before its digits, the point lost ("L0" for 1.0, "L047" for
  // 1.047): the value rules would keep the digits. (Not a lumbar label, "L3", which has rules
  // of its own.)
  static const regex one_as_letter(R"(^(?!L[1-5]$)[LlI|][0-9]{1,4}%?$)");
  // And a letter for digits before a percentage's last digit ("B5%" for 13.5 %), or a
  // bracket after a number's digits ("-4)" for -4.1): the value rules would keep the digits.
  static const regex letter_percent(R"(^[A-Za-z][0-9]{1,3}%$)");
  static const regex bracket_after(R"(^[-+~]?[0-9]{1,3}[)}]$)");
  return pattern.search(text) || letter_point.search(text) || round_zero.search(text) ||
         marks_point.search(text) || signed_letter.search(text) ||
         signed_letters_point.search(text) || one_as_letter.search(text) ||
         letter_percent.search(text) || bracket_after.search(text);
}

int repair_bare_score_headers(std::vector<ocr_line>& lines) {
  // (Its letter may be read as a speck: ". - Score"; or the letter and its hyphen as other
  // letters, "'FEscore". Which score it is comes from its neighbours alone.)
  static const regex bare(R"(^(?:[^\sA-Za-z0-9]\s)?(?:[^\s0-9TZ]{1,3})?-?\s?[Ss]core$)");
  static const regex lettered(R"(\b([TZ])\s?-?\s?[Ss]core\b)");
  int changed = 0;
  for (ocr_line& line : lines) {
    if (!bare.search(trim(line.text))) continue;
    const double top = line.box[0].y, bottom = line.box[2].y;
    const double h = std::max(1.0, bottom - top);
    bool t_right = false, z_right = false, t_left = false, z_left = false;
    for (const ocr_line& o : lines) {
      if (&o == &line) continue;
      const double overlap = std::min(bottom, o.box[2].y) - std::max(top, o.box[0].y);
      if (overlap < 0.5 * h) continue;
      const auto m = lettered.first(o.text);
      if (!m) continue;
      const bool right = o.box[0].x >= line.box[2].x;
      const bool is_t = m->groups[1].value_or("") == "T";
      (is_t ? (right ? t_right : t_left) : (right ? z_right : z_left)) = true;
    }
    const bool t_seen = t_left || t_right, z_seen = z_left || z_right;
    if (z_right && !t_seen) {
      line.text = "T-score";
    } else if (t_left && !z_seen) {
      line.text = "Z-score";
    } else {
      continue;
    }
    line.confidence = std::max(line.confidence, 0.1);
    ++changed;
  }
  return changed;
}

int repair_density_headers(std::vector<ocr_line>& lines) {
  static const regex units(R"(^[(\[]\s?g\s?\S?\s?cm\S{0,2}[)\]]?$)");
  static const regex word(R"(^[^\s0-9]{2,6}$)");
  int changed = 0;
  for (const ocr_line& unit : lines) {
    if (!units.search(trim(unit.text))) continue;
    const double h = std::max(1.0, unit.box[2].y - unit.box[0].y);
    for (ocr_line& name : lines) {
      const double gap = unit.box[0].y - name.box[2].y;
      const double overlap = std::min(unit.box[2].x, name.box[2].x) -
                             std::max(unit.box[0].x, name.box[0].x);
      const double narrower = std::min(unit.box[2].x - unit.box[0].x,
                                       name.box[2].x - name.box[0].x);
      if (&name == &unit || gap < -0.3 * h || gap > 1.5 * h || overlap < 0.5 * narrower ||
          holds_table_word(name.text) || !word.search(trim(name.text))) {
        continue;
      }
      name.text = "BMD";
      name.confidence = std::max(name.confidence, 0.1);  // a repaired header keeps its place
      ++changed;
    }
  }
  return changed;
}

int repair_lumbar_digits(std::vector<ocr_line>& lines) {
  // "2" and "3" between "L1" and "L4": a narrow face's L lost in a grid table. Left so, the
  // label column holds numbers, and its labels are all given up as misread values.
  // ("Lit4" just below "L4": the range L1-L4, its hyphen and second L read as one letter.)
  static const regex digit(R"(^[1-5]$)");
  static const regex lumbar(R"(^L([1-5])$)");
  static const regex whole_range(R"(^L[1lIi|!][^\s\d]4$)");
  int changed = 0;
  for (int pass = 0; pass < 2; ++pass) {  // (the second takes "3" below a mended "L2")
    for (ocr_line& line : lines) {
      const bool range = whole_range.search(trim(line.text));
      if (!digit.search(trim(line.text)) && !range) continue;
      const int d = range ? 5 : trim(line.text)[0] - '0';
      const double h = std::max(1.0, line.box[2].y - line.box[0].y);
      // The nearest cell above and below it in its column, left edges aligned.
      const ocr_line* above = nullptr;
      const ocr_line* below = nullptr;
      for (const ocr_line& o : lines) {
        const double dy = o.box[0].y - line.box[0].y;
        if (&o == &line || std::fabs(o.box[0].x - line.box[0].x) > std::max(3.0, 0.6 * h) ||
            std::fabs(dy) < 0.5 * h || std::fabs(dy) > 4 * h) {
          continue;
        }
        const ocr_line*& nearest = dy < 0 ? above : below;
        if (!nearest || std::fabs(dy) < std::fabs(nearest->box[0].y - line.box[0].y)) {
          nearest = &o;
        }
      }
      // (-1 for no lumbar label: a chart's tick "1" with nothing above it is no "L1".)
      const auto vertebra = [&](const ocr_line* o) {
        const auto m = o ? lumbar.first(std::string(trim(o->text))) : std::nullopt;
        return m ? m->groups[1].value_or("0")[0] - '0' : -1;
      };
      if (range && vertebra(above) == 4) {
        line.text = "L1-L4";
        line.confidence = std::max(line.confidence, 0.1);
        ++changed;
      } else if (!range && (vertebra(above) == d - 1 || vertebra(below) == d + 1)) {
        line.text = "L" + std::to_string(d);
        line.confidence = std::max(line.confidence, 0.1);  // a repaired label keeps its row
        ++changed;
      }
    }
  }
  return changed;
}

int repair_one_third_labels(std::vector<ocr_line>& lines) {
  // ("1/43": a stray glyph where the slash meets the 3; "3": the 1 and the slash lost, the
  // box still over the whole label, its left edge in the column.)
  // ("183", "143": the slash read as an 8 or a 4. "1/5": a serif 3 read as a 5, after its
  // slash, or both its glyphs read as letters, "L/S". "U3": a bold 1 and slash read as one
  // letter, or a small one, "u3"; "W/3": the 1 read as a letter, its slash touching;
  // "/3": the 1 lost.)
  static const regex lost_slash(
      R"(^(?:[1lI|]\s?(?:[|\\/]?\s?|[|\\/]\s?[0-9]\s?)[38]|3|[1lI|]\s?[48]\s?3|)"
      R"([1lIL|]\s?[|\\/]\s?[5S]|[Uu]\s?[|\\/]?\s?3|[A-Za-z]?\s?[|\\/]\s?3)$)");
  static const regex sibling(R"(^(?:UD|Mid|MID)$)");
  int changed = 0;
  for (ocr_line& line : lines) {
    if (line.text == "1/3" || !lost_slash.search(line.text)) continue;
    const double h = std::max(1.0, line.box[2].y - line.box[0].y);
    const bool in_label_column = std::any_of(lines.begin(), lines.end(), [&](const ocr_line& o) {
      const double dy = o.box[0].y - line.box[0].y;
      return &o != &line && sibling.search(o.text) && dy > 0.5 * h && dy < 10 * h &&
             std::fabs(o.box[0].x - line.box[0].x) <= std::max(3.0, 0.6 * h);
    });
    if (in_label_column) {
      line.text = "1/3";
      line.confidence = std::max(line.confidence, 0.1);  // a repaired label keeps its row
      ++changed;
    }
  }
  return changed;
}

}  // namespace dxa
