#pragma once

#include "csv/csv_export.h"

#include <QString>

// The options of an export into `folder` as the window gives them: without
// a split, or split at the lines typed as `lines`.
inline tabulon::ExportOptions ExportTo(const QString& folder)
{
    tabulon::ExportOptions options;
    options.folder = folder;
    return options;
}

inline tabulon::ExportOptions SplitExportTo(const QString& folder, const QString& lines)
{
    tabulon::ExportOptions options = ExportTo(folder);
    options.split = true;
    options.splitLines = tabulon::SplitLines::Of(lines);
    return options;
}
