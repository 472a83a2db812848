#pragma once

#include <QAbstractTableModel>

#include <functional>

namespace tabulon {

class Grid;

// Shows a Grid in a QTableView: grid row 0 is the horizontal header, grid
// rows 1.. are the model's rows 0... The model holds no data of its own and
// answers for the cells the view asks about only. The commands change the
// grid; the window then tells the model what changed, which announces it.
class GridTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(Grid& grid, QObject* parent = nullptr);

    [[nodiscard]] Grid& grid() const noexcept { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Runs a change of the whole grid (a load, a filter) between the model's
    // reset announcements.
    void ResetWith(const std::function<void()>& change);
    // The grid has new columns at its end.
    void ColumnsAppended();
    // The grid has lost columns, from `first` on.
    void ColumnsRemoved(int first);
    // Cell texts changed; the size did not.
    void CellsChanged();
    // Told before an edit in place changes a cell's text.
    void SetBeforeEdit(std::function<void()> beforeEdit) { m_beforeEdit = std::move(beforeEdit); }

private:
    Grid& m_grid;
    std::function<void()> m_beforeEdit;
    // The size as announced to the views.
    int m_rows;
    int m_cols;
};

} // namespace tabulon
