// Repair of the numbers OCR reads from a results table (decimal commas, lost points, tildes).
#pragma once

#include <optional>
#include <string>

namespace dxa {

// The cell text as a plausible value of `field` ("BMD", "T-Score", "Z-Score", "Change"),
// rounded to three decimals, or nothing. The lower-cased field name picks the rules by the
// fragments "score", "bmd" and "change".
std::optional<double> fix_numeric_value(const std::optional<std::string>& val_str,
                                        const std::string& field);

}  // namespace dxa
