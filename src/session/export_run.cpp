#include "session/export_run.h"

#include "model/grid.h"
#include "shop/importer.h"

namespace tabulon {

std::optional<ExportResult> RunExport(const Grid& table, const ExportSettings& settings,
                                      const QString& folder, const Progress& progress)
{
    ExportOptions options{folder, settings.split, settings.splitLines,
                          settings.importer == Importer::WooCommerce, progress};
    if (settings.importer != Importer::WooCommerce) {
        return ExportTable(table, options);
    }
    const std::optional<Grid> written =
        WooCommerceTable(table, settings.roles, PartOf(progress, 0, 2));
    if (!written) {
        return std::nullopt;
    }
    options.progress = PartOf(progress, 1, 2);
    return ExportTable(*written, options);
}

QStringList ExportNotices(const ExportSettings& settings, const ExportResult& result)
{
    QStringList notices;
    if (settings.split) {
        notices += SplitNotice(result);
    }
    notices += ExportNotice(result.file);
    return notices;
}

} // namespace tabulon
