#pragma once

#include <QString>

namespace tabulon {

// The window title at start; the status title begins with it.
[[nodiscard]] QString TitleText();

// "<TitleText> <rowCount - 1> Elemente geladen ..."
[[nodiscard]] QString StatusTitle(int rowCount);

} // namespace tabulon
