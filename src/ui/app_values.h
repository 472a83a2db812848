#pragma once

#include <QFont>
#include <QString>

namespace tabulon {

// Tahoma 8 pt (11 pixels) where the system has it, else the closest
// sans-serif; drawn without kerning and ligatures, as the grids of the
// original tool draw, which also makes width fitting exact and fast.
[[nodiscard]] QFont WindowFont();

// The window title at start; the status title begins with it.
[[nodiscard]] QString TitleText();

// The folder of the program file, with its trailing separator.
[[nodiscard]] QString AppDirFromProgramPath(const QString& programFilePath);

// The title of the notice and error boxes: the program file's name up to its
// first ".", the first letter in upper case, the rest in lower case.
[[nodiscard]] QString ApplicationTitleFromProgramPath(const QString& programFilePath);

// "<TitleText> <rowCount - 1> Elemente geladen ..."
[[nodiscard]] QString StatusTitle(int rowCount);

} // namespace tabulon
