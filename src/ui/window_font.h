#pragma once

#include <QFont>

namespace tabulon {

// The window's font: Tahoma 8 pt (11 pixels) where the system has it, else
// the closest sans-serif; drawn without kerning and ligatures, so that a
// text is as wide as the sum of its characters, which makes width fitting
// exact and fast.
[[nodiscard]] QFont WindowFont();

} // namespace tabulon
