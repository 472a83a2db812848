#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// Appends `text` to `out` with every price in it turned into dot-decimal
// form. A price is a run of digits, dots and commas that begins and ends
// with a digit. With both marks, the last one is the decimal mark and
// becomes "."; the others go. With commas only, a single comma becomes "."
// and several go. With dots only, a German thousands grouping (1.000,
// 12.345.678) loses its dots; anything else (12.50) stays. Text outside
// such runs stays, and cleaning a cleaned text changes nothing.
void CleanPriceText(std::string_view text, std::string& out);

} // namespace tabulon
