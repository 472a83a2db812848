#pragma once

#include "model/progress.h"
#include "session/export_keys.h"
#include "session/export_run.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace tabulon {

class Grid;

// Writes the files of one export of `table` into `folder` (RunExport has
// the rules), with `written` the table in the importer's form, and the
// state for the next export, all in one commit that holds the folder's
// lock already. Nothing when cancelled.
[[nodiscard]] std::optional<ExportOutcome>
WriteExport(const Grid& table, Grid written, const ExportSettings& settings, const QString& folder,
            KeyColumn key, const QDateTime& now, const Progress& progress);

} // namespace tabulon
