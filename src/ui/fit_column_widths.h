#pragma once

#include <QFont>

namespace tabulon {

class Grid;

// Sets the width of every column whose widest text, in one line in `font`,
// measures more than `minWidth` pixels to that width + 6 (the grid line and
// a margin of 5); other columns keep their width. The result is exact, yet
// a column of a million rows is not measured text by text: the texts are
// taken longest first and the search stops once no shorter text can be
// wider than the widest found.
void FitColumnWidths(Grid& grid, int minWidth, const QFont& font);

} // namespace tabulon
