#pragma once

#include "model/grid.h"
#include "session/grid_view_state.h"
#include "steps/step_recorder.h"

#include <QString>

namespace tabulon {

// What the window and the batch work on: both tables with what is shown of
// them, the load's hidden fields and the recording of the steps since the
// load (which carries the columns' roles). A copy shares the tables' text,
// so the undo history keeps the whole value for each step, and a command
// runs on a copy that becomes the session when it completes.
struct Session {
    Grid loaded; // StringGrid1
    GridViewState loadedView;
    Grid filtered; // StringGrid2
    GridViewState filteredView;
    // The load's hidden fields: the separator it found, the column count.
    QString separator = QStringLiteral(";");
    QString columnCount = QStringLiteral("10");
    StepRecorder steps;
    // What the window shows in front: its title and the page (0: the loaded
    // data, 1: the filtered data). The window's own widgets hold them while
    // it shows the session; it writes them here when it keeps a copy (a step
    // of the history, the copy work runs on). The batch leaves them.
    QString title;
    int page = 0;
};

} // namespace tabulon
