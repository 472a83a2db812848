/*
 * Holds the constant tables that describe the input fields and the commands, and the lookups over
 * them. A command's entry joins its texts for window and batch with the function that does the
 * work: change edits the loaded grid in place, filter builds a second grid from it, and false or
 * nullopt stands for a cancelled run. RunCommand calls that function with a CommandInput, from
 * which it takes field texts, values and progress. Afterwards the report uses the same entry for
 * title, effect and units and, where no cell changed, calls its unchanged function for the reason.
 */
#include "commands/command_table.h"

#include "columns/category_mapping.h"
#include "columns/column_tools.h"
#include "columns/price_convert.h"
#include "csv/header_numbers.h"
#include "filters/row_filters.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/integer_text.h"
#include "shop/variants.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// "Preis", the header of a column as its cell shows it without the number
// the load appended, in quotes.
QString ColumnName(const Grid& table, int column)
{
    return u'"' + RecordedHeader(table, column) + u'"';
}

// Whether a data cell of `column` is `wanted`.
template <class Wanted> bool AnyDataCell(const Grid& table, int column, Wanted&& wanted)
{
    bool found = false;
    table.ForEachCell(column, [&](int row, std::string_view cell) {
        // Row 0 is the header and does not count. found is set anew at each cell, so the walk has
        // to end at the first match, which returning !found does; otherwise a later cell would
        // overwrite the hit. Without data rows it stays false.
        found = row > 0 && wanted(cell);
        return !found;
    });
    return found;
}

// The entries must stand in the order of FieldId, because FieldOf uses the id as the index; a new
// field needs the same place here and in the enum. column marks the fields whose text is a column
// number, by which the report finds the column to talk about. choices and choiceCaptions belong
// together by position: "99" is the value and ",99" its caption.
const std::array<Field, kFieldCount> kFields = {{
    {
        .id = FieldId::BuyButton,
        .windowName = "Edit3",
        .option = u"--kaufbutton"_s,
        .valueName = u"TEXT"_s,
        .defaultText = u"Zum Shop"_s,
        .label = u"Kaufbutton-Text"_s,
        .usage = u"Kaufbutton-Text"_s,
    },
    {
        .id = FieldId::NameColumn,
        .windowName = "Edit7",
        .option = u"--produktname-spalte"_s,
        .valueName = u"N"_s,
        .defaultText = u"1"_s,
        .label = u"Produktname - Spalte"_s,
        .usage = u"Produktname - Spalte"_s,
        .column = true,
    },
    {
        .id = FieldId::TagMin,
        .windowName = "Edit31",
        .option = u"--tag-min"_s,
        .valueName = u"N"_s,
        .defaultText = u"5"_s,
        .label = u"Zeichen von"_s,
        .usage = u"Tag-Länge: Zeichen von"_s,
    },
    {
        .id = FieldId::TagMax,
        .windowName = "Edit42",
        .option = u"--tag-max"_s,
        .valueName = u"N"_s,
        .defaultText = u"10"_s,
        .label = u"Zeichen bis"_s,
        .usage = u"Tag-Länge: Zeichen bis"_s,
    },
    {
        .id = FieldId::CategoryColumn,
        .windowName = "Edit4",
        .option = u"--kategorie-spalte"_s,
        .valueName = u"N"_s,
        .defaultText = u"3"_s,
        .label = u"Kategorie-Spalte"_s,
        .usage = u"Kategorie-Spalte"_s,
        .column = true,
    },
    {
        .id = FieldId::CategorySeparator,
        .windowName = "Edit5",
        .option = u"--trennzeichen"_s,
        .valueName = u"TEXT"_s,
        .defaultText = u">"_s,
        .label = u"Kategorie-Trennzeichen"_s,
        .usage = u"Kategorie-Trennzeichen"_s,
    },
    {
        .id = FieldId::Category,
        .windowName = "Edit8",
        .option = u"--kategorie"_s,
        .valueName = u"TEXT"_s,
        .defaultText = u"Kategorien"_s,
        .label = u"Kategorie"_s,
        .usage = u"Kategorie"_s,
    },
    {
        .id = FieldId::NewName,
        .windowName = "Edit12",
        .option = u"--neue-bezeichnung"_s,
        .valueName = u"TEXT"_s,
        .defaultText = u"neue Bezeichnung"_s,
        .label = u"neue Bezeichnung"_s,
        .usage = u"neue Bezeichnung"_s,
    },
    // The batch's --teilen also ticks "teile die Daten bei:".
    {
        .id = FieldId::SplitLines,
        .windowName = "Edit6",
        .option = u"--teilen"_s,
        .valueName = u"N"_s,
        .defaultText = u"1500"_s,
        .label = u"Zeilen je Datei"_s,
        .usage = u"\"teile die Daten bei:\" mit N Zeilen je Datei"_s,
    },
    {
        .id = FieldId::KeyColumn,
        .windowName = "Edit13",
        .option = u"--schluessel"_s,
        .valueName = u"SPALTE"_s,
        .label = u"Schlüsselspalte"_s,
        .usage = u"die Spalte, deren Text eine Zeile für \"nur Änderungen\" und den Exportstand "
                 "ausweist (Vorgabe: die Spalte mit der Rolle SKU, der Artikelnummer)"_s,
        .column = true,
    },
    {
        .id = FieldId::ImageColumn,
        .windowName = "Edit9",
        .option = u"--bildspalte"_s,
        .valueName = u"N"_s,
        .defaultText = u"5"_s,
        .label = u"Bildspalte"_s,
        .usage = u"Bildspalte"_s,
        .column = true,
    },
    {
        .id = FieldId::ImageAddress,
        .windowName = "Edit14",
        .option = u"--bildadresse"_s,
        .valueName = u"URL"_s,
        .label = u"Adresse"_s,
        .usage = u"Adresse des Bildservers für \"Bildadresse davor\" "
                 "(z. B. https://bilder.lieferant.de/)"_s,
        .placeholder = u"https://bilder.lieferant.de/"_s,
    },
    {
        .id = FieldId::PriceColumn,
        .windowName = "Edit10",
        .option = u"--preisspalte"_s,
        .valueName = u"N"_s,
        .defaultText = u"5"_s,
        .label = u"Preisspalte"_s,
        .usage = u"Preisspalte"_s,
        .column = true,
    },
    {
        .id = FieldId::PriceDivisor,
        .windowName = "Edit15",
        .option = u"--preis-teiler"_s,
        .valueName = u"N"_s,
        .defaultText = u"1"_s,
        .label = u"geteilt durch"_s,
        .usage = u"\"Preis umrechnen\": geteilt durch N (100 für Preise in Cent)"_s,
    },
    {
        .id = FieldId::PriceMarkup,
        .windowName = "Edit16",
        .option = u"--preis-aufschlag"_s,
        .valueName = u"P"_s,
        .defaultText = u"0"_s,
        .label = u"Aufschlag %"_s,
        .usage = u"\"Preis umrechnen\": Aufschlag von P Prozent"_s,
    },
    {
        .id = FieldId::PriceRounding,
        .windowName = "ComboBox2",
        .option = u"--preis-runden"_s,
        .valueName = u"keine|99|95|90|ganz"_s,
        .defaultText = u"keine"_s,
        .label = u"runden auf"_s,
        .usage = u"\"Preis umrechnen\": runden auf zwei Stellen (keine) oder aufrunden auf den "
                 "nächsten Preis mit ,99, ,95, ,90 oder auf ganze Beträge"_s,
        .choices = {u"keine"_s, u"99"_s, u"95"_s, u"90"_s, u"ganz"_s},
        .choiceCaptions = {u"keine"_s, u",99"_s, u",95"_s, u",90"_s, u"ganze Beträge"_s},
    },
    {
        .id = FieldId::CloneColumn,
        .windowName = "Edit11",
        .option = u"--clone-spalte"_s,
        .valueName = u"N"_s,
        .defaultText = u"5"_s,
        .label = u"Spalte"_s,
        .usage = u"Spalte zum Clonen"_s,
        .column = true,
    },
    {
        .id = FieldId::Start,
        .windowName = "Start",
        .option = u"--start"_s,
        .valueName = u"N"_s,
        .label = u"Zeile - Beginn"_s,
        .usage = u"Zeile - Beginn"_s,
    },
    {
        .id = FieldId::End,
        .windowName = "Schluss",
        .option = u"--schluss"_s,
        .valueName = u"N"_s,
        .label = u"Zeile - Ende"_s,
        .usage = u"Zeile - Ende"_s,
    },
    {
        .id = FieldId::GroupColumn,
        .windowName = "Edit17",
        .option = u"--gruppenspalte"_s,
        .valueName = u"N"_s,
        .label = u"Gruppenspalte"_s,
        .usage = u"die Spalte, deren Wert die Zeilen eines Produkts zusammenhält (leer: die "
                 "Spalte item_group_id, parent_sku, group_id, Gruppe oder Stammartikel)"_s,
        .column = true,
        .placeholder = u"von selbst"_s,
    },
}};

// Why a command changed no cell of `column`.
QString ImagesUnchanged(const Grid& table, int column, const FieldTexts&)
{
    const QString name = ColumnName(table, column);
    // The report asks for a reason only after it found no changed cell, so the addresses are not
    // checked again: if there is a non-empty cell at all, the images must have had their address
    // already.
    if (!AnyDataCell(table, column, [](std::string_view cell) { return !cell.empty(); })) {
        return u"Spalte %1 enthält keine Bilder"_s.arg(name);
    }
    return u"Spalte %1: jedes Bild hat schon eine Adresse mit http:// oder https://"_s.arg(name);
}

// A cell counts as a number if ReadCellNumber can read it. Both price reasons below use this one
// test, so they agree on what a number is.
bool IsNumber(std::string_view cell)
{
    return ReadCellNumber(cell).has_value();
}

QString CleanPricesUnchanged(const Grid& table, int column, const FieldTexts&)
{
    const QString name = ColumnName(table, column);
    // The header does not count: a column headed "2024" with no number below it still reports that
    // it holds no prices.
    if (!AnyDataCell(table, column, IsNumber)) {
        return u"Spalte %1 enthält keine Preise"_s.arg(name);
    }
    return u"Spalte %1 enthält keine Preise mit Komma oder Tausenderpunkt"_s.arg(name);
}

QString ConvertPricesUnchanged(const Grid& table, int column, const FieldTexts&)
{
    const QString name = ColumnName(table, column);
    if (!AnyDataCell(table, column, IsNumber)) {
        // CellsReport compares the end of this sentence, "enthält keine Zahlen", to leave out the
        // list of cells that are no number. Change the wording in both places, or the same fact is
        // reported twice.
        return u"Spalte %1 enthält keine Zahlen"_s.arg(name);
    }
    // Reached, for example, with divisor 1 and markup 0 on prices that the rounding leaves as they
    // are.
    return u"Spalte %1: jeder Preis bleibt bei diesen Werten gleich"_s.arg(name);
}

// "L" or "L-R": the columns from L to R, both in the table.
std::pair<int, int> ColumnRange(const QString& text, const Grid& table)
{
    // ParseColumnRange only splits and reads the text; the bounds are checked here, since that
    // needs the table. Columns count from 0, so a table of 6 columns takes 0 to 5.
    const auto [left, right] = ParseColumnRange(text);
    for (const int column : {left, right}) {
        if (column < 0 || column >= table.ColCount()) {
            // Both ends are checked before a range is returned, so the delete command has changed
            // nothing yet when this is thrown. For "2-9" on 6 columns the error is made with 9.
            throw ListIndexError(column);
        }
    }
    // The ends may come in either order: "5-2" gives 2 and 5.
    return {std::min(left, right), std::max(left, right)};
}

// The command table, built at the first call and kept until the program ends, so references and
// spans into it stay valid. An entry has either change or filter; RunCommand tries change first
// and calls filter without a check. The order in reads matters to the report: the first column
// field there is the column that the reason for an unchanged table speaks of.
const std::vector<Command>& Table()
{
    using F = FieldId;
    // The functions of an entry capture nothing and get the grid and their input as arguments, so
    // an entry keeps no state between runs. The fields a function looks up are also listed in its
    // entry's reads; keep the two in step when a command gets another field.
    static const std::vector<Command> commands = {
        {
            .id = CommandId::AddShopLinks,
            .windowName = "Button2",
            .option = u"--db-erweitern"_s,
            .caption = u"DB erweitern"_s,
            .title = u"DB erweitern"_s,
            .reads = {F::BuyButton},
            .effect = Effect::FittedColumns,
            .appends = 2,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // The result goes straight back: RunCommand takes false as a cancelled run and
                    // makes no report. AppendedColumns answers 2 for this command from appends,
                    // without running it, while the report counts the columns from the two tables.
                    // If the number of columns made here changes, appends has to change with it.
                    return AddShopLinkColumns(t, in.fields[F::BuyButton], in.progress);
                },
        },
        {
            .id = CommandId::ConvertCategories,
            .windowName = "Button3",
            .option = u"--konvertiere"_s,
            .caption = u"Konvertiere"_s,
            .title = u"Konvertiere"_s,
            .reads = {F::CategoryColumn, F::CategorySeparator},
            .effect = Effect::Cells,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // Column first, then separator: both are field texts of the same type, so
                    // swapping them would compile and go wrong only when the command runs.
                    return ConvertCategoryPaths(t, in.fields[F::CategoryColumn],
                                                in.fields[F::CategorySeparator], in.progress);
                },
            .unchanged =
                [](const Grid& t, int column, const FieldTexts& fields) {
                    // Both texts go into one arg call, which fills %1 and %2 in a single pass.
                    // With two calls in a row, a header such as "Rabatt %2" would have its own %2
                    // replaced by the separator.
                    return u"Spalte %1 enthält kein \"%2\""_s.arg(ColumnName(t, column),
                                                                  fields[F::CategorySeparator]);
                },
        },
        {
            .id = CommandId::AddCategory,
            .windowName = "Button9",
            .option = u"--spalte-hinzufuegen"_s,
            .caption = u"Spalte hinzufügen"_s,
            .title = u"Spalte hinzufügen"_s,
            .reads = {F::Category},
            .effect = Effect::FittedColumns,
            .appends = 1,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // No outcome is passed, so outcome.made stays empty and the report words this
                    // command by counting the new columns and their cells.
                    return AddCategoryColumn(t, in.fields[F::Category], in.progress);
                },
        },
        {
            .id = CommandId::ReplaceCategory,
            .windowName = "Button15",
            .option = u"--austauschen"_s,
            .caption = u"austauschen"_s,
            .title = u"austauschen"_s,
            .reads = {F::CategoryColumn, F::Category, F::NewName},
            .effect = Effect::Cells,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // Category is the text to look for and NewName the one that takes its place;
                    // the order of the arguments alone tells them apart.
                    return ReplaceCategoryText(t, in.fields[F::CategoryColumn],
                                               in.fields[F::Category], in.fields[F::NewName],
                                               in.progress);
                },
            .unchanged =
                [](const Grid& t, int column, const FieldTexts& fields) {
                    // Names the text that was looked for, not the new one, since the search is
                    // what found nothing. One arg call for both texts again, as either may hold a
                    // percent sign and a digit.
                    return u"Spalte %1 enthält \"%2\" nicht"_s.arg(ColumnName(t, column),
                                                                   fields[F::Category]);
                },
        },
        {
            .id = CommandId::MapCategories,
            .windowName = "Button20",
            .option = u"--kategorien-zuordnen"_s,
            .caption = u"Kategorien zuordnen …"_s,
            .title = u"Kategorien zuordnen"_s,
            .usage =
                u"die Kategorien der Kategorie-Spalte nach den Einträgen davor "
                "(--zuordnung-eintrag) durch die des Shops ersetzen; ein Eintrag gilt auch für "
                "die Kategorien darunter, der längste passende gewinnt"_s,
            .reads = {F::CategoryColumn},
            .effect = Effect::Cells,
            .marked = Marked::Dialog,
            .entryOption = u"--zuordnung-eintrag"_s,
            .entryValueNames = u"LIEFERANT SHOP"_s,
            .entryUsage = u"ein Eintrag der Zuordnung für das folgende --kategorien-zuordnen: die "
                          "Kategorie des Lieferanten und die des Shops (Ebenen mit \">\")"_s,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // The entries of the mapping come in values, not in a field. outcome carries
                    // the categories without an entry back, which RunCommand moves into
                    // run.unmapped; unmapped goes the other way and brings what the last mapping
                    // left, or null if none ran.
                    return MapCategoryColumn(t, in.fields[F::CategoryColumn], in.values, in.outcome,
                                             in.progress, in.unmapped);
                },
            .unchanged =
                [](const Grid& t, int column, const FieldTexts&) {
                    // CellsReport puts a reason in round brackets after "keine Zelle geändert", so
                    // it has no full stop of its own and need not start with a capital.
                    return u"keine Kategorie der Spalte %1 hat einen Eintrag"_s.arg(
                        ColumnName(t, column));
                },
        },
        {
            .id = CommandId::CleanImages,
            .windowName = "Button10",
            .option = u"--bilder-clean"_s,
            .caption = u"Clean"_s,
            .title = u"Clean Bildspalte"_s,
            .reads = {F::ImageColumn},
            .effect = Effect::Cells,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // The entry sets no unit, so the report counts in its fallback words, Zelle
                    // and Zellen.
                    return CleanImageColumn(t, in.fields[F::ImageColumn], in.progress);
                },
            .unchanged =
                [](const Grid& t, int column, const FieldTexts&) {
                    // Commas are what this command works on, so their absence explains why no cell
                    // changed.
                    return u"Spalte %1 enthält keine Kommas"_s.arg(ColumnName(t, column));
                },
        },
        {
            .id = CommandId::AddImageAddress,
            .windowName = "Button17",
            .option = u"--bildadresse-davor"_s,
            .caption = u"Bildadresse davor"_s,
            .title = u"Bildadresse davor"_s,
            .reads = {F::ImageColumn, F::ImageAddress},
            .effect = Effect::Cells,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    return AddImageAddress(t, in.fields[F::ImageColumn], in.fields[F::ImageAddress],
                                           in.progress);
                },
            .unit = u"Zelle"_s,
            .units = u"Zellen"_s,
            .unchanged = ImagesUnchanged,
        },
        {
            .id = CommandId::CleanPrices,
            .windowName = "Button12",
            .option = u"--preis-clean"_s,
            .caption = u"Clean"_s,
            .title = u"Clean Preisspalte"_s,
            .reads = {F::PriceColumn},
            .effect = Effect::Cells,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // No outcome is handed on, so the report of this command has no list of cells
                    // that are no number, unlike that of "Preis umrechnen".
                    return CleanPriceColumn(t, in.fields[F::PriceColumn], in.progress);
                },
            .unit = u"Preis"_s,
            .units = u"Preise"_s,
            .unchanged = CleanPricesUnchanged,
        },
        {
            .id = CommandId::ConvertPrices,
            .windowName = "Button18",
            .option = u"--preis-umrechnen"_s,
            .caption = u"Preis umrechnen"_s,
            .title = u"Preis umrechnen"_s,
            .reads = {F::PriceColumn, F::PriceDivisor, F::PriceMarkup, F::PriceRounding},
            .effect = Effect::Cells,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // Passes outcome so that the rows whose cell is no number come back in
                    // notNumbers; the report lists them beside the count of changed prices.
                    // Divisor, markup and rounding are texts of one type, so their order has to
                    // match the parameters.
                    return ConvertPriceColumn(t, in.fields[F::PriceColumn],
                                              in.fields[F::PriceDivisor], in.fields[F::PriceMarkup],
                                              in.fields[F::PriceRounding], in.outcome, in.progress);
                },
            .unit = u"Preis"_s,
            .units = u"Preise"_s,
            .unchanged = ConvertPricesUnchanged,
        },
        {
            .id = CommandId::Clone,
            .windowName = "Button13",
            .option = u"--clonen"_s,
            .caption = u"Clonen"_s,
            .title = u"Clonen"_s,
            .reads = {F::CloneColumn},
            .effect = Effect::Columns,
            .appends = 1,
            .marked = Marked::Nothing,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // This entry has Effect::Columns where the other appending commands have
                    // FittedColumns; ReportCommand words both alike, so the report does not show
                    // the difference.
                    return CloneColumn(t, in.fields[F::CloneColumn], in.progress);
                },
        },
        {
            .id = CommandId::Tag,
            .windowName = "Button7",
            .option = u"--tagge"_s,
            .caption = u"Tagge Daten"_s,
            .title = u"Tagge Daten"_s,
            .reads = {F::NameColumn, F::TagMin, F::TagMax},
            .effect = Effect::FittedColumns,
            .appends = 1,
            .marked = Marked::Nothing,
            .notice = u"Verschlagwortung beendet ..."_s,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // The count below needs the finished tag column, so a cancelled run leaves
                    // before it and sets no text in outcome.
                    if (!TagProductNames(t, in.fields[F::NameColumn], in.fields[F::TagMin],
                                         in.fields[F::TagMax], in.ticks, in.progress)) {
                        return false;
                    }
                    // outcome may be null; the count serves the report alone and is skipped then,
                    // while the tags stay in the table.
                    if (in.outcome != nullptr) {
                        // How many rows got a tag: a name of short words gets none.
                        qint64 tagged = 0;
                        // The tags stand in the last column, since tagging appends it. Were
                        // another column appended after it, this index would count the wrong
                        // cells.
                        t.ForEachCell(t.ColCount() - 1, [&tagged](int row, std::string_view cell) {
                            // The header of the new column is not empty as a rule and is no tagged
                            // row, so row 0 is left out, matching the RowCount() - 1 below.
                            tagged += row > 0 && !cell.empty() ? 1 : 0;
                            return true;
                        });
                        // With 101 rows, 80 of them with a tag, this reads "80 von 100 Zeilen mit
                        // Tags". Once made is set, ReportCommand uses it instead of its sentence
                        // about appended columns.
                        in.outcome->made = u"%1 von %2 Zeilen mit Tags"_s.arg(
                            GroupedNumber(tagged), GroupedNumber(t.RowCount() - 1));
                    }
                    return true;
                },
        },
        {
            .id = CommandId::DeleteColumns,
            .windowName = "Button8",
            .option = u"--loesche-spalten"_s,
            .valueNames = u"L[-R]"_s,
            .caption = u"markierte Spalte löschen"_s,
            .title = u"markierte Spalte löschen"_s,
            .usage = u"für die Spalten L bis R"_s,
            .effect = Effect::RemovedColumns,
            .marked = Marked::Columns,
            .change =
                [](Grid& t, const CommandInput& in) {
                    // value(0) gives an empty text for an empty list instead of reading out of
                    // range. ColumnRange throws for a column outside the table and puts the ends
                    // in order, so DeleteColumns gets a checked range with left not above right.
                    const auto [left, right] = ColumnRange(in.values.value(0), t);
                    DeleteColumns(t, left, right);
                    // Deleting takes no progress and cannot be cancelled, so a run that does not
                    // throw counts as completed.
                    return true;
                },
        },
        {
            .id = CommandId::FilterRows,
            .windowName = "Button14",
            .option = u"--filter-zeilen"_s,
            .caption = u"Filter"_s,
            .title = u"Filter"_s,
            .reads = {F::Start, F::End},
            .effect = Effect::Filter,
            .marked = Marked::Nothing,
            .filter = [](const Grid& loaded, Grid& filtered,
                         const CommandInput& in) -> std::optional<int> {
                // Start and End go on as the texts of their fields. loaded is const here: a filter
                // writes to filtered alone.
                if (!FilterRowRange(loaded, filtered, in.fields[F::Start], in.fields[F::End],
                                    in.progress)) {
                    // nullopt, not 0, marks the cancelled run: 0 is a valid result, a filter that
                    // ran to its end and found no row.
                    return std::nullopt;
                }
                // The header row of filtered is not a row found; the report subtracts it in the
                // same way, so both numbers agree.
                return filtered.RowCount() - 1;
            },
        },
        {
            .id = CommandId::FilterByValue,
            .option = u"--filter-wert"_s,
            .valueNames = u"SPALTE TEXT"_s,
            .caption = u"nach markierter Zelle"_s,
            .title = u"nach markierter Zelle"_s,
            .usage = u"als wäre in SPALTE eine Zelle mit TEXT markiert"_s,
            .effect = Effect::Filter,
            .marked = Marked::Cell,
            .filter =
                [](const Grid& loaded, Grid& filtered, const CommandInput& in) {
                    // The first value is the column number, the second the text to compare.
                    // toStdString gives UTF-8, the encoding in which the grid hands out its cells.
                    // FilterByValue returns the count itself, so no header row has to be
                    // subtracted here.
                    return FilterByValue(loaded, filtered, ParseInteger(in.values.value(0)),
                                         in.values.value(1).toStdString(), in.progress);
                },
            .titleCountsFound = true,
        },
        {
            // The window gives a column its role in the list shown before an
            // export for WooCommerce; a file of steps keeps the choice so.
            .id = CommandId::SetRole,
            .option = u"--rolle"_s,
            .valueNames = u"SPALTE ROLLE"_s,
            .caption = u"Rolle"_s,
            .title = u"Rolle für den Export"_s,
            .usage = u"gibt der SPALTE die ROLLE, wie sie die Liste vor dem Export für "
                     "WooCommerce wählt: WooCommerces Spaltenname (\"Regular price\") oder "
                     "die Rolle auf Deutsch (Normalpreis); keine: ohne Rolle"_s,
            .effect = Effect::Roles,
            .marked = Marked::Cell,
            .change =
                [](Grid& t, const CommandInput& in) {
                    (void)ColumnNumber(t, in.values.value(0));
                    // The table stays as it is: the column number is read for its check alone and
                    // the role in the second value is not used here. Effect::Roles gives an empty
                    // report, so such a step prints no line of its own.
                    return true;
                },
        },
        {
            .id = CommandId::Variants,
            .windowName = "Button19",
            .option = u"--varianten"_s,
            .valueNames = u"FORM"_s,
            .caption = u"Varianten"_s,
            .title = u"Varianten"_s,
            .usage = u"macht die Zeilen einer Produktgruppe (gleicher Wert in der "
                     "\"Gruppenspalte\") zu einem Produkt: als-varianten (ein variables Produkt "
                     "mit den Zeilen als Varianten, für Produkte des Shops) oder zusammenfassen "
                     "(eine Zeile mit allen Werten der Attribute und dem niedrigsten Preis, für "
                     "externe Produkte)"_s,
            .reads = {F::GroupColumn},
            .effect = Effect::Rows,
            .appendsFor =
                [](const QStringList& values) {
                    // An unknown or missing form gives an empty optional, which equals no form, so
                    // the answer is 0 and not an error; the error comes when the command runs.
                    // Only als-varianten appends columns, two of them.
                    return VariantFormOfOptionValue(values.value(0)) == VariantForm::AsVariations
                               ? 2
                               : 0;
                },
            .marked = Marked::List,
            .choices = {VariantFormOptionValue(VariantForm::AsVariations),
                        VariantFormOptionValue(VariantForm::Summarised)},
            .choiceCaptions = {u"als Varianten"_s, u"zusammenfassen"_s},
            .change =
                [](Grid& t, const CommandInput& in) {
                    const std::optional<VariantForm> form =
                        VariantFormOfOptionValue(in.values.value(0));
                    // Checked before the table is touched, so a wrong word leaves the rows as they
                    // were. From here on form holds a value and may be dereferenced.
                    if (!form) {
                        throw Error(u"--varianten kennt \"als-varianten\" und \"zusammenfassen\", "
                                    "nicht: %1"_s.arg(in.values.value(0)));
                    }
                    const QString field = in.fields[F::GroupColumn].trimmed();
                    // A field of nothing but spaces counts as empty after trimmed() and lets the
                    // header decide; any other text has to name a column.
                    const int group =
                        field.isEmpty() ? GroupColumnByHeader(t) : ColumnNumber(t, field);
                    // The caller's roles go first, as they may differ from what the headers
                    // suggest. Without them the roles are found from the table as it is now,
                    // before MakeVariants rebuilds its rows.
                    const ColumnRoles roles =
                        in.roles != nullptr ? *in.roles : FindRoles(t, GivenRoles(t.ColCount()));
                    const std::optional<VariantsMade> made =
                        MakeVariants(t, roles, group, *form, in.progress);
                    // An empty result is a cancelled run, so made is dereferenced only below this
                    // point.
                    if (!made) {
                        return false;
                    }
                    if (in.outcome != nullptr) {
                        // Picks Produkt for exactly 1 and Produkte otherwise, 0 included; used for
                        // both counts of the sentence.
                        const auto products = [](int count) -> QString {
                            return GroupedNumber(count) +
                                   (count == 1 ? u" Produkt"_s : u" Produkte"_s);
                        };
                        // ReportCommand has no other words for Effect::Rows than this text. The
                        // form picks the middle part first, and arg then fills in the number of
                        // variants: 3 products, 12 variants and 1 single product give "3 Produkte
                        // mit 12 Varianten, 1 Produkt ohne Varianten".
                        in.outcome->made = products(made->products) +
                                           (*form == VariantForm::AsVariations
                                                ? u" mit %1 Varianten"_s
                                                : u" aus %1 Varianten zusammengefasst"_s)
                                               .arg(GroupedNumber(made->variants)) +
                                           u", "_s + products(made->single) + u" ohne Varianten"_s;
                    }
                    return true;
                },
        },
    };
    return commands;
}

} // namespace

std::span<const Field> Fields()
{
    // A view of the constant table, not a copy; it stays valid while the program runs.
    return kFields;
}

// Looks up a field by position, without a search or a range check. It gives the right entry only
// while kFields is in the order of FieldId and has an entry for every id.
const Field& FieldOf(FieldId id)
{
    return kFields[static_cast<std::size_t>(id)];
}

FieldTexts::FieldTexts()
{
    // Goes through the whole table, so a new FieldTexts has a text set for each field and a
    // command can read its fields even if the caller set none.
    for (const Field& field : kFields) {
        Set(field.id, field.defaultText);
    }
}

std::span<const Command> Commands()
{
    return Table();
}

// Searches by id, so the entries of Table() may stand in any order, unlike the fields. The result
// is dereferenced without a check for the end: an id passed here must have an entry.
const Command& CommandOf(CommandId id)
{
    return *std::ranges::find(Table(), id, &Command::id);
}

// How many columns the command adds to the table, known before it runs. appendsFor goes first, for
// a command where the number depends on its values: "Varianten" gives 2 for als-varianten and 0
// for zusammenfassen. The others answer with their fixed appends.
int AppendedColumns(const Command& command, const QStringList& values)
{
    return command.appendsFor != nullptr ? command.appendsFor(values) : command.appends;
}

// Writes a range in the form ParseColumnRange reads: 4 and 4 give "4", 2 and 5 give "2-5". The
// ends are written in the order given, without sorting them.
QString ColumnRangeText(int left, int right)
{
    return left == right ? QString::number(left) : u"%1-%2"_s.arg(left).arg(right);
}

// Reads "L" or "L-R" into two numbers as written. Neither their order nor the table's size is
// checked here; ColumnRange does both before columns are deleted.
std::pair<int, int> ParseColumnRange(const QString& text)
{
    // The search starts at the second character, so a minus sign in front stays with the first
    // number: "-1" is one number, which ColumnRange then refuses, and not an empty left end with 1
    // on the right.
    const qsizetype dash = text.indexOf(u'-', 1);
    const int left = ParseInteger(dash < 0 ? text : text.left(dash));
    // A text without a dash is a range of one column, with both ends the same. In "2-5" the dash
    // is at 1, so left(1) gives "2" and mid(2) gives "5".
    return {left, dash < 0 ? left : ParseInteger(text.mid(dash + 1))};
}

// The same reading for text that may be no range: the result is empty if either end cannot be
// read. It splits as ParseColumnRange does, and the two have to stay alike, or a text accepted
// here would be read differently there.
std::optional<std::pair<int, int>> TryParseColumnRange(const QString& text)
{
    const qsizetype dash = text.indexOf(u'-', 1);
    const std::optional<int> left = TryParseInteger(dash < 0 ? text : text.left(dash));
    // Without a dash the left result is reused, so a single unreadable number fails the check
    // below on both ends.
    const std::optional<int> right = dash < 0 ? left : TryParseInteger(text.mid(dash + 1));
    if (!left || !right) {
        return std::nullopt;
    }
    // Like ParseColumnRange it keeps the order of the text: "5-2" gives 5 and 2.
    return std::pair{*left, *right};
}

} // namespace tabulon
