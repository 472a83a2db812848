#include "ui/message_boxes.h"

#include "ui/program_paths.h"

#include <QCoreApplication>
#include <QMessageBox>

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

} // namespace tabulon
