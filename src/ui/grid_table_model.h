#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <vector>

#include <QString>

namespace tabulon {

class Grid;

// Shows a Grid in a QTableView: grid row 0 is the horizontal header, grid
// rows 1.. are the model's rows 0... The model holds no data of its own,
// reads the grid its owner keeps and never writes it: it announces the
// changes its owner makes (bracketing them, as a change of size must be)
// and hands an edit in place to the owner.
class GridTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridTableModel(const Grid* grid, QObject* parent = nullptr);

    [[nodiscard]] const Grid& Table() const noexcept { return *m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Runs a change of the whole grid (a load, a filter) between the model's
    // reset announcements.
    void ResetWith(const std::function<void()>& change);
    // `make` makes `changed` (a changed copy of the grid) the grid; announced
    // as what it is: the columns whose cells changed (found by their content
    // stamps), new columns at the end, or a run of removed columns. Any other
    // change of size is announced as a reset.
    void TakeChanged(const Grid& changed, const std::function<void()>& make);
    // Hands an edit in place to the owner: column, grid row, new text; the
    // owner changes the grid and announces it. Without it the cells cannot
    // be edited.
    using Edit = std::function<void(int col, int row, const QString& text)>;
    void SetEdit(Edit edit) { m_edit = std::move(edit); }

private:
    // Announces new texts in the columns `first` to `last`, header included.
    void ColumnsChanged(int first, int last);

    const Grid* m_grid;
    Edit m_edit;
    // The size as announced to the views.
    int m_rows;
    int m_cols;
    // The content stamps of the grid's columns as announced to the views.
    std::vector<std::uint64_t> m_stamps;
};

} // namespace tabulon
