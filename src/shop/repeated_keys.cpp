/*
 * Finds data rows whose trimmed key already stood in an earlier row and turns them into error
 * findings. ForEachRepeatedKey walks the column once and hands each repeat to a callback, whose
 * answer decides whether the walk goes on. RepeatedKeyFindings is such a callback's owner: it
 * collects the findings up to a limit.
 */
#include "shop/repeated_keys.h"

#include "model/ascii_text.h"
#include "model/grid.h"

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

std::string_view KeyText(std::string_view cell)
{
    return TrimmedWhitespace(cell);
}

void ForEachRepeatedKey(const Grid& table, int column,
                        const std::function<bool(int row, int earlier, std::string_view key)>& take)
{
    // The first row of each key, in a table of its own addressed by the
    // key's hash (0: free; row 0 is the header): no allocation per row,
    // which a big feed would feel.
    std::size_t size = 16;
    // The size stays a power of two, so the mask below can stand in for a modulo, and at least
    // half the slots stay free, so each probe ends. 100 rows give 256.
    while (size < 2 * static_cast<std::size_t>(table.RowCount())) {
        size *= 2;
    }
    std::vector<int> firstRows(size, 0);
    const std::hash<std::string_view> hash;
    table.ForEachCell(column, [&](int row, std::string_view cell) {
        const std::string_view value = KeyText(cell);
        if (row == 0 || value.empty()) {
            return true;
        }
        for (std::size_t at = hash(value) & (size - 1);; at = (at + 1) & (size - 1)) {
            const int earlier = firstRows[at];
            if (earlier == 0) {
                firstRows[at] = row;
                return true;
            }
            // Different keys can meet in one slot, so the text decides. The slot keeps its first
            // row: a third occurrence names that one too.
            if (KeyText(table.CellUtf8(column, earlier)) == value) {
                return take(row, earlier, value);
            }
        }
    });
}

QString RepeatedKeyText(std::string_view key, int earlier)
{
    return u"Artikelnummer %1 steht schon in Zeile %2 (der Importer weist die zweite ab)"_s
        .arg(QuotedCell(key))
        .arg(earlier);
}

std::vector<Finding> RepeatedKeyFindings(const Grid& table, int column, int limit)
{
    std::vector<Finding> found;
    ForEachRepeatedKey(table, column, [&](int row, int earlier, std::string_view key) {
        found.push_back({Finding::Severity::Error, row, column, RepeatedKeyText(key, earlier)});
        // With a limit of 2 the second finding makes this false and ends the walk.
        return static_cast<int>(found.size()) < limit;
    });
    return found;
}

} // namespace tabulon
