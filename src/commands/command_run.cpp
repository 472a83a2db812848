/*
 * Runs one command on the caller's tables and gathers what came of it, leaving completed false
 * when the command was cancelled.
 */
#include "commands/command_run.h"

#include "model/grid.h"

namespace tabulon {

CommandRun RunCommand(const Command& command, Grid& loaded, Grid& filtered,
                      const FieldTexts& fields, const QStringList& values, const TickSource& ticks,
                      const Progress& progress, const ColumnRoles* roles,
                      const UnmappedCategories* unmapped)
{
    CommandRun run;
    ColumnOutcome outcome;
    const CommandInput input{fields, values, ticks, progress, &outcome, roles, unmapped};
    // Taken before the command runs, since change edits loaded in place.
    const Grid before = loaded; // shares its text: the report compares
    if (command.change != nullptr) {
        if (!command.change(loaded, input)) {
            return run;
        }
    } else {
        // A command without change must have a filter, as it is called unchecked.
        const std::optional<int> found = command.filter(loaded, filtered, input);
        if (!found) {
            return run;
        }
        run.found = *found;
    }
    run.completed = true;
    run.report = ReportCommand(command, fields, before, loaded, filtered, outcome);
    // Moved out only after the report has read outcome.
    run.unmapped = std::move(outcome.unmapped);
    return run;
}

} // namespace tabulon
