/*
 * Keeps the current cell, the selection's anchor and the column widths in step with a table's
 * size. Follow takes over a new size and sends the old cell through MoveCurrent, which clamps it.
 */
#include "ui/grid_view_state.h"

#include "model/grid.h"

#include <algorithm>

namespace tabulon {

GridRect GridViewState::Selection() const noexcept
{
    return {std::min(m_col, m_anchorCol), std::min(m_row, m_anchorRow),
            std::max(m_col, m_anchorCol), std::max(m_row, m_anchorRow)};
}

void GridViewState::MoveCurrent(int col, int row, bool keepAnchor)
{
    // Without columns the upper bound would be -1, below the lower one; the outer max makes it 0.
    m_col = std::clamp(col, 0, std::max(static_cast<int>(m_widths.size()) - 1, 0));
    m_row = std::clamp(row, MinCurrentRow(), m_rows - 1);
    if (!keepAnchor) {
        m_anchorCol = m_col;
        m_anchorRow = m_row;
    }
}

int GridViewState::ColWidth(int col) const noexcept
{
    return col >= 0 && col < static_cast<int>(m_widths.size())
               ? m_widths[static_cast<std::size_t>(col)]
               : kDefaultColWidth;
}

void GridViewState::SetColWidth(int col, int width)
{
    if (col >= 0 && col < static_cast<int>(m_widths.size())) {
        m_widths[static_cast<std::size_t>(col)] = width;
    }
}

void GridViewState::Follow(const Grid& grid)
{
    if (grid.ColCount() == static_cast<int>(m_widths.size()) && grid.RowCount() == m_rows) {
        return;
    }
    m_widths.resize(static_cast<std::size_t>(grid.ColCount()), kDefaultColWidth);
    m_rows = grid.RowCount();
    // Comes last because the clamping reads the new widths and row count: shrunk to 3 rows, row 4
    // becomes 2.
    MoveCurrent(m_col, m_row);
}

} // namespace tabulon
