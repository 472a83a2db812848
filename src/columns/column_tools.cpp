/*
 * Carries out the column commands on a Grid. Fields given as text are parsed and checked first, so
 * a wrong one throws while the table is still untouched. Commands that change existing cells then
 * hand a callback to RewriteColumnUtf8, which gives it each cell and takes the new text from
 * `out`. Commands that add columns build them on a copy through ChangeOnCopy, and the copy
 * replaces the table only after the last row. Both ways answer false on a cancel; DeleteColumns
 * alone works directly and cannot be cancelled.
 */
#include "columns/column_tools.h"

#include "columns/image_address.h"
#include "columns/price_convert.h"
#include "columns/price_text.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "model/replace_ignore_case.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Runs `change` on a copy of the table (it shares the table's text) and
// keeps the copy only when the change completes, so a cancel changes nothing.
template <class Change> bool ChangeOnCopy(Grid& table, Change&& change)
{
    Grid copy = table;
    // An exception thrown by `change` has the same effect as false: the copy is dropped and
    // `table` has not been touched yet.
    if (!change(copy)) {
        return false;
    }
    copy.Squeeze(); // the new columns give back their spare room
    table = std::move(copy);
    return true;
}

// Fills the new last column: `header` in row 0, `data` in every other row.
bool AppendFilledColumn(Grid& table, std::string_view header, std::string_view data,
                        const Progress& progress)
{
    const int c = table.AppendColumn();
    table.SetCellUtf8(c, 0, header);
    // Row 0 already holds the header, so data starts at row 1; a table with nothing but a header
    // gets only the header cell.
    for (int r = 1; r < table.RowCount(); ++r) {
        // Stopping here leaves a half-filled column, which is harmless only because callers run
        // this inside ChangeOnCopy and the copy is thrown away.
        if (!GoOn(progress, r, table.RowCount())) {
            return false;
        }
        table.SetCellUtf8(c, r, data);
    }
    return true;
}

// Shared by the commands that swap one text for another. No first row is passed to
// RewriteColumnUtf8, unlike in AddImageAddress and ConvertPriceColumn, so the header is rewritten
// as well.
bool ReplaceInColumn(Grid& table, int column, const QString& pattern, const QString& replacement,
                     const Progress& progress)
{
    const Utf8Replacer replacer(pattern, replacement);
    return table.RewriteColumnUtf8(
        column, [&replacer](std::string_view cell, std::string& out) { replacer.Apply(cell, out); },
        progress);
}

} // namespace

int ColumnNumber(const Grid& table, const QString& fieldText)
{
    const int column = ParseInteger(fieldText);
    // Columns count from 0: in a table of 5 columns "4" is the last one accepted, while "5" and
    // "-1" throw.
    if (column < 0 || column >= table.ColCount()) {
        throw ListIndexError(column);
    }
    return column;
}

bool AddShopLinkColumns(Grid& table, const QString& buyButtonText, const Progress& progress)
{
    const std::string text = buyButtonText.toStdString();
    return ChangeOnCopy(table, [&](Grid& copy) {
        // Each column reports one half of the progress, and `&&` keeps the second from being
        // started once the first was cancelled. The same text serves as header and data, so the
        // whole column is uniform.
        return AppendFilledColumn(copy, "external", "external", PartOf(progress, 0, 2)) &&
               AppendFilledColumn(copy, text, text, PartOf(progress, 1, 2));
    });
}

bool ConvertCategoryPaths(Grid& table, const QString& columnField, const QString& separator,
                          const Progress& progress)
{
    return ReplaceInColumn(table, ColumnNumber(table, columnField), separator, u"|"_s, progress);
}

bool AddCategoryColumn(Grid& table, const QString& category, const Progress& progress)
{
    const std::string text = category.toStdString();
    return ChangeOnCopy(
        table, [&](Grid& copy) { return AppendFilledColumn(copy, "Kategorien", text, progress); });
}

bool ReplaceCategoryText(Grid& table, const QString& columnField, const QString& from,
                         const QString& to, const Progress& progress)
{
    return ReplaceInColumn(table, ColumnNumber(table, columnField), from, to, progress);
}

bool CleanImageColumn(Grid& table, const QString& columnField, const Progress& progress)
{
    return ReplaceInColumn(table, ColumnNumber(table, columnField), u","_s, u"|"_s, progress);
}

bool CleanPriceColumn(Grid& table, const QString& columnField, const Progress& progress)
{
    return table.RewriteColumnUtf8(
        ColumnNumber(table, columnField),
        [](std::string_view cell, std::string& out) { CleanPriceText(cell, out); }, progress);
}

bool AddImageAddress(Grid& table, const QString& columnField, const QString& addressField,
                     const Progress& progress)
{
    // Column and address are both resolved before the rewrite begins; with both wrong, the
    // column's message is the one thrown.
    const int column = ColumnNumber(table, columnField);
    const std::string address = ImageAddressOf(addressField);
    return table.RewriteColumnUtf8(
        column,
        [&address](std::string_view cell, std::string& out) {
            PrefixImageAddress(cell, address, out);
        },
        progress, 1);
}

bool ConvertPriceColumn(Grid& table, const QString& columnField, const QString& divisorField,
                        const QString& markupField, const QString& roundingField,
                        ColumnOutcome* outcome, const Progress& progress)
{
    const int column = ColumnNumber(table, columnField);
    const PriceConversion conversion =
        ParsePriceConversion(divisorField, markupField, roundingField);
    // Collected locally and handed over only on completion, so a cancelled run leaves `outcome` as
    // the caller passed it.
    std::vector<int> notNumbers;
    // The callback is not told its row, so this counter follows along. It must start at the same
    // first row that is passed to RewriteColumnUtf8 below, which is 1.
    int row = 1;
    const bool complete = table.RewriteColumnUtf8(
        column,
        [&](std::string_view cell, std::string& out) {
            // ConvertPriceText leaves `out` untouched when it answers false, so appending the cell
            // restores exactly its old text.
            if (!ConvertPriceText(cell, conversion, out)) {
                out.append(cell);
                if (!cell.empty()) {
                    notNumbers.push_back(row);
                }
            }
            // Must run for converted, kept and empty cells alike; skipping one would shift every
            // row number reported after it.
            ++row;
        },
        progress, 1);
    if (complete && outcome != nullptr) {
        outcome->notNumbers = std::move(notNumbers);
    }
    return complete;
}

bool CloneColumn(Grid& table, const QString& columnField, const Progress& progress)
{
    const int source = ColumnNumber(table, columnField);
    return ChangeOnCopy(table, [&](Grid& copy) {
        const int clone = copy.AppendColumn();
        // Starts at row 0, unlike the commands that write a header of their own, so the clone
        // carries the source's header.
        for (int r = 0; r < copy.RowCount(); ++r) {
            if (!GoOn(progress, r, copy.RowCount())) {
                return false;
            }
            copy.SetCellUtf8(clone, r, copy.CellUtf8(source, r));
        }
        return true;
    });
}

bool TagProductNames(Grid& table, const QString& nameColumnField, const QString& minField,
                     const QString& maxField, const TickSource& ticks, const Progress& progress)
{
    const int names = ColumnNumber(table, nameColumnField);
    // Both limits are parsed before `ticks` is called, so a wrong field throws without drawing a
    // number from the source.
    const qint32 min = ParseInteger(minField);
    const qint32 max = ParseInteger(maxField);
    // One number of the source for the whole run; each row draws from its
    // own sequence, made from it and the row's product name.
    const quint32 source = ticks();
    return ChangeOnCopy(table, [&](Grid& copy) {
        const int tags = copy.AppendColumn();
        copy.SetCellUtf8(tags, 0, "Tags");
        std::string list;
        for (int r = 1; r < copy.RowCount(); ++r) {
            if (!GoOn(progress, r, copy.RowCount())) {
                return false;
            }
            // The string is reused from row to row to spare allocations; without the clear, a row
            // would also carry the tags of the rows before it.
            list.clear();
            const std::string_view name = copy.CellUtf8(names, r);
            // Seeded anew for each row, and the lambda counts up from there. A counter carried
            // across rows would make a product's tags depend on the rows above it.
            quint32 tick = ProductTagSeed(source, name);
            TagRandom random([&tick] { return tick++; });
            PickTagWords(name, min, max, random, list);
            copy.SetCellUtf8(tags, r, list);
        }
        return true;
    });
}

void DeleteColumns(Grid& table, int left, int right)
{
    // Deleting at `left` moves the following columns down by one, so the next one to go is again
    // at `left`. With left 2 and right 4, three deletions at 2 remove the former columns 2, 3 and
    // 4; with left above right nothing happens.
    for (int k = left; k <= right; ++k) {
        table.DeleteColumn(left);
    }
}

} // namespace tabulon
