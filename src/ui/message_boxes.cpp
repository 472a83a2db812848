#include "ui/message_boxes.h"

#include "ui/program_paths.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tabulon {

namespace {

void Show(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, ApplicationTitleFromProgramPath(QCoreApplication::applicationFilePath()),
                    text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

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
                    ApplicationTitleFromProgramPath(QCoreApplication::applicationFilePath()), text,
                    QMessageBox::NoButton, parent);
    QPushButton* chosen = box.addButton(yes, QMessageBox::AcceptRole);
    box.setDefaultButton(box.addButton(no, QMessageBox::RejectRole));
    box.exec();
    return box.clickedButton() == chosen;
}

} // namespace tabulon
