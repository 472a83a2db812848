#pragma once

#include "session/grid_view_state.h"
#include "ui/grid_table_model.h"

#include <QTableView>

namespace tabulon {

class Grid;

// One of the two tables of the window: a QTableView on a Grid. The grid's
// header row is the view's horizontal header; there is no row-number column;
// column widths come from the view's state and the user cannot drag them. A
// click or a drag marks one cell; Shift with the cursor keys widens the
// selection. Tab leaves the table for the next control. The view's current
// cell and selection are those of its state. The grid and the state are its
// owner's (the window's session); the view writes them only as told.
class GridView final : public QTableView {
    Q_OBJECT
public:
    GridView(Grid& grid, GridViewState& state, QWidget* parent = nullptr);

    [[nodiscard]] GridTableModel& GridModel() noexcept { return m_model; }
    [[nodiscard]] const GridViewState& State() const noexcept { return m_state; }
    [[nodiscard]] GridViewState& State() noexcept { return m_state; }

    // Makes `grid` the table shown and `state` what is shown of it: a new
    // table (a load, a filter, a step of the history).
    void ShowNew(Grid&& grid, GridViewState state);
    // Makes `changed`, a changed copy of the table, the table shown, with
    // `state` (the state of the copy, its widths fitted), announced as the
    // change it is.
    void TakeChanged(Grid&& changed, GridViewState state);
    // Shows the widths, the current cell and the selection of the state.
    void ShowGridState();

Q_SIGNALS:
    // The popup menu is asked for at `globalPos`: a right click, the menu key
    // or Shift+F10 (at the current cell).
    void MenuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    Grid& m_grid;
    GridViewState& m_state;
    GridTableModel m_model;
    mutable bool m_extending = false; // the coming move widens the selection
    // While the table is replaced, Qt moves its current cell out of the
    // columns that go; the state keeps its own and shows it when done.
    bool m_modelChanging = false;
    // Where the popup menu opens when the keyboard asks for it.
    [[nodiscard]] QPoint CurrentCellCenter() const;
};

} // namespace tabulon
