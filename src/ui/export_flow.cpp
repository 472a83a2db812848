#include "ui/export_flow.h"

#include "csv/csv_export.h"
#include "ui/background_work.h"
#include "ui/message_boxes.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void ExportFlow::Run(const Grid& table, const QString& folder, bool split, const QString& splitSize)
{
    ExportOptions options;
    options.folder = folder;
    options.split = split;
    options.splitSize = splitSize;
    std::optional<ExportResult> result;
    m_runs.Run(u"Exportiere ..."_s, [&](const Progress& progress) {
        options.progress = progress;
        result = ExportTable(table, options);
    });
    if (!result) {
        return;
    }
    if (options.split) {
        m_boxes.ShowNotice(m_runs.Window(), SplitNotice(*result));
    }
    m_boxes.ShowNotice(m_runs.Window(), ExportNotice(result->file));
}

} // namespace tabulon
