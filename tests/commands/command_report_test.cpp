/*
 * Checks the sentence a user reads after a command has run: how many cells, prices or columns
 * changed, or why nothing did. The tests send commands through the same runner as the program,
 * with a small table and the fields that matter, and compare the report's line word for word.
 * Later runs in a test often work on the table an earlier one left, so their order is part of the
 * case. The last test looks at the runner itself, with a filter and with a cancelled run.
 */
#include "commands/command_report.h"
#include "commands/command_run.h"
#include "model/grid.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// The sample's columns as a load numbers them: prices in German form, bare
// image names.
Grid Products(int rows = 3)
{
    // Row 2, for example, is "A2", "2,90", "bild-2.jpg". The price needs a comma and the image no
    // address, so that a first cleaning or prefixing changes each product row.
    std::vector<QStringList> table = {{u"SKU (0)"_s, u"Preis (1)"_s, u"Bilder (2)"_s}};
    for (int r = 1; r <= rows; ++r) {
        table.push_back({u"A%1"_s.arg(r), u"%1,90"_s.arg(r), u"bild-%1.jpg"_s.arg(r)});
    }
    return MakeTable(table);
}

// Runs command `id` of the table on `table` through the runner the window,
// saved steps and the batch share, and answers its report.
CommandReport RunCommand(CommandId id, Grid& table, const FieldTexts& fields)
{
    // The runner wants a second grid for the result of a filter; the column commands run here
    // report on the table itself, so it is dropped afterwards.
    Grid filtered;
    // Qualified because this helper has the same name as the runner it calls. The tick source is a
    // constant 0, which keeps a run independent of the clock.
    const CommandRun run = tabulon::RunCommand(CommandOf(id), table, filtered, fields, {},
                                               [] { return quint32{0}; }, {});
    EXPECT_TRUE(run.completed);
    return run.report;
}

// Sets just the listed fields; the others keep what a new FieldTexts holds. Several tests rely on
// that, such as a price conversion that names a column but no divisor.
FieldTexts With(std::initializer_list<std::pair<FieldId, QString>> values)
{
    FieldTexts fields;
    for (const auto& [id, text] : values) {
        fields.Set(id, text);
    }
    return fields;
}

} // namespace

TEST(CommandReport, ACommandTellsWhatItChanged)
{
    // The four commands below run one after the other on this table, so each starts from the
    // result of the one before.
    Grid g = Products();
    CommandReport report =
        RunCommand(CommandId::CleanPrices, g, With({{FieldId::PriceColumn, u"1"_s}}));
    EXPECT_EQ(report.line, u"Clean Preisspalte: 3 Preise geändert"_s);
    EXPECT_FALSE(report.unchanged);

    report = RunCommand(CommandId::AddImageAddress, g,
                        With({{FieldId::ImageColumn, u"2"_s},
                              {FieldId::ImageAddress, u"https://bilder.lieferant.de/"_s}}));
    EXPECT_EQ(report.line, u"Bildadresse davor: 3 Zellen geändert"_s);

    report = RunCommand(CommandId::AddShopLinks, g, With({}));
    // The cell count includes the header: three products and one header make 4 cells per column.
    EXPECT_EQ(report.line, u"DB erweitern: 2 Spalten angehängt (je 4 Zellen)"_s);
    report = RunCommand(CommandId::Clone, g, With({{FieldId::CloneColumn, u"0"_s}}));
    EXPECT_EQ(report.line, u"Clonen: 1 Spalte angehängt (4 Zellen)"_s);

    // A table with one product checks the singular, "1 Preis" instead of "3 Preise".
    Grid one = Products(1);
    report = RunCommand(CommandId::CleanPrices, one, With({{FieldId::PriceColumn, u"1"_s}}));
    EXPECT_EQ(report.line, u"Clean Preisspalte: 1 Preis geändert"_s);
}

// The command that changes nothing names the column it looked at and why.
TEST(CommandReport, ACommandThatChangedNothingSaysWhy)
{
    // Each command is pointed at column 2, the bare image names, where it finds nothing to do. The
    // entries pair up by index with the texts in expected, so a new one must go into both lists at
    // the same place.
    const std::pair<CommandId, FieldTexts> runs[] = {
        {CommandId::CleanPrices, With({{FieldId::PriceColumn, u"2"_s}})},
        {CommandId::ConvertPrices, With({{FieldId::PriceColumn, u"2"_s}})},
        {CommandId::CleanImages, With({{FieldId::ImageColumn, u"2"_s}})},
        {CommandId::ConvertCategories, With({{FieldId::CategoryColumn, u"2"_s}})},
        {CommandId::ReplaceCategory, With({{FieldId::CategoryColumn, u"2"_s}})},
    };
    // The column is named "Bilder", without the " (2)" that the header cell carries. The texts
    // \">\" and \"Kategorien\" are the values of fields that the runs above leave unset.
    const QString expected[] = {
        u"Clean Preisspalte: keine Zelle geändert (Spalte \"Bilder\" enthält keine Preise)."_s,
        u"Preis umrechnen: keine Zelle geändert (Spalte \"Bilder\" enthält keine Zahlen)."_s,
        u"Clean Bildspalte: keine Zelle geändert (Spalte \"Bilder\" enthält keine Kommas)."_s,
        u"Konvertiere: keine Zelle geändert (Spalte \"Bilder\" enthält kein \">\")."_s,
        u"austauschen: keine Zelle geändert (Spalte \"Bilder\" enthält \"Kategorien\" nicht)."_s,
    };
    for (std::size_t k = 0; k < std::size(runs); ++k) {
        // A fresh table for each command keeps one run from affecting the next.
        Grid g = Products();
        const CommandReport report = RunCommand(runs[k].first, g, runs[k].second);
        EXPECT_EQ(report.line, expected[k]);
        EXPECT_TRUE(report.unchanged);
    }

    // Prices already cleaned, images already with their address.
    Grid g = Products();
    const FieldTexts prices = With({{FieldId::PriceColumn, u"1"_s}});
    (void)RunCommand(CommandId::CleanPrices, g, prices);
    // The call before has already turned "1,90" into "1.90", so the second run finds no comma and
    // no thousands point.
    EXPECT_EQ(RunCommand(CommandId::CleanPrices, g, prices).line,
              u"Clean Preisspalte: keine Zelle geändert (Spalte \"Preis\" enthält keine Preise "
              "mit Komma oder Tausenderpunkt)."_s);
    // With no divisor or mark-up set, "1.90" converts to "1.90". This holds because the prices
    // were cleaned first; "1,90" would change its spelling and count as changed.
    EXPECT_EQ(RunCommand(CommandId::ConvertPrices, g, prices).line,
              u"Preis umrechnen: keine Zelle geändert (Spalte \"Preis\": jeder Preis bleibt bei "
              "diesen Werten gleich)."_s);
    const FieldTexts images = With({{FieldId::ImageColumn, u"2"_s},
                                    {FieldId::ImageAddress, u"https://bilder.lieferant.de"_s}});
    (void)RunCommand(CommandId::AddImageAddress, g, images);
    // The first run gave each image its address, so the second one has nothing left to prefix.
    EXPECT_EQ(RunCommand(CommandId::AddImageAddress, g, images).line,
              u"Bildadresse davor: keine Zelle geändert (Spalte \"Bilder\": jedes Bild hat schon "
              "eine Adresse mit http:// oder https://)."_s);
}

TEST(CommandReport, CellsThatAreNoNumberAreNamedByRow)
{
    // Twelve rows without a number are two more than the report lists, which brings out the
    // shortened form.
    std::vector<QStringList> table = {{u"SKU (0)"_s, u"Preis in ct (1)"_s}};
    for (int r = 1; r <= 14; ++r) {
        // Rows 1 and 14 hold a price; 2 to 13 none.
        table.push_back({u"A%1"_s.arg(r), r == 1 || r == 14 ? u"599"_s : u"auf Anfrage"_s});
    }
    Grid g = MakeTable(table);
    const FieldTexts fields =
        With({{FieldId::PriceColumn, u"1"_s}, {FieldId::PriceDivisor, u"100"_s}});
    // The first ten rows are named, 2 to 11, and the other two, 12 and 13, are just counted. Row
    // numbers take the header as row 0.
    EXPECT_EQ(RunCommand(CommandId::ConvertPrices, g, fields).line,
              u"Preis umrechnen: 2 Preise geändert; 12 Zellen sind keine Zahl: Zeile 2, 3, 4, 5, "
              "6, 7, 8, 9, 10, 11 und 2 weitere"_s);
    // Divided by 1, the two prices stay: nothing changed, and the cells
    // that are no number are still named.
    const CommandReport again =
        RunCommand(CommandId::ConvertPrices, g, With({{FieldId::PriceColumn, u"1"_s}}));
    // The first run left "5.99" in rows 1 and 14, which already has two decimal places, so
    // dividing by 1 gives the same text. Cells that are no number do not count as a change.
    EXPECT_TRUE(again.unchanged);
    EXPECT_EQ(again.line,
              u"Preis umrechnen: keine Zelle geändert (Spalte \"Preis in ct\": jeder Preis bleibt "
              "bei diesen Werten gleich); 12 Zellen sind keine Zahl: Zeile 2, 3, 4, 5, 6, 7, 8, 9, "
              "10, 11 und 2 weitere."_s);

    // One price and one other text check both singular forms, "1 Preis" and "1 Zelle ist".
    Grid one = MakeTable({{u"Preis (0)"_s}, {u"599"_s}, {u"frei"_s}});
    EXPECT_EQ(RunCommand(CommandId::ConvertPrices, one,
                         With({{FieldId::PriceColumn, u"0"_s}, {FieldId::PriceDivisor, u"100"_s}}))
                  .line,
              u"Preis umrechnen: 1 Preis geändert; 1 Zelle ist keine Zahl: Zeile 2"_s);
}

namespace {

// The runner the window, saved steps and the batch share: a filter makes the
// filtered table and tells the rows it found; a cancelled run is no run.
TEST(CommandRun, AFilterFindsRowsAndACancelIsNoRun)
{
    Grid table = Products(5);
    Grid filtered;
    // The full list of arguments selects the runner here, not the helper with three parameters
    // above.
    const CommandRun run = RunCommand(CommandOf(CommandId::FilterRows), table, filtered,
                                      With({{FieldId::Start, u"2"_s}, {FieldId::End, u"5"_s}}), {},
                                      [] { return quint32{0}; }, {});
    ASSERT_TRUE(run.completed);
    // Start is included and End is not: from 2 to 5 gives rows 2, 3 and 4.
    EXPECT_EQ(run.found, 3);
    EXPECT_EQ(filtered.RowCount(), 4); // the header and rows 2 to 4
    // Row 0 of the filtered table is the header, so the first row found, "A2", stands in row 1.
    EXPECT_EQ(filtered.Cells(0, 1), u"A2"_s);
    EXPECT_EQ(run.report.line, u"Filter: 3 Zeilen in \"gefilterte Daten\""_s);

    // The progress callback answers false at its first call, which cancels the run.
    const CommandRun cancelled = RunCommand(
        CommandOf(CommandId::CleanPrices), table, filtered, With({{FieldId::PriceColumn, u"1"_s}}),
        {}, [] { return quint32{0}; }, [](qint64, qint64) { return false; });
    EXPECT_FALSE(cancelled.completed);
    // A cancelled run carries no report text, so a caller must look at completed before it shows
    // the line.
    EXPECT_TRUE(cancelled.report.line.isEmpty());
}

} // namespace
