#include "ui/grid_view.h"

#include "model/grid.h"

#include <QHeaderView>

namespace tabulon {

GridView::GridView(Grid& grid, QWidget* parent) : QTableView(parent), m_model(grid)
{
    setModel(&m_model);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Grid::kRowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(Grid::kDefaultColWidth);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &GridView::ApplyColumnWidths);
    ApplyColumnWidths();
}

void GridView::ApplyColumnWidths()
{
    const Grid& grid = m_model.grid();
    for (int c = 0; c < grid.ColCount(); ++c) {
        setColumnWidth(c, grid.ColWidth(c));
    }
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid()) {
        m_model.grid().MoveCurrent(current.column(), current.row() + 1);
    }
}

} // namespace tabulon
