/*
 * Saves the recorded steps of a loaded file, together with the export settings, as a text file the
 * user names. Run first sorts the steps into those that have lines to write and those that do not,
 * then has both lists confirmed, then asks for a path, and only then writes. Cancelling at either
 * question ends it with nothing written and the caller's folder unchanged. The two questions are
 * callables held by the flow, so a caller can answer them without a dialog.
 */
#include "ui/save_steps_flow.h"

#include "model/error.h"
#include "model/system_errors.h"
#include "steps/settings_table.h"
#include "ui/message_boxes.h"
#include "ui/window_titles.h"

#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

QString ChooseStepsToSave(QWidget* parent, const QString& suggested)
{
    return QFileDialog::getSaveFileName(parent, u"Arbeitsschritte speichern"_s, suggested,
                                        u"Arbeitsschritte (*.schritte)"_s);
}

// Lists the steps that will be saved and those that cannot be.
bool ConfirmSteps(QWidget* parent, const QStringList& saved, const QStringList& notSaved)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(u"Arbeitsschritte speichern"_s);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(u"Diese Schritte werden gespeichert:"_s, &dialog));
    auto* list = new QPlainTextEdit(saved.join(u'\n'), &dialog);
    list->setReadOnly(true);
    layout->addWidget(list);
    if (!notSaved.isEmpty()) {
        layout->addWidget(new QLabel(u"Nicht gespeichert werden:"_s, &dialog));
        auto* left = new QPlainTextEdit(notSaved.join(u'\n'), &dialog);
        left->setReadOnly(true);
        layout->addWidget(left);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Weiter …"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Abbrechen"_s);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// An empty callable is replaced by the real dialog here, so Run can call both without testing
// them.
SaveStepsFlow::SaveStepsFlow(MessageBoxes& boxes, Confirm confirm, ChoosePath choosePath)
    : m_boxes(boxes), m_confirm(confirm ? std::move(confirm) : ConfirmSteps),
      m_choosePath(choosePath ? std::move(choosePath) : ChooseStepsToSave)
{
}

void SaveStepsFlow::Run(QWidget* window, const StepRecorder& steps, const ExportSettings& shape,
                        QString& folder)
{
    if (steps.File().isEmpty()) {
        m_boxes.ShowNotice(window, u"Es ist keine Datei geladen: es gibt keine Arbeitsschritte."_s);
        return;
    }
    // Neither list is written to the file: they only feed the confirmation, while FileText builds
    // the content from the recorder itself.
    QStringList saved;
    QStringList notSaved;
    if (steps.ReadAsRecorded() != ReadAs::Automatic) {
        saved += u"Laden: "_s + SettingOf(steps.ReadAsRecorded() == ReadAs::Utf8 ? SettingId::Utf8
                                                                                 : SettingId::Ansi)
                                    .caption;
    }
    int number = 0;
    for (const StepRecorder::Recorded& step : steps.Steps()) {
        if (step.lines.isEmpty()) {
            notSaved += step.title + u": "_s + step.whyNot;
        } else {
            // The number rises only for steps that are saved: with the second of three lacking
            // lines, the others show as 1 and 2. Title and suffix go into one arg call, so a
            // percent sign with a digit inside a title is not taken for a placeholder.
            saved += u"%1. %2%3"_s.arg(++number).arg(
                step.title, step.changedNothing ? u" (änderte nichts)"_s : QString());
        }
    }
    saved += u"Export: "_s + ExportSummary(shape);
    if (!m_confirm(window, saved, notSaved)) {
        return;
    }
    // Only the last suffix is dropped for the suggestion: liste.neu.csv gives liste.neu.schritte,
    // in the feed's own folder while none is remembered.
    const QFileInfo feed(steps.File());
    const QDir where = folder.isEmpty() ? feed.dir() : QDir(folder);
    QString path = m_choosePath(window, where.filePath(feed.completeBaseName() + u".schritte"_s));
    if (path.isEmpty()) {
        return;
    }
    if (!path.endsWith(u".schritte"_s, Qt::CaseInsensitive)) {
        path += u".schritte"_s;
    }
    const QString text = steps.FileText(TitleText(), QFileInfo(path).absoluteFilePath(),
                                        QDate::currentDate().toString(Qt::ISODate), shape);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        throw CannotCreateFileError(path, FileErrorText(file));
    }
    // Reached only after a successful commit, so a failed save does not change the remembered
    // folder.
    folder = QFileInfo(path).absolutePath();
    m_boxes.ShowNotice(
        window, u"Arbeitsschritte unter %1 gespeichert ..."_s.arg(QDir::toNativeSeparators(path)));
}

} // namespace tabulon
