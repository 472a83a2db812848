/*
 * Carries out a list of steps on the tables in two passes. FindColumns turns the column names in
 * the steps into numbers, and RunSteps then executes the steps in order with those numbers. Both
 * tell two kinds of step apart: one with a field only sets that field's text, which later commands
 * read, and any other runs its command.
 */
#include "steps/step_run.h"

#include "commands/command_run.h"
#include "model/error.h"
#include "model/grid.h"
#include "steps/column_layout.h"
#include "steps/step_file.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void FindColumns(const Grid& loaded, std::vector<Step>& steps, const QString& feedName)
{
    ColumnLayout columns(loaded);
    // Find can throw after earlier steps already got their numbers, so the work is done on a copy.
    std::vector<Step> found = steps;
    for (Step& step : found) {
        if (step.field != nullptr) {
            if (step.field->column) {
                step.values[0] = columns.Find(step.values[0], step, feedName);
            }
            continue;
        }
        if (step.command->marked == Marked::Columns || step.command->marked == Marked::Cell) {
            step.values[0] = columns.Find(step.values[0], step, feedName);
        }
        // Comes after the step's own lookup, as it moves the layout on for the steps that follow:
        // once column 1 is deleted, the former column 3 is found as 2.
        columns.Ran(*step.command, step.values, step.file, step.number);
    }
    steps = std::move(found);
}

bool RunSteps(Grid& loaded, Grid& filtered, FieldTexts& fields, const std::vector<Step>& steps,
              const TickSource& ticks, const std::function<void(const QString&)>& notice,
              const Progress& progress,
              const std::function<void(const Step&, const FieldTexts&, const CommandRun&)>& done,
              const std::function<ColumnRoles()>& roles,
              const std::function<std::shared_ptr<const UnmappedCategories>()>& unmapped)
{
    const int count = static_cast<int>(steps.size());
    for (int i = 0; i < count; ++i) {
        const Step& step = steps[static_cast<std::size_t>(i)];
        if (step.field != nullptr) {
            fields.Set(step.field->id, step.values[0]);
            continue;
        }
        const Command& command = *step.command;
        CommandRun run;
        try {
            // Asked anew for each command, since `done` of the one before may have changed the
            // roles.
            const std::optional<ColumnRoles> given = roles ? std::optional(roles()) : std::nullopt;
            const std::shared_ptr<const UnmappedCategories> before =
                unmapped ? unmapped() : nullptr;
            run = RunCommand(command, loaded, filtered, fields, step.values, ticks,
                             PartOf(progress, i, count), given ? &*given : nullptr, before.get());
        } catch (const Error& e) {
            // A step of a file is named by its line.
            if (step.file.isEmpty()) {
                throw;
            }
            throw Error(StepLineMessage(step.file, step.line, e.Message()));
        }
        if (!run.completed) {
            return false;
        }
        if (done) {
            done(step, fields, run);
        }
        // Cancelling here, even after the last step, answers false; `done` has already been told
        // of this command, but its notices are dropped.
        if (progress && !progress(i + 1, count)) {
            return false;
        }
        if (notice) {
            if (!run.report.line.isEmpty()) {
                notice(run.report.line);
            }
            if (!command.notice.isEmpty()) {
                notice(command.notice);
            }
        }
    }
    return true;
}

} // namespace tabulon
