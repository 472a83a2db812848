#pragma once

#include "columns/tag_generator.h"
#include "commands/command_run.h"
#include "model/progress.h"
#include "shop/column_roles.h"
#include "steps/command_line.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tabulon {

class Grid;
struct UnmappedCategories;

// Finds every column the steps name by header or by the command that
// appended it (see ColumnLayout) on `loaded`, the table they will run on, following the
// columns that earlier steps append and delete, and writes the column's
// number in place of the name. A header still at its recorded number is
// that column; one that moved is the one column of the feed that carries
// it. Throws the German message naming the header, the step and the feed
// when a column is missing or stands twice; the steps are then unchanged.
void FindColumns(const Grid& loaded, std::vector<Step>& steps, const QString& feedName);

// Runs `steps` on the tables; `notice` is told of each command's report
// line (ReportCommand: what it changed, or why nothing) and its notice,
// `done` of each command that ran, with the fields it read and how it ran.
// Throws the
// command's message when one fails, for a step of a file with the file and
// the line before it. False when cancelled; the tables may then be changed
// in part. `roles` gives the roles of the loaded data's columns before each
// command (empty: its headers'), `unmapped` what the last mapping left
// without an entry (empty: none ran).
bool RunSteps(
    Grid& loaded, Grid& filtered, FieldTexts& fields, const std::vector<Step>& steps,
    const TickSource& ticks, const std::function<void(const QString&)>& notice,
    const Progress& progress = {},
    const std::function<void(const Step&, const FieldTexts&, const CommandRun&)>& done = {},
    const std::function<ColumnRoles()>& roles = {},
    const std::function<std::shared_ptr<const UnmappedCategories>()>& unmapped = {});

} // namespace tabulon
