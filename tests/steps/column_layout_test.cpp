#include "commands/command_table.h"
#include "model/error.h"
#include "model/grid.h"
#include "qt_print.h"
#include "steps/column_layout.h"
#include "steps/command_line.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// A loaded table: each header with the number the load gives it.
Grid Loaded(const QStringList& headers)
{
    Grid table(static_cast<int>(headers.size()), 2);
    for (int c = 0; c < table.ColCount(); ++c) {
        table.SetCells(c, 0, u"%1 (%2)"_s.arg(headers[c]).arg(c));
    }
    return table;
}

// Step `number` of the file "lieferant.schritte", written on line `line`.
Step StepOfFile(CommandId id, int number, int line)
{
    return {nullptr, &CommandOf(id), {}, u"lieferant.schritte"_s, line, number};
}

QString FindError(const ColumnLayout& layout, const QString& value, const Step& step)
{
    try {
        (void)layout.Find(value, step, u"/feeds/lieferant.csv"_s);
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

// The window's recording names each column by its header, or by the step
// that appended it, as the columns move under deletes and appends.
TEST(ColumnLayout, NamesFollowDeletesAndAppends)
{
    ColumnLayout layout(Loaded({u"Nr"_s, u"Name"_s, u"Preis"_s, u"@Aktion"_s}));
    EXPECT_EQ(layout.Name(u"2"_s), u"2=Preis"_s);
    EXPECT_EQ(layout.Name(u"3"_s), u"3=@@Aktion"_s); // a header that starts with @

    layout.Ran(CommandOf(CommandId::DeleteColumns), {u"0-1"_s}, {}, 1);
    EXPECT_EQ(layout.Name(u"0"_s), u"0=Preis"_s);
    EXPECT_EQ(layout.Name(u"1"_s), u"1=@@Aktion"_s);

    layout.Ran(CommandOf(CommandId::AddShopLinks), {}, {}, 2); // appends two columns
    layout.Ran(CommandOf(CommandId::Tag), {}, {}, 3);
    EXPECT_EQ(layout.Name(u"2"_s), u"2=@2"_s);
    EXPECT_EQ(layout.Name(u"3"_s), u"3=@2.2"_s);
    EXPECT_EQ(layout.Name(u"4"_s), u"4=@3"_s);
    // What names no column stays as typed: it fails again where it failed.
    EXPECT_EQ(layout.Name(u"5"_s), u"5"_s);
    EXPECT_EQ(layout.Name(u"x"_s), u"x"_s);

    // As the table does, a delete keeps the last column; a range that is no
    // range deletes nothing (the command fails on it).
    layout.Ran(CommandOf(CommandId::DeleteColumns), {u"0-9"_s}, {}, 4);
    EXPECT_EQ(layout.Name(u"0"_s), u"0=@3"_s);
    layout.Ran(CommandOf(CommandId::DeleteColumns), {u"a-b"_s}, {}, 5);
    EXPECT_EQ(layout.Name(u"0"_s), u"0=@3"_s);
}

// A run of saved steps finds each column where the next feed has it.
TEST(ColumnLayout, FindsColumnsInTheNextFeed)
{
    // The supplier put a column in front and doubled "Bild".
    ColumnLayout layout(
        Loaded({u"Neu"_s, u"Nr"_s, u"Name"_s, u"Preis"_s, u"Bild"_s, u"Bild"_s, u"@Aktion"_s}));
    const Step step = StepOfFile(CommandId::CleanPrices, 2, 7);
    EXPECT_EQ(layout.Find(u"2=Preis"_s, step, {}), u"3"_s); // moved
    EXPECT_EQ(layout.Find(u"2=Name"_s, step, {}), u"2"_s);  // where it was recorded
    EXPECT_EQ(layout.Find(u"4=Bild"_s, step, {}), u"4"_s);  // twice, but at its number
    EXPECT_EQ(layout.Find(u"9=@@Aktion"_s, step, {}), u"6"_s);
    EXPECT_EQ(layout.Find(u"12"_s, step, {}), u"12"_s); // a plain number as typed

    EXPECT_EQ(FindError(layout, u"3=Bild"_s, step),
              u"Spalte \"Bild\" steht mehrmals in lieferant.csv (Schritt 2, Zeile 7)"_s);
    EXPECT_EQ(FindError(layout, u"3=EAN"_s, step),
              u"Spalte \"EAN\" fehlt in lieferant.csv (Schritt 2, Zeile 7)"_s);
    // On the command line a step is named by its option.
    const Step typed{nullptr, &CommandOf(CommandId::CleanPrices), {}, {}, 0, 0};
    EXPECT_EQ(FindError(layout, u"3=EAN"_s, typed),
              u"Spalte \"EAN\" fehlt in lieferant.csv (--preis-clean)"_s);
}

// "@K" names the column step K of the same file appended, for as long as it
// stands.
TEST(ColumnLayout, FindsTheColumnAnEarlierStepAppended)
{
    ColumnLayout layout(Loaded({u"Nr"_s, u"Name"_s}));
    layout.Ran(CommandOf(CommandId::AddShopLinks), {}, u"lieferant.schritte"_s, 1);
    layout.Ran(CommandOf(CommandId::Tag), {}, u"lieferant.schritte"_s, 2);
    layout.Ran(CommandOf(CommandId::Clone), {}, u"andere.schritte"_s, 1);
    const Step step = StepOfFile(CommandId::DeleteColumns, 3, 12);
    EXPECT_EQ(layout.Find(u"3=@1.2"_s, step, {}), u"3"_s);
    EXPECT_EQ(layout.Find(u"9=@2"_s, step, {}), u"4"_s);

    layout.Ran(CommandOf(CommandId::DeleteColumns), {u"4"_s}, u"lieferant.schritte"_s, 3);
    EXPECT_EQ(FindError(layout, u"4=@2"_s, step),
              u"Arbeitsschritte lieferant.schritte, Zeile 12: Die Spalte aus Schritt 2 gibt es "
              "nicht mehr."_s);
    // The clone's column belongs to the other file.
    EXPECT_EQ(layout.Find(u"5=@1"_s,
                          {nullptr, &CommandOf(CommandId::Tag), {}, u"andere.schritte"_s, 2, 2},
                          {}),
              u"4"_s);
}

} // namespace
