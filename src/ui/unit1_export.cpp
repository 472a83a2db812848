// TForm1: the export: the roles shown before an export for WooCommerce, "Prüfen" and its findings,
// "Speichern".

#include "ui/unit1.h"

#include "session/session_check.h"
#include "ui/grid_view.h"

#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

// Takes a table of the session through checking and export. ExportShown gathers the settings,
// PrepareExport completes them for the table, and RunExportOffering writes to m_exportFolder. For
// WooCommerce, ExportGrid first has the column roles confirmed and the data checked, and an error
// among the findings ends the export before anything is written. Button16Click runs the same check
// on its own and lists what it finds. m_lastExported has to be set before ExportShown is called
// for an export, because the settings take their table choice from it.
Importer TForm1::ExportFor() const
{
    return SettingsChosen().importer.value_or(Importer::Plugin);
}

ExportSettings TForm1::ExportShown() const
{
    ExportSettings shown = ExportSettingsOf(SettingsChosen(), FieldValues());
    // This follows the table last exported, not the tab now open, so saved steps and an export
    // describe the same choice.
    shown.filtered = m_lastExported == Table::Filtered;
    // An export for WooCommerce is checked first, and stopped by an error.
    shown.check = shown.importer == Importer::WooCommerce;
    return shown;
}

// The roles go into a copy of the shown session, which is committed only when ChooseRoles returns
// true; otherwise the copy is dropped and the session stays as it was.
void TForm1::KeepChosenRoles(Table which, const ColumnRoles& chosen)
{
    ShownSession next = SessionShown();
    if (ChooseRoles(next.session, which, chosen, FieldValues())) {
        Commit(u"Rollen für den Export"_s, SessionShown(), std::move(next), {});
    }
}

// An empty optional means the check gave no result, and both callers then stop without a message.
// An empty vector means it ran through and found nothing.
std::optional<std::vector<Finding>> TForm1::CheckShown(Table which)
{
    std::optional<std::vector<Finding>> findings;
    const ExportSettings chosen = ExportShown();
    m_runs.Run(u"Prüfe Daten ..."_s, [&](const Progress& progress) {
        findings = CheckForExport(m_session, which, chosen, m_exportFolder, progress);
    });
    return findings;
}

void TForm1::ShowFindings(Table which, std::vector<Finding> findings)
{
    const Grid& table = m_session.TableOf(which);
    const bool filtered = which == Table::Filtered;
    const QString what = (filtered ? u"gefilterte Daten"_s : u"Original-Daten"_s) + u" für "_s +
                         ImporterCaption(ExportFor());
    // The earlier list closes even when the new check finds nothing, so it can't stay open beside
    // a newer result.
    if (m_findings) {
        m_findings->close();
    }
    if (findings.empty()) {
        m_boxes->ShowNotice(this, u"Prüfen: nichts gefunden (%1)."_s.arg(what));
        return;
    }
    GridView* view = filtered ? m_gridView2 : m_gridView1;
    const int page = filtered ? 1 : 0;
    // The dialog outlives this call, so the callback captures view and page by value. It turns to
    // the table's tab before it gives the grid the focus.
    m_findings = new FindingsDialog(
        table, findings, what,
        [this, view, page](int row, int column) {
            m_pageControl1->setCurrentIndex(page);
            // The finding comes as row, column; MoveCurrent takes the column first.
            view->State().MoveCurrent(column, row);
            view->ShowGridState();
            view->setFocus();
        },
        this);
    m_findings->setAttribute(Qt::WA_DeleteOnClose);
    m_findings->show();
}

void TForm1::ExportGrid(Table which)
{
    const Grid& table = m_session.TableOf(which);
    const Importer importer = ExportFor();
    // Saved steps export this table, also when the check stops this export.
    m_lastExported = which;
    // Stays empty for other importers, so the closing notice about warnings appears only after a
    // WooCommerce export.
    std::vector<Finding> findings;
    // The key of "nur Änderungen" and of the export's state: the SKU column.
    ExportSettings settings = PrepareExport(m_session, which, ExportShown());
    if (importer == Importer::WooCommerce) {
        const std::optional<ColumnRoles> confirmed =
            m_confirmRoles(this, table, m_session.Roles(which));
        if (!confirmed) {
            return;
        }
        KeepChosenRoles(which, *confirmed);
        // The roles and attribute names as the dialog left them.
        settings = PrepareExport(m_session, which, std::move(settings));
        // What "Prüfen" rejects is not written.
        std::optional<std::vector<Finding>> checked = CheckShown(which);
        if (!checked) {
            return;
        }
        findings = std::move(*checked);
        // Errors stop the export, warnings don't: with 2 errors and 3 warnings the question names
        // both and nothing is written; with 3 warnings alone the export runs and the last notice
        // counts them.
        if (CountFindings(findings, Finding::Severity::Error) > 0) {
            QString text =
                u"\"Prüfen\" hat %1 gefunden"_s.arg(CountText(findings, Finding::Severity::Error));
            if (CountFindings(findings, Finding::Severity::Warning) > 0) {
                text += u" und "_s + CountText(findings, Finding::Severity::Warning);
            }
            text += u": der WooCommerce-Importer nähme diese Zeilen falsch oder gar nicht. Es "
                    "wurde nichts exportiert."_s;
            if (m_boxes->Ask(this, text, u"Befunde anzeigen"_s, u"Abbrechen"_s)) {
                ShowFindings(which, std::move(findings));
            }
            return;
        }
    }
    if (!RunExportOffering(table, settings)) {
        return;
    }
    // The folder is read after the run, as RunExportOffering may have replaced it with one the
    // user chose.
    statusBar()->showMessage(u"Exportiert: %1 (%2)"_s.arg(
        which == Table::Filtered ? u"gefilterte Daten"_s : u"alle Daten"_s,
        QDir::toNativeSeparators(m_exportFolder)));
    if (!findings.empty()) {
        m_boxes->ShowNotice(
            this, u"\"Prüfen\" hat %1 gefunden; der Export ist geschrieben. "
                  "\"Prüfen\" listet sie."_s.arg(CountText(findings, Finding::Severity::Warning)));
    }
}

bool TForm1::RunExportOffering(const Grid& table, const ExportSettings& settings)
{
    // Each pass tries the whole export again with the same table and settings, until it returns,
    // the user declines or another kind of error leaves the loop.
    while (true) {
        try {
            return m_export.Run(table, m_exportFolder, settings);
        } catch (const Error& e) {
            // A folder that refuses its files: the user may export elsewhere.
            const bool folderFault =
                e.Message().contains(QDir::toNativeSeparators(m_exportFolder)) ||
                e.Message().contains(m_exportFolder);
            if (!folderFault) {
                throw;
            }
            if (!m_boxes->Ask(this,
                              ErrorBoxText(e.Message()) +
                                  u"\n\nDer Exportordner %1 nimmt die Dateien nicht an. In einen "
                                  "anderen Ordner exportieren?"_s.arg(
                                      QDir::toNativeSeparators(m_exportFolder)),
                              u"Anderen Ordner wählen …"_s, u"Abbrechen"_s)) {
                return false;
            }
            const QString chosen = m_chooseExportFolder(this, m_exportFolder);
            if (chosen.isEmpty()) {
                return false;
            }
            // The new folder stays for later exports too, and the next pass looks for its path in
            // an error.
            m_exportFolder = chosen;
        }
    }
}

void TForm1::ExportordnerWaehlen1Click()
{
    const QString chosen = m_chooseExportFolder(this, m_exportFolder);
    if (!chosen.isEmpty()) {
        m_exportFolder = chosen;
        statusBar()->showMessage(
            u"Exportordner: %1 (bis das Programm endet)"_s.arg(QDir::toNativeSeparators(chosen)));
    }
}

void TForm1::Button16Click()
{
    // Page 1 holds the filtered table; every other page counts as the loaded one.
    const Table shown = m_pageControl1->currentIndex() == 1 ? Table::Filtered : Table::Loaded;
    std::optional<std::vector<Finding>> findings = CheckShown(shown);
    if (findings) {
        ShowFindings(shown, std::move(*findings));
    }
}

} // namespace tabulon
