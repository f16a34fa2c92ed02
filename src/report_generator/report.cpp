/*
 * Turns the final item list of a session into report text in two steps: the items are reduced to a
 * flat context of named values, and the template is rendered with that context. One pass over the
 * items collects the session-wide facts (FRAX score, previous date, scanner, body parts) and
 * remembers one item per measured site. A second pass over those sites writes their BMD, T-score,
 * category and change under names built from the site key. The lowest T-score found on the way
 * decides the overall impression.
 */
#include "report_generator/report.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string_view>

#include "common/text.hpp"

namespace dxa {

namespace {

const char* const GLOBAL_PAGE = "GLOBAL_PAGE";

// A missing field, a null and a non-string value all read as empty text, so callers need no
// separate test for them.
std::string text_field(const dxa_item& item, const char* field) {
  auto it = item.find(field);
  if (it == item.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

bool nonempty_text(const dxa_item& item, const char* field) {
  auto it = item.find(field);
  return it != item.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// A measurement as a double, or nothing when missing or null. Page results only ever hold
// numbers here, so anything else is a damaged item and is reported, not guessed at.
std::optional<double> number_field(const dxa_item& item, const char* field, std::size_t index) {
  auto it = item.find(field);
  if (it == item.end() || it->is_null()) return std::nullopt;
  if (!it->is_number())
    throw std::runtime_error("report: item " + std::to_string(index + 1) + " has a " + field +
                             " that is not a number: " + it->dump());
  return it->get<double>();
}

bool is_zero(const ordered_json& v) { return v.is_number() && v.get<double>() == 0.0; }

// Numbers enter the context as doubles so that whole values print as "14.0".
ordered_json context_value(const ordered_json& v) {
  if (v.is_number()) return v.get<double>();
  return v;
}

// Maps an item to the prefix of its context names, or to nothing when the row is not reported. A
// femur row without "Right" counts as left, and "Neck" is tested before "Tot". So FEMUR with "Neck
// Right" gives FEMORAL_NECK_RIGHT, whose values the template reads as FEMORAL_NECK_RIGHT_BMD and
// so on.
std::optional<std::string> site_key(const std::string& body_part, const std::string& row) {
  if (body_part == "AXIAL") return "AXIAL";
  const bool right = contains(row, "Right");
  if (body_part == "FEMUR") {
    if (contains(row, "Neck")) return right ? "FEMORAL_NECK_RIGHT" : "FEMORAL_NECK_LEFT";
    if (contains(row, "Tot")) return right ? "FEMORAL_TOTAL_RIGHT" : "FEMORAL_TOTAL_LEFT";
    return std::nullopt;
  }
  if (body_part == "RADIUS" && (contains(row, "1/3") || contains(row, "33"))) return "RADIUS";
  return std::nullopt;
}

// The phrase order is fixed here and does not follow the items: AXIAL and FEMUR give "proximal
// femur and lumbar spine". Other body parts, the empty one included, add no phrase.
std::string study_types(const std::set<std::string>& parts) {
  std::vector<std::string> phrases;
  if (parts.count("FEMUR")) phrases.emplace_back("proximal femur");
  if (parts.count("AXIAL")) phrases.emplace_back("lumbar spine");
  if (parts.count("RADIUS")) phrases.emplace_back("radius");
  switch (phrases.size()) {
    case 0:
      return "Unknown";
    case 1:
      return phrases[0];
    case 2:
      return phrases[0] + " and " + phrases[1];
    default:
      return phrases[0] + ", " + phrases[1] + ", and " + phrases[2];
  }
}

bool leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "YYYY-M-D" with one or two digits for month and day, a real calendar date; else nothing.
std::optional<std::string> english_date(std::string_view s) {
  auto digits = [&](std::size_t from, std::size_t to, int& out) {
    // Rejects an empty part, so "2024--5" is no date.
    if (from >= to) return false;
    out = 0;
    for (std::size_t i = from; i < to; ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
      out = out * 10 + (s[i] - '0');
    }
    return true;
  };
  const auto h1 = s.find('-');
  // This also covers text without a hyphen, since npos is not 4 either.
  if (h1 != 4) return std::nullopt;
  const auto h2 = s.find('-', h1 + 1);
  if (h2 == std::string_view::npos) return std::nullopt;
  int year = 0, month = 0, day = 0;
  if (!digits(0, 4, year) || year < 1) return std::nullopt;
  if (h2 - h1 - 1 > 2 || !digits(h1 + 1, h2, month)) return std::nullopt;
  if (s.size() - h2 - 1 > 2 || !digits(h2 + 1, s.size(), day)) return std::nullopt;
  static const std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  // The bool adds one day for February of a leap year: 28 + 1 = 29 for 2024, 28 for 2023.
  const int max_day = days[static_cast<std::size_t>(month - 1)] + (month == 2 && leap_year(year));
  if (day > max_day) return std::nullopt;
  static const std::array<const char*, 12> names{"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
  // The day is printed from its number and loses a leading zero, while the year is copied from the
  // text: "2024-03-05" becomes "March 5, 2024".
  return std::string(names[static_cast<std::size_t>(month - 1)]) + " " + std::to_string(day) +
         ", " + std::string(s.substr(0, 4));
}

std::string capitalized(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

}  // namespace

std::string get_category(const ordered_json& t_score) {
  if (t_score.is_null()) return "Unknown";
  const double t = t_score.get<double>();
  // Both limits belong to the outer categories: -1.0 is still normal and -2.5 is already
  // osteoporosis, so -1.1 to -2.4 read as osteopenia.
  if (t >= -1.0) return "normal bone density";
  if (t <= -2.5) return "osteoporosis";
  return "osteopenia";
}

report_context build_report_context(const std::vector<dxa_item>& extracted_data) {
  ordered_json frax_score = nullptr;
  std::string old_date = "None";
  std::optional<std::string> scanner;
  std::set<std::string> parts_seen;
  std::vector<std::pair<std::string, std::size_t>> sites;  // site key -> item index

  for (std::size_t i = 0; i < extracted_data.size(); ++i) {
    const dxa_item& item = extracted_data[i];
    // The first score that is not null is kept, whatever kind of item carries it.
    if (frax_score.is_null()) {
      auto f = item.find("FRAXScore");
      if (f != item.end()) frax_score = *f;
    }

    if (text_field(item, "BodyPart") == GLOBAL_PAGE) {
      auto f = item.find("FRAXScore");
      // A global page may also replace a zero found earlier: an item with 0 followed by a global
      // page with 8.4 gives 8.4. A non-zero score already held stays.
      if ((frax_score.is_null() || is_zero(frax_score)) && f != item.end() && !f->is_null() &&
          !is_zero(*f))
        frax_score = *f;
      if (old_date == "None" && nonempty_text(item, "PreviousScanDate"))
        old_date = text_field(item, "PreviousScanDate");
      // Global pages hold no measurement of a site, so they add nothing to the scanner, the study
      // types or the sites.
      continue;
    }

    if (nonempty_text(item, "PreviousScanDate") && old_date == "None")
      old_date = text_field(item, "PreviousScanDate");
    if (nonempty_text(item, "Manufacturer") && !scanner)
      scanner = text_field(item, "Manufacturer") == "GE_LUNAR" ? "GE Lunar" : "Hologic";

    const std::string body_part = text_field(item, "BodyPart");
    parts_seen.insert(body_part);
    auto key = site_key(body_part, text_field(item, "TargetRow"));
    // The first item of a site wins and later ones with the same key are ignored, which keeps the
    // context names of a site from being written twice.
    if (key &&
        std::none_of(sites.begin(), sites.end(), [&](const auto& s) { return s.first == *key; }))
      sites.emplace_back(*key, i);
  }

  // Text that is not a valid date stays as it was found.
  if (old_date != "None" && !old_date.empty())
    if (auto formatted = english_date(old_date)) old_date = *formatted;

  report_context ctx = ordered_json::object();
  ctx["study_types"] = study_types(parts_seen);
  ctx["scanner"] = scanner.value_or("Unknown");
  ctx["old_date"] = old_date;
  ctx["frax_score"] = context_value(frax_score);

  std::vector<double> t_scores;
  for (const auto& [key, index] : sites) {
    const dxa_item& item = extracted_data[index];
    auto bmd = number_field(item, "BMD", index);
    // Without a BMD no name of the site is set, so the template's test on the _BMD name is false
    // and the whole section is left out.
    if (!bmd) continue;
    auto t = number_field(item, "T-Score", index);
    ctx[key + "_BMD"] = *bmd;
    // A missing T-score still fills both names: the score prints "N/A" and the category "Unknown".
    ctx[key + "_T_SCORE"] = t ? ordered_json(*t) : ordered_json("N/A");
    ctx[key + "_CATEGORY"] = get_category(t ? ordered_json(*t) : ordered_json(nullptr));
    if (auto change = number_field(item, "PreviousBMDChange", index)) {
      // The sign moves into the direction word: -3.2 is stored as 3.2 with "decrease". Without a
      // change value neither name exists, which the template tests with "is defined".
      ctx[key + "_PREV_CHANGE"] = std::abs(*change);
      ctx[key + "_DIRECTION"] = *change > 0 ? "increase" : *change < 0 ? "decrease" : "no change";
    }
    if (t) t_scores.push_back(*t);
  }

  // The lowest score is the most severe: -0.8 and -2.6 give "Osteoporosis". The capital letter is
  // there because the text opens a sentence in the template.
  ctx["overall_impression"] =
      t_scores.empty()
          ? std::string("Unknown")
          : capitalized(get_category(*std::min_element(t_scores.begin(), t_scores.end())));
  return ctx;
}

std::string build_report(const std::vector<dxa_item>& extracted_data,
                         const std::optional<std::filesystem::path>& template_path) {
  // The context is built before the template is loaded, so a damaged item throws before a missing
  // template file gets created.
  const report_context ctx = build_report_context(extracted_data);
  const std::string text = load_report_template(template_path);
  return render_report_template(text, ctx);
}

}  // namespace dxa
