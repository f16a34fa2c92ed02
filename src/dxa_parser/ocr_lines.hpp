// Turns recognised words into the lines the extraction reads: one line per table cell, row
// label or column header, never a whole table row.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// A recognised word, box in capture pixels (right and bottom exclusive), confidence 0-100.
struct ocr_word {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  std::string text;
  double confidence = 0;
};

// A vertical rule (table grid line) found on the page, in capture pixels. Words on either
// side of one belong to different cells.
struct ocr_rule {
  double x = 0;
  double top = 0;
  double bottom = 0;
};

// Largest gap between two words of one line, as a fraction of the line's text height: a
// space is about 0.3-0.5 of it, a column gap several times more.
inline constexpr double max_word_gap_ratio = 0.9;
// Between two words of letters (a bold heading's "Left Femur"), which no column gap of a
// results table comes near.
inline constexpr double max_letter_gap_ratio = 1.25;

// Groups words of one visual line that are separated by no more than a word gap (and by no
// vertical rule) into lines, and returns the lines in reading order: top to bottom, then left
// to right. A line's confidence is the mean of its words' confidences / 100.
std::vector<ocr_line> group_words_into_lines(std::vector<ocr_word> words,
                                             const std::vector<ocr_rule>& rules = {});

// Sorts lines into reading order: lines whose boxes share most of their height form one row;
// rows from the top, lines in a row from the left.
void sort_reading_order(std::vector<ocr_line>& lines);

}  // namespace dxa

namespace dxa {

// Decimals of a clean number text ("-1.074" -> 3, "12%" -> 0, with *percent set when it ends
// in "%"; a comma counts as the point); -1 for any other text.
int number_decimals(const std::string& text, bool* percent);

// A number cell whose read text has fewer decimals than every neighbour in its column: a
// point read in the wrong place ("0.74" among "d.ddd" BMDs, two or more neighbours), or a
// percentage that lost its point ("168%" beside "4.7%"; a risk percentage never exceeds 100).
// A text with no point at all, among neighbours with as many digits and a point, is one too
// (`point_lost`), of a milder kind: the value rules put a field's point back ("-15"), but the
// text itself may be a row's label (a trend row's change value is matched as text), so it is
// worth a re-read; it is never left unreadable for it. A text with no point and fewer digits
// than every neighbour (two or more, all with a point: "-1" for "-1.1"; one will do under a
// plus sign, "+4" for -0.4) is one as well.
struct misshapen_number {
  std::size_t line = 0;
  int decimals = 0;                 // what the column's other cells have
  bool percent = false;
  bool point_lost = false;
  bool digit_made_up = false;       // a score of two decimals or more: scores have one
  std::vector<std::size_t> column;  // the neighbours that agree on it
};

std::vector<misshapen_number> find_misshapen_numbers(const std::vector<ocr_line>& lines);

// Whether line `i` sits in a column of numbers: at least two clean numbers (a chart tick's
// mark aside: "0.8-"), of like height, within `rows` of its heights above or below it, share
// most of its width. A row label never does.
// `ticks`: a chart axis's misread tick labels count too, each a short text ending in its
// tick mark ("L2-", "Ub -").
bool in_number_column(const std::vector<ocr_line>& lines, std::size_t i, double rows = 10,
                      bool ticks = false);

// The decimals that all of those neighbours (at least two) have; -1 when they are fewer or
// disagree.
int number_column_decimals(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` sits under a column header whose values no result is taken from: area,
// mineral content and percentages of reference ("Area", "(cm²)", "BMC", "(g)", "PR", "AM",
// "(%)", "YA %", "AM %", "BMC (g)"). The header is the nearest text line above it, in its
// column, that is no number. A line with no such header is not one.
bool in_unused_column(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` is a density with a point and fewer than three decimals ("1.10", two 1s
// touching read as one, for 1.110) under a density header ("BMD", "(g/cm²)", "BMD (g/cm2)",
// as misread as the engine reads it). Both makers show densities with three decimals, so its
// digits are not the ink's; the value rules would take it as it stands.
bool density_short_of_decimals(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` is three digits led by a 1 and no point ("112", two 1s touching read as
// one and the point lost, for 1.112) under a density header: a density of 1 or more shows
// four digits, and the value rules would take it for 1.12.
bool density_a_digit_short(const std::vector<ocr_line>& lines, std::size_t i);

// The density line `i` is where it is a 1 read as a letter before three digits, its point
// merged into the serif 1's foot ("L047" for 1.047, which the value rules would read as
// 0.47), under a density header as above: every density has three decimals and a whole part
// below 3, and the L is no 0's look-alike. Empty for any other line.
std::string density_with_its_one_as_a_letter(const std::vector<ocr_line>& lines,
                                             std::size_t i);

// Whether line `i` is a patient detail's value: the nearest line left of it in its row is a
// label such as "Height:", "Weight:", "Age:" or "Patient ID:", whose values no result is
// taken from.
bool is_patient_detail(const std::vector<ocr_line>& lines, std::size_t i);

// Whether a line to the left of line `i` in its row names a fracture, the risk or FRAX.
bool in_risk_row(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` is a fracture risk of 100 % or more ("103%": the point of "10.3%" lost
// into the 3), which no ten-year probability can be: a whole percentage of three digits or
// more with a line to its left in its row that names a fracture, the risk or FRAX.
bool is_impossible_risk(const std::vector<ocr_line>& lines, std::size_t i);

// Whether the nearest line left of line `i` in its row, unreadable cells and lumbar labels
// passed over, is a number. A row's label starts it: a lumbar label after a number is a value
// misread ("L4" for a change of 1.4, a serif 1's foot merged with the point), where its column
// is too short to be known as one of numbers.
bool follows_a_number(const std::vector<ocr_line>& lines, std::size_t i);

// Whether the two nearest lines left of line `i` in its row, unreadable cells passed over, are
// each a number or a whole date: the value cells of a table's row, right of which no row label
// stands ("L1-L4" right of a trend row's date and age is its density misread). A single
// number there may be a chart's tick beside the table.
bool follows_two_values(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` is a T- or Z-score (by its column's header) whose sign its row's
// percentage of the reference mean contradicts: below 0 with the young-adult ("YA %", "PR
// (%)") or age-matched ("AM %") percentage over 100, or above 0 with it under 100. The two are
// one measure on two scales; a faint minus sign lost or a mark read as one flips a score
// ("1.4" for -1.4 beside "83"). Rows of left-right differences, whose values are all
// positive, and percentages outside 40-200 tell nothing.
bool sign_against_its_percentage(const std::vector<ocr_line>& lines, std::size_t i);

// Whether score cell `i` of a spine's row (a vertebra, a range of them, or the total) is
// other than its row's percentage of the reference mean makes it, as the table's other
// vertebrae scale theirs (`score_against_the_spines_percentages`: the score over the share's
// distance from 100 % is the reference's mean over its SD, alike for every vertebra; off by
// a fifth or more, and 0.3 or more in the score: "-2.9" beside 80 % where the other rows give
// 10 per 100 %, a monospaced face's dotted 0 read as a 9 by every reading). Three other
// vertebrae with shares 8 % or more from the mean, whose scales agree on one a reference can
// have (6 to 14), are needed. A row
// whose density over its share gives another reference mean than the other vertebrae's has
// its share misread ("61" for 81), and its score stands.
bool score_against_the_spines_percentages(const std::vector<ocr_line>& lines, std::size_t i);

// Score cell `i`, read "4.5" or "-4.5" with a minus sign touching its first glyph (a minus
// merged into a 0 reads as a 4 too; its point may be lost, "41"), as its row's percentage of
// the reference mean tells it: "-4.5" beside 62 % or less, "-0.5" beside 93-99 % (so is
// "-40.5", its 0 read after the 4 too); empty where the percentage tells neither, or there
// is none.
std::string minus_four_by_its_percentage(const std::vector<ocr_line>& lines, std::size_t i);

// Score cell `i`, whose first glyph the page pass read as a 4 ("4.7", "40.7": a sign merged
// into the 0) where the whitelisted re-read reads `unsigned_score`, a score "0.x" with no
// sign (its point maybe lost, "04"), signed as its row's percentage of the reference mean
// tells: "-0.x" beside 90-99 %, "0.x" beside 101-110 %; empty where the percentage tells
// neither, or there is none.
std::string zero_score_signed_by_its_percentage(const std::vector<ocr_line>& lines,
                                                std::size_t i,
                                                const std::string& unsigned_score);

// The same cell as its row's other score tells it: a row's Z-score less its T-score is the
// age's reference mean against the young adult's, much alike from site to site, so the
// reading ("-4.4" or "-0.4", and so for "-44", its point lost) whose gap with its row's partner score falls among the other
// rows' gaps (0.8 aside) is it, where the other falls 2 or more outside them ("-40.4", its 0
// read after the 4 too, can only be -0.4: where that fits). Empty where fewer than two other
// rows show both scores, their gaps differ by more than 2, or a partner is itself a four
// beside a minus.
std::string minus_four_by_its_partner_scores(const std::vector<ocr_line>& lines,
                                             std::size_t i);

// Whether line `i` is a trend's change against the previous exam or the baseline (by its
// column's header) whose sign the densities contradict: its row's density and the previous
// row's (toward the baseline, the end row that shows no change) or the baseline's differ by
// 0.3 % or more the other way. A change is worked out from the densities beside it; a lost
// or phantom minus sign is seen there.
bool change_against_densities(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i`, a trend change of one decimal under a change header, lies more than 0.2
// from the change the densities beside it show (against the previous row or the baseline, as
// the header says; against both where it names neither, matching neither) while another
// change of its row matches them: a digit misread ("-6.5" for the -5.5 that 0.635 against
// 0.672 shows, the baseline's "-5.5" beside it). Where no change of the row matches, a
// density may be the one misread, and nothing is told. None is checked at 8 % or more.
bool change_value_against_densities(const std::vector<ocr_line>& lines, std::size_t i);

// The text of line `i`, a whole change of two or three digits under a change header ("-33",
// "125%"), with its point put back before its last digit ("-3.3", "12.5%"): the value rules
// read such a change in tenths, and the tables show every change with one decimal. So
// pointed, the checks against the densities and the row's other change see the value it
// will be taken for, and a label taken from the cell reads as shown. Empty for any other.
std::string change_with_its_point(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i`, one of a trend row's two changes of one decimal (against the previous exam
// and the baseline, each column's header naming one), is at odds with the other and the
// previous row's change against the baseline: the row's change against the baseline is that
// one's, then its own against the previous exam. More than 0.25 apart, one of the three is
// misread ("-3.9" for -3.0 beside "-4.0", the row before "-1.0"), and nothing tells which; the
// row's two are in doubt. The row next to the baseline's has both alike. None is checked at 8 %
// or more, nor where the rows or the baseline's end cannot be told.
bool changes_against_each_other(const std::vector<ocr_line>& lines, std::size_t i);

// The values that cell `i` of a two-sided table may hold, as the rest of its column shows
// them: in rows "SITE Left", "SITE Right", "SITE Mean" and "SITE Diff." the mean is the
// sides' mean and the difference their distance, so a side follows from the other side and
// the mean or the difference (either sign), the mean from the two sides, the difference
// checking it where it is a number. Every value, at the column's decimals, that the
// relations allow within their rounding, in order up; empty where the cell is in no such
// table or is a difference (shown signed or not, as the scanner chooses), the cells it
// follows from are missing or no numbers, or the difference disagrees.
std::vector<std::string> dual_row_values(const std::vector<ocr_line>& lines, std::size_t i);

// Trend change cell `i`, read "4.0" or "-4.0" (or "4.0%", or "-40" with its point lost) with a
// minus sign touching its first glyph, as the densities beside it tell it (as `change_against_densities` works the change
// out): "-4.0" or "-0.0" where the worked-out change is within 0.2 of it; empty otherwise.
std::string minus_four_by_its_densities(const std::vector<ocr_line>& lines, std::size_t i);

// A reading with the whole model, its letter look-alikes of digits taken for the digits when
// that makes a number: "-O.1" -> "-0.1", "-l4" -> "-14". Anything else is left as read.
std::string number_look_alikes(const std::string& in);

// Trend change cell `i` read with letters for its digits ("O.8%", "-l.4"; "L9" or "-L.9" for
// -1.9, a serif "1." one glyph), as the densities beside it tell it: the number the letters
// stand for (its sign and "%" kept) where the worked-out change is within 0.15 of it; empty
// otherwise. Unchecked, the value rules would read its digits alone ("9").
std::string lettered_change_by_its_densities(const std::vector<ocr_line>& lines, std::size_t i);

// Whether trend change cell `i`'s densities show the change `text` reads (a number of one
// decimal), within 0.1: closer than rounding alone moves the worked-out change, so that one
// digit misread is seldom within it.
bool densities_show_change(const std::vector<ocr_line>& lines, std::size_t i,
                           const std::string& text);

// The one density that density cell `i`'s row allows by its BMC over its area among the
// `readings` and the texts a serif partner of one of their digits makes of them (3 and 5,
// 5 and 9, 6 and 8): "0.743" of "0.745" beside 46.84 g over 63.04 cm². Empty where the row
// shows no such pair, or allows none or more than one, or another with its BMC or area read
// with a serif partner of one of its digits (or, for a cell that stands as read, a 3 and an
// 8 the other way round).
std::string density_by_bmc_over_area(const std::vector<ocr_line>& lines, std::size_t i,
                                     const std::vector<std::string>& readings);

// Whether line `i` and the `others` sit under one header line: climbing each column cell by
// cell up to its first text line reaches the same. (Two tables one above the other share
// columns by position, not by header.)
bool under_one_header(const std::vector<ocr_line>& lines, std::size_t i,
                      const std::vector<std::size_t>& others);

// Whether line `i`'s nearest line to the left in its row names a fracture ("Major
// Osteoporotic Fracture", "Hip Fracture"): the line is that fracture's risk.
bool after_a_fracture(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` is a percentage in a column of two numbers or more none of which is one:
// its percent sign is misread digits ("0.7%" for 0.756, the 56 read as one glyph).
bool is_stray_percent(const std::vector<ocr_line>& lines, std::size_t i);

// Whether `text` is a number of three decimals with a whole part from 3 to 9 ("8.819"). The
// tables show three decimals for a bone density alone, in g/cm², and none reaches 3: its
// first digit is misread (a slashed or dotted 0 read as an 8, a 6 or a 9).
bool is_impossible_density(const std::string& text);

// The risk of line `i`, a whole one of two or three digits ("113%", "99%"), with its point
// put back ("11.3%", "9.9%") where the page's other fracture risks all show one decimal: the
// tables show every risk so, and a ten-year risk is below 100 %, so the point was lost (into
// a serif 1's foot, or the digit after it), and the page shows where it stands. So too where
// every risk of the page is whole and one of them 100 % or more ("185%" and "73%"): all lost
// their points alike. Empty when the line is no such risk or the page does not show that.
// (The ink must show those digits, no more: the engine checks that.)
std::string risk_with_its_point(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i`, right of a fracture's label, is a whole risk of two digits ("93%") where
// no risk of the page shows a decimal: both makers show risks with one, so its point was lost
// (9.3 %) and nothing tells where.
bool whole_risk_with_no_pointed_one(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i`, right of a fracture's label, is a percentage that is no number ("TA%" for
// 7.4 %), or a risk garbled with its percent sign, a digit and letters ("7AN"): left so, the
// risk lookup would take the next risk (the hip's for the major one).
bool risk_not_a_number(const std::vector<ocr_line>& lines, std::size_t i);

// A fracture risk that lost its "%" ("19.1" beside "Major Osteoporotic Fracture"), with the
// sign put back ("19.1%") where the page's other risks all show one: a risk table writes every
// risk so, and a risk read as a bare number is passed over for the next percentage below it,
// another fracture's risk. Empty otherwise.
std::string risk_with_its_percent(const std::vector<ocr_line>& lines, std::size_t i);

// Whether `text` is a whole date as the tables write them: day and month (either first, one
// of them at most 12), a four-digit year of this century or the last, one separator ("9/20/2019",
// "08-14-2017").
bool is_full_date(const std::string& text);

// Which way round a whole date's day and month must be: 1 where only month first makes a date
// ("01-29-2017"), -1 where only day first does ("16-08-2018"), 0 where both do or it is none.
int day_month_order(const std::string& text);

// The order of the page's whole dates (every word of its lines) that is in doubt: a page
// writes its dates one way, so where some read only month first and some only day first ("16-
// 08-2018" beside "01-29-2017": a dotted 0 read as a 6), those of the fewer kind are misread;
// 2 where the two kinds are as many, both then in doubt; 0 where the page shows one order or
// none.
int date_order_in_doubt(const std::vector<ocr_line>& lines);

// Whether a whole date's order is one `date_order_in_doubt` doubts.
bool date_order_doubted(const std::string& text, int in_doubt);

// The cells of line `i`'s column that may be dates, however damaged, `i` among them: aligned
// with it by an edge or the centre, a few rows up or down.
std::vector<std::size_t> date_column(const std::vector<ocr_line>& lines, std::size_t i);

// The cells of line `i`'s date column to leave unreadable when its date is in doubt. Mostly the
// whole column, as the previous exam's date would be taken from the next row. Only `i` itself
// where the column's other dates run one way, newest first or oldest first, and the rows
// newer than `i` are two or more, all read and none `doubted`: its date is then neither the
// exam's nor the previous exam's.
std::vector<std::size_t> dates_lost_with(const std::vector<ocr_line>& lines, std::size_t i,
                                         const std::vector<std::size_t>& doubted = {});

// The cells to leave unreadable for the rows of date columns whose date cell the page pass
// read unsurely as no date at all ("IWIN" for 12/13/2017, its slashes touching), the cell
// itself among them: as `dates_lost_with` for each, since the extraction would take the
// previous exam's date, or the exam's, from another row.
std::vector<std::size_t> dates_lost_with_undated_rows(const std::vector<ocr_line>& lines);

// Whether line `i` is the cell of the header's exam date: the nearest line left of it in its
// row is the label alone ("Scan Date:", "Measured:"), and it holds six digits or more (a date
// however damaged: "10/13 2023", "—'12-07-2018").
bool is_exam_date_cell(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i` is a header's date in a cell of its own after any label ("Analyzed:",
// "Birth Date:", the exam's too): a date the extraction may take for the newest one shown,
// so one in doubt is read again.
bool is_header_date_cell(const std::vector<ocr_line>& lines, std::size_t i);

// The dates of a column of dates later than the exam date of the page's header ("Scan Date:
// 08/19/2025", "Measured: ..."): no row of an exam's trend is after the exam, so such a date
// is misread ("11/15/2028" for 11/15/2020, a slashed 0 read as an 8), and it would be taken
// for the scan date. Empty when the header shows no exam date.
std::vector<std::size_t> dates_after_exam(const std::vector<ocr_line>& lines);

// The trend's date cell of the exam's own row where the page pass lost a digit of it
// ("1-10-2017" for the header's "11/10/2017", two touching 1s read as one), or misread one
// into a date after the exam's ("9/12/2023" for "5/12/2023", a serif 5 read as a 9): no cell
// of the column reads the exam's date, and this one alone reads it so. With the exam's date
// in its place (in the cell's separators), its row's changes are found; else the change
// lookup misses the row, or the column's dates, one after the exam, are all left unreadable.
// (A previous exam of 1-10-2017 leaves the exam's row standing, so nothing is taken for it;
// an earlier date one digit apart, "5/12/2022", is a previous exam's.)
// Not a later date that two re-reads or more read alike (`reread_alike`, by line): the
// header's date may be the one misread ("6/28/2025" for the row's 8/28/2025).
std::vector<std::pair<std::size_t, std::string>> exam_row_date_misread(
    const std::vector<ocr_line>& lines, const std::vector<bool>& reread_alike = {});

// The header's exam date (its line, and the date as written) where the trend's one date cell
// that may be the exam's row misread is one digit apart from it and later, and two re-reads
// or more read that cell alike: either may be the one misread, a serif 8 read as a 6 in the
// header as well as a 5 as a 9 in the cell, and the header's date would make the scan date.
std::optional<std::pair<std::size_t, std::string>> exam_date_against_its_row(
    const std::vector<ocr_line>& lines, const std::vector<bool>& reread_alike);

// The header's exam dates ("Measured:", "Scan Date:", "Analyzed:") that the patient's age on
// the page denies, given the birth date beside it: lines and the dates as written. A serif
// face's 3 read as a 5 there ("01/19/2025" for 01/19/2023, "Age: 79" beside a birth date of
// 1944) would make the scan date. Only a date that one such digit would bring in line: a
// birth date or an age may be the one misread.
// Empty where the page shows no birth date and whole-year age, or either twice.
std::vector<std::pair<std::size_t, std::string>> header_dates_against_age(
    const std::vector<ocr_line>& lines);

// Whether an exam date is the patient's age on the page in whole years since the birth date,
// give or take one; none where the page shows no birth date and age.
std::optional<bool> agrees_with_the_patients_age(const std::vector<ocr_line>& lines,
                                                 const std::string& date_text);

// The reading of header exam date line `i` with the one digit the page's glyphs leave in doubt
// (`seen` as the date with a '?' there) that the patient's age allows: the digit read or the
// one a serif face confuses with it ("05-06-202?" read "05-06-2025", "Age: 74" beside a 1948
// birth date: "05-06-2023"). Empty where not one reading fits, or the page shows no age.
std::string header_date_in_doubt_by_the_age(const std::vector<ocr_line>& lines, std::size_t i,
                                            const std::string& seen);

// The lumbar range that label cell `i`, read as no label surely ("LLIA" at 0.04), stands for
// between the ranges above and below it in its column, rows evenly apart and labels of one
// width, in the order a table lists them (L1-L2, L1-L3, L1-L4, L2-L3, L2-L4, L3-L4): "L1-L4"
// between "L1-L3" and "L2-L3". (Read with some confidence, only where it is that range but
// for a 1 read as a letter, "LL-L4", or keeps its L and both digits at its ends, "L144".)
// Empty where they are not so, or the page names an L5.
std::string lumbar_range_between(const std::vector<ocr_line>& lines, std::size_t i);

// The one of trend date cell `i`'s readings that its row's age (under an "Age" header, one
// decimal) allows, the patient's birth date on the page: the age worked out from it, a year
// 365.25 days, must differ from the shown one as on the column's other rows (their
// differences within 0.15, and 0.2 of none), 0.1 aside; every other reading must lie 0.35 or
// more outside ("1/11/2023" or "11/11/2023" beside 78.5, born 04/30/1945: the second). Empty
// where no other row's date and age are read, or not one reading fits.
std::string trend_date_by_its_age(const std::vector<ocr_line>& lines, std::size_t i,
                                  const std::vector<std::string>& readings);

// The same where the age is in doubt too: cell `age_cell`, unreadable, whose readings split on
// one digit a serif face confuses ("61", "81"). The one date reading that one age reading
// allows ("06/23/201?" beside a 1937 birth date: 2018, as 81 allows, none 61 would); empty
// where none or both ages allow one, or the page shows a readable age (the rule above's).
std::string header_date_by_an_age_in_doubt(const std::vector<ocr_line>& lines, std::size_t i,
                                           const std::string& seen, std::size_t age_cell,
                                           const std::vector<std::string>& age_readings);

// The header's exam date, in the separators of trend date cell `i`, where the page's glyphs
// left digits of the cell in doubt (`seen`: its text with "?" for each) and the exam's date
// has the cell's other characters, every other date of its column being before the exam's:
// the cell is the exam's own row ("5/13/2019" seen "5/1?/2019" under the header's
// "5/13/2019"). Else empty. Left unreadable, the row would take its column with it, as the
// previous exam's date would come from the next row.
std::string exam_row_date_in_doubt(const std::vector<ocr_line>& lines, std::size_t i,
                                   const std::string& seen);

// The header's exam date for trend date cell `i` whose readings split evenly between `a` and
// `b`, one digit a serif face confuses apart, one of them the exam's date: where the patient's
// birth date and age vouch for the exam's date and the cell is the exam's own row, as
// `exam_row_date_in_doubt` finds it ("02/14/2025" twice against "02/14/2023" twice below
// "Scan Date: 02/14/2023"). Empty otherwise.
std::string exam_row_date_by_the_age(const std::vector<ocr_line>& lines, std::size_t i,
                                     const std::string& a, const std::string& b);

// Trend date cell `i` whose digit the page's glyphs left in doubt (`seen`: its text with "?"
// there), between two rows of its column read whole, in a column of dates in order: the one
// reading of the digit (as read, or a digit a serif face confuses with it) that keeps the
// order ("12-23-202?" read "12-23-2025" between 06-04-2021 and 12-15-2024 is 12-23-2023).
// Else empty: left unreadable, the row takes its column with it. A column with another cell
// in doubt (`in_doubt`) tells nothing.
std::string date_in_doubt_by_its_neighbours(const std::vector<ocr_line>& lines, std::size_t i,
                                            const std::string& seen,
                                            const std::vector<std::size_t>& in_doubt = {});

// The decimal digits of a text, in order: what two readings of one number must agree on.
std::string digits_of(const std::string& text);

// Whether `longer` is `shorter` with one more digit in it, the rest alike ("11-10-2017" and
// "1-10-2017").
bool one_digit_more(const std::string& longer, const std::string& shorter);

// Where two digit strings of one length differ in one digit only: its index; else npos.
std::size_t one_digit_apart(const std::string& a, const std::string& b);

// Whether two digit strings differ in one digit only, and those two are digits a serif face
// confuses (3 and 5, 5 and 9, 6 and 8).
bool serif_partners_apart(const std::string& a, const std::string& b);

// The cells of a column of dates (one of the others a whole date) that the page pass doubted
// or read as no whole date ("9/2019" for "9/20/2019", "@8-14-2617"). The previous exam's date
// is taken from the nearest date row below the latest: one lost or misread gives a wrong date.
// `unchecked` tells the whole dates whose glyphs the page's own cannot check: doubted below a
// higher confidence.
std::vector<std::size_t> doubtful_date_cells(
    const std::vector<ocr_line>& lines,
    const std::function<bool(std::size_t)>& unchecked = nullptr);

// The percentages in the column of `box`, below it: of like height, sharing most of its
// width, a few rows down, none under a trend's change header. (A risk percentage left
// unreadable takes these with it, or the risk lookup would take the next one: the hip
// fracture risk for the major one.)
std::vector<std::size_t> percents_below(const std::vector<ocr_line>& lines,
                                        const std::array<ocr_point, 4>& box);

// Whether line `i` sits in a column of T- or Z-scores: at least two neighbours (as above, with
// or without a point, since a face that drops one point drops many) of two digits and at most
// one decimal ("-1.3", "-20"; or merged "1." cells, "-L7", beside at least one of those).
bool in_score_column(const std::vector<ocr_line>& lines, std::size_t i);

// Whether line `i`'s column, climbed cell by cell, is headed "T-score" or "Z-score".
bool under_score_header(const std::vector<ocr_line>& lines, std::size_t i);

// The tick labels of a chart's axes: four or more numbers (a tick's mark aside: "1.2-") in
// one row, or lined up by an edge in one column, evenly spaced, whose values step evenly
// ("20 40 60 80 100", "1.4 1.2 1.0 0.8"). No results table holds such a run; its cells are
// not worth a second reading. One flag per line.
std::vector<bool> axis_ticks(const std::vector<ocr_line>& lines);

}  // namespace dxa
