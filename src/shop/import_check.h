#pragma once

#include "model/progress.h"
#include "shop/column_roles.h"
#include "shop/importer.h"

#include <QString>

#include <functional>
#include <optional>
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

// Reads `table` as `importer` will read its export, with `roles` the role of
// each column, and answers what it finds: the errors, then the warnings,
// each by row and column (the whole columns, then the counting findings
// after them):
//
// errors: a price that is no dot decimal ("1.299,90", "12,5", "ab 9,99"),
// an image that is no http(s) address or holds a space, an empty product
// name, an article number (SKU) that stood in a row before, an external
// product (Type "external") without an External URL;
// warnings: a data row equal to the header row, a category level longer
// than 200 characters, a line break in a column the importer reads as one
// line (name, price, categories, images, tags), a text that begins with "=",
// "+", "-" or "@" and is no number (a spreadsheet runs it as a formula), an
// image equal to the row's External URL, a column that lost its role to
// another column, a column with values but no header and no role (no
// importer maps it).
//
// Of each kind in each column the first kKeptFindings are listed one by one
// and the rest in one finding that counts them. A table with an empty header
// row (nothing loaded) has nothing to check. Runs on all cores; nothing when
// cancelled.
inline constexpr int kKeptFindings = 100;
[[nodiscard]] std::optional<std::vector<Finding>> CheckTable(const Grid& table,
                                                             const ColumnRoles& roles,
                                                             Importer importer,
                                                             const Progress& progress = {});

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

// An article number as the shop compares it: without the spaces, tabs and
// line breaks around it.
[[nodiscard]] std::string_view KeyText(std::string_view cell);
// Calls `take` for each data row of `table` whose key in `column` (KeyText;
// an empty one is none) stood in an earlier row, with the first such row;
// stops when `take` answers false.
void ForEachRepeatedKey(
    const Grid& table, int column,
    const std::function<bool(int row, int earlier, std::string_view key)>& take);
// The first `limit` of them as "Prüfen" lists them: errors, by row and column.
[[nodiscard]] std::vector<Finding> RepeatedKeyFindings(const Grid& table, int column, int limit);

} // namespace tabulon
