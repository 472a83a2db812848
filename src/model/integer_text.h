#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tabulon {

// A whole number typed into a field: leading spaces, one optional sign, then
// decimal digits, or "$", "x", "X", "0x" or "0X" and up to 32 bits of hex
// digits (taken as signed). Anything else is no number: nothing.
[[nodiscard]] std::optional<int> TryParseInteger(QStringView text);
// The same, throwing the integer message for what is no number.
[[nodiscard]] int ParseInteger(QStringView text);

[[nodiscard]] QString FormatInteger(int value);
// "12.345": a count as German text, its thousands grouped by points; by
// hand, since a worker thread has no locale.
[[nodiscard]] QString GroupedNumber(qint64 count);

} // namespace tabulon
