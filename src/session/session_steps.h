#pragma once

#include "columns/tag_generator.h"
#include "commands/command_table.h"
#include "model/progress.h"
#include "session/session.h"
#include "steps/command_line.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tabulon {

// Runs `steps` on `session` as the batch program and "Arbeitsschritte
// anwenden" do. Every column a step names is found on the loaded table
// before anything runs (FindColumns: a missing one throws its message,
// `feedName` naming the feed). Each command is recorded in the session's
// steps with the fields it read, which also follows the columns' roles;
// `fields` start as the caller's and end as the steps left them; `notice`
// is told of each command's report line and notice (RunSteps). Throws a command's failure. False
// when cancelled; the session may then be changed in part (run it on a copy).
bool RunSessionSteps(Session& session, const std::vector<Step>& steps, FieldTexts& fields,
                     const QString& feedName, const TickSource& ticks,
                     const std::function<void(const QString&)>& notice, const Progress& progress);

// Reads the saved steps of `path` (throws the message naming the file, or
// the line that is wrong) and runs them on `session` as RunSessionSteps
// does; `reports` (may be null) gets each command's report line and notice.
// "Tagge Daten" draws from the session's random source; a session that has
// none yet takes the file's (--zufall), so that the same file on the same
// feed gives the same tags every time, as the batch does, or else the
// first tick of `clock`. Answers what the file holds: its steps as written
// and the shape of the export it asks for; nothing when cancelled.
std::optional<CommandLine> ApplyStepFile(Session& session, const QString& path, FieldTexts& fields,
                                         const TickSource& clock, const Progress& progress,
                                         QStringList* reports = nullptr);

} // namespace tabulon
