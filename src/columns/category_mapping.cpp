/*
 * Replaces supplier categories in one column of a table by shop categories, and counts or marks
 * the categories that have no entry. The passes over a column first reduce it to its distinct cell
 * texts, decide once for each text, and carry the result to the rows through the row numbers kept
 * with them. Categories are compared by a key of case-folded levels, so spelling in upper or lower
 * case and blanks around a level make no difference. The mapping is checked in full while it is
 * built and throws on a bad entry, before a cell is rewritten. The keys left without an entry can
 * be held against the table again later, to count their rows or flag them.
 */
#include "columns/category_mapping.h"

#include "model/ascii_text.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "model/parallel.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Appends to `out` rather than returning a string, so that CategoryKey can build a whole key in
// one buffer.
void AppendFolded(std::string_view level, std::string& out)
{
    // Plain ASCII is folded by hand, which spares the way through QString. Both ways give the same
    // bytes for ASCII, so keys agree whichever was taken: "Schuhe" takes the loop, "Röcke" goes
    // through Qt.
    if (std::ranges::all_of(level, [](char ch) { return static_cast<unsigned char>(ch) < 0x80; })) {
        for (const char ch : level) {
            out.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
        }
        return;
    }
    out += QString::fromUtf8(level.data(), static_cast<qsizetype>(level.size()))
               .toCaseFolded()
               .toStdString();
}

QString Quoted(const QString& text)
{
    return u'"' + text + u'"';
}

// The distinct texts of a column's data cells, the rows of each, and of
// each data row (row - 1) the text it holds: found in pieces of rows on all
// cores, then joined.
struct DistinctCells {
    // Views, not copies: they are good only while the cell text that CellUtf8 handed out stays in
    // place, so use them before the column is rewritten.
    std::vector<std::string_view> texts;
    // Runs parallel to `texts`: rows[i] is the number of data rows whose cell is texts[i].
    std::vector<qint64> rows;
    // Row 0 of the table is the header, so the entry at r belongs to table row r + 1.
    std::vector<std::uint32_t> rowText;
};

// Each piece numbers its texts for itself, then one thread gives them numbers for the whole
// column, and a last pass translates the rows. No lock is needed, since a piece writes only its
// own slot and its own range of rows.
DistinctCells Distinct(const Grid& table, int column)
{
    constexpr int kPieceRows = 1 << 16;
    // A table without even a header would give -1 here.
    const int dataRows = std::max(0, table.RowCount() - 1);
    // Rounded up: 100000 data rows make (100000 + 65535) / 65536 = 2 pieces, and 0 rows make none.
    const int pieces = (dataRows + kPieceRows - 1) / kPieceRows;
    DistinctCells cells;
    // Sized before the parallel pass, because the pieces write into it at the same time and it
    // must not move.
    cells.rowText.resize(static_cast<std::size_t>(dataRows));
    struct Piece {
        std::vector<std::string_view> texts;
        std::vector<qint64> rows;
    };
    std::vector<Piece> found(static_cast<std::size_t>(pieces));
    (void)ParallelFor(pieces, [&](int p) {
        Piece& piece = found[static_cast<std::size_t>(p)];
        std::unordered_map<std::string_view, std::uint32_t> index;
        const int last = std::min(dataRows, (p + 1) * kPieceRows);
        for (int r = p * kPieceRows; r < last; ++r) {
            const std::string_view text = table.CellUtf8(column, r + 1);
            const auto [it, added] =
                index.try_emplace(text, static_cast<std::uint32_t>(piece.texts.size()));
            if (added) {
                piece.texts.push_back(text);
                piece.rows.push_back(0);
            }
            ++piece.rows[it->second];
            // For now this is the number within the piece; the last pass replaces it by the number
            // in the whole column.
            cells.rowText[static_cast<std::size_t>(r)] = it->second;
        }
    });
    // Each piece's texts by their number in the whole column.
    std::unordered_map<std::string_view, std::uint32_t> index;
    std::vector<std::vector<std::uint32_t>> global(static_cast<std::size_t>(pieces));
    // Going through the pieces in order numbers the texts by their first appearance in the column,
    // so the result does not depend on how the threads ran.
    for (int p = 0; p < pieces; ++p) {
        const Piece& piece = found[static_cast<std::size_t>(p)];
        std::vector<std::uint32_t>& to = global[static_cast<std::size_t>(p)];
        to.reserve(piece.texts.size());
        for (std::size_t t = 0; t < piece.texts.size(); ++t) {
            const auto [it, added] =
                index.try_emplace(piece.texts[t], static_cast<std::uint32_t>(cells.texts.size()));
            if (added) {
                cells.texts.push_back(piece.texts[t]);
                cells.rows.push_back(0);
            }
            // If piece 0 found A, B and piece 1 found B, C, then global[1] becomes {1, 2}, and the
            // rows of both B's add up under number 1.
            cells.rows[it->second] += piece.rows[t];
            to.push_back(it->second);
        }
    }
    (void)ParallelFor(pieces, [&](int p) {
        const std::vector<std::uint32_t>& to = global[static_cast<std::size_t>(p)];
        const int last = std::min(dataRows, (p + 1) * kPieceRows);
        for (int r = p * kPieceRows; r < last; ++r) {
            std::uint32_t& text = cells.rowText[static_cast<std::size_t>(r)];
            // Reads the piece's number and overwrites it in place, so this may run only once for
            // each row.
            text = to[text];
        }
    });
    return cells;
}

// Most rows first; equal counts are ordered by the shown path as the locale sorts it.
void SortCounts(std::vector<CategoryCount>& counts)
{
    std::ranges::sort(counts, [](const CategoryCount& a, const CategoryCount& b) {
        if (a.rows != b.rows) {
            return a.rows > b.rows;
        }
        return a.path.localeAwareCompare(b.path) < 0;
    });
}

// Calls `visit(key, levels)` once for each distinct category of `cell`.
template <class Visit> void ForEachDistinctCategory(std::string_view cell, Visit&& visit)
{
    std::vector<std::string> seen;
    ForEachCategoryPath(cell, [&](std::string_view path, char separator) {
        const std::vector<std::string_view> levels = CategoryLevels(path, separator);
        if (levels.empty()) {
            return;
        }
        std::string key = CategoryKey(levels);
        // Paths that differ only in case or in blanks around their levels have the same key and
        // are visited once, so a row is not counted twice for them.
        if (std::ranges::find(seen, key) != seen.end()) {
            return;
        }
        visit(key, levels);
        // The key is moved away here, so this has to come after the visit that still reads it.
        seen.push_back(std::move(key));
    });
}

// The categories of the distinct cells that `unmapped` names, most rows
// first, and the rows that hold one.
UnmappedCount CountOf(const DistinctCells& cells, const UnmappedCategories& unmapped)
{
    UnmappedCount result;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t c = 0; c < cells.texts.size(); ++c) {
        bool any = false;
        ForEachDistinctCategory(cells.texts[c], [&](const std::string& key,
                                                    const std::vector<std::string_view>& levels) {
            if (!unmapped.keys.contains(key)) {
                return;
            }
            // A cell with two unmapped categories that stands in 5 rows adds 5 to each category,
            // but 5 and not 10 to the total of rows.
            any = true;
            const auto [it, added] = index.try_emplace(key, result.categories.size());
            if (added) {
                // The path is shown in the spelling of the first cell that holds it; later
                // spellings with the same key only add rows.
                result.categories.push_back({ShownCategoryPath(levels), key, 0});
            }
            result.categories[it->second].rows += cells.rows[c];
        });
        result.rows += any ? cells.rows[c] : 0;
    }
    SortCounts(result.categories);
    return result;
}

} // namespace

// Levels are trimmed and empty ones dropped: "Herren > > Schuhe" split at '>' gives Herren and
// Schuhe. The result views into `path`, whose text must outlive it.
std::vector<std::string_view> CategoryLevels(std::string_view path, char separator)
{
    std::vector<std::string_view> levels;
    std::size_t from = 0;
    // The bound includes the size, so the text after a last separator gets its turn too, even when
    // empty. With no separator left, `from` becomes size + 1 and the loop ends.
    while (from <= path.size()) {
        std::size_t end = path.find(separator, from);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const std::string_view level = TrimmedWhitespace(path.substr(from, end - from));
        if (!level.empty()) {
            levels.push_back(level);
        }
        from = end + 1;
    }
    return levels;
}

// One '>' anywhere makes it the separator; only without one does '|' divide levels. So
// "Herren|Schuhe" and "Herren > Schuhe" give the same levels.
std::vector<std::string_view> PathLevels(std::string_view path)
{
    return CategoryLevels(path, path.find('>') != std::string_view::npos ? '>' : '|');
}

// Levels Herren and Schuhe become "herren>schuhe", whichever separator they were read with. The
// key is unambiguous as long as no level itself contains '>'.
std::string CategoryKey(const std::vector<std::string_view>& levels)
{
    std::string key;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        if (i > 0) {
            key.push_back('>');
        }
        AppendFolded(levels[i], key);
    }
    return key;
}

QString ShownCategoryPath(const std::vector<std::string_view>& levels)
{
    QStringList shown;
    for (const std::string_view level : levels) {
        shown += QString::fromUtf8(level.data(), static_cast<qsizetype>(level.size()));
    }
    return shown.join(u" > "_s);
}

// Throws an Error at the first bad entry, naming it by `place`, which is called with the index in
// the list as given. Kept entries go into m_entries and m_compiled at the same index, and m_byKey
// holds that index.
CategoryMapping::CategoryMapping(std::vector<Entry> entries,
                                 const std::function<QString(int)>& place)
{
    std::unordered_map<std::string, int> byKey;
    std::vector<QString> places; // where each entry kept stands
    for (int k = 0; k < static_cast<int>(entries.size()); ++k) {
        const Entry& entry = entries[static_cast<std::size_t>(k)];
        const std::string supplier = entry.supplier.toStdString();
        const std::string shop = entry.shop.toStdString();
        const std::vector<std::string_view> from = PathLevels(supplier);
        if (from.empty()) {
            throw Error(u"%1: Die Kategorie des Lieferanten ist leer."_s.arg(place(k)));
        }
        // With both signs the text would read as several paths, while '|' alone still counts as a
        // separator of levels and is accepted.
        if (supplier.find('>') != std::string::npos && supplier.find('|') != std::string::npos) {
            throw Error(
                u"%1: \"%2\" sind mehrere Kategorien (\"|\"); ein Eintrag ordnet eine zu."_s.arg(
                    place(k), entry.supplier));
        }
        // Written into a cell next to '>', a '|' would divide the shop's path into two categories.
        if (shop.find('|') != std::string::npos) {
            throw Error(
                u"%1: Die Shop-Kategorie \"%2\" enthält \"|\"; die Ebenen werden mit \">\" getrennt (\"Herren > Schuhe\")."_s
                    .arg(place(k), entry.shop));
        }
        const std::vector<std::string_view> to = CategoryLevels(shop, '>');
        if (to.empty()) {
            throw Error(
                u"%1: Die Shop-Kategorie zu \"%2\" ist leer."_s.arg(place(k), entry.supplier));
        }
        std::string key = CategoryKey(from);
        // Copied, since `to` only views into the local `shop` and the compiled entry outlives it.
        std::vector<std::string> shopLevels(to.begin(), to.end());
        if (const auto it = byKey.find(key); it != byKey.end()) {
            const Compiled& earlier = m_compiled[static_cast<std::size_t>(it->second)];
            // A repeated supplier category is harmless only with the same shop path. This
            // comparison is exact, so "Herren > Schuhe" against "herren > schuhe" counts as two
            // different shop categories.
            if (earlier.shopLevels == shopLevels) {
                continue; // the same entry twice
            }
            const Entry& first = m_entries[static_cast<std::size_t>(it->second)];
            throw Error(
                u"Die Kategorie \"%1\" steht zweimal in der Zuordnung, mit zwei Shop-Kategorien: %2 \"%3\", %4 \"%5\"."_s
                    .arg(entry.supplier, places[static_cast<std::size_t>(it->second)], first.shop,
                         place(k), entry.shop));
        }
        // The index is the count of entries kept so far, not k: if entry 1 repeats entry 0, entry
        // 2 is stored at 1. It must be taken before m_entries grows below.
        byKey.emplace(std::move(key), static_cast<int>(m_entries.size()));
        m_longest = std::max(m_longest, static_cast<int>(from.size()));
        m_compiled.push_back({static_cast<int>(from.size()), std::move(shopLevels)});
        m_entries.push_back(entry);
        places.push_back(place(k));
    }
    m_byKey = std::move(byKey);
}

// Reads a flat list of supplier, shop, supplier, shop, the form ValuesOf writes. A last value
// without a partner is not read. Messages number the entries from 1.
CategoryMapping CategoryMapping::OfValues(const QStringList& values)
{
    std::vector<Entry> entries;
    for (qsizetype i = 0; i + 1 < values.size(); i += 2) {
        entries.push_back({values[i], values[i + 1]});
    }
    return CategoryMapping(std::move(entries),
                           [](int k) { return u"Eintrag %1 der Zuordnung"_s.arg(k + 1); });
}

QStringList CategoryMapping::ValuesOf(const std::vector<Entry>& entries)
{
    QStringList values;
    for (const Entry& entry : entries) {
        values << entry.supplier << entry.shop;
    }
    return values;
}

// The entry with the most matching levels wins. With entries for "Herren" and "Herren > Schuhe",
// the path "Herren > Schuhe > Sneaker" starts at 2 levels, the longest entry, and finds the
// second. Returns -1 if no prefix has an entry or `levels` is empty.
int CategoryMapping::EntryFor(const std::vector<std::string_view>& levels) const
{
    const int longest = std::min(m_longest, static_cast<int>(levels.size()));
    for (int count = longest; count > 0; --count) {
        const std::vector<std::string_view> prefix(levels.begin(), levels.begin() + count);
        if (const auto it = m_byKey.find(CategoryKey(prefix)); it != m_byKey.end()) {
            return it->second;
        }
    }
    return -1;
}

// `entry` must come from EntryFor for the same levels. The matched prefix gives way to the shop's
// levels and the rest is kept: with "Herren > Schuhe" mapped to "Men > Shoes", "Herren > Schuhe >
// Sneaker" becomes "Men > Shoes > Sneaker".
std::vector<std::string>
CategoryMapping::ShopLevels(int entry, const std::vector<std::string_view>& levels) const
{
    const Compiled& compiled = m_compiled[static_cast<std::size_t>(entry)];
    std::vector<std::string> shop = compiled.shopLevels;
    for (std::size_t i = static_cast<std::size_t>(compiled.supplierLevels); i < levels.size();
         ++i) {
        shop.emplace_back(levels[i]);
    }
    return shop;
}

// Returns false when the rewrite did not complete; `unmapped` and `counted` are then left as they
// were. With `before`, only categories already in that set are reported as missing.
bool MapCategories(Grid& table, int column, const CategoryMapping& mapping,
                   UnmappedCategories* unmapped, const Progress& progress, UnmappedCount* counted,
                   const UnmappedCategories* before)
{
    const DistinctCells cells = Distinct(table, column);
    // What each distinct cell becomes; the cell itself when nothing of it
    // has an entry.
    std::vector<std::string> mapped(cells.texts.size());
    std::vector<char> changed(cells.texts.size(), 0);
    UnmappedCategories missing;
    std::unordered_set<std::string> written;
    for (std::size_t c = 0; c < cells.texts.size(); ++c) {
        const std::string_view cell = cells.texts[c];
        // Appends the mapped path to `out` and returns true, or leaves `out` alone, notes the key
        // as missing and returns false. A path without levels is not noted.
        const auto Shop = [&](std::string_view path, char separator, std::string& out) {
            const std::vector<std::string_view> levels = CategoryLevels(path, separator);
            const int entry = levels.empty() ? -1 : mapping.EntryFor(levels);
            if (entry < 0) {
                if (!levels.empty()) {
                    missing.keys.insert(CategoryKey(levels));
                }
                return false;
            }
            const std::vector<std::string> shop = mapping.ShopLevels(entry, levels);
            std::vector<std::string_view> views(shop.begin(), shop.end());
            written.insert(CategoryKey(views));
            // The new path keeps the separator style of the cell, so a column that divides levels
            // by '|' stays readable in the same way.
            const char* between = separator == '|' ? "|" : " > ";
            for (std::size_t i = 0; i < shop.size(); ++i) {
                if (i > 0) {
                    out.append(between);
                }
                out.append(shop[i]);
            }
            return true;
        };
        std::string& out = mapped[c];
        // Without '>' the cell is a single path with '|' between its levels; with '>' the '|'
        // divides whole paths. "Herren|Schuhe" is therefore one category, "Herren > Schuhe|Damen >
        // Schuhe" two.
        if (cell.find('>') == std::string_view::npos) {
            changed[c] = Shop(cell, '|', out) ? 1 : 0;
            continue;
        }
        std::size_t from = 0;
        while (from <= cell.size()) {
            std::size_t end = cell.find('|', from);
            if (end == std::string_view::npos) {
                end = cell.size();
            }
            // Put before each path but the first, mapped or not, so the number of paths in the
            // cell, empty ones included, stays the same.
            if (from > 0) {
                out.push_back('|');
            }
            const std::string_view path = cell.substr(from, end - from);
            if (Shop(path, '>', out)) {
                changed[c] = 1;
            } else {
                // A path without an entry is copied with its blanks as it stands, next to its
                // mapped neighbours.
                out.append(path);
            }
            from = end + 1;
        }
    }
    // A path the mapping wrote is the shop's, whatever the supplier calls so.
    for (const std::string& key : written) {
        missing.keys.erase(key);
    }
    if (before != nullptr) {
        std::erase_if(missing.keys,
                      [before](const std::string& key) { return !before->keys.contains(key); });
    }
    UnmappedCount count;
    // Counted before the rewrite, while the views in `cells` still stand for the text that was
    // read.
    if (counted != nullptr) {
        count = CountOf(cells, missing);
    }
    // The rewrite goes through the data rows in order.
    std::size_t row = 0;
    const bool completed = table.RewriteColumnUtf8(
        column,
        [&](std::string_view cell, std::string& out) {
            // Relies on being called once for each data row, from the first one on; a skipped or
            // repeated call would give the following rows the wrong text.
            const std::uint32_t text = cells.rowText[row++];
            out.append(changed[text] != 0 ? std::string_view(mapped[text]) : cell);
        },
        progress, 1);
    if (!completed) {
        return false;
    }
    if (unmapped != nullptr) {
        *unmapped = std::move(missing);
    }
    if (counted != nullptr) {
        *counted = std::move(count);
    }
    return true;
}

// Column and mapping are resolved first, so an Error from the mapping leaves the table untouched.
// If the rewrite does not complete, `outcome` is not filled.
bool MapCategoryColumn(Grid& table, const QString& columnField, const QStringList& values,
                       ColumnOutcome* outcome, const Progress& progress,
                       const UnmappedCategories* before)
{
    const int column = ColumnNumber(table, columnField);
    const CategoryMapping mapping = CategoryMapping::OfValues(values);
    // Shared, because the outcome holds on to the set after this function returns.
    auto unmapped = std::make_shared<UnmappedCategories>();
    UnmappedCount count;
    if (!MapCategories(table, column, mapping, unmapped.get(), progress, &count, before)) {
        return false;
    }
    if (outcome != nullptr) {
        const qsizetype categories = static_cast<qsizetype>(count.categories.size());
        outcome->also =
            categories == 0
                ? u"jede Kategorie hat einen Eintrag"_s
                : u"%1 %2 ohne Zuordnung (%3 %4)"_s.arg(
                      GroupedNumber(categories), categories == 1 ? u"Kategorie"_s : u"Kategorien"_s,
                      GroupedNumber(count.rows), count.rows == 1 ? u"Produkt"_s : u"Produkte"_s);
        outcome->unmapped = std::move(unmapped);
    }
    return true;
}

// Counts rows by full path, or with `withParents` by each prefix as well: "Herren > Schuhe" then
// also counts for "Herren".
std::vector<CategoryCount> CountCategories(const Grid& table, int column, bool withParents)
{
    const DistinctCells cells = Distinct(table, column);
    std::unordered_map<std::string, std::size_t> index;
    std::vector<CategoryCount> counts;
    std::unordered_set<std::string> counted; // the paths of this cell
    for (std::size_t c = 0; c < cells.texts.size(); ++c) {
        counted.clear();
        ForEachDistinctCategory(
            cells.texts[c], [&](const std::string&, const std::vector<std::string_view>& levels) {
                const std::size_t first = withParents ? 1 : levels.size();
                for (std::size_t count = first; count <= levels.size(); ++count) {
                    const std::vector<std::string_view> path(
                        levels.begin(), levels.begin() + static_cast<std::ptrdiff_t>(count));
                    std::string key = CategoryKey(path);
                    // Two paths of one cell can share a parent. "Herren > Schuhe|Herren > Hosen"
                    // in 3 rows adds 3 to "Herren", not 6.
                    if (!counted.insert(key).second) {
                        continue;
                    }
                    const auto [it, added] = index.try_emplace(std::move(key), counts.size());
                    if (added) {
                        // The key was moved into the index, so it is read back from there.
                        counts.push_back({ShownCategoryPath(path), it->first, 0});
                    }
                    counts[it->second].rows += cells.rows[c];
                }
            });
    }
    SortCounts(counts);
    return counts;
}

// Counts against the cells as they are now, which may have changed since the set was made. An
// empty set needs no pass over the column.
UnmappedCount CountUnmapped(const Grid& table, int column, const UnmappedCategories& unmapped)
{
    if (unmapped.keys.empty()) {
        return {};
    }
    return CountOf(Distinct(table, column), unmapped);
}

// One flag for each table row, the header included, so the result can be indexed by table row; the
// header's flag stays 0.
std::vector<char> RowsWithUnmapped(const Grid& table, int column,
                                   const UnmappedCategories& unmapped)
{
    std::vector<char> rows(static_cast<std::size_t>(table.RowCount()), 0);
    if (unmapped.keys.empty()) {
        return rows;
    }
    const DistinctCells cells = Distinct(table, column);
    std::vector<char> holds(cells.texts.size(), 0);
    for (std::size_t c = 0; c < cells.texts.size(); ++c) {
        ForEachDistinctCategory(
            cells.texts[c], [&](const std::string& key, const std::vector<std::string_view>&) {
                // Combined with the earlier flag, so a mapped category later in the cell does not
                // clear it.
                holds[c] = static_cast<char>(holds[c] | (unmapped.keys.contains(key) ? 1 : 0));
            });
    }
    for (std::size_t r = 0; r < cells.rowText.size(); ++r) {
        rows[r + 1] = holds[cells.rowText[r]];
    }
    return rows;
}

// Names the first `shown` categories in the order of `count`, which CountOf sorts by most rows.
// With 5 categories and `shown` 3, three are named and " und 2 weitere" follows.
QString UnmappedText(const UnmappedCount& count, int shown)
{
    const qsizetype total = static_cast<qsizetype>(count.categories.size());
    QStringList named;
    for (qsizetype i = 0; i < std::min<qsizetype>(total, shown); ++i) {
        const CategoryCount& category = count.categories[static_cast<std::size_t>(i)];
        named += u"%1 (%2 %3)"_s.arg(Quoted(category.path), GroupedNumber(category.rows),
                                     category.rows == 1 ? u"Produkt"_s : u"Produkte"_s);
    }
    QString text = u"%1 %2 ohne Zuordnung: "_s.arg(GroupedNumber(total),
                                                   total == 1 ? u"Kategorie"_s : u"Kategorien"_s) +
                   named.join(u", "_s);
    if (total > shown) {
        text += u" und %1 weitere"_s.arg(GroupedNumber(total - shown));
    }
    return text;
}

} // namespace tabulon
