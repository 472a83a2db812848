#include "session/session_check.h"

#include "session/export_keys.h"
#include "session/last_export.h"
#include "shop/export_state.h"
#include "shop/import_check.h"
#include "shop/importer.h"

#include <QDir>

namespace tabulon {

namespace {

// The columns the last export into `folder` compared that an export of
// `table` as `settings` ask would not have.
QStringList GoneColumnsOf(const Grid& table, const ExportSettings& settings, const QString& folder)
{
    QString why;
    const std::optional<ExportState> last =
        ReadState(QDir(folder).filePath(QString::fromUtf16(kExportStateFile)), why);
    if (!last) {
        return {};
    }
    // The names come from the header alone.
    Grid header(table.ColCount(), 1);
    (void)header.CopyListedRowsFrom(table, {0}, 0, {});
    std::optional<Grid> written = header;
    if (settings.importer == Importer::WooCommerce) {
        written = WooCommerceTable(header, settings.roles, settings.attributeNames, {});
    }
    std::string names;
    (void)ComparedColumns(*written, settings.importer, names);
    return GoneColumns(*last, settings.importer, names);
}

} // namespace

std::optional<std::vector<Finding>> CheckForExport(const Session& session, Table which,
                                                   const ExportSettings& chosen,
                                                   const QString& folder, const Progress& progress)
{
    const ExportSettings settings = PrepareExport(session, which, chosen);
    const Grid& table = session.TableOf(which);
    std::optional<std::vector<Finding>> findings = CheckTable(
        table, session.Roles(which), settings.importer, progress, settings.unmapped.get());
    if (!findings) {
        return std::nullopt;
    }
    if (which == Table::Loaded) {
        const std::vector<Finding> load = session.LoadFindings();
        findings->insert(findings->begin(), load.begin(), load.end());
    }
    for (const QString& gone : GoneColumnsOf(table, settings, folder)) {
        findings->push_back({Finding::Severity::Warning, -1, -1, gone});
    }
    return findings;
}

} // namespace tabulon
