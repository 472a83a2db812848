#pragma once

#include "model/grid.h"
#include "model/history.h"
#include "steps/step_recorder.h"
#include "ui/grid_view_state.h"

#include <QString>

class QAction;
class QTabWidget;
class QWidget;

namespace tabulon {

class GridView;

// What a step of the history brings back: both tables with what the window
// shows of them, the title, the page in front and the load's hidden fields.
// Copies of the grids share their text, so a snapshot costs little and a
// step keeps only what it changed.
struct WindowSnapshot {
    Grid loaded;
    GridViewState loadedView;
    Grid filtered;
    GridViewState filteredView;
    QString title;
    int page = 0;
    QString edit1;
    QString edit2;
    StepRecorder steps; // what made the loaded data, for "Arbeitsschritte speichern"
};

// "Bearbeiten" > "Rückgängig" and "Wiederholen" of the window: takes a
// snapshot of the window before each step, brings one back, and names the
// steps in the two menu items.
class UndoHistory {
public:
    // What a snapshot is taken of; every part outlives the history.
    struct Parts {
        QWidget* window;  // its title
        GridView* loaded; // StringGrid1
        GridView* filtered;
        QTabWidget* pages;
        QString* edit1;
        QString* edit2;
        StepRecorder* steps;
    };
    // The last this many steps are kept.
    static constexpr std::size_t kLimit = 50;

    UndoHistory(Parts parts, QAction* undo, QAction* redo);

    [[nodiscard]] WindowSnapshot Take() const;
    // A step named `name` was done, starting from `before`.
    void Done(const QString& name, WindowSnapshot before);
    void Undo();
    void Redo();

private:
    void Restore(WindowSnapshot state);
    // The menu items name the steps they would take.
    void ShowInMenu();

    Parts m_parts;
    QAction* m_undo;
    QAction* m_redo;
    History<WindowSnapshot> m_history{kLimit};
};

} // namespace tabulon
