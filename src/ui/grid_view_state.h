#pragma once

#include <vector>

namespace tabulon {

class Grid;

struct GridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    friend bool operator==(const GridRect&, const GridRect&) = default;
};

// What the window shows of a table besides its cells: the current cell, the
// anchor that spans the selection with it, and the column widths. It goes
// along with its Grid wherever the window keeps a grid aside (a step of the
// history, the copy a command works on in the background), so that undo
// brings back what was marked and a command's fitted widths arrive with its
// result.
//
// Row 0 is the header row; it is never the current cell. The state follows
// the size of its grid: after a change of size the current cell is moved
// into the table and the selection is the current cell alone, a new column
// has the default width, and widths stay with the column indexes.
class GridViewState {
public:
    static constexpr int kDefaultColWidth = 64;
    static constexpr int kRowHeight = 24;

    [[nodiscard]] int Col() const noexcept { return m_col; }
    [[nodiscard]] int Row() const noexcept { return m_row; }
    [[nodiscard]] GridRect Selection() const noexcept;
    // Makes (col, row) the current cell, moved into the table and below the
    // header. With keepAnchor the anchor stays (Shift with the cursor keys)
    // and the selection widens; otherwise the anchor comes along.
    void MoveCurrent(int col, int row, bool keepAnchor = false);

    [[nodiscard]] int ColWidth(int col) const noexcept;
    // A column outside the table keeps no width.
    void SetColWidth(int col, int width);

    // Follows `grid` after a change of its size; nothing when the size is
    // the one it follows already.
    void Follow(const Grid& grid);

private:
    [[nodiscard]] int MinCurrentRow() const noexcept { return m_rows > 1 ? 1 : 0; }

    std::vector<int> m_widths; // one per column
    int m_rows = 1;
    int m_col = 0;
    int m_row = 1;
    int m_anchorCol = 0;
    int m_anchorRow = 1;
};

} // namespace tabulon
