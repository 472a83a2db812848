/*
 * Edits the loaded table a column at a time. The commands that take a column field turn its text
 * into a checked number with ColumnNumber, then either rewrite that column in place or append a
 * new one at the end. Row 0 is the header: the rewrites and the clone include it, while the
 * category and tag columns get a heading of their own there. The checks throw, so they have to
 * stay ahead of the first change to the table.
 */
#include "tools/column_tools.h"

#include "model/error.h"
#include "model/grid.h"
#include "model/text_ops.h"
#include "tools/price_text.h"

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// Fills the new last column: `header` in row 0, `data` in every other row.
void AppendFilledColumn(Grid& table, std::string_view header, std::string_view data)
{
    const int c = table.AppendColumn();
    table.SetCellUtf8(c, 0, header);
    for (int r = 1; r < table.RowCount(); ++r) {
        table.SetCellUtf8(c, r, data);
    }
}

void ReplaceInColumn(Grid& table, int column, const QString& pattern, const QString& replacement)
{
    const Utf8Replacer replacer(pattern, replacement);
    table.RewriteColumnUtf8(column, [&replacer](std::string_view cell, std::string& out) {
        replacer.Apply(cell, out);
    });
}

} // namespace

int ColumnNumber(const Grid& table, const QString& fieldText)
{
    // ParseInteger throws for text that is no number, the test below for a number outside the
    // table: with 5 columns, "4" is the last one accepted and "5" throws.
    const int column = ParseInteger(fieldText);
    if (column < 0 || column >= table.ColCount()) {
        throw ListIndexError(column);
    }
    return column;
}

void AddShopLinkColumns(Grid& table, const QString& buyButtonText)
{
    // Kept in a variable because AppendFilledColumn takes views; the same text serves as header
    // and as data.
    const std::string text = buyButtonText.toStdString();
    AppendFilledColumn(table, "external", "external");
    AppendFilledColumn(table, text, text);
}

void ConvertCategoryPaths(Grid& table, const QString& columnField, const QString& separator)
{
    ReplaceInColumn(table, ColumnNumber(table, columnField), separator, u"|"_s);
}

void AddCategoryColumn(Grid& table, const QString& category)
{
    // The temporary string lives until the call has returned, so the view of it stays valid
    // throughout.
    AppendFilledColumn(table, "Kategorien", category.toStdString());
}

void ReplaceCategoryText(Grid& table, const QString& columnField, const QString& from,
                         const QString& to)
{
    ReplaceInColumn(table, ColumnNumber(table, columnField), from, to);
}

void CleanImageColumn(Grid& table, const QString& columnField)
{
    // Turns "a.jpg,b.jpg" into "a.jpg|b.jpg"; a header that holds a comma is changed as well.
    ReplaceInColumn(table, ColumnNumber(table, columnField), u","_s, u"|"_s);
}

void CleanPriceColumn(Grid& table, const QString& columnField)
{
    table.RewriteColumnUtf8(ColumnNumber(table, columnField),
                            [](std::string_view cell, std::string& out) { CleanPriceText(cell, out); });
}

void CloneColumn(Grid& table, const QString& columnField)
{
    const int source = ColumnNumber(table, columnField);
    // The new column goes to the end, so `source` still names the same column afterwards.
    const int copy = table.AppendColumn();
    for (int r = 0; r < table.RowCount(); ++r) {
        table.SetCellUtf8(copy, r, table.CellUtf8(source, r));
    }
}

void TagProductNames(Grid& table, const QString& nameColumnField, const QString& minField,
                     const QString& maxField, const TickSource& ticks)
{
    // All three fields are read before AppendColumn; a bad minimum or maximum would otherwise
    // leave an empty column behind.
    const int names = ColumnNumber(table, nameColumnField);
    const qint32 min = ParseInteger(minField);
    const qint32 max = ParseInteger(maxField);
    // One source for the whole table: each row goes on where the row above stopped, so the tags
    // depend on the order of the rows as well as on the first tick.
    TagRandom random(ticks);
    const int tags = table.AppendColumn();
    table.SetCellUtf8(tags, 0, "Tags");
    std::string list;
    for (int r = 1; r < table.RowCount(); ++r) {
        list.clear();
        PickTagWords(table.CellUtf8(names, r), min, max, random, list);
        table.SetCellUtf8(tags, r, list);
    }
}

void DeleteMarkedColumns(Grid& table)
{
    // A copy of the selection, so the bounds hold while columns go. Every turn deletes at Left,
    // because the columns to the right move up: for Left 2 and Right 4, three deletions at 2
    // remove the former 2, 3 and 4.
    const GridRect marked = table.Selection();
    for (int k = marked.Left; k <= marked.Right; ++k) {
        table.DeleteColumn(marked.Left);
    }
}

} // namespace tabulon
