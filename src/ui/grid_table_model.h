#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <vector>

namespace tabulon {

class Grid;

// Shows a Grid in a QTableView: grid row 0 is the horizontal header, grid
// rows 1.. are the model's rows 0... The model holds no data of its own and
// answers for the cells the view asks about only. The commands work on a
// copy of the grid; the model makes the copy its grid between the
// announcements of what changed.
class GridTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(Grid& grid, QObject* parent = nullptr);

    [[nodiscard]] Grid& Table() const noexcept { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Runs a change of the whole grid (a load, a filter) between the model's
    // reset announcements.
    void ResetWith(const std::function<void()>& change);
    // Makes `changed` (a changed copy of the grid) the grid, announced as
    // what it is: the columns whose cells changed (found by their content
    // stamps), new columns at the end, or a run of removed columns. Any other
    // change of size is announced as a reset.
    void TakeChanged(Grid&& changed);
    // Told before an edit in place changes a cell's text.
    void SetBeforeEdit(std::function<void()> beforeEdit) { m_beforeEdit = std::move(beforeEdit); }

private:
    // Announces new texts in the columns `first` to `last`, header included.
    void ColumnsChanged(int first, int last);
    void Reset(Grid&& changed);

    Grid& m_grid;
    std::function<void()> m_beforeEdit;
    // The size as announced to the views.
    int m_rows;
    int m_cols;
    // The content stamps of the grid's columns as announced to the views.
    std::vector<std::uint64_t> m_stamps;
};

} // namespace tabulon
