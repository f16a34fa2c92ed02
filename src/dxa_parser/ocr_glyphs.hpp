// Glyph checks on number cells. At screen sizes a minus sign is a faint dash two or three
// pixels long and a decimal point a single grey pixel, and Tesseract drops or misnames them
// (a minus read as a quote, "0.596" read as "0596") however the cell is scaled. Both marks
// are plain to see in the pixels, so the text is checked against the cell's ink.
#pragma once

#include <leptonica/allheaders.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dxa_parser/ocr_engine.hpp"
#include "dxa_parser/ocr_lines.hpp"

namespace dxa {

// `gray`: the page, 8 bpp, dark text on white, in the line's pixels. `left_limit`: how far
// left of the box a minus sign may be sought (the next cell's edge). When the line reads as
// a number, adds a minus sign or a decimal point that the ink shows and the text lacks,
// replacing any quote or dash that stood for the sign, and widens the box over the sign.
// Returns true when it changed the line.
// `touching_minus`, when given, is set when the minus sign found touches the first digit (the
// engine then read the two as one glyph, and its first digit is in doubt), or when a 4's
// crossbar runs out so far left that a minus sign may have merged into it.
// `split_diagonals`: glyphs are parted where they touch only corner to corner, as a decimal
// point at 6-8 px touches the next digit's faint fringe.
bool check_number_glyphs(PIX* gray, ocr_line& line, double left_limit,
                         bool* touching_minus = nullptr, bool split_diagonals = false);

// The ink of one glyph: its size and, per column, the first and last row of its ink (from the
// glyph's top).
struct glyph_shape {
  int width = 0, height = 0;
  std::vector<std::pair<int, int>> columns;
};

// Whether the first glyph of a number line's ink (no further left than `left_limit`) is a
// plus sign standing apart: an upright and a bar crossing at their middles, shorter than the
// digits and centred on them, its corners empty. (A whitelisted reading, which has no "+",
// reads one as a 4.)
bool first_glyph_is_plus(PIX* gray, const ocr_line& line, double left_limit);

// Whether a number line's first glyph (no further left than `left_limit`) starts with a plus
// sign, told column by column: a flat bar at mid-height on both sides of an upright shorter
// than the digits and centred on the bar, alone or with the next digit joined to its bar. (A
// minus sign touching a round 0 has no bar right of the 0's side; in the whole blob's outline
// the two may look like a plus.)
bool first_glyph_starts_with_plus(PIX* gray, const ocr_line& line, double left_limit);

// A number line's text with its decimal point moved to where the ink shows it ("17.8%" for
// "1.78%": both readings put the point after the 1): one point on the baseline between the
// digits, every digit a glyph of its own. Empty where the ink agrees with the text or cannot
// tell. `left_limit` as for `check_number_glyphs`.
std::string point_where_the_ink_shows(PIX* gray, const ocr_line& line, double left_limit);

// The glyphs of `digit` a number or date line shows as glyphs of their own, its first glyph
// aside (a minus sign may have merged into that one): the page's own digits at their size,
// for a digit in doubt to be compared with. Empty when the line's glyphs cannot be told apart.
std::vector<glyph_shape> digits_in_line(PIX* gray, const ocr_line& line, char digit);

// What a number line's first glyph is, read as a 4 with a minus sign perhaps merged into its
// crossbar, measured against the page's own 4s (`fours`; column by column, its first and last
// ink): `plain` when one of them covers it whole, `minus` when one covers its right part and
// a flat stroke at mid-height, a minus sign's length, runs out to its left; `unknown` when no
// 4 of that size matches it (a minus sign merged into a 0 reads as a 4 too). A 4's cover
// within 0.75 of a row stands alone; within a row it stands where the page's 0s (`zeros`) are
// 1.5 rows further off. `minus_zero` where two of the page's 0s cover its right part within a
// quarter row, its 4s 1.5 rows further off, and a minus sign runs out to its left.
enum class four_verdict { unknown, plain, minus, minus_zero };
four_verdict first_four_against(PIX* gray, const ocr_line& line, double left_limit,
                                const std::vector<glyph_shape>& fours,
                                const std::vector<glyph_shape>& zeros = {});

// The darkest a cell's ink may be and still count as faint, coloured text (a flagged score
// in orange): black text's core is far darker at any size.
constexpr int faint_text_level = 100;

// One digit's ink as the page shows it: its mask, row by row.
struct glyph_mask {
  char digit = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> bits;
  std::size_t source = 0;  // the line it was read in
};

// The digits of a number or date line, each with its glyph, when every glyph stands apart
// (else none): the page's own digits, for a digit in doubt to be compared with.
std::vector<glyph_mask> glyphs_in_line(PIX* gray, const ocr_line& line, std::size_t source);

// Which of the digits `a` and `b` the `k`th digit of a number line is (digits counted across
// the decimal point; the line's text names its glyphs), told by the page's own glyphs of the
// two: the one it closely matches in two lines or more, where it clearly matches none of the
// other (a single line may have been misread, as chart ticks often are). Zero when
// neither or both match, or the line's glyphs cannot be told apart. `distances`, when given,
// gets how unlike the glyph is to the page's nearest `a` and `b` (0 alike, 1 unlike).
char digit_by_page_glyphs(PIX* gray, const ocr_line& line, std::size_t k, char a, char b,
                          const std::vector<glyph_mask>& page_glyphs,
                          double* distances = nullptr);

// The glyph characters of a number or date line (its digits, percent sign, slashes), each
// digit the one the page's own glyphs show where they clearly show another than the text
// says: a glyph that closely matches the page's glyphs of one digit in two lines or more
// (`source`, the line's own, aside), and clearly nearer them than the page's glyphs of its
// own digit; '?' for a glyph the engine named two ways, to a pixel the page's glyph of another
// digit in another line where the page shows none of its own at its size (or, for a 9 and a
// 6 or an 8, a slashed 0's names, where it shows both in two lines each).
// Empty when the line's glyphs cannot be told apart.
std::string digits_by_page_glyphs(PIX* gray, const ocr_line& line, std::size_t source,
                                  const std::vector<glyph_mask>& page_glyphs);

// The glyph characters of a number line, each digit the one the page's glyph names show
// where the engine names one shape two ways. A monospaced face's slashed 0 read as an 8 where
// it leads a number ("8.819") and as a 0 elsewhere has the page's glyphs of both digits alike
// it; such a glyph is the other digit (`other`) when it is the same shape as the page's glyphs
// of `other` (within 0.1 in two lines or more, or to a pixel in one), no third digit's glyphs
// are like it, the page's glyphs of its own digit that are never named `other` are a shape
// clearly unlike it, and the page's glyphs of `other` of its size show no shape but this one.
// Empty when the line's glyphs cannot be told apart.
std::string digits_by_glyph_labels(PIX* gray, const ocr_line& line, std::size_t source,
                                   const std::vector<glyph_mask>& page_glyphs);

// The glyph characters of a date line ("01/27/2023"), each 3, 5 or 9 the one of those the
// page's own glyphs show where they clearly show another than the text says (a serif face's 3
// read as a 5, its 5 as a 9): a glyph that closely matches the page's glyphs of the other in
// two lines or more (`source` aside) and is clearly nearer them. A date's glyphs touch at
// small sizes ("/2" one blob); those that stand alone, a digit of its own digit's size or a
// slash, are matched from either end. A 3, 5 or 9 like none of the page's glyphs of its digit
// at its size (none within 0.2) and nearest the other's, within 0.2 in a line, is '?': in
// doubt (not a 5 that shows a 5's stem, for its likeness to a 3). 6 and 8 are partners too
// (light on dark). In a whole date, a digit whose shape the engine names as its partner too,
// elsewhere on the page (the misread vouching for itself), where the page shows each of the
// two as another shape of its own, is '?' as well.
// Empty when the line is no date or its ink has more glyphs than the text. A `column_cell`'s
// 3, 5 or 9 far from all of the page's glyphs of its digit (0.4 or more) and nearer the
// other's by 0.15 is in doubt too, however far from those: its column's other dates vouch for
// a date left unreadable, where a header's would be lost.
std::string date_digits_by_page_glyphs(PIX* gray, const ocr_line& line, std::size_t source,
                                       const std::vector<glyph_mask>& page_glyphs,
                                       bool column_cell = false);

// Whether a number line's ink shows just what its text says: its glyphs one per digit (and
// percent sign), each closely like the page's own glyphs of that digit in two lines or more
// (`source`, the line's own, aside) and clearly unlike any other digit's; a minus sign's dash
// left of them if and only if the text has one (no further left than `left_limit`), a point
// on the baseline if and only if the text has one, and no other mark. Such a reading needs
// no second one.
bool ink_confirms_number(PIX* gray, const ocr_line& line, double left_limit, std::size_t source,
                         const std::vector<glyph_mask>& page_glyphs);

// Whether the first glyph of a density read with a whole part no density has ("8.640": 3 to
// 9, none reaching 3 g/cm²) is a 0: a density starts with a 0, a 1 or a 2, and the glyph is
// clearly unlike the page's every 1 and 2 (it shows some of each). A monospaced face's slashed
// 0 is read as an 8 in every density of a page, so the page's own 0s cannot tell.
bool density_lead_is_zero(PIX* gray, const ocr_line& line,
                          const std::vector<glyph_mask>& page_glyphs);

// Whether a number line's ink, in its box, holds more digits (marks as tall as the tallest,
// a percent sign's slash aside) than its text: digits the readings lost ("28%" for "12.8%"),
// whose value is then not the text's. Old-style figures, some shorter than others, are
// undercounted, never overcounted.
bool ink_shows_more_digits(PIX* gray, const ocr_line& line);

// Whether a number line's digit glyphs (marks as tall as the tallest, a percent sign aside)
// are together wider than any face's digits its text has, 0.9 of their height each and room
// for a point: digits touching as one blob, one of them lost ("28%" for "12.8%", its "12.8"
// one blob). Never where the digits read have a glyph each.
bool ink_wider_than_its_digits(PIX* gray, const ocr_line& line);

// The lines among `which` whose ink is the same pixel for pixel (the pixels of their boxes
// darker than 200, cut to the ink, 20 of them at least): groups of two lines or more. One ink
// is one text.
std::vector<std::vector<std::size_t>> lines_alike_in_ink(PIX* gray,
                                                        const std::vector<ocr_line>& lines,
                                                        const std::vector<std::size_t>& which);

// Whether a number line's digit glyphs (a percent sign aside) hold more digits than its text,
// a glyph as wide as the glyphs are tall counting as two touching, as no single digit of any
// face is that wide: "54%" whose "15" is one glyph, beside its 4 (15.4 %). "22%" whose one
// glyph is "2.2" holds no more. A text with a point, each of its digits a glyph, holds more
// where a glyph read as a 1 is two 1s' stems ("1.3%" for 11.3 %, two serif 1s touching); its
// glyphs may be as wide as tall with the point merged into them, so their widths tell only
// where the point stands apart and no sign leads ("2.4%" for 12.4 %, "12" one glyph). A
// glyph of two 1s' stems is two digits however narrow ("15%" for 11.5 %).
bool glyph_widths_hold_more_digits(PIX* gray, const ocr_line& line);

// The text of a number line with a point, each glyph read as a 1 that is two 1s' stems or
// more (and nothing else) read as that many 1s: "11.3%" for "1.3%", two serif 1s touching
// at their feet. Empty where no glyph is, or where the glyphs are not one to each character
// (but for a risk's last digit one glyph with its percent sign, wider than tall, every 1 before
// it showing its stem: "1.5%" for 11.5 %, its "11." one glyph and its "5%" another).
// `flags_may_bridge`: two stems may be bridged above their middle (a 1's flag touching the
// stem before it), which alone would make a 0 of them; only where readings name the 1s.
std::string ones_read_by_their_stems(PIX* gray, const ocr_line& line,
                                     bool flags_may_bridge = false);

// Whether a glyph read as a 1 drifts left from its middle toward its foot, as no 1's stem
// does: a narrow face's 2 (or a 7), its diagonal as steep as a stem at a small size ("-1.7"
// for -2.7, the 2 one glyph with its foot).
bool a_one_leans_as_a_two(PIX* gray, const ocr_line& line);

// Whether a date's glyphs touch so that the page's glyphs cannot check its digits: fewer
// blobs than its characters by two or more (one touching pair is cut apart).
bool date_glyphs_touch(PIX* gray, const ocr_line& line);

// Whether a number line's ink holds fewer digits than its text: each glyph left of a percent
// sign narrow enough to be one digit (digits that touch are wider), and fewer of them than
// the text's digits. A reading may make a digit of a percent sign's ring ("-1.35%" for
// -1.3 %); the value is then not the text's.
bool ink_shows_fewer_digits(PIX* gray, const ocr_line& line);

// A plus-signed number ("+0.3") as its digits alone: the text without the sign, the box
// starting right of the sign's ink. The glyph checks read numbers with a minus sign or none;
// a plus sign's ink would count as a glyph. None where the ink right of the sign is not as
// many glyphs as the digits (a sign merged into the first digit, "+4).8").
std::optional<ocr_line> digits_after_a_plus(PIX* gray, const ocr_line& line);

// The lines among `numbers` (number lines) with a glyph read as a 5 that lacks a 5's stem
// (ink at the left, in every row from below its top bar to near its middle) and is clearly
// unlike the page's 5s that show one, in two other lines or more at its size: a serif 3,
// open there, that every reading took for a 5 (in some faces on every line of a page, so
// that the page's glyphs named 5 vouch for the misreading). So is one nearer the page's 3s
// (within 0.2 in two other lines, or to a pixel in one) than any stemmed 5, by a margin, and
// one 0.35 from them that a 3 of another line is nearer. A small face's 5 whose stem is
// short is like the page's other 5s, and is not taken for one.
// The page's 3s and 5s are those of every short number and date line that stand as blobs of
// their own beside any digits that touch (`page_glyphs` gives the sizes that tell those
// apart).
std::vector<std::size_t> fives_without_the_pages_stem(PIX* gray, const std::vector<ocr_line>& lines,
                                                      const std::vector<std::size_t>& numbers,
                                                      const std::vector<glyph_mask>& page_glyphs);

// Whether the `k`th digit of `line` (line `source` of `lines`, as one reading read it), which
// the readings split between 3 and 5, is a 3 by the same measure: no 5's stem, and clearly
// unlike the page's 5s that show one. (A flat-topped serif 3 that the page pass and the grey
// reading take for a 5, the whitelisted re-reads for the 3 it is.)
bool three_by_the_pages_fives(PIX* gray, const std::vector<ocr_line>& lines, std::size_t source,
                              const ocr_line& line, std::size_t k,
                              const std::vector<glyph_mask>& page_glyphs);

// How many 1s a number line's ink shows when it shows nothing else: each glyph's ink in the
// middle third of the digits' height is thin upright stems alone, as tall as the digits (the
// feet, a point merged into them and the flags lie above and below), no two of them bridged
// above it as a 0's sides are. 0 for any other ink, and for ink too small to tell.
std::size_t ones_in_ink(PIX* gray, const ocr_line& line);

// Whether a number line's last glyph is the 1 its text ends with: a thin upright stem alone,
// as `ones_in_ink` measures one, every glyph of the text standing apart. (A plain sans 1 after
// a point that the whitelisted readings drop and the whole model reads as a bracket.)
bool last_glyph_is_a_one(PIX* gray, const ocr_line& line);

// Whether a number line's digits that the page's glyph names call 4s where the text has 1s
// (`named`: its glyph characters as named) are each one upright stem and nothing else at
// mid-height, as a 1 is and a 4, its diagonal crossing there, never: a sans face whose 1s the
// page pass reads as 4s now and then names its 1s both ways. False for any other dispute.
bool ones_against_their_names(PIX* gray, const ocr_line& line, const std::string& named);

// Whether a 4 of a number line's text is, in its ink, one upright stem and nothing else at
// mid-height: a 1 (a sans face whose 1s every reading took for 4s, "-2.1" read "-2.4").
bool four_is_a_lone_stem(PIX* gray, const ocr_line& line);

// Whether a short line's ink is "1/3" (the forearm row label, which the engine often reads
// as "3" or "13"): three glyphs, the first and last closely matching the page's own 1s and
// 3s (clearly nearer than any other digit's), between them a slash, which may touch either.
bool ink_reads_one_third(PIX* gray, const ocr_line& line,
                         const std::vector<glyph_mask>& page_glyphs);

// Whether a number line's first glyph, read as a 4, is a 4 with a minus sign merged into its
// crossbar, where the page shows no 4 of its size to compare with: no counter reaching into
// its lowest quarter as a 0's does (at 10 pixels or more), wider than the page's other
// figures of its height (five glyphs or more, in two lines, two thirds of them of one width to
// a pixel) by a minus sign's length, 0.35 of its height or more, all of it a flat stroke at
// mid-height.
bool minus_merged_into_a_four(PIX* gray, const ocr_line& line, double left_limit,
                              const std::vector<glyph_mask>& page_glyphs);

// Whether a number line's first glyph, read as a 4, is a 0 with a minus sign merged into its
// left side: its right part closely matches the page's 0s (in two lines or more) and clearly
// not its 4s, and left of that runs a flat stroke at mid-height, a minus sign long.
// (`plus`: left of it is a plus sign instead, its bar and upright.)
bool first_glyph_is_minus_zero(PIX* gray, const ocr_line& line, double left_limit,
                               const std::vector<glyph_mask>& page_glyphs, bool plus = false);

// Whether an unsigned number line's first glyph, read as a digit other than 4, starts with a
// flat stroke at mid-height running out left of it: no such digit has one, so it is a sign
// merged into the digit (a minus; or a plus whose upright merged too, so the ink cannot tell
// which). ("61%" for "-6.1%": the minus touching the 6 at 16 px light-on-dark.)
bool sign_may_hide_in_first_digit(PIX* gray, const ocr_line& line, double left_limit);

// Whether an unsigned number line has a small mark at mid-height just left of its first digit,
// too short to be read as a dash: a thin minus sign of a faint face shrinks so ("3.3" for
// -3.3 in a light coloured serif face, the engine reading no sign, or a quote for it).
bool speck_where_a_minus_sign_would_be(PIX* gray, const ocr_line& line, double left_limit);

// Whether the line's first glyph is shaped as a capital L: a stem at its left edge, a foot
// along the baseline to its right, nothing at its upper right. Tells "L4" from "14", which
// Tesseract confuses in serif faces (whose 1 has a foot too, but centred on its stem).
bool first_glyph_is_capital_l(PIX* gray, const ocr_line& line);

// Whether ink inside the box (capture pixels) runs on far above or below it: more than
// twice the box's height. Table text stands in its own rows; the bright edges of a bone
// image that Tesseract cut into a "word" ("13", "i:") run on down the bone. `gray`: the page
// before grid lines were erased (the eraser takes a bone's straight edges for rules too), so
// the grid lines found (`rules`) are no such ink.
bool ink_runs_past_box(PIX* gray, const std::vector<ocr_rule>& rules, double left, double top,
                       double right, double bottom);

// The x of a grid line that the rule finder missed inside the box (capture pixels): thin ink,
// three pixels wide at most, that runs on past the box above and below, more than twice the
// box's height on one side (a table's last row: the line ends below it), clear of the box's
// ends. None when there is no such line. Two table cells read as
// one word ("1.706119" for 1.7 | 119) hold one.
std::optional<double> grid_line_in_box(PIX* gray, double left, double top, double right,
                                       double bottom);

// Whether ink as tall as a digit's upright stands just left of the line's box (within one
// text height, and right of `left_limit`, the previous cell's edge): a glyph the engine left
// out of the word. "1-23-2024" read for "11-23-2024" is another day.
bool glyph_left_of_line(PIX* gray, const ocr_line& line, double left_limit);

// Shrinks (or grows by at most `margin` pixels) the line's box to the tight box of its ink:
// pixels at least a quarter as dark as the darkest one in the box, as anti-aliased text is
// boxed. Tesseract's word boxes run a few pixels loose and unevenly so (a slash or a bracket
// reaches past the digits), and the extraction compares boxes across a row. `gray` as above.
// Leaves the box alone when it holds no ink.
void fit_box_to_ink(PIX* gray, ocr_line& line, double margin = 1);

}  // namespace dxa
