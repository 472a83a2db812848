#pragma once

#include "tools/tag_generator.h"

#include <QString>

namespace tabulon {

class Grid;

// The column commands on the loaded data. Each reads and checks every field
// it needs before it touches the table, so a command that fails changes
// nothing. Cells are worked on one by one: an empty cell that a rewrite
// leaves alone stays empty, and an empty result leaves an empty cell.

// The column a field names: its text as a whole number, a column of the
// table. Otherwise throws the integer message or the list index message.
[[nodiscard]] int ColumnNumber(const Grid& table, const QString& fieldText);

// "DB erweitern": appends a column of "external" and one of the buy-button
// text, in every row, the header row too.
void AddShopLinkColumns(Grid& table, const QString& buyButtonText);

// "Konvertiere": the separator (any case, any length) becomes "|" in every
// cell of the column, the header too.
void ConvertCategoryPaths(Grid& table, const QString& columnField, const QString& separator);

// "Spalte hinzufügen": appends a column headed "Kategorien" with the
// category text in every data row.
void AddCategoryColumn(Grid& table, const QString& category);

// "austauschen": `from` (any case) becomes `to` in every cell of the column.
void ReplaceCategoryText(Grid& table, const QString& columnField, const QString& from,
                         const QString& to);

// Image "Clean": "," becomes "|" in every cell of the column.
void CleanImageColumn(Grid& table, const QString& columnField);

// Price "Clean": every price of the column in dot-decimal form.
void CleanPriceColumn(Grid& table, const QString& columnField);

// "Clonen": appends a copy of the column, header included.
void CloneColumn(Grid& table, const QString& columnField);

// "Tagge Daten": appends a column "Tags" holding for every data row the tag
// list of its product name.
void TagProductNames(Grid& table, const QString& nameColumnField, const QString& minField,
                     const QString& maxField, const TickSource& ticks);

// "markierte Spalte löschen": removes the columns of the selection, Left to
// Right; the table keeps at least one column.
void DeleteMarkedColumns(Grid& table);

} // namespace tabulon
