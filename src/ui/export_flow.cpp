#include "ui/export_flow.h"

#include "session/export_run.h"
#include "ui/background_runs.h"
#include "ui/message_boxes.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

bool ExportFlow::Run(const Grid& table, const QString& folder, const ExportSettings& settings)
{
    std::optional<ExportOutcome> result;
    ExportSettings asked = settings;
    const auto run = [&] {
        m_runs.Run(
            u"Exportiere ..."_s,
            [&](const Progress& progress) { result = RunExport(table, asked, folder, progress); },
            u"Export nach %1"_s.arg(QDir::toNativeSeparators(folder)));
    };
    // A feed cut short would empty the shop, one read in another encoding
    // change every product: the user decides, each once.
    for (bool asking = true; asking;) {
        asking = false;
        try {
            run();
        } catch (const RemovalRefused& refused) {
            if (!m_boxes.Ask(m_runs.Window(),
                             refused.Reason() + u"\nEs wurde noch nichts exportiert."_s,
                             u"Trotzdem exportieren"_s, u"Abbrechen"_s)) {
                return false;
            }
            asked.removeLimit = 100;
            asking = true;
        } catch (const LettersRefused& refused) {
            if (!m_boxes.Ask(m_runs.Window(),
                             refused.Reason() + u"\nEs wurde noch nichts exportiert."_s,
                             u"Trotzdem exportieren"_s, u"Abbrechen"_s)) {
                return false;
            }
            asked.allowLetterChanges = true;
            asking = true;
        }
    }
    if (!result) {
        return false;
    }
    // Done: the window's user sees it now. The folder is free before the
    // notice, which may stay open for long.
    EndExport(*result);
    for (const QString& notice : ExportNotices(settings, *result)) {
        m_boxes.ShowNotice(m_runs.Window(), notice);
    }
    return true;
}

} // namespace tabulon
