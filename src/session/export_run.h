#pragma once

#include "csv/csv_export.h"
#include "model/progress.h"
#include "steps/export_settings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tabulon {

class Grid;

// Writes `table` into `folder` as `settings` ask: for WooCommerce in its
// importer's form (WooCommerceTable), otherwise as it stands; see
// ExportTable. Nothing when cancelled.
[[nodiscard]] std::optional<ExportResult> RunExport(const Grid& table,
                                                    const ExportSettings& settings,
                                                    const QString& folder,
                                                    const Progress& progress = {});

// What the user is told of a completed export, in order: the split's notice
// when a split was asked for, then where export.csv went.
[[nodiscard]] QStringList ExportNotices(const ExportSettings& settings, const ExportResult& result);

} // namespace tabulon
