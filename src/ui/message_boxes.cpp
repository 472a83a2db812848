/*
 * Shows modal message boxes titled after the program's file and returns once the user has closed
 * them. ShowNotice and ShowError share Show; Ask builds its own box for its two buttons. Each text
 * passes through ShownInBox first.
 */
#include "ui/message_boxes.h"

#include "ui/program_paths.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

void Show(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ApplicationTitleFromProgramPath(QCoreApplication::applicationFilePath()),
                    ShownInBox(text), QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

QString ShownInBox(const QString& text)
{
    // An option counts only at the start of the text or after white space, a quote or "(", so the
    // hyphens in "a--b" stay as they are.
    static const QRegularExpression option(u"(?<![^\\s\"'(])--[A-Za-z0-9][A-Za-z0-9-]*"_s);
    QString shown = text;
    QRegularExpressionMatchIterator matches = option.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        // One code unit replaces one, so positions found in `text` stay valid in `shown`.
        for (qsizetype i = match.capturedStart(); i < match.capturedEnd(); ++i) {
            if (shown[i] == u'-') {
                shown[i] = QChar(0x2011); // a hyphen no line breaks at
            }
        }
    }
    return shown;
}

void ModalMessageBoxes::ShowNotice(QWidget* parent, const QString& text)
{
    Show(parent, QMessageBox::NoIcon, text);
}

void ModalMessageBoxes::ShowError(QWidget* parent, const QString& text)
{
    Show(parent, QMessageBox::Critical, text);
}

bool ModalMessageBoxes::Ask(QWidget* parent, const QString& text, const QString& yes,
                            const QString& no)
{
    QMessageBox box(QMessageBox::Warning,
                    ApplicationTitleFromProgramPath(QCoreApplication::applicationFilePath()),
                    ShownInBox(text), QMessageBox::NoButton, parent);
    QPushButton* chosen = box.addButton(yes, QMessageBox::AcceptRole);
    // Enter answers `no`, so `yes` takes a deliberate choice.
    box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == chosen;
}

} // namespace tabulon
