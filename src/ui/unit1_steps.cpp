// TForm1: saved steps: "Arbeitsschritte speichern" and "Arbeitsschritte anwenden".

#include "ui/unit1.h"

#include "session/session_steps.h"

#include <QFileInfo>
#include <QStatusBar>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

// Saves the recorded steps together with the export settings shown, and applies a step file to the
// session. ApplySteps lets the steps work on a copy and returns early if that fails; only
// afterwards does it bring fields, export controls and mapping entries into line and report the
// result.
void TForm1::ArbeitsschritteSpeichern1Click()
{
    m_saveSteps.Run(this, m_session.steps, ExportShown(), m_stepsFolder);
}

void TForm1::ArbeitsschritteAnwenden1Click()
{
    const QString path = m_chooseStepsToApply(this);
    if (!path.isEmpty()) {
        m_stepsFolder = QFileInfo(path).absolutePath();
        ApplySteps(path);
    }
}

void TForm1::ApplySteps(const QString& path)
{
    // The steps change this local set, so the window's fields keep their texts if the run fails.
    FieldTexts fields = FieldValues();
    std::optional<CommandLine> line;
    QStringList reports;
    if (!RunOnCopy(u"Bearbeite Daten ..."_s, u"Arbeitsschritte "_s + QFileInfo(path).fileName(),
                   {Change::NewTable, Change::NewTable, true},
                   [&](Session& next, WindowView&, const Progress& progress) {
                       // Starts the list afresh, so it holds the reports of one pass only.
                       reports.clear();
                       line = ApplyStepFile(next, path, fields, m_ticks, progress, &reports);
                       return line.has_value();
                   })) {
        return;
    }
    // The fields and the export's controls as the steps left them.
    for (const Step& step : line->steps) {
        // Only fields that a step names are written back; the others keep what the user typed.
        if (step.field != nullptr) {
            SetField(step.field->id, fields[step.field->id]);
        }
    }
    ShowExportSettings(*line);
    // Taken back, "Kategorien zuordnen" opens with the mapping the steps
    // applied.
    if (const auto& mapping = m_session.steps.Mapping()) {
        m_mappingEntries = CategoryMapping::OfValues(mapping->values).Entries();
    }
    const QString name = QFileInfo(path).fileName();
    statusBar()->showMessage(u"Arbeitsschritte %1 angewendet"_s.arg(name));
    QString notice = u"Arbeitsschritte %1 angewendet:\n"_s.arg(name) +
                     (reports.isEmpty() ? u"keine Befehle"_s : reports.join(u'\n'));
    if (!line->silentOnExport.isEmpty()) {
        // ExportShown reads the controls, so this has to come after ShowExportSettings.
        notice += u'\n' + SilentStepsNotice(ExportShown());
    }
    m_boxes->ShowNotice(this, notice);
}

} // namespace tabulon
