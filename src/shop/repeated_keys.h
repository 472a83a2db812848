#pragma once

#include "shop/finding.h"

#include <QString>

#include <functional>
#include <string_view>
#include <vector>

namespace tabulon {

class Grid;

// An article number as the shop compares it: without the spaces, tabs and
// line breaks around it.
[[nodiscard]] std::string_view KeyText(std::string_view cell);
// Calls `take` for each data row of `table` whose key in `column` (KeyText;
// an empty one is none) stood in an earlier row, with the first such row;
// stops when `take` answers false.
void ForEachRepeatedKey(
    const Grid& table, int column,
    const std::function<bool(int row, int earlier, std::string_view key)>& take);
// The first `limit` of them as "Prüfen" lists them: errors, by row and column.
[[nodiscard]] std::vector<Finding> RepeatedKeyFindings(const Grid& table, int column, int limit);

// "Artikelnummer "A-1" steht schon in Zeile 3 (…)": the finding of a key
// that stood in row `earlier`.
[[nodiscard]] QString RepeatedKeyText(std::string_view key, int earlier);

} // namespace tabulon
