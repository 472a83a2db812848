#pragma once

#include "ui/grid_table_model.h"
#include "ui/grid_view_state.h"

#include <QTableView>

#include <functional>

namespace tabulon {

class Grid;

// One of the two tables of the window: a QTableView on a Grid. The grid's
// header row is the view's horizontal header; there is no row-number column;
// column widths come from the view's state and the user cannot drag them. A
// click or a drag marks one cell; Shift with the cursor keys widens the
// selection. Tab leaves the table for the next control. The view's current
// cell and selection are those of its state, which is the view's own. The
// grid is its owner's (the window's session): the view reads it and
// announces the changes its owner makes; an edit in place goes to the owner
// (GridTableModel::SetEdit), which makes it a step as every change.
class GridView final : public QTableView {
    Q_OBJECT
public:
    explicit GridView(const Grid& grid, QWidget* parent = nullptr);

    [[nodiscard]] GridTableModel& GridModel() noexcept { return m_model; }
    [[nodiscard]] const GridViewState& State() const noexcept { return m_state; }
    [[nodiscard]] GridViewState& State() noexcept { return m_state; }

    // A new table (a load, a filter, a step of the history): `make` makes
    // it the grid, `state` becomes what is shown of it.
    void ShowNew(GridViewState state, const std::function<void()>& make);
    // `make` makes `changed`, a changed copy of the grid, the grid, with
    // `state` (the state of the copy, its widths fitted), announced as the
    // change it is.
    void ShowChanged(const Grid& changed, GridViewState state, const std::function<void()>& make);
    // Shows the widths, the current cell and the selection of the state.
    void ShowGridState();

Q_SIGNALS:
    // The popup menu is asked for at `globalPos`: a right click, the menu key
    // or Shift+F10 (at the current cell).
    void MenuRequested(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // The inactive highlight colours as the active ones.
    void KeepSelectionColours();
    GridViewState m_state;
    GridTableModel m_model;
    mutable bool m_extending = false; // the coming move widens the selection
    // While the table is replaced, Qt moves its current cell out of the
    // columns that go; the state keeps its own and shows it when done.
    bool m_modelChanging = false;
    // Where the popup menu opens when the keyboard asks for it.
    [[nodiscard]] QPoint CurrentCellCenter() const;
};

} // namespace tabulon
