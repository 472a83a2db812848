#pragma once

#include "ui/grid_table_model.h"

#include <QTableView>

namespace tabulon {

class Grid;

// One of the two tables of the window: a QTableView on a Grid. The grid's
// header row is the view's horizontal header; there is no row-number column;
// column widths come from the grid and the user cannot drag them; the
// current cell of the view is the grid's current cell.
class GridView final : public QTableView {
    Q_OBJECT
public:
    explicit GridView(Grid& grid, QWidget* parent = nullptr);

    [[nodiscard]] GridTableModel& gridModel() noexcept { return m_model; }
    // Shows the widths the grid holds.
    void ApplyColumnWidths();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    GridTableModel m_model;
};

} // namespace tabulon
