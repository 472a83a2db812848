#pragma once

#include "model/history.h"
#include "ui/shown_session.h"

#include <QString>

#include <optional>

class QAction;

namespace tabulon {

// "Bearbeiten" > "Rückgängig" and "Wiederholen" of the window: keeps the
// session as it was shown before each step (its copies share the tables' text,
// so a step costs what it changed), gives one back, and names the steps in
// the two menu items.
class UndoHistory {
public:
    // The last this many steps are kept.
    static constexpr std::size_t kLimit = 50;

    UndoHistory(QAction* undo, QAction* redo);

    // A step named `name` was done, starting from `before`.
    void Done(const QString& name, ShownSession before);
    // The session before the last step and that step's name, without
    // taking it back; null when there is none.
    [[nodiscard]] const ShownSession* Before() const noexcept { return m_history.UndoState(); }
    [[nodiscard]] QString LastName() const { return m_history.UndoName(); }
    // The name of the step Redo would do again; empty when there is none.
    [[nodiscard]] QString NextName() const { return m_history.RedoName(); }
    // The session before the last step, `current` kept for Redo; nothing
    // when there is no step to take back.
    [[nodiscard]] std::optional<ShownSession> Undo(ShownSession current);
    // The session after the last step taken back, `current` kept for Undo;
    // nothing when there is none.
    [[nodiscard]] std::optional<ShownSession> Redo(ShownSession current);

private:
    // The menu items name the steps they would take.
    void ShowInMenu();

    QAction* m_undo;
    QAction* m_redo;
    History<ShownSession> m_history{kLimit};
};

} // namespace tabulon
