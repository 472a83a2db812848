#pragma once

#include <QString>

namespace tabulon {

// The window title at start; the status title begins with it.
[[nodiscard]] QString TitleText();

// "<TitleText> <rowCount - 1> Elemente geladen ..."
[[nodiscard]] QString StatusTitle(int rowCount);

// The status bar after a load: "20.000 Zeilen, 27 Spalten geladen (UTF-8,
// Trennzeichen ;)"; of a workbook "(Arbeitsmappe, Blatt "Preise")" or
// "(Arbeitsmappe)" for its first sheet.
[[nodiscard]] QString LoadedStatus(int rowCount, int colCount, const QString& readAs,
                                   char separator, const QString& sheet);

} // namespace tabulon
