#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class Grid;

// Appends the comma text of one table row to `out`, as UTF-8 without a line
// break: the cells in column order, a comma between two; a cell holding a
// space, a control character U+0001-U+001F, a double quote or a comma is
// quoted, its quotes doubled. A row of one empty cell is written "" so that
// the line is not empty.
void FormatCommaText(const Grid& table, int row, std::string& out);

// Text the formatting of rows writes into: it grows without its new room
// being cleared first, and keeps its room when cleared, so that block after
// block is formatted into the same memory.
class RowText {
public:
    [[nodiscard]] std::string_view View() const noexcept { return {m_data.get(), m_size}; }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }
    void clear() noexcept { m_size = 0; }
    // Room for `max` more bytes at the end; Grow takes what was written.
    char* Reserve(std::size_t max);
    void Grow(std::size_t added) noexcept { m_size += added; }
    void Append(std::string_view bytes);
    void Erase(std::size_t at, std::size_t count) noexcept;

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Appends the comma text of the rows `first` to `end` - 1, each followed by
// CR LF, to `out`; with `rowEnds`, appends where each row's line ends in `out`.
void FormatCommaRows(const Grid& table, int first, int end, RowText& out,
                     std::vector<std::size_t>* rowEnds = nullptr);

} // namespace tabulon
