#include "ui/panel_list.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace tabulon {

PanelList::PanelList(QWidget* parent) : QComboBox(parent)
{
    // The wheel gives it no focus: a click or Tab does.
    setFocusPolicy(Qt::StrongFocus);
}

void PanelList::wheelEvent(QWheelEvent* event)
{
    if (hasFocus()) {
        QComboBox::wheelEvent(event);
        return;
    }
    // On to the panel's scroll bar (an ignored wheel event goes up to the
    // parents only when the system sent it).
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            QCoreApplication::sendEvent(area->verticalScrollBar(), event);
            return;
        }
    }
    event->ignore();
}

} // namespace tabulon
