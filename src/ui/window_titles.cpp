/*
 * Builds the texts for the window title and the status bar from the size of the loaded table. The
 * header row is part of rowCount but is not counted in the texts: 7 rows read as 6.
 */
#include "ui/window_titles.h"

#include "model/integer_text.h"
#include "version.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

QString TitleText()
{
    // The version the "Über" box, --version and the packages show.
    return u"Karvestad Tabulonconverter "_s + QString::fromLatin1(kVersion);
}

QString StatusTitle(int rowCount)
{
    return TitleText() + u' ' + FormatInteger(rowCount - 1) + u" Elemente geladen ..."_s;
}

QString LoadedStatus(int rowCount, int colCount, const QString& readAs, char separator,
                     const QString& sheet)
{
    const int rows = rowCount - 1;
    QString how;
    // An empty readAs marks a workbook, which has neither encoding nor separator to report.
    if (readAs.isEmpty()) {
        how = sheet.isEmpty() ? u"Arbeitsmappe"_s : u"Arbeitsmappe, Blatt \"%1\""_s.arg(sheet);
    } else {
        how = u"%1, Trennzeichen %2"_s.arg(readAs, QString(QLatin1Char(separator)));
    }
    // Singular and plural follow the count without the header, so two rows give "1 Zeile".
    return u"%1 %2, %3 %4 geladen (%5)"_s.arg(
        GroupedNumber(rows), rows == 1 ? u"Zeile"_s : u"Zeilen"_s, GroupedNumber(colCount),
        colCount == 1 ? u"Spalte"_s : u"Spalten"_s, how);
}

} // namespace tabulon
