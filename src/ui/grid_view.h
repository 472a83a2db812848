#pragma once

#include "ui/grid_table_model.h"

#include <QTableView>

namespace tabulon {

class Grid;

// One of the two tables of the window: a QTableView on a Grid. The grid's
// header row is the view's horizontal header; there is no row-number column;
// column widths come from the grid and the user cannot drag them. A click or
// a drag marks one cell; Shift with the cursor keys widens the selection.
// The view's current cell and selection are the grid's.
class GridView final : public QTableView {
    Q_OBJECT
public:
    explicit GridView(Grid& grid, QWidget* parent = nullptr);

    [[nodiscard]] GridTableModel& GridModel() noexcept { return m_model; }
    // Shows the widths, the current cell and the selection the grid holds.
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
    GridTableModel m_model;
    mutable bool m_extending = false; // the coming move widens the selection
    // Where the popup menu opens when the keyboard asks for it.
    [[nodiscard]] QPoint CurrentCellCenter() const;
};

} // namespace tabulon
