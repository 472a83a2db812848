#pragma once

#include "commands/command_table.h"

#include <QString>

namespace tabulon {

class Grid;

// What a command did, in one line: the window's status bar shows it, the
// batch prints it, and the summary of a file of steps lists it.
struct CommandReport {
    // "Clean Preisspalte: 40 Preise geändert"; empty for a command that
    // changes no table (a role for the export).
    QString line;
    // The command changed no cell: the line says why ("Clean Preisspalte:
    // keine Zelle geändert (Spalte "Bilder" enthält keine Preise)."), and
    // the window shows it as a notice.
    bool unchanged = false;
};

// The report of `command`, run with `fields` on the loaded data `before`,
// which it left as `after`; `filtered` the filtered data it made (a filter),
// `outcome` what it found besides.
[[nodiscard]] CommandReport ReportCommand(const Command& command, const FieldTexts& fields,
                                          const Grid& before, const Grid& after,
                                          const Grid& filtered, const ColumnOutcome& outcome);

} // namespace tabulon
