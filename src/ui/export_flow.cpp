#include "ui/export_flow.h"

#include "csv/csv_export.h"
#include "ui/background_work.h"
#include "ui/message_boxes.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

bool ExportFlow::Run(const Grid& table, const QString& folder,
                     const StepRecorder::ExportShape& shape, std::vector<Role> roles)
{
    ExportOptions options;
    options.folder = folder;
    options.split = shape.split;
    options.splitSize = shape.splitLines;
    options.importer = shape.importer;
    options.roles = std::move(roles);
    std::optional<ExportResult> result;
    m_runs.Run(u"Exportiere ..."_s, [&](const Progress& progress) {
        options.progress = progress;
        result = ExportTable(table, options);
    });
    if (!result) {
        return false;
    }
    if (options.split) {
        m_boxes.ShowNotice(m_runs.Window(), SplitNotice(*result));
    }
    m_boxes.ShowNotice(m_runs.Window(), ExportNotice(result->file));
    return true;
}

} // namespace tabulon
