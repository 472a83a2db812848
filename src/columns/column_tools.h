#pragma once

#include "columns/tag_generator.h"
#include "model/progress.h"

#include <QString>

#include <memory>
#include <vector>

namespace tabulon {

class Grid;
struct UnmappedCategories;

// The column commands on the loaded data. Each reads and checks every field
// it needs before it touches the table, so a command that fails changes
// nothing. Cells are worked on one by one: an empty cell that a rewrite
// leaves alone stays empty, and an empty result leaves an empty cell.
//
// Each command that goes through the rows tells `progress` of the rows done;
// when it answers false the command stops, leaves the table as it was and
// gives back false. A command that completes gives back true.

// The column a field names: its text as a whole number, a column of the
// table. Otherwise throws the integer message or the list index message.
[[nodiscard]] int ColumnNumber(const Grid& table, const QString& fieldText);

// "DB erweitern": appends a column of "external" and one of the buy-button
// text, in every row, the header row too.
bool AddShopLinkColumns(Grid& table, const QString& buyButtonText, const Progress& progress = {});

// "Konvertiere": the separator (any case, any length) becomes "|" in every
// cell of the column, the header too.
bool ConvertCategoryPaths(Grid& table, const QString& columnField, const QString& separator,
                          const Progress& progress = {});

// "Spalte hinzufügen": appends a column headed "Kategorien" with the
// category text in every data row.
bool AddCategoryColumn(Grid& table, const QString& category, const Progress& progress = {});

// "austauschen": `from` (any case) becomes `to` in every cell of the column.
bool ReplaceCategoryText(Grid& table, const QString& columnField, const QString& from,
                         const QString& to, const Progress& progress = {});

// Image "Clean": "," becomes "|" in every cell of the column.
bool CleanImageColumn(Grid& table, const QString& columnField, const Progress& progress = {});

// Price "Clean": every price of the column in dot-decimal form.
bool CleanPriceColumn(Grid& table, const QString& columnField, const Progress& progress = {});

// "Bildadresse davor": the address of "Adresse" in front of every image of
// the column's data cells that has none (PrefixImageAddress); the header
// stays.
bool AddImageAddress(Grid& table, const QString& columnField, const QString& addressField,
                     const Progress& progress = {});

// What a column command found besides the cells it changed.
struct ColumnOutcome {
    // The rows whose cell is no number ("Preis umrechnen"), in order.
    std::vector<int> notNumbers;
    // What a command that makes rows anew or fills a column did, for its
    // report after its title ("120 Produkte mit 840 Varianten ...", "7.971
    // von 20.000 Zeilen mit Tags").
    QString made;
    // What else it found, for its report after its changes ("17 Kategorien
    // ohne Zuordnung (2.345 Produkte)").
    QString also;
    // "Kategorien zuordnen": the categories that had no entry.
    std::shared_ptr<const UnmappedCategories> unmapped;
};

// "Preis umrechnen": every price of the column's data cells divided, marked
// up and rounded (ConvertPriceText); a cell that is no number stays, and
// its row goes into `outcome`; an empty cell stays empty and counts not.
bool ConvertPriceColumn(Grid& table, const QString& columnField, const QString& divisorField,
                        const QString& markupField, const QString& roundingField,
                        ColumnOutcome* outcome = nullptr, const Progress& progress = {});

// "Clonen": appends a copy of the column, header included.
bool CloneColumn(Grid& table, const QString& columnField, const Progress& progress = {});

// "Tagge Daten": appends a column "Tags" holding for every data row the tag
// list of its product name. The run takes one number of `ticks`; each row
// draws from that number and its product name alone (ProductTagSeed), so a
// name gets the same tags whatever rows stand around it.
bool TagProductNames(Grid& table, const QString& nameColumnField, const QString& minField,
                     const QString& maxField, const TickSource& ticks,
                     const Progress& progress = {});

// "markierte Spalte löschen": removes the columns `left` to `right`; the
// table keeps at least one column.
void DeleteColumns(Grid& table, int left, int right);

} // namespace tabulon
