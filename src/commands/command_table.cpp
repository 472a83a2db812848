#include "commands/command_table.h"

#include "filters/row_filters.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/text_ops.h"
#include "tools/column_tools.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

const std::array<Field, kFieldCount> kFields = {{
    {FieldId::BuyButton, "Edit3", u"--kaufbutton"_s, u"TEXT"_s, u"Zum Shop"_s, u"Kaufbutton-Text"_s,
     u"Kaufbutton-Text"_s},
    {FieldId::NameColumn, "Edit7", u"--produktname-spalte"_s, u"N"_s, u"1"_s,
     u"Produktname - Spalte"_s, u"Produktname - Spalte"_s},
    {FieldId::TagMin, "Edit31", u"--tag-min"_s, u"N"_s, u"5"_s, u"Zeichen von"_s,
     u"Tag-Länge: Zeichen von"_s},
    {FieldId::TagMax, "Edit42", u"--tag-max"_s, u"N"_s, u"10"_s, u"Zeichen bis"_s,
     u"Tag-Länge: Zeichen bis"_s},
    {FieldId::CategoryColumn, "Edit4", u"--kategorie-spalte"_s, u"N"_s, u"3"_s,
     u"Kategorie-Spalte"_s, u"Kategorie-Spalte"_s},
    {FieldId::CategorySeparator, "Edit5", u"--trennzeichen"_s, u"TEXT"_s, u">"_s,
     u"Kategorie-Trennzeichen"_s, u"Kategorie-Trennzeichen"_s},
    {FieldId::Category, "Edit8", u"--kategorie"_s, u"TEXT"_s, u"Kategorien"_s, u"Kategorie"_s,
     u"Kategorie"_s},
    {FieldId::NewName, "Edit12", u"--neue-bezeichnung"_s, u"TEXT"_s, u"neue Bezeichnung"_s,
     u"neue Bezeichnung"_s, u"neue Bezeichnung"_s},
    // The batch's --teilen also ticks "teile die Daten bei:".
    {FieldId::SplitLines, "Edit6", u"--teilen"_s, u"N"_s, u"1500"_s, u"Zeilen je Datei"_s,
     u"\"teile die Daten bei:\" mit N Zeilen je Datei"_s},
    {FieldId::ImageColumn, "Edit9", u"--bildspalte"_s, u"N"_s, u"5"_s, u"Bildspalte"_s,
     u"Bildspalte"_s},
    {FieldId::PriceColumn, "Edit10", u"--preisspalte"_s, u"N"_s, u"5"_s, u"Preisspalte"_s,
     u"Preisspalte"_s},
    {FieldId::CloneColumn, "Edit11", u"--clone-spalte"_s, u"N"_s, u"5"_s, u"Spalte"_s,
     u"Spalte zum Clonen"_s},
    {FieldId::Start, "Start", u"--start"_s, u"N"_s, QString(), u"Zeile - Beginn"_s,
     u"Zeile - Beginn"_s},
    {FieldId::End, "Schluss", u"--schluss"_s, u"N"_s, QString(), u"Zeile - Ende"_s,
     u"Zeile - Ende"_s},
}};

// "L" or "L-R": the columns from L to R, both in the table.
std::pair<int, int> ColumnRange(const QString& text, const Grid& table)
{
    const qsizetype dash = text.indexOf(u'-', 1);
    const int left = ParseInteger(dash < 0 ? text : text.left(dash));
    const int right = dash < 0 ? left : ParseInteger(text.mid(dash + 1));
    for (const int column : {left, right}) {
        if (column < 0 || column >= table.ColCount()) {
            throw ListIndexError(column);
        }
    }
    return {std::min(left, right), std::max(left, right)};
}

const std::vector<Command>& Table()
{
    using F = FieldId;
    static const std::vector<Command> commands = {
        {CommandId::AddShopLinks,
         "Button2",
         u"--db-erweitern"_s,
         {},
         u"DB erweitern"_s,
         u"DB erweitern"_s,
         {},
         {F::BuyButton},
         Effect::FittedColumns,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return AddShopLinkColumns(t, in.fields[F::BuyButton], in.progress);
         }},
        {CommandId::ConvertCategories,
         "Button3",
         u"--konvertiere"_s,
         {},
         u"Konvertiere"_s,
         u"Konvertiere"_s,
         {},
         {F::CategoryColumn, F::CategorySeparator},
         Effect::Cells,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return ConvertCategoryPaths(t, in.fields[F::CategoryColumn],
                                         in.fields[F::CategorySeparator], in.progress);
         }},
        {CommandId::AddCategory,
         "Button9",
         u"--spalte-hinzufuegen"_s,
         {},
         u"Spalte hinzufügen"_s,
         u"Spalte hinzufügen"_s,
         {},
         {F::Category},
         Effect::FittedColumns,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return AddCategoryColumn(t, in.fields[F::Category], in.progress);
         }},
        {CommandId::ReplaceCategory,
         "Button15",
         u"--austauschen"_s,
         {},
         u"austauschen"_s,
         u"austauschen"_s,
         {},
         {F::CategoryColumn, F::Category, F::NewName},
         Effect::Cells,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return ReplaceCategoryText(t, in.fields[F::CategoryColumn], in.fields[F::Category],
                                        in.fields[F::NewName], in.progress);
         }},
        {CommandId::CleanImages,
         "Button10",
         u"--bilder-clean"_s,
         {},
         u"Clean"_s,
         u"Clean Bildspalte"_s,
         {},
         {F::ImageColumn},
         Effect::Cells,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return CleanImageColumn(t, in.fields[F::ImageColumn], in.progress);
         }},
        {CommandId::CleanPrices,
         "Button12",
         u"--preis-clean"_s,
         {},
         u"Clean"_s,
         u"Clean Preisspalte"_s,
         {},
         {F::PriceColumn},
         Effect::Cells,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return CleanPriceColumn(t, in.fields[F::PriceColumn], in.progress);
         }},
        {CommandId::Clone,
         "Button13",
         u"--clonen"_s,
         {},
         u"Clonen"_s,
         u"Clonen"_s,
         {},
         {F::CloneColumn},
         Effect::Columns,
         Marked::Nothing,
         {},
         [](Grid& t, const CommandInput& in) {
             return CloneColumn(t, in.fields[F::CloneColumn], in.progress);
         }},
        {CommandId::Tag,
         "Button7",
         u"--tagge"_s,
         {},
         u"Tagge Daten"_s,
         u"Tagge Daten"_s,
         {},
         {F::NameColumn, F::TagMin, F::TagMax},
         Effect::FittedColumns,
         Marked::Nothing,
         u"Verschlagwortung beendet ..."_s,
         [](Grid& t, const CommandInput& in) {
             return TagProductNames(t, in.fields[F::NameColumn], in.fields[F::TagMin],
                                    in.fields[F::TagMax], in.ticks, in.progress);
         }},
        {CommandId::DeleteColumns,
         "Button8",
         u"--loesche-spalten"_s,
         u"L[-R]"_s,
         u"markierte Spalte löschen"_s,
         u"markierte Spalte löschen"_s,
         u"für die Spalten L bis R"_s,
         {},
         Effect::RemovedColumns,
         Marked::Columns,
         {},
         [](Grid& t, const CommandInput& in) {
             const auto [left, right] = ColumnRange(in.values.value(0), t);
             DeleteColumns(t, left, right);
             return true;
         }},
        {CommandId::FilterRows,
         "Button14",
         u"--filter-zeilen"_s,
         {},
         u"Filter"_s,
         u"Filter"_s,
         {},
         {F::Start, F::End},
         Effect::Filter,
         Marked::Nothing,
         {},
         nullptr,
         [](const Grid& loaded, Grid& filtered, const CommandInput& in) -> std::optional<int> {
             if (!FilterRowRange(loaded, filtered, in.fields[F::Start], in.fields[F::End],
                                 in.progress)) {
                 return std::nullopt;
             }
             return filtered.RowCount() - 1;
         }},
        {CommandId::FilterByValue,
         nullptr,
         u"--filter-wert"_s,
         u"SPALTE TEXT"_s,
         u"nach markierter Zelle"_s,
         u"nach markierter Zelle"_s,
         u"als wäre in SPALTE eine Zelle mit TEXT markiert"_s,
         {},
         Effect::Filter,
         Marked::Cell,
         {},
         nullptr,
         [](const Grid& loaded, Grid& filtered, const CommandInput& in) {
             return FilterByValue(loaded, filtered, ParseInteger(in.values.value(0)),
                                  in.values.value(1).toStdString(), in.progress);
         },
         true},
    };
    return commands;
}

} // namespace

std::span<const Field> Fields()
{
    return kFields;
}

const Field& FieldOf(FieldId id)
{
    return kFields[static_cast<std::size_t>(id)];
}

FieldTexts::FieldTexts()
{
    for (const Field& field : kFields) {
        Set(field.id, field.defaultText);
    }
}

std::span<const Command> Commands()
{
    return Table();
}

const Command& CommandOf(CommandId id)
{
    return Table()[static_cast<std::size_t>(id)];
}

QString ColumnRangeText(int left, int right)
{
    return left == right ? QString::number(left) : u"%1-%2"_s.arg(left).arg(right);
}

} // namespace tabulon
