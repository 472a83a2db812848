#pragma once

#include <QString>
#include <QStringView>

namespace tabulon {

// Every occurrence of `pattern` in `text` replaced by `replacement`, the case
// ignored: each UTF-16 unit is upper-cased on its own, so positions in the
// comparison are positions in the text. Occurrences do not overlap and the
// replacement is never searched again. An empty pattern or text gives the
// text unchanged.
[[nodiscard]] QString ReplaceAllIgnoreCase(QStringView text, QStringView pattern,
                                           QStringView replacement);

// The 1-based position of the first occurrence of `pattern` in `text`,
// compared unit by unit with regard to case; 0 when there is none or the
// pattern is empty.
[[nodiscard]] int FindSubstring(QStringView pattern, QStringView text);

// A whole number typed into a field: leading spaces, one optional sign, then
// decimal digits, or "$", "x", "X", "0x" or "0X" and up to 32 bits of hex
// digits (taken as signed). Anything else throws the integer message.
[[nodiscard]] int ParseInteger(QStringView text);

[[nodiscard]] QString FormatInteger(int value);

// The upper case of one UTF-16 unit by itself; surrogates stay as they are.
[[nodiscard]] char16_t UpperUnit(char16_t unit) noexcept;

} // namespace tabulon
