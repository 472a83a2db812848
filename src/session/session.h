#pragma once

#include "csv/csv_import.h"
#include "model/grid.h"
#include "shop/column_roles.h"
#include "shop/finding.h"
#include "steps/export_settings.h"
#include "steps/step_recorder.h"

#include <QString>

#include <string>
#include <vector>

namespace tabulon {

// Which of the two tables: "alle Daten" or "gefilterte Daten".
enum class Table { Loaded, Filtered };

// What the window and the batch work on: both tables, the load's hidden
// fields and the recording of the steps since the load (which carries the
// columns' roles). A copy shares the tables' text, so the undo history keeps
// the whole value for each step, and a command runs on a copy that becomes
// the session when it completes.
struct Session {
    Grid loaded;   // StringGrid1
    Grid filtered; // StringGrid2
    // The load's hidden fields: the separator it found, the column count.
    QString separator = QStringLiteral(";");
    QString columnCount = QStringLiteral("10");
    StepRecorder steps;
    // What the load said of quotes that swallowed rows, each with the text
    // its cell had then: "Prüfen" tells it as an error of that cell while
    // the cell still holds it.
    struct LoadWarning {
        ImportResult::QuoteWarning warning;
        std::string cell;
    };
    std::vector<LoadWarning> loadWarnings;

    // The load's warnings as findings of the loaded table, those whose cell
    // holds what it held.
    [[nodiscard]] std::vector<Finding> LoadFindings() const
    {
        std::vector<Finding> findings;
        for (const LoadWarning& kept : loadWarnings) {
            const ImportResult::QuoteWarning& w = kept.warning;
            if (w.row < loaded.RowCount() && w.column < loaded.ColCount() &&
                loaded.CellUtf8(w.column, w.row) == kept.cell) {
                findings.push_back({Finding::Severity::Error, w.row, w.column, w.text});
            }
        }
        return findings;
    }

    [[nodiscard]] const Grid& TableOf(Table table) const noexcept
    {
        return table == Table::Filtered ? filtered : loaded;
    }
    [[nodiscard]] Grid& TableOf(Table table) noexcept
    {
        return table == Table::Filtered ? filtered : loaded;
    }
    // The role of each column of the table, as the export and "Prüfen" take
    // them: the user's choices, the commands', the headers' (FindRoles).
    [[nodiscard]] ColumnRoles Roles(Table table) const
    {
        const TableRoles& given = steps.Roles();
        return FindRoles(TableOf(table), table == Table::Filtered ? given.filtered : given.loaded);
    }
};

// The roles dialog gave the columns of `table` the roles `chosen` (with the
// attributes' names): each column whose role or attribute's name differs is
// given its role as the user's choice, a recorded step ("--rolle") with
// `fields`. False when every column had its role already.
bool ChooseRoles(Session& session, Table table, const ColumnRoles& chosen,
                 const FieldTexts& fields);

// What an export of `table` is to do, the window's and the batch's alike:
// what the controls or the options `chose` and the table's roles.
[[nodiscard]] inline ExportSettings PrepareExport(const Session& session, Table table,
                                                  ExportSettings chosen)
{
    chosen.filtered = table == Table::Filtered;
    ColumnRoles roles = session.Roles(table);
    chosen.roles = std::move(roles.roles);
    chosen.attributeNames = std::move(roles.attributes);
    if (const auto& mapping = session.steps.Mapping()) {
        chosen.unmapped = mapping->unmapped;
    }
    return chosen;
}

} // namespace tabulon
