#pragma once

#include "columns/column_tools.h"
#include "model/progress.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tabulon {

class Grid;

// "Kategorien zuordnen": the supplier's category paths become the shop's.
//
// A category cell holds one path or several. A cell with ">" holds a "|"
// list of paths whose levels are parted by ">" ("Herren>Schuhe|Damen>
// Taschen"); a cell without one holds one path whose levels are parted by
// "|", as "Konvertiere" writes it ("Herren|Schuhe|Sneaker"). Levels are
// compared without the spaces around them and without regard to case; an
// empty level is none.

// Calls `visit(path, separator)` for each path of `cell` that has a level:
// the path as written and the character between its levels.
template <class Visit> void ForEachCategoryPath(std::string_view cell, Visit&& visit)
{
    const bool arrows = cell.find('>') != std::string_view::npos;
    if (!arrows) {
        if (cell.find_first_not_of(" \t|") != std::string_view::npos) {
            visit(cell, '|');
        }
        return;
    }
    std::size_t from = 0;
    while (from <= cell.size()) {
        std::size_t end = cell.find('|', from);
        if (end == std::string_view::npos) {
            end = cell.size();
        }
        const std::string_view path = cell.substr(from, end - from);
        if (path.find_first_not_of(" \t>") != std::string_view::npos) {
            visit(path, '>');
        }
        from = end + 1;
    }
}

// The levels of `path` (levels parted by `separator`) without the spaces
// around them; empty levels are none.
[[nodiscard]] std::vector<std::string_view> CategoryLevels(std::string_view path, char separator);
// The levels of one path as a mapping writes it: parted by ">" or, in a
// path without one, by "|".
[[nodiscard]] std::vector<std::string_view> PathLevels(std::string_view path);
// The path as compared: its levels in folded case, joined by ">".
[[nodiscard]] std::string CategoryKey(const std::vector<std::string_view>& levels);
// The path as the dialog and the messages show it: its levels joined by
// " > ".
[[nodiscard]] QString ShownCategoryPath(const std::vector<std::string_view>& levels);

// The mapping: for each supplier path the shop's path. An entry also maps
// every path below its own, with the levels below kept below the shop's
// path; of two entries that match a path the longer wins.
class CategoryMapping {
public:
    struct Entry {
        QString supplier; // as written: "Herren > Schuhe"
        QString shop;     // "Schuhe > Herren"
    };

    CategoryMapping() = default;
    // Throws the German message for an entry that is wrong: an empty
    // supplier path or shop path, a "|" in a shop path (or in a supplier
    // path with ">"), the same supplier path twice with two shop paths.
    // `place(k)` names entry k in it ("Zeile 5"). Entries given twice alike
    // count once.
    CategoryMapping(std::vector<Entry> entries, const std::function<QString(int)>& place);
    // The entries of a step's values: supplier and shop path by turns.
    [[nodiscard]] static CategoryMapping OfValues(const QStringList& values);
    [[nodiscard]] static QStringList ValuesOf(const std::vector<Entry>& entries);

    [[nodiscard]] const std::vector<Entry>& Entries() const noexcept { return m_entries; }
    [[nodiscard]] bool Empty() const noexcept { return m_entries.empty(); }
    // The entry that maps a path of `levels`: the longest entry that is the
    // path or one above it; -1 for none.
    [[nodiscard]] int EntryFor(const std::vector<std::string_view>& levels) const;
    // The shop's levels for a path of `levels` mapped by entry `entry`.
    [[nodiscard]] std::vector<std::string>
    ShopLevels(int entry, const std::vector<std::string_view>& levels) const;

private:
    std::vector<Entry> m_entries;
    struct Compiled {
        int supplierLevels = 0;
        std::vector<std::string> shopLevels;
    };
    std::vector<Compiled> m_compiled;
    std::unordered_map<std::string, int> m_byKey;
    int m_longest = 0;
};

// The categories of a column that had no entry when the mapping was
// applied, as compared (CategoryKey); "Prüfen" warns of them and an export
// of only mapped categories leaves their rows out.
struct UnmappedCategories {
    std::unordered_set<std::string> keys;
};

// "Kategorien zuordnen" on column `column`'s data cells: each path with an
// entry becomes the shop's path, written in the cell's own way (levels by
// "|" in a cell of one path without ">", else by " > " with "|" between the
// paths); a path without an entry stays as written. `unmapped` (may be
// null) gets the categories that had none, unless one of them is a path
// the mapping wrote. False when cancelled; the table then is as it was.
// `counted` (may be null) gets them counted, as CountUnmapped does. After
// an earlier mapping (`before`: what it left without an entry) a category
// is one without an entry only when it was so before too: the paths the
// earlier mapping wrote are the shop's.
struct UnmappedCount;
bool MapCategories(Grid& table, int column, const CategoryMapping& mapping,
                   UnmappedCategories* unmapped, const Progress& progress = {},
                   UnmappedCount* counted = nullptr, const UnmappedCategories* before = nullptr);

// The command "Kategorien zuordnen": the mapping of `values` (supplier and
// shop path by turns) on the column `columnField` names (MapCategories);
// `outcome` gets the categories without an entry and says how many in its
// report. Throws the message of a wrong entry or column before anything
// changes.
bool MapCategoryColumn(Grid& table, const QString& columnField, const QStringList& values,
                       ColumnOutcome* outcome, const Progress& progress = {},
                       const UnmappedCategories* before = nullptr);

// A category path of a column and the data rows that hold it.
struct CategoryCount {
    QString path; // as ShownCategoryPath shows its first spelling
    std::string key;
    qint64 rows = 0;
};
// Every category path of column `column`'s data cells, most rows first,
// then by path; `withParents`: every path above one too ("Herren" and
// "Herren > Schuhe" of "Herren > Schuhe > Sneaker"), counting the rows in
// it or below it.
[[nodiscard]] std::vector<CategoryCount> CountCategories(const Grid& table, int column,
                                                         bool withParents = false);
// The categories of `column` that `unmapped` names, most rows first; and
// the data rows that hold one.
struct UnmappedCount {
    std::vector<CategoryCount> categories;
    qint64 rows = 0;
};
[[nodiscard]] UnmappedCount CountUnmapped(const Grid& table, int column,
                                          const UnmappedCategories& unmapped);
// Whether data row `row` holds a category that `unmapped` names.
[[nodiscard]] std::vector<char> RowsWithUnmapped(const Grid& table, int column,
                                                 const UnmappedCategories& unmapped);
// "3 Kategorien ohne Zuordnung: "Sport > Neu" (12 Produkte), …": the line
// "Prüfen" and the batch write; the first `shown` categories by name.
[[nodiscard]] QString UnmappedText(const UnmappedCount& count, int shown = 10);

} // namespace tabulon
