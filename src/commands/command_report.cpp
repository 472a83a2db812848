/*
 * Words the one-line German report of a finished command from the tables before and after it and
 * from what the command noted in its outcome. ReportCommand picks the wording by the command's
 * effect. For a command that edits cells, CellsReport counts the differences through ChangedCells
 * and, if there are none, asks the command's own unchanged function for the reason. Row 0 is the
 * header, so a change there is kept apart from the count of data cells.
 */
#include "commands/command_report.h"

#include "columns/column_tools.h"
#include "model/grid.h"
#include "model/integer_text.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// At most this many rows are named of the cells that are no number.
constexpr std::size_t kRowsNamed = 10;

QString Count(int count, const QString& one, const QString& many)
{
    return GroupedNumber(count) + u' ' + (count == 1 ? one : many);
}

struct CellChanges {
    int data = 0;        // data cells whose text changed
    bool header = false; // a header cell changed
};

// The cells of the columns both tables have that differ; a column whose
// content stamp stayed is the same column and is not read.
CellChanges ChangedCells(const Grid& before, const Grid& after)
{
    CellChanges changes;
    // Only the part both tables share is compared, so the indexes stay in range if the command
    // changed the table's size.
    const int columns = std::min(before.ColCount(), after.ColCount());
    const int rows = std::min(before.RowCount(), after.RowCount());
    for (int c = 0; c < columns; ++c) {
        if (before.ColumnStamp(c) == after.ColumnStamp(c)) {
            continue;
        }
        for (int r = 0; r < rows; ++r) {
            if (before.CellUtf8(c, r) != after.CellUtf8(c, r)) {
                if (r == 0) {
                    changes.header = true;
                } else {
                    ++changes.data;
                }
            }
        }
    }
    return changes;
}

// "3 Zellen sind keine Zahl: Zeile 4, 17, 230"
QString NotNumbers(const std::vector<int>& rows)
{
    // Callers pass a list with at least one row; 12 rows give the first ten numbers and then "und
    // 2 weitere".
    QString text = rows.size() == 1 ? u"1 Zelle ist keine Zahl: Zeile "_s
                                    : GroupedNumber(static_cast<qint64>(rows.size())) +
                                          u" Zellen sind keine Zahl: Zeile "_s;
    for (std::size_t i = 0; i < rows.size() && i < kRowsNamed; ++i) {
        text += (i == 0 ? u""_s : u", "_s) + QString::number(rows[i]);
    }
    if (rows.size() > kRowsNamed) {
        text += u" und "_s + GroupedNumber(static_cast<qint64>(rows.size() - kRowsNamed)) +
                u" weitere"_s;
    }
    return text;
}

// The column the command looked at: the first column field it reads.
std::optional<int> LookedAt(const Command& command, const FieldTexts& fields, const Grid& table)
{
    for (const FieldId id : command.reads) {
        if (FieldOf(id).column) {
            const std::optional<int> column = TryParseInteger(fields[id]);
            if (column && *column >= 0 && *column < table.ColCount()) {
                return column;
            }
            // The search ends at the first column field even if its text is no valid column, so
            // the report gives no reason rather than one about another column.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

CommandReport CellsReport(const Command& command, const FieldTexts& fields, const Grid& before,
                          const Grid& after, const ColumnOutcome& outcome)
{
    const QString unit = command.unit.isEmpty() ? u"Zelle"_s : command.unit;
    const QString units = command.units.isEmpty() ? u"Zellen"_s : command.units;
    const CellChanges changes = ChangedCells(before, after);
    const QString head = command.title + u": "_s;
    // A changed header alone counts as a change too; the line then reports 0 cells and is no
    // notice.
    if (changes.data > 0 || changes.header) {
        QString line = head + Count(changes.data, unit, units) + u" geändert"_s;
        if (!outcome.notNumbers.empty()) {
            line += u"; "_s + NotNumbers(outcome.notNumbers);
        }
        if (!outcome.also.isEmpty()) {
            line += u"; "_s + outcome.also;
        }
        return {line, false};
    }
    QString why;
    // The column is looked up in before, the state the command started from, and LookedAt has
    // checked its range, so unchanged gets a column that exists.
    const std::optional<int> column = LookedAt(command, fields, before);
    if (column && command.unchanged != nullptr) {
        why = command.unchanged(before, *column, fields);
    } else if (column) {
        why = u"Spalte %1 bleibt, wie sie ist"_s.arg(*column);
    }
    QString line = head + u"keine Zelle geändert"_s;
    if (!why.isEmpty()) {
        line += u" ("_s + why + u')';
    }
    // Where the column holds no number at all, the reason says so already.
    const bool someNumbers =
        !outcome.notNumbers.empty() && !why.endsWith(u"enthält keine Zahlen"_s);
    // The ending compared above is that of ConvertPricesUnchanged; if its wording changes, this
    // check must follow, or the row list appears beside a reason that already covers it.
    if (someNumbers) {
        line += u"; "_s + NotNumbers(outcome.notNumbers);
    }
    if (!outcome.also.isEmpty()) {
        line += u"; "_s + outcome.also;
    }
    return {line + u'.', true};
}

} // namespace

CommandReport ReportCommand(const Command& command, const FieldTexts& fields, const Grid& before,
                            const Grid& after, const Grid& filtered, const ColumnOutcome& outcome)
{
    const QString head = command.title + u": "_s;
    switch (command.effect) {
    case Effect::Cells:
        return CellsReport(command, fields, before, after, outcome);
    case Effect::Columns:
    case Effect::FittedColumns: {
        // A command that set outcome.made has its own sentence, as tagging does; the counts below
        // serve the rest.
        if (!outcome.made.isEmpty()) {
            return {head + outcome.made, false};
        }
        const int added = after.ColCount() - before.ColCount();
        // The header cell counts as well: two new columns in a table of 101 rows give "2 Spalten
        // angehängt (je 101 Zellen)".
        const int cells = after.RowCount();
        return {head + Count(added, u"Spalte"_s, u"Spalten"_s) + u" angehängt ("_s +
                    (added > 1 ? u"je "_s : QString()) + Count(cells, u"Zelle"_s, u"Zellen"_s) +
                    u')',
                false};
    }
    case Effect::RemovedColumns:
        return {head + Count(before.ColCount() - after.ColCount(), u"Spalte"_s, u"Spalten"_s) +
                    u" gelöscht"_s,
                false};
    case Effect::Filter:
        // The filtered table starts with a header row, which is no row found.
        return {head + Count(filtered.RowCount() - 1, u"Zeile"_s, u"Zeilen"_s) +
                    u" in \"gefilterte Daten\""_s,
                false};
    case Effect::Rows:
        return {head + outcome.made, false};
    case Effect::Roles:
        break;
    }
    // A role changes no cell, so the line stays empty.
    return {};
}

} // namespace tabulon
