#include "filters/row_filters.h"

#include "model/error.h"
#include "model/grid.h"
#include "model/text_ops.h"

#include <algorithm>

namespace tabulon {

namespace {

// A new filtered table: the header of `loaded`, then the rows `pick` names;
// none when `pick` gives up.
template <class Pick>
std::optional<Grid> CopyRows(const Grid& loaded, Pick&& pick)
{
    Grid result(loaded.ColCount(), 1);
    result.CopyRowFrom(loaded, 0, 0);
    int next = 1;
    const bool complete = pick([&](int row) {
        if (next >= result.RowCount()) {
            result.SetRowCount(std::max(2 * result.RowCount(), 1024));
        }
        result.CopyRowFrom(loaded, row, next++);
    });
    if (!complete) {
        return std::nullopt;
    }
    result.SetRowCount(next);
    result.Squeeze();
    return result;
}

} // namespace

std::optional<int> FilterByCellValue(const Grid& loaded, Grid& filtered, const Progress& progress)
{
    return FilterByValue(loaded, filtered, loaded.Col(), loaded.CellUtf8(loaded.Col(), loaded.Row()),
                         progress);
}

std::optional<int> FilterByValue(const Grid& loaded, Grid& filtered, int column,
                                 std::string_view marked, const Progress& progress)
{
    if (column < 0 || column >= loaded.ColCount()) {
        throw ListIndexError(column);
    }
    int found = 0;
    std::optional<Grid> result = CopyRows(loaded, [&](const auto& copy) {
        bool complete = true;
        loaded.ForEachCell(column, [&](int r, std::string_view cell) {
            if (!GoOn(progress, r, loaded.RowCount())) {
                complete = false;
                return false;
            }
            if (r > 0 && cell == marked) { // row 0 is the header
                copy(r);
                ++found;
            }
            return true;
        });
        return complete;
    });
    if (!result) {
        return std::nullopt;
    }
    filtered = std::move(*result);
    return found;
}

bool FilterRowRange(const Grid& loaded, Grid& filtered, const QString& startField,
                    const QString& endField, const Progress& progress)
{
    const int start = ParseInteger(startField);
    const int end = ParseInteger(endField);
    if (start < 0 && end > start) {
        throw ListIndexError(start);
    }
    const int last = std::min(end, loaded.RowCount());
    const int rows = std::max(last - start, 0);
    Grid result(loaded.ColCount(), rows + 1);
    bool complete = true;
    if (start == 1) {
        // the header and the rows in one run
        complete = result.CopyRowsFrom(loaded, 0, 0, rows + 1, progress);
    } else {
        result.CopyRowFrom(loaded, 0, 0);
        if (rows > 0) {
            complete = result.CopyRowsFrom(loaded, start, 1, rows, progress);
        }
    }
    if (!complete) {
        return false;
    }
    result.Squeeze();
    filtered = std::move(result);
    return true;
}

} // namespace tabulon
