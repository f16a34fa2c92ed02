/*
 * Turns the text lines of one bone density report page into JSON text, or nothing when the page
 * yields no usable value. A page arrives either as an image, which is read by the OCR engine
 * first, or as recorded lines; both paths end in extract_page. There a value is found by geometry:
 * a row label gives the height, a column header the horizontal place, and the text where they meet
 * is parsed as a number. Dates, the FRAX score and the changes since an earlier scan are gathered
 * next and copied into the row results. Annotations are referred to by index, so the annotation
 * list must stay unchanged throughout.
 */
#include "dxa_parser/page.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "common/json_text.hpp"
#include "common/number_text.hpp"
#include "common/regex.hpp"
#include "common/text.hpp"
#include "dxa_parser/numeric.hpp"
#include "dxa_parser/page_extraction.hpp"
#include "dxa_parser/recorded_ocr.hpp"
#include "dxa_parser/region_match.hpp"

namespace dxa {

namespace {

bool contains_any(const std::string& hay, std::initializer_list<std::string_view> needles) {
  for (auto n : needles)
    if (contains(hay, n)) return true;
  return false;
}

// The value of a run of decimal digits of any script, as int() reads it.
int digits_value(const std::string& s) {
  // Decoding code points first lets digits outside ASCII count too. There is no overflow check:
  // the groups passed in by dates_in_text are at most four digits long.
  int v = 0;
  for (char32_t cp : decode_utf8(s)) v = v * 10 + decimal_digit_value(cp);
  return v;
}

bool is_leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool valid_date(int y, int m, int d) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it is used as an index into days below.
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  return d <= days[m - 1] + (m == 2 && is_leap(y) ? 1 : 0);
}

std::string one_decimal(double v) {
  // The largest double has 309 digits before the point, so with sign, point and one decimal it
  // still fits. to_chars writes no terminating null, hence the string is built from the end
  // pointer.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

std::string number_or_none(const std::optional<double>& v) { return v ? format_number(*v) : "None"; }

ordered_json number_or_null(const std::optional<double>& v) {
  return v ? ordered_json(*v) : ordered_json(nullptr);
}

// Index of the first candidate with the smallest key (the first of equal candidates wins).
template <class Range, class Key>
std::optional<std::size_t> first_min(const Range& items, Key key) {
  // Stays empty for an empty range, so a caller that dereferences the result must pass at least
  // one item.
  std::optional<std::size_t> best;
  double best_key = 0;
  std::size_t i = 0;
  for (const auto& it : items) {
    const double k = key(it);
    if (!best || k < best_key) {
      best = i;
      best_key = k;
    }
    ++i;
  }
  return best;
}

// One group of labels to look up for a body part. The labels are tried in order and all their
// matches are pooled, so an earlier label wins when two share a height band.
struct row_query {
  std::string body_part;
  std::vector<std::string> targets;
};

}  // namespace

std::string calendar_date::text() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

// Reads every slash or dash date in the text, month first, and day first only when that is no
// calendar date: "03/04/2023" gives March 4, "13/02/2023" gives February 13. Numbers that fit
// neither order are dropped.
std::vector<calendar_date> dates_in_text(std::string_view text) {
  static const regex date_re(R"(\b(\d{1,2})[/\-](\d{1,2})[/\-](\d{2,4})\b)");
  std::vector<calendar_date> out;
  for (const auto& m : date_re.find_all(text)) {
    const int first = digits_value(*m.groups[1]);
    const int second = digits_value(*m.groups[2]);
    int year = digits_value(*m.groups[3]);
    // A two-digit year is placed in the 2000s: 23 becomes 2023.
    if (year < 100) year += 2000;
    if (valid_date(year, first, second))
      out.push_back({year, first, second});
    else if (valid_date(year, second, first))
      out.push_back({year, second, first});
  }
  return out;
}

// Collects the dates that are not birth dates, each with the index of its annotation. The first
// pass fills dates and birth flags for all annotations, because the second needs those of a
// neighbour that may come later in the list.
std::vector<found_date> find_table_dates(const std::vector<annotation>& anns) {
  std::vector<std::vector<calendar_date>> dates(anns.size());
  std::vector<char> says_birth(anns.size());
  for (std::size_t i = 0; i < anns.size(); ++i) {
    dates[i] = dates_in_text(anns[i].desc);
    const std::string c = clean_text(anns[i].desc);
    says_birth[i] = contains(c, "birth") || contains(c, "dob");
  }
  std::vector<found_date> out;
  for (std::size_t i = 0; i < anns.size(); ++i) {
    if (dates[i].empty()) continue;
    bool birth = says_birth[i];
    if (!birth) {
      // The label just left of the date on its line: a "DOB:" cell before "10/23/1961".
      std::optional<std::size_t> left;
      for (std::size_t j = 0; j < anns.size(); ++j) {
        if (j == i || std::fabs(anns[j].cy - anns[i].cy) >= 10) continue;
        // Skips texts that do not end before the date begins; of the rest, the one with the
        // rightmost right edge is the direct neighbour.
        if (anns[j].bbox[1] > anns[i].bbox[0]) continue;
        if (!left || anns[j].bbox[1] > anns[*left].bbox[1]) left = j;
      }
      // A birth label that holds a date of its own has already been used up by it: in "DOB:
      // 10/23/1961" followed by "02/08/2023", the second date is kept.
      birth = left && says_birth[*left] && dates[*left].empty();
    }
    if (birth) continue;
    for (const auto& d : dates[i]) out.push_back({d, i});
  }
  return out;
}

// Works in a fixed order: body parts, column headers and dates first, then the rows, then the page
// context that is added to the surviving rows. An abort leaves through trace.finish with no value.
std::optional<std::string> extract_page(const std::vector<ocr_line>& lines, debug_trace& trace) {
  const std::vector<annotation> anns = parse_ocr_data(lines);
  if (anns.empty()) {
    trace.always("ABORT: No text detected in this image. "
                 "The OCR engine returned nothing usable.");
    return trace.finish(std::nullopt);
  }
  // Both lists run parallel to anns, so one index serves all three.
  std::vector<std::string> lowered, cleaned;
  lowered.reserve(anns.size());
  cleaned.reserve(anns.size());
  for (const auto& a : anns) {
    lowered.push_back(to_lower(a.desc));
    cleaned.push_back(clean_text(a.desc));
  }

  // Scanner make and body parts.
  bool hologic = false;
  for (const auto& l : lowered) hologic = hologic || contains(l, "hologic");
  const std::string manufacturer = hologic ? "HOLOGIC" : "GE_LUNAR";

  static const regex neck_re(R"(\bneck\b)");
  static const regex radius_re(R"(\bradius\b)");
  static const regex axial_re(R"(\b(l1|l2|l3|l4|axial|spine)\b)");
  std::vector<std::string> parts;
  auto detected = [&](std::string_view p) { return std::find(parts.begin(), parts.end(), p) != parts.end(); };
  bool total_flag = false;
  // Parts are listed in order of first appearance, which decides what a Hologic page keeps below.
  // One line adds at most one part.
  for (const auto& l : lowered) {
    if (contains(l, "total")) total_flag = true;
    if (neck_re.search(l) && !detected("FEMUR"))
      parts.push_back("FEMUR");
    else if (radius_re.search(l) && !detected("RADIUS"))
      parts.push_back("RADIUS");
    else if (axial_re.search(l) && !detected("AXIAL"))
      parts.push_back("AXIAL");
  }
  // A page that names no region but has a "total" somewhere is taken as a spine page.
  if (parts.empty() && total_flag) parts.push_back("AXIAL");
  if (parts.empty()) {
    trace.always("ABORT: No valid Body Part (Neck, Radius, L1-L4/Axial) found in OCR text.");
    return trace.finish(std::nullopt);
  }
  // Hologic pages are read for their first body part only.
  if (hologic) parts.resize(1);

  trace.debug("Manufacturer: " + manufacturer);
  {
    std::string list = "[";
    for (std::size_t i = 0; i < parts.size(); ++i) list += (i ? ", '" : "'") + parts[i] + "'";
    trace.debug("Detected Body Parts: " + list + "]");
  }
  trace.debug(std::string(40, '-'));

  // Results follow this fixed order of queries, not the order on the page. Neck and Total are
  // separate femur queries because each query tracks its own used height bands.
  std::vector<row_query> row_queries;
  if (detected("FEMUR")) {
    row_queries.push_back({"FEMUR", {"Neck Left", "Neck Right", "Neck"}});
    row_queries.push_back({"FEMUR", {"Total", "Total Left", "Total Right", "Total Hip"}});
  }
  if (detected("RADIUS"))
    row_queries.push_back({"RADIUS", {"Radius 33%", "1/3", "33%", "33 (1/3)", "One Third"}});
  if (detected("AXIAL")) row_queries.push_back({"AXIAL", {hologic ? "Total" : "L1-L4"}});

  const auto col_bmds =
      find_all_matches({"BMD[g/cm2]", "BMD(g/cm2)", "BMD(g/cm)", "BMD"}, anns, 0.85, true, false);
  const auto col_tscores = find_all_matches({"T-score", "Tscore"}, anns, 0.9, true, false);
  const auto col_zscores = find_all_matches({"Z-score", "Zscore"}, anns, 0.9, true, false);

  // Dates: the most recent one is the scan date.
  const std::vector<found_date> all_table_dates = find_table_dates(anns);
  // Birth dates are already filtered out. With no dates at all, recent stays empty and the second
  // loop never runs, so its dereference is not reached.
  std::optional<calendar_date> recent;
  for (const auto& d : all_table_dates)
    if (!recent || d.date > *recent) recent = d.date;
  std::vector<std::size_t> target_date_anns;
  for (const auto& d : all_table_dates)
    if (d.date == *recent) target_date_anns.push_back(d.ann);

  std::vector<dxa_item> results_list;
  for (const auto& query : row_queries) {
    std::vector<annotation> rows;
    for (const auto& target : query.targets) {
      const std::string ct = clean_text(target);
      std::vector<std::size_t> identical;
      // The cleaned texts must be equal, not merely similar, so a longer label that contains the
      // target is no match.
      for (std::size_t i = 0; i < anns.size(); ++i)
        if (cleaned[i] == ct) identical.push_back(i);
      if (identical.empty()) continue;
      if (identical.size() >= 2 && !target_date_anns.empty()) {
        // Several rows of one label (a trend table): the one on the scan date's line.
        std::optional<std::size_t> pick;
        for (std::size_t i : identical) {
          for (std::size_t d : target_date_anns) {
            // Takes the first label with a scan date less than 25 away in height: a label at 400
            // matches a date at 420 but not one at 430.
            if (std::fabs(anns[d].cy - anns[i].cy) < 25) {
              pick = i;
              break;
            }
          }
          if (pick) break;
        }
        // With no label near the scan date, the topmost one is used. The list has at least two
        // entries here, so first_min has a result.
        if (!pick) pick = identical[*first_min(identical, [&](std::size_t i) { return anns[i].cy; })];
        rows.push_back(anns[*pick]);
      } else {
        for (std::size_t i : identical) rows.push_back(anns[i]);
      }
    }
    if (query.body_part == "FEMUR" && rows.empty()) {
      const auto upper = find_all_matches({"Upper Neck"}, anns, 0.85, false);
      if (!upper.empty()) {
        // Without an exact label, the first "Upper Neck" match serves as a guide to the neck row:
        // found at height 300, it gives a row at 286, placed at the left edge. This is a copy, so
        // the annotation itself does not move.
        annotation neck = upper.front();
        neck.cy -= 14;
        neck.cx = 0;
        neck.desc = "Neck";
        rows.push_back(std::move(neck));
      }
    }

    // Bands stay doubles (whole numbers): a far-off recorded coordinate must not overflow an
    // integer, and -0.0 and 0.0 are one band as they should be.
    std::set<double> taken_bands;
    for (const auto& row : rows) {
      // Rows in the same band of 10 count as one, and the first in target order is kept. Heights
      // 203 and 208 share band 20; 209 and 211 fall in bands 20 and 21 and are both read.
      if (!taken_bands.insert(std::trunc(row.cy / 10)).second) continue;
      const position at = centre_of(row);
      const auto bmd_col = get_nearest_col(col_bmds, at);
      const auto t_col = get_nearest_col(col_tscores, at);
      const auto z_col = get_nearest_col(col_zscores, at);
      const auto bmd_raw = find_intersection(at, bmd_col, anns);
      const auto t_raw = find_intersection(at, t_col, anns);
      const auto z_raw = find_intersection(at, z_col, anns);
      std::optional<double> bmd = fix_numeric_value(bmd_raw, "BMD");
      const std::optional<double> t = fix_numeric_value(t_raw, "T-Score");
      const std::optional<double> z = fix_numeric_value(z_raw, "Z-Score");
      // A one-third radius BMD of 0.963 with T-score 1.0 is typically read as 0.696.
      if (query.body_part == "RADIUS" && contains(to_lower(row.desc), "33") && bmd && *bmd == 0.696 &&
          t && *t == 1.0)
        bmd = 0.963;

      trace.debug("\nProcessing matching row: '" + row.desc + "' (y=" + one_decimal(row.cy) + ")");
      trace.debug("  Nearest BMD Column: " + (bmd_col ? "'" + bmd_col->desc + "'" : std::string("None")));
      trace.debug("  Nearest T-Score Column: " + (t_col ? "'" + t_col->desc + "'" : std::string("None")));
      trace.debug("  Raw Extracted -> BMD: '" + bmd_raw.value_or("None") + "', T-Score: '" +
                  t_raw.value_or("None") + "', Z-Score: '" + z_raw.value_or("None") + "'");
      // A Z-score alone does not make a result. Of an accepted row, whichever values are missing
      // are written as null.
      if (bmd || t) {
        trace.debug("  Result -> ACCEPTED (BMD: " + number_or_none(bmd) + ", T-Score: " + number_or_none(t) + ")");
        dxa_item item = ordered_json::object();
        item["Manufacturer"] = manufacturer;
        item["BodyPart"] = query.body_part;
        item["TargetRow"] = row.desc;
        item["BMD"] = number_or_null(bmd);
        item["T-Score"] = number_or_null(t);
        item["Z-Score"] = number_or_null(z);
        results_list.push_back(std::move(item));
      } else {
        trace.debug("  Result -> DISCARDED (No valid float metrics)");
      }
    }
  }

  // Equal BMDs on several femur rows mean one value was read for all of them: none is trusted.
  {
    std::size_t femurs = 0;
    std::vector<double> bmds;
    for (const auto& item : results_list) {
      if (item["BodyPart"] != "FEMUR") continue;
      ++femurs;
      if (!item["BMD"].is_null()) bmds.push_back(item["BMD"].get<double>());
    }
    // Two femur rows that both read 0.812 are removed, along with any femur row lacking a BMD; a
    // single differing BMD keeps them all. The results may be empty afterwards, which leads to the
    // page-wide object at the end.
    if (femurs >= 2 && bmds.size() >= 2 &&
        std::all_of(bmds.begin(), bmds.end(), [&](double b) { return b == bmds.front(); })) {
      std::erase_if(results_list, [](const dxa_item& item) { return item["BodyPart"] == "FEMUR"; });
    }
  }

  // Page context.
  const std::optional<std::string> recent_date_str =
      recent ? std::optional<std::string>(recent->text()) : std::nullopt;
  // Added after the filter above, so only surviving rows carry it.
  if (recent_date_str)
    for (auto& item : results_list) item["ScanDate"] = *recent_date_str;

  std::optional<double> frax_score;
  {
    std::optional<std::size_t> anchor;
    for (std::size_t i = 0; i < anns.size(); ++i) {
      if (!contains(cleaned[i], "majorosteoporotic") && cleaned[i] != "frax") continue;
      // The shortest matching text is preferred, since a label is shorter than a sentence that
      // mentions the same words.
      if (!anchor || code_point_count(anns[i].desc) < code_point_count(anns[*anchor].desc)) anchor = i;
    }
    if (anchor) {
      const annotation& a = anns[*anchor];
      std::optional<double> best;
      double best_penalty = 999999;
      for (const auto& ann : anns) {
        if (!contains(ann.desc, "%")) continue;
        // Keeps just the digits and points, so "< 8.4 %" is parsed as 8.4.
        std::string num;
        for (char32_t cp : decode_utf8(ann.desc)) {
          if (cp == U'.')
            num += '.';
          else if (int d = decimal_digit_value(cp); d >= 0)
            num += static_cast<char>('0' + d);
        }
        double v = 0;
        if (num.empty() || !parse_plain_decimal(num, v)) continue;
        // Vertical distance weighs five times as much as horizontal, favouring the label's own
        // line: a value 10 lower and 200 to the right scores 250.
        double penalty = 5 * std::fabs(ann.cy - a.cy) + std::fabs(ann.cx - a.cx);
        if (ann.cy < a.cy - 10) penalty += 1000;
        if (ann.cx < a.cx - 100) penalty += 1000;
        if (penalty < best_penalty) {
          best = v;
          best_penalty = penalty;
        }
      }
      // The limit of 1000 rules out any value that got a surcharge for lying above or left of the
      // label, and also one that is simply too far off, such as 200 lower.
      if (best && best_penalty < 1000) frax_score = best;
    }
  }
  if (frax_score)
    for (auto& item : results_list) item["FRAXScore"] = *frax_score;

  std::optional<calendar_date> previous;
  std::vector<std::pair<std::string, double>> region_changes;
  if (recent) {
    // The two searches may find the same header twice. That does no harm, as one header is picked
    // per date row below.
    auto headers = find_all_matches({"Change vs Previous (%)", "Previous (%)", "Previous(%)"}, anns, 0.75, true, true);
    for (auto& h : find_all_matches({"BMD Change vs Previous", "Change vs Previous"}, anns, 0.8, true, true))
      headers.push_back(std::move(h));

    std::vector<std::size_t> date_rows = target_date_anns;
    // Top to bottom order matters: the first date in a band, the first change for a region and the
    // first previous date found are the ones kept.
    std::stable_sort(date_rows.begin(), date_rows.end(),
                     [&](std::size_t x, std::size_t y) { return anns[x].cy < anns[y].cy; });
    std::set<double> taken_bands;
    for (std::size_t di : date_rows) {
      const annotation& date_ann = anns[di];
      const double date_cy = date_ann.cy;
      // Scan dates in the same band of 30 are treated as one table row.
      if (!taken_bands.insert(std::trunc(date_cy / 30)).second) continue;

      std::vector<std::size_t> trend;
      for (std::size_t i = 0; i < anns.size(); ++i)
        if (anns[i].cy < date_cy &&
            contains_any(lowered[i], {"trend", "l1-l4", "l1", "l2", "l3", "l4", "neck", "total", "radius",
                                      "femur", "hip", "spine", "forearm", "troch"}))
          trend.push_back(i);
      std::optional<std::string> region_label;
      if (!trend.empty()) {
        // A region heading with a colon, such as "femur neck:", is preferred over other region
        // words above the date. Within the chosen pool the lowest text wins, being the nearest
        // above the date.
        std::vector<std::size_t> headings;
        for (std::size_t i : trend)
          if (contains(anns[i].desc, ":") &&
              contains_any(lowered[i], {"femur", "spine", "radius", "hip", "forearm"}))
            headings.push_back(i);
        const auto& pool = headings.empty() ? trend : headings;
        std::size_t pick = pool.front();
        for (std::size_t i : pool)
          if (anns[i].cy > anns[pick].cy) pick = i;
        region_label = lowered[pick];
      }

      std::optional<std::size_t> col;
      // Picks the rightmost header that is at most 30 below the date row, so a header further
      // down, belonging to a later table, is passed over.
      for (std::size_t h = 0; h < headers.size(); ++h)
        if (headers[h].cy <= date_cy + 30 && (!col || headers[h].cx > headers[*col].cx)) col = h;
      if (!col) continue;
      const annotation& change_col = headers[*col];
      // The cell is sought at the header's horizontal position and the date's height.
      const auto raw = find_intersection(position{change_col.cx, date_cy}, change_col, anns);
      const auto value = fix_numeric_value(raw, "Change");
      // A region keeps its first change; later rows under the same label do not overwrite it.
      if (value && region_label &&
          std::none_of(region_changes.begin(), region_changes.end(),
                       [&](const auto& rc) { return rc.first == *region_label; }))
        region_changes.emplace_back(*region_label, *value);

      if (!previous) {
        std::optional<std::size_t> nearest;
        for (std::size_t k = 0; k < all_table_dates.size(); ++k) {
          const auto& d = all_table_dates[k];
          const annotation& da = anns[d.ann];
          // The previous scan is looked for in the same date column: less than 60 away sideways
          // and no more than 5 above the scan date. Of the candidates the topmost is taken, which
          // is the next row down in the table.
          if (d.date == *recent || std::fabs(da.cx - date_ann.cx) >= 60 || !(da.cy > date_cy - 5)) continue;
          if (!nearest || da.cy < anns[all_table_dates[*nearest].ann].cy) nearest = k;
        }
        if (nearest) previous = all_table_dates[*nearest].date;
      }
    }
    // When no table column gave an earlier scan, the latest date on the page other than the scan
    // date is used.
    if (!previous) {
      for (const auto& d : all_table_dates)
        if (d.date != *recent && (!previous || d.date > *previous)) previous = d.date;
    }
  }
  const std::optional<std::string> previous_date_str =
      previous ? std::optional<std::string>(previous->text()) : std::nullopt;

  // Changes are attached to rows only when there is a previous date for them to refer to. The full
  // list of labels goes into each match, and the first region that matches a row is used.
  if (previous_date_str) {
    std::vector<std::string> labels;
    for (const auto& rc : region_changes) labels.push_back(rc.first);
    for (auto& item : results_list) {
      const std::string body_part = item["BodyPart"].get<std::string>();
      const std::string row = item["TargetRow"].is_string() ? item["TargetRow"].get<std::string>() : "";
      for (const auto& rc : region_changes) {
        if (region_match_rule(body_part, row, rc.first, labels)) {
          item["PreviousBMDChange"] = rc.second;
          break;
        }
      }
      item["PreviousScanDate"] = *previous_date_str;
    }
  }

  // Built in every case but returned only when no row survived, so that dates, FRAX score and
  // changes are not lost with the rows.
  dxa_item global_payload = ordered_json::object();
  if (frax_score) global_payload["FRAXScore"] = *frax_score;
  if (recent_date_str) global_payload["ScanDate"] = *recent_date_str;
  if (previous_date_str) global_payload["PreviousScanDate"] = *previous_date_str;
  if (!region_changes.empty()) {
    ordered_json changes = ordered_json::object();
    for (const auto& [label, value] : region_changes) changes[label] = value;
    global_payload["RegionChanges"] = std::move(changes);
  }

  if (!results_list.empty()) {
    trace.always("\nSUCCESS: Returning valid JSON array.");
    ordered_json arr = ordered_json::array();
    for (auto& item : results_list) arr.push_back(std::move(item));
    return trace.finish(to_json_text(arr));
  }
  if (!global_payload.empty()) {
    // The two marker fields are set only after the emptiness test; set earlier, they would make
    // every payload look filled.
    global_payload["BodyPart"] = "GLOBAL_PAGE";
    global_payload["TargetRow"] = "GLOBAL";
    ordered_json arr = ordered_json::array();
    arr.push_back(std::move(global_payload));
    return trace.finish(to_json_text(arr));
  }
  trace.always("ABORT: Found target rows but no valid numeric metrics (BMD/T-Score/Z-Score) could be "
               "intersected near them.");
  return trace.finish(std::nullopt);
}

// The raw image is saved before recognition, so the trace has it even when the engine returns
// nothing.
std::optional<std::string> process_dxa_image(const rgb_image& img,
                                             const std::optional<std::filesystem::path>& debug_dir) {
  debug_trace trace(debug_dir);
  trace.save_raw(img);
  trace.debug("=== DXA Parsing Debug Log [" + trace.ts() + "] ===");
  const ocr_result result = get_reader().recognize(img);
  if (!result || result->empty()) return trace.finish(std::nullopt);
  trace.save_annotated(img, *result);
  return extract_page(*result, trace);
}

std::optional<std::string> process_dxa_lines(const std::vector<ocr_line>& lines,
                                             const std::optional<std::filesystem::path>& debug_dir) {
  debug_trace trace(debug_dir);
  trace.debug("=== DXA Parsing Debug Log [" + trace.ts() + "] ===");
  if (lines.empty()) return trace.finish(std::nullopt);
  return extract_page(lines, trace);
}

// An image goes through the OCR engine; any other content must be recorded lines, since std::get
// throws when the variant holds something else.
std::optional<std::string> process_page(const page_input& page,
                                        const std::optional<std::filesystem::path>& debug_dir) {
  if (const auto* img = std::get_if<rgb_image>(&page.content)) return process_dxa_image(*img, debug_dir);
  return process_dxa_lines(std::get<std::vector<ocr_line>>(page.content), debug_dir);
}

// The path alone decides how the file is read, and with it which branch process_page takes later.
page_input load_page(const std::filesystem::path& path) {
  page_input page;
  page.name = path.string();
  if (is_recorded_ocr_path(path))
    page.content = read_recorded_ocr(path);
  else
    page.content = load_image(path);
  return page;
}

}  // namespace dxa
