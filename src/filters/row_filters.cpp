/*
 * Copies chosen rows of one table into a new one, below the header row. Both filters work out the
 * number of rows first, create the result at that size and fill it. The target is replaced only as
 * the last step, so an exception or a cancel before that leaves it alone.
 */
#include "filters/row_filters.h"

#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"

#include <algorithm>

namespace tabulon {

std::optional<int> FilterByValue(const Grid& loaded, Grid& filtered, int column,
                                 std::string_view marked, const Progress& progress)
{
    if (column < 0 || column >= loaded.ColCount()) {
        throw ListIndexError(column);
    }
    // The rows are found first, then copied column by column: two halves of
    // the progress.
    std::vector<int> rows;
    // Tells a cancelled search from one that ran through all cells; without it, the rows found so
    // far would pass for the full answer.
    bool complete = true;
    const Progress search = PartOf(progress, 0, 2);
    loaded.ForEachCell(column, [&](int r, std::string_view cell) {
        if (!GoOn(search, r, loaded.RowCount())) {
            complete = false;
            return false;
        }
        if (r > 0 && cell == marked) { // row 0 is the header
            rows.push_back(r);
        }
        return true;
    });
    if (!complete) {
        return std::nullopt;
    }
    const int found = static_cast<int>(rows.size());
    // One row more than found, for the header; the listed rows start at row 1.
    Grid result(loaded.ColCount(), found + 1);
    result.CopyRowFrom(loaded, 0, 0);
    if (!result.CopyListedRowsFrom(loaded, rows, 1, PartOf(progress, 1, 2))) {
        return std::nullopt;
    }
    result.Squeeze();
    filtered = std::move(result);
    return found;
}

bool FilterRowRange(const Grid& loaded, Grid& filtered, const QString& startField,
                    const QString& endField, const Progress& progress)
{
    const int start = ParseInteger(startField);
    const int end = ParseInteger(endField);
    // A negative start is an error only if the range holds something: -3 to -5 is empty and gives
    // the header alone.
    if (start < 0 && end > start) {
        throw ListIndexError(start);
    }
    // With 10 rows, 5 to 100 ends at 10 and copies 5 rows; a start past the end gives 0.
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
