/*
 * Keeps a table as a list of independent text columns plus one row count for them all. Cells are
 * handled as UTF-8 and become QString just at the access methods. As columns do not depend on each
 * other, the bulk copies hand them to ParallelFor one by one, and where blocks line up they share
 * text instead of copying it. Sizes never fall below one column and one row, and several methods
 * quietly ignore positions past the end.
 */
#include "model/grid.h"

#include "model/error.h"
#include "model/parallel.h"

#include <algorithm>

namespace tabulon {

// The lower limit is applied before the cast: a negative count would otherwise become a huge size.
Grid::Grid(int colCount, int rowCount)
    : m_columns(static_cast<std::size_t>(std::max(colCount, 1))), m_rowCount(std::max(rowCount, 1))
{
}

void Grid::ThrowListIndexError(int index)
{
    throw ListIndexError(index);
}

void Grid::SetColCount(int count)
{
    count = std::max(count, 1);
    if (count == ColCount()) {
        return;
    }
    m_columns.resize(static_cast<std::size_t>(count));
}

void Grid::SetRowCount(int count)
{
    count = std::max(count, 1);
    if (count == m_rowCount) {
        return;
    }
    // Growing changes just the number; the columns are not touched for the new rows.
    if (count < m_rowCount) {
        for (TextColumn& column : m_columns) {
            column.Truncate(count);
        }
    }
    m_rowCount = count;
}

QString Grid::Cells(int col, int row) const
{
    const std::string_view text = CellUtf8(col, row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void Grid::SetCells(int col, int row, QStringView text)
{
    CheckIndex(col, row);
    // The bytes need a name of their own, because the view passed on points into them until the
    // call is done.
    const QByteArray utf8 = text.toUtf8();
    SetCellUtf8(col, row,
                std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

int Grid::AppendColumn()
{
    m_columns.emplace_back();
    return ColCount() - 1;
}

void Grid::DeleteColumn(int col)
{
    CheckIndex(col, 0);
    // A column past the end is ignored, and the last remaining one is kept, so the grid always has
    // a column.
    if (col >= ColCount() || ColCount() == 1) {
        return;
    }
    m_columns.erase(m_columns.begin() + col);
}

void Grid::MoveColumn(int from, int to)
{
    if (from < 0 || to < 0 || from >= ColCount() || to >= ColCount() || from == to) {
        return;
    }
    const auto at = [this](int col) { return m_columns.begin() + col; };
    // The columns between the two places shift by one. With A B C D, moving 3 to 1 gives A D B C,
    // and moving 1 to 3 gives A C D B.
    if (from > to) {
        std::rotate(at(to), at(from), at(from + 1));
    } else {
        std::rotate(at(from), at(from + 1), at(to + 1));
    }
}

void Grid::CopyRowFrom(const Grid& source, int srcRow, int dstRow)
{
    source.CheckIndex(0, srcRow);
    CheckIndex(0, dstRow);
    if (dstRow >= m_rowCount) {
        return;
    }
    // If the grids differ in width, just the columns both have are copied; further columns of this
    // grid keep their text.
    const int n = std::min(ColCount(), source.ColCount());
    if (&source == this && srcRow == dstRow) {
        return;
    }
    for (int c = 0; c < n; ++c) {
        const std::string_view text = source.CellUtf8(c, srcRow);
        if (&source == this) {
            // The text lies in this very column and may move while it is written.
            m_columns[static_cast<std::size_t>(c)].Set(dstRow, std::string(text));
        } else {
            m_columns[static_cast<std::size_t>(c)].Set(dstRow, text);
        }
    }
}

namespace {

// A copy of fewer rows than a block is too small to share out over threads:
// the columns of `columns` it copies then run on the calling thread.
int MinColumnsForThreads(int rows, int columns)
{
    return rows < TextColumn::kBlockRows ? columns + 1 : 2;
}

} // namespace

bool Grid::CopyRowsFrom(const Grid& source, int srcRow, int dstRow, int count,
                        const Progress& progress)
{
    source.CheckIndex(0, srcRow);
    CheckIndex(0, dstRow);
    // A start past the last row makes the count zero or negative, and the loop below then copies
    // nothing.
    count = std::min(count, m_rowCount - dstRow);
    const int n = std::min(ColCount(), source.ColCount());
    constexpr int K = TextColumn::kBlockRows;
    // Columns are independent of each other: they are copied on all cores.
    return ParallelFor(
        n,
        [&](int c) {
            TextColumn& to = m_columns[static_cast<std::size_t>(c)];
            const TextColumn& from = source.m_columns[static_cast<std::size_t>(c)];
            int r = 0;
            while (r < count) {
                const int d = dstRow + r;
                const int s = srcRow + r;
                // Sharing can start just where a block of this grid starts. With dstRow two rows
                // before such a place, two cells are copied singly and whole blocks follow.
                if (d % K == 0) {
                    // A whole block of the copy shares its text with the source.
                    const int rows = std::min(K, count - r);
                    // If the source row starts a block too, the blocks match one to one; otherwise
                    // the rows wanted may straddle two source blocks, which is left to ShareRows.
                    const bool shared =
                        s % K == 0 ? to.ShareBlock(from, static_cast<std::size_t>(s / K),
                                                   static_cast<std::size_t>(d / K), rows)
                                   : to.ShareRows(from, s, static_cast<std::size_t>(d / K), rows);
                    if (shared) {
                        r += rows;
                        continue;
                    }
                }
                // After a refused share the next row no longer starts a block, so the copy goes on
                // cell by cell until the next block begins.
                to.Set(d, source.CellUtf8(c, s));
                ++r;
            }
        },
        progress, MinColumnsForThreads(count, n));
}

bool Grid::CopyListedRowsFrom(const Grid& source, const std::vector<int>& rows, int dstRow,
                              const Progress& progress)
{
    CheckIndex(0, dstRow);
    // The whole list is checked before anything is written, so a bad row number leaves this grid
    // unchanged.
    for (const int row : rows) {
        source.CheckIndex(0, row);
    }
    // Rows that do not fit are dropped from the end of the list: five rows copied to row 8 of a
    // grid of 10 leave the first two.
    const int count = std::min(static_cast<int>(rows.size()), std::max(m_rowCount - dstRow, 0));
    const int n = std::min(ColCount(), source.ColCount());
    return ParallelFor(
        n,
        [&](int c) {
            TextColumn& to = m_columns[static_cast<std::size_t>(c)];
            for (int i = 0; i < count; ++i) {
                to.Set(dstRow + i, source.CellUtf8(c, rows[static_cast<std::size_t>(i)]));
            }
        },
        progress, MinColumnsForThreads(count, n));
}

void Grid::Clear()
{
    for (TextColumn& column : m_columns) {
        // The cells are emptied, but the numbers of columns and rows stay.
        column = TextColumn();
    }
}

bool Grid::RewriteColumnUtf8(
    int col, const std::function<void(std::string_view cell, std::string& out)>& rewrite,
    const Progress& progress, int firstRow)
{
    CheckIndex(col, 0);
    if (col >= ColCount()) {
        // A column that does not exist counts as done, since false is kept for a cancelled run.
        return true;
    }
    TextColumn& column = m_columns[static_cast<std::size_t>(col)];
    // The new texts go into a separate column, so the views given to `rewrite` stay valid and a
    // cancelled run leaves the old column as it was.
    TextColumn rebuilt;
    std::string out;
    for (int r = 0; r < m_rowCount; ++r) {
        if (!GoOn(progress, r, m_rowCount)) {
            return false;
        }
        if (r < firstRow) {
            rebuilt.Set(r, column.Get(r));
            continue;
        }
        // One buffer serves all rows; `rewrite` finds it empty and may simply append. Leaving it
        // empty empties the cell.
        out.clear();
        rewrite(column.Get(r), out);
        rebuilt.Set(r, out);
    }
    rebuilt.Squeeze();
    column = std::move(rebuilt);
    return true;
}

std::uint64_t Grid::ColumnStamp(int col) const
{
    CheckIndex(col, 0);
    return col < ColCount() ? m_columns[static_cast<std::size_t>(col)].ContentStamp() : 0;
}

void Grid::Squeeze()
{
    for (TextColumn& column : m_columns) {
        column.Squeeze();
    }
}

std::size_t Grid::MemoryBytes() const noexcept
{
    // Capacity is counted rather than size, as the vector's spare room takes memory too.
    std::size_t total = sizeof(Grid) + m_columns.capacity() * sizeof(TextColumn);
    for (const TextColumn& column : m_columns) {
        total += column.MemoryBytes();
    }
    return total;
}

} // namespace tabulon
