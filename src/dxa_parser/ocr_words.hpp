// Repairs of the few table words that Tesseract's English model reads as look-alikes at screen
// sizes: the "Z" of "Z-score" as a "2", the "1" of a spine range as "l", "I" or "i", the
// "1/3" of a forearm row as "V3". Only texts that are no number and no other word are changed.
#pragma once

#include <string>
#include <vector>

#include "dxa_parser/ocr_engine.hpp"

namespace dxa {

// The text with a known look-alike misreading of a table word undone; otherwise unchanged.
std::string repair_table_word(const std::string& text);

// The text with a date whose one slash the engine lost ("0802/2023") written out again.
std::string repair_dates(const std::string& text);

// Whether the text holds a word of the results tables' own vocabulary (a header or row label
// such as "BMD", "T-score", "Neck"): read as such, it is no chance reading of noise.
bool holds_table_word(const std::string& text);

// A score column header that lost its letter ("- Score", or ". - Score", the letter read as
// a speck): with the other score header on its row, it is the one that is missing, T left of
// a Z-score header, Z right of a T-score one. (Left bare, it matches both and sends a row's
// Z-score lookup to the T column.) Returns how many lines it changed.
int repair_bare_score_headers(std::vector<ocr_line>& lines);

// A density header the page pass garbled ("Biuld", "EvuID") above its units line ("(gicm*)",
// the g/cm2 no other column has): it is "BMD". Lost, it leaves the footer's "Total BMD CV"
// to stand for the BMD column, and a row takes its area for the density. Returns how many
// lines it changed.
int repair_density_headers(std::vector<ocr_line>& lines);

// A short text that starts as a number and has letters in it ("2A" for -2.1, "0.5a"), or a
// letter before a point ("L.175", a serif 1 read as an L): no row label or header does, and
// the value rules would make a number of its digits alone.
bool looks_like_lettered_number(const std::string& text);

// A short text with digits that is no clean number, nor a date, a time, a fraction, a lumbar
// label or a word ("O79?" for 0.797, its 0 read as a letter and its last digit as a mark;
// "1.2'"): in a column of numbers, the value rules would make a number of its digits alone
// (0.79).
bool looks_like_damaged_number(const std::string& text);

// The one-third radius row label "1/3" whose slash the engine lost or split off ("13", "1 3",
// "18" with the slash merged into the 3; at 11-13 px the slash touches both digits), or read
// with a stray glyph where the slash meets the 3 ("1/43"), or as its 3 alone. "13" or "3"
// alone may be a value, so only a text in the row-label column of a forearm table is changed:
// one whose left edge lines up with an "UD" or "Mid" label a few rows below it. Returns how
// many lines it changed.
int repair_one_third_labels(std::vector<ocr_line>& lines);

// Lumbar labels whose L was lost ("2" and "3" between "L1" and "L4", left edges aligned): a
// bare vertebra's digit with the vertebra before it just above, or the one after it just
// below; and the range below "L4" read with its hyphen and second L as one letter ("Lit4").
// Returns how many were mended.
int repair_lumbar_digits(std::vector<ocr_line>& lines);

}  // namespace dxa
