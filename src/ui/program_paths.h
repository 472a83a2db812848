#pragma once

#include <QString>

namespace tabulon {

// The folder of the program file, with its trailing separator.
[[nodiscard]] QString AppDirFromProgramPath(const QString& programFilePath);

// The title of the notice and error boxes: the program file's name up to its
// first ".", the first letter in upper case, the rest in lower case.
[[nodiscard]] QString ApplicationTitleFromProgramPath(const QString& programFilePath);

} // namespace tabulon
