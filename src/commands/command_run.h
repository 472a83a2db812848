#pragma once

#include "commands/command_report.h"
#include "commands/command_table.h"

#include <QString>
#include <QStringList>

namespace tabulon {

class Grid;

// How a command ran: to its end or cancelled; the rows a filter found; what
// it did, in one line.
struct CommandRun {
    bool completed = false;
    int found = 0; // rows a filter copied; 0 for a column command
    CommandReport report;
    // "Kategorien zuordnen": the categories that had no entry.
    std::shared_ptr<const UnmappedCategories> unmapped;
};

// Runs `command`, as a click and a step of saved steps do: a column command
// changes `loaded`, a filter makes `filtered` from it; with the fields'
// texts, its own `values`, the random source `ticks` and the roles of the
// loaded data's columns (null: its headers') and what the last mapping left
// without an entry (null: none ran). Throws the
// command's message when it fails; the tables may then be changed in part
// (run it on copies). A cancelled run makes no report.
[[nodiscard]] CommandRun RunCommand(const Command& command, Grid& loaded, Grid& filtered,
                                    const FieldTexts& fields, const QStringList& values,
                                    const TickSource& ticks, const Progress& progress,
                                    const ColumnRoles* roles = nullptr,
                                    const UnmappedCategories* unmapped = nullptr);

} // namespace tabulon
