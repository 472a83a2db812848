#pragma once

#include <QString>
#include <QStringView>

namespace tabulon {

// A whole number typed into a field: leading spaces, one optional sign, then
// decimal digits, or "$", "x", "X", "0x" or "0X" and up to 32 bits of hex
// digits (taken as signed). Anything else throws the integer message.
[[nodiscard]] int ParseInteger(QStringView text);

[[nodiscard]] QString FormatInteger(int value);

} // namespace tabulon
