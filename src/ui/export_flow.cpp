#include "ui/export_flow.h"

#include "session/export_run.h"
#include "ui/background_runs.h"
#include "ui/message_boxes.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

bool ExportFlow::Run(const Grid& table, const QString& folder, const ExportSettings& settings)
{
    std::optional<ExportOutcome> result;
    m_runs.Run(u"Exportiere ..."_s, [&](const Progress& progress) {
        result = RunExport(table, settings, folder, progress);
    });
    if (!result) {
        return false;
    }
    for (const QString& notice : ExportNotices(settings, *result)) {
        m_boxes.ShowNotice(m_runs.Window(), notice);
    }
    return true;
}

} // namespace tabulon
