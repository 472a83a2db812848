#pragma once

#include <QFont>

#include <cstdint>
#include <unordered_map>

namespace tabulon {

class Grid;
class GridViewState;

// The widest texts of the columns last fitted, by content stamp, so that a
// fit after a command measures only the columns the command changed.
struct WidthCache {
    QFont font;
    std::unordered_map<std::uint64_t, int> widest;
};

// Sets the width in `view` (made to follow `grid` first) of every column of
// `grid` whose widest text, in one line in `font`, measures more than
// `minWidth` pixels to that width + 6 (the grid line and a margin of 5);
// other columns keep their width. The result is exact, yet
// a column of a million rows is not measured text by text: the texts are
// taken longest first and the search stops once no shorter text can be
// wider than the widest found. With a `cache`, columns whose cells it knows
// are not measured again; afterwards it knows the columns of `grid`.
void FitColumnWidths(Grid& grid, GridViewState& view, int minWidth, const QFont& font,
                     WidthCache* cache = nullptr);

} // namespace tabulon
