#pragma once

#include <string>
#include <vector>

namespace tabulon {

class Grid;

// Appends the comma text of one table row to `out`, as UTF-8 without a line
// break: the cells in column order, a comma between two; a cell holding a
// space, a control character U+0001-U+001F, a double quote or a comma is
// quoted, its quotes doubled. A row of one empty cell is written "" so that
// the line is not empty.
void FormatCommaText(const Grid& table, int row, std::string& out);

// Appends the comma text of the rows `first` to `end` - 1, each followed by
// CR LF, to `out`; with `rowEnds`, appends where each row's line ends in `out`.
void FormatCommaRows(const Grid& table, int first, int end, std::string& out,
                     std::vector<std::size_t>* rowEnds = nullptr);

} // namespace tabulon
