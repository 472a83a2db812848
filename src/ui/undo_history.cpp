#include "ui/undo_history.h"

#include "ui/grid_view.h"

#include <QAction>
#include <QTabWidget>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

UndoHistory::UndoHistory(Parts parts, QAction* undo, QAction* redo)
    : m_parts(parts), m_undo(undo), m_redo(redo)
{
    ShowInMenu();
}

WindowSnapshot UndoHistory::Take() const
{
    return {m_parts.loaded->GridModel().Table(),
            m_parts.loaded->State(),
            m_parts.filtered->GridModel().Table(),
            m_parts.filtered->State(),
            m_parts.window->windowTitle(),
            m_parts.pages->currentIndex(),
            *m_parts.edit1,
            *m_parts.edit2,
            *m_parts.steps};
}

void UndoHistory::Restore(WindowSnapshot state)
{
    m_parts.loaded->ShowNew(std::move(state.loaded), std::move(state.loadedView));
    m_parts.filtered->ShowNew(std::move(state.filtered), std::move(state.filteredView));
    m_parts.window->setWindowTitle(state.title);
    m_parts.pages->setCurrentIndex(state.page);
    *m_parts.edit1 = std::move(state.edit1);
    *m_parts.edit2 = std::move(state.edit2);
    *m_parts.steps = std::move(state.steps);
}

void UndoHistory::Done(const QString& name, WindowSnapshot before)
{
    m_history.Done(name, std::move(before));
    ShowInMenu();
}

void UndoHistory::Undo()
{
    if (m_history.CanUndo()) {
        Restore(m_history.Undo(Take()));
        ShowInMenu();
    }
}

void UndoHistory::Redo()
{
    if (m_history.CanRedo()) {
        Restore(m_history.Redo(Take()));
        ShowInMenu();
    }
}

void UndoHistory::ShowInMenu()
{
    m_undo->setEnabled(m_history.CanUndo());
    m_undo->setText(m_history.CanUndo() ? u"Rückgängig: "_s + m_history.UndoName()
                                        : u"Rückgängig"_s);
    m_redo->setEnabled(m_history.CanRedo());
    m_redo->setText(m_history.CanRedo() ? u"Wiederholen: "_s + m_history.RedoName()
                                        : u"Wiederholen"_s);
}

} // namespace tabulon
