/*
 * Tests the command table first as data, then by running entries. The data tests walk the fields
 * and commands for lookups, name clashes and default texts. The others go through RunEntry, which
 * gives one result type to entries that change the loaded grid in place and to those that write
 * rows into a second grid. Input grids are copied beforehand where a test must show that a command
 * left them alone.
 */
#include "commands/command_table.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QSet>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// A change that returns true gives 0, one that returns false gives nullopt, and a filter's own
// answer is passed on. Looking at `change` alone is enough because an entry has exactly one of the
// two pointers, which the first test checks.
std::optional<int> RunEntry(CommandId id, Grid& loaded, Grid& filtered, const QStringList& values,
                            const FieldTexts& fields = {})
{
    const Command& command = CommandOf(id);
    const CommandInput input{fields, values, [] { return quint32{0}; }, {}};
    if (command.change != nullptr) {
        return command.change(loaded, input) ? std::optional<int>(0) : std::nullopt;
    }
    return command.filter(loaded, filtered, input);
}

} // namespace

// Every entry is found under its own id, runs exactly one kind of work, and
// no two options or window names collide (the window finds its controls by
// these names, the batch its options).
TEST(CommandTable, EntriesAreFoundByTheirIdsAndNamesAreUnique)
{
    QSet<QString> options;
    QSet<QString> windowNames;
    for (const Field& field : Fields()) {
        EXPECT_EQ(&FieldOf(field.id), &field);
        options.insert(field.option);
        windowNames.insert(QString::fromLatin1(field.windowName));
    }
    for (const Command& command : Commands()) {
        EXPECT_EQ(&CommandOf(command.id), &command);
        // Both sides ask "is it missing?", so two set pointers (false, false) fail just as two
        // null ones (true, true) do.
        EXPECT_NE(command.change == nullptr, command.filter == nullptr)
            << command.title.toStdString();
        EXPECT_EQ(command.effect == Effect::Filter, command.filter != nullptr)
            << command.title.toStdString();
        options.insert(command.option);
        if (command.windowName != nullptr) {
            windowNames.insert(QString::fromLatin1(command.windowName));
        }
    }
    // A set drops duplicates, so the sum is reached only if no option repeats, not even between a
    // field and a command.
    EXPECT_EQ(options.size(), static_cast<qsizetype>(Fields().size() + Commands().size()));
    // Commands without a button are reached from a menu or a dialog.
    const auto buttons = std::ranges::count_if(
        Commands(), [](const Command& command) { return command.windowName != nullptr; });
    EXPECT_EQ(windowNames.size(), static_cast<qsizetype>(Fields().size() + buttons));
}

TEST(CommandTable, FieldTextsStartAtTheWindowsDefaults)
{
    const FieldTexts texts;
    EXPECT_EQ(texts[FieldId::BuyButton], u"Zum Shop"_s);
    EXPECT_EQ(texts[FieldId::CategoryColumn], u"3"_s);
    // Qt's == treats a null and an empty QString as equal, so either passes.
    EXPECT_EQ(texts[FieldId::Start], QString());
}

TEST(CommandTable, DeleteColumnsTakesOneColumnOrARangeInTheTable)
{
    const Grid table =
        MakeTable({{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"1"_s, u"2"_s, u"3"_s, u"4"_s}});
    struct Case {
        QString values;
        QStringList header; // empty: fails with `message`
        QString message;
    };
    // Columns count from 0 and a range includes both ends, in either order: "1-2" and "2-1" both
    // remove b and c. With four columns the last index is 3, so "4" fails; the number in the
    // message is the index asked for, not the limit.
    const std::vector<Case> cases = {
        {u"1"_s, {u"a"_s, u"c"_s, u"d"_s}, {}},
        {u"1-2"_s, {u"a"_s, u"d"_s}, {}},
        {u"2-1"_s, {u"a"_s, u"d"_s}, {}},
        {u"4"_s, {}, u"Listenindex überschreitet das Maximum (4)"_s},
        {u"0-9"_s, {}, u"Listenindex überschreitet das Maximum (9)"_s},
        {u"x"_s, {}, u"''x'' ist kein gültiger Integer-Wert"_s},
    };
    for (const Case& c : cases) {
        Grid loaded = table;
        Grid filtered;
        if (c.header.isEmpty()) {
            try {
                (void)RunEntry(CommandId::DeleteColumns, loaded, filtered, {c.values});
                ADD_FAILURE() << c.values.toStdString() << " did not fail";
            } catch (const Error& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            // "0-9" starts at a valid column, yet nothing may be deleted before the whole range is
            // checked.
            EXPECT_EQ(TableTexts(loaded), TableTexts(table)) << c.values.toStdString();
        } else {
            ASSERT_EQ(RunEntry(CommandId::DeleteColumns, loaded, filtered, {c.values}), 0);
            EXPECT_EQ(RowTexts(loaded, 0), c.header) << c.values.toStdString();
        }
    }
}

TEST(CommandTable, FiltersReadTheLoadedDataAndAnswerTheRowsFound)
{
    Grid loaded = MakeTable({{u"Name"_s, u"Marke"_s},
                             {u"Jacke"_s, u"Fjell"_s},
                             {u"Hose"_s, u"Berg"_s},
                             {u"Mütze"_s, u"Fjell"_s}});
    const Grid before = loaded;
    Grid filtered;
    // The answer counts the data rows found; the header is copied as well, so the grid has three
    // rows.
    EXPECT_EQ(RunEntry(CommandId::FilterByValue, loaded, filtered, {u"1"_s, u"Fjell"_s}), 2);
    EXPECT_EQ(TableTexts(filtered),
              (std::vector<QStringList>{
                  {u"Name"_s, u"Marke"_s}, {u"Jacke"_s, u"Fjell"_s}, {u"Mütze"_s, u"Fjell"_s}}));
    FieldTexts range;
    range.Set(FieldId::Start, u"2"_s);
    range.Set(FieldId::End, u"9"_s);
    // Rows 2 to 9 of a grid whose last row is 3 give rows 2 and 3: an end past the table is cut
    // off. Hose in row 1 also shows that the earlier result was replaced.
    EXPECT_EQ(RunEntry(CommandId::FilterRows, loaded, filtered, {}, range), 2);
    EXPECT_EQ(RowTexts(filtered, 1), (QStringList{u"Hose"_s, u"Berg"_s}));
    EXPECT_EQ(TableTexts(loaded), TableTexts(before));
}
