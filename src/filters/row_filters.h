#pragma once

#include "model/progress.h"

#include <QString>

#include <optional>
#include <string_view>

namespace tabulon {

class Grid;

// Each filter tells `progress` how far it has come; when that answers false
// the filter stops and leaves `filtered` as it was.

// "nach markierter Zelle": makes `filtered` the header row of `loaded` and
// every data row whose cell in `column` equals `value` exactly (an empty
// cell matches empty cells), in their order: the window passes the marked
// cell's column and text. `loaded` is only read. Returns the number of rows
// copied, none when cancelled. Throws the list index message for a column
// that is not in the table.
std::optional<int> FilterByValue(const Grid& loaded, Grid& filtered, int column,
                                 std::string_view value, const Progress& progress = {});

// "Filter": makes `filtered` the header row of `loaded` and its rows `start`
// to `end` - 1 that exist (`start` 0 copies the header as a data row). Both
// fields are read and checked first, `start` first; a failure changes
// nothing. Returns false when cancelled.
bool FilterRowRange(const Grid& loaded, Grid& filtered, const QString& startField,
                    const QString& endField, const Progress& progress = {});

} // namespace tabulon
