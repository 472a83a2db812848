#pragma once

#include "model/progress.h"
#include "model/text_column.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// A table of text cells: the loaded data (StringGrid1) and the filtered data
// (StringGrid2) are both one of these.
//
// Row 0 is the header row. Only the cells inside ColCount x RowCount exist: shrinking the table
// drops the cells outside it, growing it adds empty ones, a read outside the
// size gives the empty text and a write outside it is dropped. A negative
// index fails with the list index message and changes nothing.
//
// Cells are stored column by column as UTF-8 (TextColumn), so adding or
// deleting a column touches no other column and a big feed costs little
// more than its text. A copy of a grid shares the text of its source until
// one of them writes, so a command can work on a copy and keep it only when
// it completes.
class Grid {
public:
    explicit Grid(int colCount = 5, int rowCount = 5);

    [[nodiscard]] int ColCount() const noexcept { return static_cast<int>(m_columns.size()); }
    [[nodiscard]] int RowCount() const noexcept { return m_rowCount; }
    // A count below 1 is taken as 1.
    void SetColCount(int count);
    void SetRowCount(int count);

    [[nodiscard]] QString Cells(int col, int row) const;
    [[nodiscard]] std::string_view CellUtf8(int col, int row) const
    {
        CheckIndex(col, row);
        if (col >= ColCount() || row >= m_rowCount) {
            return {};
        }
        return m_columns[static_cast<std::size_t>(col)].Get(row);
    }
    void SetCells(int col, int row, QStringView text);
    // Calls `visit(row, text)` for every row of column `col` in order, as
    // CellUtf8 would give it but without looking each cell up; stops when it
    // answers false.
    template <class Visit> void ForEachCell(int col, Visit&& visit) const
    {
        CheckIndex(col, 0);
        if (col < ColCount()) {
            m_columns[static_cast<std::size_t>(col)].ForEach(m_rowCount, visit);
        } else {
            TextColumn().ForEach(m_rowCount, visit); // every cell empty
        }
    }
    // The cells of column `col` in the rows of storage block `block` (rows
    // block * TextColumn::kBlockRows on), for reading many rows of many
    // columns without looking each cell up. No cell is stored past RowCount.
    [[nodiscard]] TextColumn::BlockCells CellsOfBlock(int col, int block) const noexcept
    {
        if (col < 0 || col >= ColCount() || block < 0) {
            return {};
        }
        return m_columns[static_cast<std::size_t>(col)].CellsOfBlock(
            static_cast<std::size_t>(block));
    }
    void SetCellUtf8(int col, int row, std::string_view text)
    {
        CheckIndex(col, row);
        if (col >= ColCount() || row >= m_rowCount) {
            return;
        }
        m_columns[static_cast<std::size_t>(col)].Set(row, text);
    }

    // Appends one empty column; returns its index.
    int AppendColumn();
    // Removes column `col`; the columns right of it move one place left. The
    // table keeps at least one column: in a table of one column nothing
    // changes.
    void DeleteColumn(int col);
    // Moves column `from` to place `to`; the columns between move one place
    // towards `from`. Indexes outside the table change nothing.
    void MoveColumn(int from, int to);
    // Copies the cells of `srcRow` of `source` into `dstRow`, exactly (an
    // empty cell stays empty), as many as the narrower of the two grids has.
    // `source` may be this grid.
    void CopyRowFrom(const Grid& source, int srcRow, int dstRow);
    // Copies `count` rows from `srcRow` of `source` to `dstRow` on, as
    // CopyRowFrom does; each whole block of the copy shares the source's
    // text instead of copying it, where the source's text lies back to back.
    // `source` must be another grid. `progress` counts the columns done; a
    // cancel may leave some columns copied and others not, and gives false.
    bool CopyRowsFrom(const Grid& source, int srcRow, int dstRow, int count,
                      const Progress& progress = {});
    // Copies the rows `rows` of `source`, in that order, to `dstRow` on, as
    // CopyRowFrom does, column by column on all cores. `progress` counts the
    // columns done; a cancel gives false and may leave some columns copied.
    bool CopyListedRowsFrom(const Grid& source, const std::vector<int>& rows, int dstRow,
                            const Progress& progress = {});
    // Empties every cell; the size stays.
    void Clear();
    // Replaces the cell text (UTF-8) of every row of column `col` by what
    // `rewrite` makes of it; the column is rebuilt in one pass and replaces
    // the old one at the end. Cancelled through `progress`, the column stays
    // as it was and false is given back. Rows above `firstRow` (the header,
    // for a command on the data only) keep their text and are not rewritten.
    bool
    RewriteColumnUtf8(int col,
                      const std::function<void(std::string_view cell, std::string& out)>& rewrite,
                      const Progress& progress = {}, int firstRow = 0);

    // The content stamp of column `col` (TextColumn::ContentStamp): the same
    // as long as the column's cells are, also in a copy of the grid.
    [[nodiscard]] std::uint64_t ColumnStamp(int col) const;

    // Makes block `block` (rows block * TextColumn::kBlockRows on) of column
    // `col` cells written elsewhere (TextColumn::AdoptBlock); the column must
    // exist and hold nothing there.
    void AdoptBlock(int col, int block, const char* bytes, const std::uint32_t* ends,
                    std::uint32_t count, const std::shared_ptr<BigMemory>& memory)
    {
        m_columns[static_cast<std::size_t>(col)].AdoptBlock(static_cast<std::size_t>(block), bytes,
                                                            ends, count, memory);
    }

    // Gives back spare capacity after a bulk fill.
    void Squeeze();
    [[nodiscard]] std::size_t MemoryBytes() const noexcept;

private:
    // Fails with the list index message for a negative index.
    void CheckIndex(int col, int row) const
    {
        if ((col | row) < 0) {
            ThrowListIndexError(col < 0 ? col : row);
        }
    }
    [[noreturn]] static void ThrowListIndexError(int index);

    std::vector<TextColumn> m_columns;
    int m_rowCount = 1;
};

} // namespace tabulon
