#include "commands/command_table.h"
#include "model/grid.h"
#include "qt_print.h"
#include "steps/step_recorder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

Grid Loaded()
{
    const QStringList headers = {u"Nr"_s, u"Name"_s, u"Kategorie"_s, u"Preis"_s, u"Bild"_s};
    Grid table(static_cast<int>(headers.size()), 3);
    for (int c = 0; c < table.ColCount(); ++c) {
        table.SetCells(c, 0, u"%1 (%2)"_s.arg(headers[c]).arg(c));
    }
    return table;
}

// The steps' lines after the comment block the file starts with.
QStringList StepLines(const QString& fileText)
{
    QStringList lines;
    for (const QString& line : fileText.split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u'#')) {
            lines += line;
        }
    }
    return lines;
}

// Each command is recorded with the fields it read, its columns named by
// header or by the command that appended them; a delete of several columns
// is one line a column, so that the next feed's columns between them do not
// matter.
TEST(StepRecorder, RecordsCommandsWithTheirColumnsByHeader)
{
    StepRecorder steps;
    steps.Start(u"/feeds/lieferant.csv"_s, ReadAs::Utf8, Loaded());
    FieldTexts fields;
    fields.Set(FieldId::PriceColumn, u"3"_s);
    steps.CommandDone(CommandOf(CommandId::CleanPrices), fields, {});
    steps.CommandDone(CommandOf(CommandId::AddShopLinks), fields, {}); // appends two
    steps.CommandDone(CommandOf(CommandId::DeleteColumns), fields, {u"1-2"_s});
    steps.CommandDone(CommandOf(CommandId::FilterByValue), fields, {u"3"_s, u"Zum Shop"_s});
    steps.NotSaved(u"Zelle bearbeiten"_s, u"gilt für eine Zeile dieser Datei"_s);

    ASSERT_EQ(steps.Steps().size(), 5u);
    EXPECT_EQ(steps.Steps()[4].whyNot, u"gilt für eine Zeile dieser Datei"_s);
    EXPECT_TRUE(steps.Steps()[4].lines.isEmpty());
    ExportSettings shape;
    shape.split = true;
    shape.splitLines = SplitLines::Of(u"1500"_s);
    shape.filtered = true;
    shape.importer = Importer::WooCommerce;
    shape.onlyChanges = true;
    shape.keyColumn = u"0"_s;
    const QString text =
        steps.FileText(u"Tabulonconverter"_s, u"/steps/nacht.schritte"_s, u"17.12.2026"_s, shape);
    // The feed as the system writes a path (backslashes on Windows).
    EXPECT_TRUE(text.startsWith(u"# Arbeitsschritte des Tabulonconverter\n# aufgenommen auf "_s +
                                QDir::toNativeSeparators(u"/feeds/lieferant.csv"_s) +
                                u" am 17.12.2026\n"_s))
        << text.toStdString();
    EXPECT_EQ(StepLines(text), (QStringList{
                                   u"--utf8"_s,
                                   u"--preisspalte 3=Preis"_s,
                                   u"--preis-clean"_s,
                                   u"--kaufbutton \"Zum Shop\""_s,
                                   u"--db-erweitern"_s,
                                   u"--loesche-spalten 1=Name"_s,
                                   u"--loesche-spalten 1=Kategorie"_s,
                                   u"--filter-wert 3=@2 \"Zum Shop\""_s,
                                   u"--teilen 1500"_s,
                                   u"--export-gefiltert"_s,
                                   u"--export-fuer woocommerce"_s,
                                   u"--nur-aenderungen"_s,
                                   u"--schluessel 0=Nr"_s,
                               }));
}

// The random source of "Tagge Daten" is saved only once a command drew from
// it: its first tick, so that the batch draws the same tags.
TEST(StepRecorder, SavesTheRandomSourceOnceItWasUsed)
{
    StepRecorder steps;
    steps.Start(u"/feeds/lieferant.csv"_s, ReadAs::Automatic, Loaded());
    const TickSource clock = [] { return 4711u; };
    EXPECT_EQ(steps.NextTick(clock), 4711u);
    const QString unused = steps.FileText(u"T"_s, u"s.schritte"_s, u"heute"_s, {});
    EXPECT_EQ(StepLines(unused), QStringList());

    steps.TicksUsedUpTo(4714);
    EXPECT_EQ(steps.NextTick([] { return 1u; }), 4714u); // counts on from where it stopped
    steps.CommandDone(CommandOf(CommandId::Tag), FieldTexts(), {});
    const QString used = steps.FileText(u"T"_s, u"s.schritte"_s, u"heute"_s, {});
    EXPECT_EQ(StepLines(used), (QStringList{u"--zufall 4711"_s, u"--produktname-spalte 1=Name"_s,
                                            u"--tag-min 5"_s, u"--tag-max 10"_s, u"--tagge"_s}));
}

// The roles the commands give follow the columns as the recorder sees them;
// a filter hands the loaded data's roles to the filtered data.
TEST(StepRecorder, TheRolesFollowTheRecordedCommands)
{
    StepRecorder steps;
    steps.Start(u"/feeds/lieferant.csv"_s, ReadAs::Automatic, Loaded());
    FieldTexts fields;
    fields.Set(FieldId::PriceColumn, u"3"_s);
    steps.CommandDone(CommandOf(CommandId::CleanPrices), fields, {});
    steps.CommandDone(CommandOf(CommandId::DeleteColumns), fields, {u"0-1"_s});
    steps.CommandDone(CommandOf(CommandId::AddShopLinks), fields, {});
    const GivenRoles& loaded = steps.Roles().loaded;
    ASSERT_EQ(loaded.ColumnCount(), 5);
    EXPECT_EQ(loaded.CommandRole(1), Role::RegularPrice); // "Preis", two columns to the left
    EXPECT_EQ(loaded.CommandRole(3), Role::Type);
    EXPECT_EQ(loaded.CommandRole(4), Role::ButtonText);
    EXPECT_EQ(steps.Roles().filtered.ColumnCount(), 0);

    steps.CommandDone(CommandOf(CommandId::FilterRows), fields, {});
    EXPECT_EQ(steps.Roles().filtered, loaded);
}

} // namespace
