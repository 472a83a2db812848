#pragma once

#include <QString>

#include <string_view>
#include <vector>

namespace tabulon {

class Grid;

// One thing "Prüfen" found in a table.
struct Finding {
    enum class Severity {
        Error,   // the importer would take the row wrong or drop it
        Warning, // the importer takes it, but probably not as meant
    };
    Severity severity = Severity::Error;
    int row = -1;     // the table's row; -1: the finding sums up many rows
    int column = -1;  // the table's column; -1: the whole row
    QString text;     // what is wrong, in German
    qint64 count = 1; // the findings it stands for (the rest of a kind: many)
};

// Of each kind in each column "Prüfen" lists this many findings one by one,
// and the rest in one finding that counts them.
inline constexpr int kKeptFindings = 100;

// How many findings of `severity` `findings` stand for.
[[nodiscard]] qint64 CountFindings(const std::vector<Finding>& findings,
                                   Finding::Severity severity);
// "1 Fehler", "3 Warnungen" ...: the findings of `severity` counted.
[[nodiscard]] QString CountText(const std::vector<Finding>& findings, Finding::Severity severity);

// "Fehler" or "Warnung".
[[nodiscard]] QString SeverityText(Finding::Severity severity);
// A finding in one line: "Fehler: Zeile 3, Spalte 4 (Preis): ...".
[[nodiscard]] QString FindingLine(const Grid& table, const Finding& finding);
// Where a finding is: "Spalte 4 (Preis)", empty for the whole row.
[[nodiscard]] QString FindingColumnText(const Grid& table, int column);

// A cell as a finding quotes it: in quotes, line breaks as spaces, cut
// with "…" after 60 characters.
[[nodiscard]] QString QuotedCell(std::string_view cell);

} // namespace tabulon
