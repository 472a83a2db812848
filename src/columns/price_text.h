#pragma once

#include <string>
#include <string_view>

namespace tabulon {

// Appends `text` to `out` with every price in it turned into dot-decimal
// form. A price is a run of digits, dots and commas that begins and ends
// with a digit. With both marks, the last one is the decimal mark and
// becomes "."; the others go. With commas only, a single comma becomes "."
// and several go. With dots only, a German thousands grouping (1.000,
// 12.345.678) loses its dots; anything else (12.50) stays. A price with a
// currency before or after it, with or without a space ("19.99 EUR",
// "EUR 19,99", "19,99 €", "€19.99": an ISO code of three capitals or a
// sign), is the number alone; other text outside such runs stays, and
// cleaning a cleaned text changes nothing.
void CleanPriceText(std::string_view text, std::string& out);

// `text` without the currency written before or after its number ("19.99"
// of "19.99 EUR"); `text` itself when it is no number with a currency.
[[nodiscard]] std::string_view WithoutCurrency(std::string_view text) noexcept;

} // namespace tabulon
