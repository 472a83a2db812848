#pragma once

#include "model/progress.h"
#include "session/session.h"
#include "shop/finding.h"
#include "steps/export_settings.h"

#include <QString>

#include <optional>
#include <vector>

namespace tabulon {

// "Prüfen" of the table `which` of `session` for the export `chosen` into
// `folder`, the window's and the batch's alike: what the importer would take
// wrong (CheckTable, with the categories the last "Kategorien zuordnen" left
// without an entry), what the load said of the cells that still hold it,
// and as warnings the columns the last export into `folder` had that this
// one lacks (GoneColumns). Nothing when cancelled.
[[nodiscard]] std::optional<std::vector<Finding>>
CheckForExport(const Session& session, Table which, const ExportSettings& chosen,
               const QString& folder, const Progress& progress = {});

} // namespace tabulon
