#pragma once

#include "session/session.h"
#include "ui/grid_view_state.h"

#include <QString>

namespace tabulon {

// What the window shows of a session beside its tables: what is shown of
// each table (the current cell, the selection, the widths), the window's
// title and the page in front (0: the loaded data, 1: the filtered data).
struct WindowView {
    GridViewState loaded;
    GridViewState filtered;
    QString title;
    int page = 0;
};

// A session with what the window shows of it: what a step of the history
// keeps and what the copy a command works on carries, so that undo brings
// back what was marked and a command's fitted widths arrive with its result.
struct ShownSession {
    Session session;
    WindowView view;
};

} // namespace tabulon
