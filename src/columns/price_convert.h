#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// "Preis umrechnen": a price divided (cent to euro: 100), marked up by a
// percentage and rounded to an ending, written as a dot decimal with two
// places. Worked in exact decimals: 19.99 with 25 % is 24.9875, which is
// 24.99 (half up), never 24.98 as binary floating point would have it.

// What "runden auf" offers: two places only (half up), or up to the next
// price ending in ,99 / ,95 / ,90 / ,00 (a mark-up is never rounded away).
enum class PriceRounding { None, To99, To95, To90, Whole };

// The values of "runden auf" as the batch's --preis-runden takes them, in
// the order the window lists them.
inline constexpr const char16_t* kRoundingValues[] = {u"keine", u"99", u"95", u"90", u"ganz"};

struct PriceConversion {
    // divisor and mark-up as exact decimals: value / 10^scale.
    long long divisor = 1;
    int divisorScale = 0;
    long long markup = 0; // percent
    int markupScale = 0;
    PriceRounding rounding = PriceRounding::None;
};

// Reads the fields "geteilt durch", "Aufschlag %" and "runden auf" (comma or
// dot as decimal mark); throws the German message for a field that is no
// number, a divisor not above 0, a mark-up of -100 % or less, or an ending
// not offered.
[[nodiscard]] PriceConversion ParsePriceConversion(const QString& divisor, const QString& markup,
                                                   const QString& rounding);

// A cell's number, for "Preis umrechnen" and its report: the cell without
// spaces around it, in dot-decimal or German form ("1.299,90"), as price
// "Clean" reads it; nothing for any other text (also for an empty cell).
struct CellNumber {
    bool negative = false;
    unsigned long long digits = 0; // all digits, the decimal mark left out
    int scale = 0;                 // digits after the mark
};
[[nodiscard]] std::optional<CellNumber> ReadCellNumber(std::string_view cell);

// The converted price of `cell` into `out`; false, and `out` untouched,
// when the cell holds no number.
bool ConvertPriceText(std::string_view cell, const PriceConversion& conversion, std::string& out);

} // namespace tabulon
