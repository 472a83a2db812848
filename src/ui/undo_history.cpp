/*
 * Couples a bounded history of session states to two menu items. Each step done, taken back or
 * done again goes to m_history first, and ShowInMenu then reads the outcome, so the items follow
 * the history. The caller hands in the state shown at that moment and has to put the returned one
 * on show itself.
 */
#include "ui/undo_history.h"

#include <QAction>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

UndoHistory::UndoHistory(QAction* undo, QAction* redo) : m_undo(undo), m_redo(redo)
{
    ShowInMenu();
}

void UndoHistory::Done(const QString& name, ShownSession before)
{
    m_history.Done(name, std::move(before));
    ShowInMenu();
}

std::optional<ShownSession> UndoHistory::Undo(ShownSession current)
{
    // With nothing to take back, `current` is dropped and the menu stays as it is.
    if (!m_history.CanUndo()) {
        return std::nullopt;
    }
    std::optional<ShownSession> before = m_history.Undo(std::move(current));
    ShowInMenu();
    return before;
}

std::optional<ShownSession> UndoHistory::Redo(ShownSession current)
{
    if (!m_history.CanRedo()) {
        return std::nullopt;
    }
    std::optional<ShownSession> after = m_history.Redo(std::move(current));
    ShowInMenu();
    return after;
}

void UndoHistory::ShowInMenu()
{
    m_undo->setEnabled(m_history.CanUndo());
    // The step's name as it is, an "&" of it no underline.
    const auto Named = [](QString name) { return name.replace(u"&"_s, u"&&"_s); };
    // A step "A & B" becomes "A && B", which a menu draws with one "&".
    m_undo->setText(m_history.CanUndo() ? u"&Rückgängig: "_s + Named(m_history.UndoName())
                                        : u"&Rückgängig"_s);
    m_redo->setEnabled(m_history.CanRedo());
    m_redo->setText(m_history.CanRedo() ? u"&Wiederholen: "_s + Named(m_history.RedoName())
                                        : u"&Wiederholen"_s);
}

} // namespace tabulon
