#include "ui/grid_table_model.h"

#include "model/grid.h"

#include <QScopeGuard>

namespace tabulon {

namespace {

// A cell is drawn on one line, whatever breaks its text holds.
QString OneLine(QString text)
{
    for (QChar& ch : text) {
        if (ch == u'\r' || ch == u'\n') {
            ch = u' ';
        }
    }
    return text;
}

} // namespace

GridTableModel::GridTableModel(Grid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_rows(grid.RowCount() - 1),
      m_cols(grid.ColCount())
{
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return OneLine(m_grid.Cells(index.column(), index.row() + 1));
    case Qt::EditRole:
        return m_grid.Cells(index.column(), index.row() + 1);
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    const QString text = value.toString();
    if (text == m_grid.Cells(index.column(), index.row() + 1)) {
        return true; // nothing changes
    }
    if (m_beforeEdit) {
        m_beforeEdit();
    }
    m_grid.SetCells(index.column(), index.row() + 1, text);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_cols) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return OneLine(m_grid.Cells(section, 0));
    }
    return {};
}

void GridTableModel::ResetWith(const std::function<void()>& change)
{
    beginResetModel();
    const auto end = qScopeGuard([this] {
        // A failing change still ends the reset, with whatever the grid holds.
        m_rows = m_grid.RowCount() - 1;
        m_cols = m_grid.ColCount();
        endResetModel();
    });
    change();
}

void GridTableModel::TakeChanged(Grid&& changed, int firstRemoved)
{
    const int cols = changed.ColCount();
    const int removed = m_cols - cols;
    if (changed.RowCount() - 1 != m_rows ||
        (removed > 0 && (firstRemoved < 0 || firstRemoved + removed > m_cols))) {
        ResetWith([&] { m_grid = std::move(changed); });
    } else if (cols > m_cols) {
        beginInsertColumns({}, m_cols, cols - 1);
        m_grid = std::move(changed);
        m_cols = cols;
        endInsertColumns();
    } else if (removed > 0) {
        beginRemoveColumns({}, firstRemoved, firstRemoved + removed - 1);
        m_grid = std::move(changed);
        m_cols = cols;
        endRemoveColumns();
    } else {
        m_grid = std::move(changed);
        CellsChanged();
    }
}

void GridTableModel::CellsChanged()
{
    if (m_cols > 0) {
        if (m_rows > 0) {
            Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, m_cols - 1),
                               {Qt::DisplayRole, Qt::EditRole});
        }
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
    }
}

} // namespace tabulon
