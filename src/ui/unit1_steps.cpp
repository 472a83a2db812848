// TForm1: saved steps: "Arbeitsschritte speichern" and "Arbeitsschritte anwenden".

#include "ui/unit1.h"

#include "commands/command_report.h"
#include "csv/feed_file.h"
#include "csv/folder_commit.h"
#include "csv/header_numbers.h"
#include "model/error.h"
#include "model/integer_text.h"
#include "session/export_folder.h"
#include "session/session_steps.h"
#include "ui/findings_dialog.h"
#include "ui/fit_column_widths.h"
#include "ui/grid_view.h"
#include "ui/program_paths.h"
#include "ui/window_font.h"
#include "ui/window_titles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void TForm1::ArbeitsschritteSpeichern1Click()
{
    m_saveSteps.Run(this, m_session.steps, m_lastExport);
}

void TForm1::ArbeitsschritteAnwenden1Click()
{
    const QString path = m_chooseStepsToApply(this);
    if (!path.isEmpty()) {
        ApplySteps(path);
    }
}

void TForm1::ApplySteps(const QString& path)
{
    FieldTexts fields = FieldValues();
    std::optional<CommandLine> line;
    QStringList reports;
    if (!RunOnCopy(u"Bearbeite Daten ..."_s, u"Arbeitsschritte "_s + QFileInfo(path).fileName(),
                   {Change::NewTable, Change::NewTable, true},
                   [&](Session& next, WindowView&, const Progress& progress) {
                       reports.clear();
                       line = ApplyStepFile(next, path, fields, m_ticks, progress, &reports);
                       return line.has_value();
                   })) {
        return;
    }
    // The fields and the export's controls as the steps left them.
    for (const Step& step : line->steps) {
        if (step.field != nullptr) {
            SetField(step.field->id, fields[step.field->id]);
        }
    }
    ShowExportSettings(*line);
    const QString name = QFileInfo(path).fileName();
    statusBar()->showMessage(u"Arbeitsschritte %1 angewendet"_s.arg(name));
    m_boxes->ShowNotice(this, u"Arbeitsschritte %1 angewendet:\n"_s.arg(name) +
                                  (reports.isEmpty() ? u"keine Befehle"_s : reports.join(u'\n')));
}

} // namespace tabulon
