/*
 * Runs the commands that work on a column of a loaded table and pins down what they leave in the
 * cells. A test builds a small Grid in memory, calls a command with its fields as texts, column
 * numbers included, and reads a column or row back as a list. Two tests cover rules that several
 * commands share: a wrong field throws Error before a cell changes, and a callback that answers
 * false ends the run with the table as before. Most tag tests replace the clock with a fixed tick
 * source, so that their draws repeat.
 */
#include "columns/column_tools.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// Reads from row 0, so an expected list starts with the header text and has one entry per row of
// the grid, four for Products().
QStringList Column(const Grid& g, int c)
{
    QStringList texts;
    for (int r = 0; r < g.RowCount(); ++r) {
        texts.append(g.Cells(c, r));
    }
    return texts;
}

// The loaded list the commands work on: header numbered as a load leaves it.
Grid Products()
{
    // The rows hold the awkward cases on purpose: an empty SKU, name, category and image cell, a
    // price with a thousands point, one already in dot-decimal form, and category words in
    // differing case.
    return MakeTable({
        {u"SKU (0)"_s, u"Name (1)"_s, u"Preis (2)"_s, u"Kategorie (3)"_s, u"Bilder (4)"_s},
        {u"A1"_s, u"Sneaker Classic"_s, u"1.299,90"_s, u"Herren>Schuhe>Sneaker"_s,
         u"a.jpg,b.jpg"_s},
        {u""_s, u"Tasche"_s, u"19,99"_s, u""_s, u""_s},
        {u"A3"_s, u""_s, u"12.50"_s, u"damen > TASCHEN"_s, u"c.jpg"_s},
    });
}

// Runs a command that must fail; returns its message and checks that the
// table is as it was.
QString FailureOf(Grid& table, const std::function<void(Grid&)>& command)
{
    // The copy is taken before the command runs, so a command that changes cells first and throws
    // afterwards fails here. If nothing is thrown, the message stays empty and the caller's
    // comparison with the expected text fails.
    const std::vector<QStringList> before = TableTexts(table);
    QString message;
    try {
        command(table);
    } catch (const Error& e) {
        message = e.Message();
    }
    EXPECT_EQ(TableTexts(table), before);
    return message;
}

} // namespace

TEST(ColumnTools, ShopLinkColumns)
{
    Grid g = Products();
    AddShopLinkColumns(g, u"Zum Shop"_s);
    ASSERT_EQ(g.ColCount(), 7);
    // The header row is filled like the others, hence 4 entries for one header and three products.
    EXPECT_EQ(Column(g, 5), QStringList(4, u"external"_s));
    EXPECT_EQ(Column(g, 6), QStringList(4, u"Zum Shop"_s));

    AddShopLinkColumns(g, u""_s); // an empty buy-button text leaves its column empty
    // A second run appends two more columns at 7 and 8 instead of reusing 5 and 6.
    EXPECT_EQ(Column(g, 7), QStringList(4, u"external"_s));
    EXPECT_EQ(Column(g, 8), QStringList(4, QString()));

    // A table of one header row still gets both columns.
    Grid header = MakeTable({{u"a"_s}});
    AddShopLinkColumns(header, u"Kaufen"_s);
    EXPECT_EQ(RowTexts(header, 0), (QStringList{u"a"_s, u"external"_s, u"Kaufen"_s}));
}

TEST(ColumnTools, CategoryPathsAndWords)
{
    Grid g = Products();
    // The column field counts from 0, so "3" is the fourth column. Just the separator itself is
    // replaced: "damen > TASCHEN" keeps its spaces and becomes "damen | TASCHEN".
    ConvertCategoryPaths(g, u"3"_s, u">"_s);
    EXPECT_EQ(Column(g, 3), (QStringList{u"Kategorie (3)"_s, u"Herren|Schuhe|Sneaker"_s, u""_s,
                                         u"damen | TASCHEN"_s}));

    Grid multi = Products();
    // With the spaces as part of the separator they go too, which gives "damen|TASCHEN".
    ConvertCategoryPaths(multi, u"3"_s, u" > "_s); // several characters
    EXPECT_EQ(multi.Cells(3, 3), u"damen|TASCHEN"_s);

    // A letter as separator shows that case is ignored: both "x" and "X" in "axbXc" become "|".
    Grid cased = MakeTable({{u"h"_s}, {u"axbXc"_s}});
    ConvertCategoryPaths(cased, u"0"_s, u"x"_s);
    EXPECT_EQ(cased.Cells(0, 1), u"a|b|c"_s);

    ConvertCategoryPaths(g, u"3"_s, u""_s); // an empty separator changes nothing
    EXPECT_EQ(Column(g, 3)[2], u""_s);

    // The search ignores case, so "taschen" finds "TASCHEN"; the replacement goes in exactly as
    // given.
    ReplaceCategoryText(g, u"3"_s, u"taschen"_s, u"Beutel"_s);
    EXPECT_EQ(g.Cells(3, 3), u"damen | Beutel"_s);
    Grid words =
        MakeTable({{u"Kategorien (3)"_s}, {u"Hausschuhe"_s}, {u"KATEGORIEN"_s}, {u"Größe"_s}});
    // The header is searched as well: "Kategorien (3)" becomes "neue Bezeichnung (3)", with its
    // number kept.
    ReplaceCategoryText(words, u"0"_s, u"Kategorien"_s, u"neue Bezeichnung"_s);
    // A match inside a longer word counts: "Hausschuhe" keeps "Haus" and becomes "HausStiefel".
    ReplaceCategoryText(words, u"0"_s, u"schuhe"_s, u"Stiefel"_s);
    ReplaceCategoryText(words, u"0"_s, u"GRÖSSE"_s, u"x"_s); // ß is no SS, one unit at a time
    EXPECT_EQ(Column(words, 0), (QStringList{u"neue Bezeichnung (3)"_s, u"HausStiefel"_s,
                                             u"neue Bezeichnung"_s, u"Größe"_s}));
    ReplaceCategoryText(words, u"0"_s, u"größe"_s, u""_s); // removed, the cell left empty
    EXPECT_EQ(words.Cells(0, 3), u""_s);
}

TEST(ColumnTools, CategoryColumn)
{
    Grid g = Products();
    AddCategoryColumn(g, u"Sale"_s);
    // The header is the fixed word "Kategorien"; the given text fills just the rows below it.
    EXPECT_EQ(Column(g, 5), (QStringList{u"Kategorien"_s, u"Sale"_s, u"Sale"_s, u"Sale"_s}));
    AddCategoryColumn(g, u""_s);
    EXPECT_EQ(Column(g, 6), (QStringList{u"Kategorien"_s, u""_s, u""_s, u""_s}));
}

TEST(ColumnTools, ImageAndPriceClean)
{
    Grid g = Products();
    // Commas become "|" in a list of images, while a single name and an empty cell stay as they
    // are.
    CleanImageColumn(g, u"4"_s);
    EXPECT_EQ(Column(g, 4), (QStringList{u"Bilder (4)"_s, u"a.jpg|b.jpg"_s, u""_s, u"c.jpg"_s}));
    CleanPriceColumn(g, u"2"_s);
    EXPECT_EQ(Column(g, 2), (QStringList{u"Preis (2)"_s, u"1299.90"_s, u"19.99"_s, u"12.50"_s}));
    // A second run must leave a cleaned price alone. Were the point in "1299.90" taken for a
    // thousands point, the price would grow a hundredfold.
    CleanPriceColumn(g, u"2"_s);
    EXPECT_EQ(Column(g, 2)[1], u"1299.90"_s);
}

TEST(ColumnTools, CloneCopiesHeaderAndEmptyCells)
{
    Grid g = Products();
    // The header is copied as it stands, so the clone in column 5 is also called "SKU (0)" and is
    // not renumbered.
    CloneColumn(g, u"0"_s);
    ASSERT_EQ(g.ColCount(), 6);
    EXPECT_EQ(Column(g, 5), Column(g, 0));
    EXPECT_EQ(g.Cells(5, 2), u""_s);
}

TEST(ColumnTools, TagsWithAFixedClock)
{
    Grid g = Products();
    // From 7 to 7 every draw gives 7, whatever the source: the words of
    // seven characters.
    int calls = 0;
    TagProductNames(g, u"1"_s, u"7"_s, u"7"_s, [&calls] { return static_cast<quint32>(++calls); });
    ASSERT_EQ(g.ColCount(), 6);
    // "Sneaker" and "Classic" have seven characters and are picked; "Tasche" has six, and the last
    // product has no name, so both get an empty cell.
    EXPECT_EQ(Column(g, 5), (QStringList{u"Tags"_s, u"Sneaker|Classic"_s, u""_s, u""_s}));
    EXPECT_EQ(calls, 1); // one number of the source for the whole run

    // With no product rows there is nothing to draw for, yet the "Tags" header is still appended.
    Grid header = MakeTable({{u"a (0)"_s, u"b (1)"_s}});
    TagProductNames(header, u"1"_s, u"5"_s, u"10"_s, SystemTicks());
    EXPECT_EQ(RowTexts(header, 0), (QStringList{u"a (0)"_s, u"b (1)"_s, u"Tags"_s}));
}

// A product's tags come from its name and the source alone: rows inserted
// or removed before it, or the rows reordered, change none of them; another
// source draws others.
TEST(ColumnTools, TagsBelongToTheProductName)
{
    std::vector<QStringList> rows = {{u"Nr"_s, u"Name"_s}};
    const QStringList words = {u"Sneaker"_s, u"Classic"_s, u"weiß"_s,   u"Leder"_s,  u"Winter"_s,
                               u"Stiefel"_s, u"Damen"_s,   u"Herren"_s, u"Tasche"_s, u"Rucksack"_s};
    // The running number at the end makes each name unique, so the map by name below loses no row.
    // For i = 23 the words are 3, 2 and 161 % 10 = 1: "Leder weiß Classic 23".
    for (int i = 0; i < 200; ++i) {
        rows.push_back({QString::number(i), QStringList{words[i % 10], words[(i / 10) % 10],
                                                        words[(i * 7) % 10], QString::number(i)}
                                                .join(u' ')});
    }
    // Takes the table by value and answers the tags keyed by product name, since row numbers mean
    // nothing once rows have moved. The tables have two columns, so the appended tags are in
    // column 2.
    const auto tagsOf = [](std::vector<QStringList> table, quint32 source) {
        Grid g = MakeTable(table);
        TagProductNames(g, u"1"_s, u"5"_s, u"10"_s, [source] { return source; });
        std::map<QString, QString> byName;
        for (int r = 1; r < g.RowCount(); ++r) {
            byName[g.Cells(1, r)] = g.Cells(2, r);
        }
        return byName;
    };
    const std::map<QString, QString> week1 = tagsOf(rows, 41);

    std::vector<QStringList> week2 = rows;
    // Row 0 is the header, so begin() + 3 is the third product, the one made for i = 2.
    week2.erase(week2.begin() + 3);                                // a row gone
    week2.insert(week2.begin() + 1, {u"x"_s, u"Neu Sandale 7"_s}); // a row new in front
    // Starting at begin() + 1 keeps the header in row 0, where the loop in tagsOf skips it.
    std::reverse(week2.begin() + 1, week2.end());                  // and the rest reordered
    const std::map<QString, QString> after = tagsOf(week2, 41);
    int different = 0;
    for (const auto& [name, tags] : after) {
        // The row added for week 2 has no counterpart in week 1 and is passed over.
        if (week1.contains(name)) {
            EXPECT_EQ(tags, week1.at(name)) << name.toStdString();
        }
    }
    // Both runs use the same rows, so at() finds each name.
    for (const auto& [name, tags] : tagsOf(rows, 42)) {
        different += tags != week1.at(name) ? 1 : 0;
    }
    // Two sources can draw the same tags for a name, so the test asks for more than 20 differences
    // among 200 products, not for 200.
    EXPECT_GT(different, 20); // another source, other draws
}

TEST(ColumnTools, FieldsAreCheckedBeforeAnythingChanges)
{
    Grid g = Products();
    // The doubled single quotes are part of the message as the user sees it.
    const QString notANumber = u"''x'' ist kein gültiger Integer-Wert"_s;
    EXPECT_EQ(FailureOf(g, [](Grid& t) { ConvertCategoryPaths(t, u"x"_s, u">"_s); }), notANumber);
    // "-1" is a valid number, so it passes the parsing and fails on the range, with the other
    // message.
    EXPECT_EQ(FailureOf(g, [](Grid& t) { ReplaceCategoryText(t, u"-1"_s, u"a"_s, u"b"_s); }),
              u"Listenindex überschreitet das Maximum (-1)"_s);
    // Five columns are numbered 0 to 4, which makes 5 the first number out of range.
    EXPECT_EQ(FailureOf(g, [](Grid& t) { CleanImageColumn(t, u"5"_s); }),
              u"Listenindex überschreitet das Maximum (5)"_s);
    EXPECT_EQ(FailureOf(g, [](Grid& t) { CleanPriceColumn(t, u"99"_s); }),
              u"Listenindex überschreitet das Maximum (99)"_s);
    // Clone and tags check against the table before their own column.
    EXPECT_EQ(FailureOf(g, [](Grid& t) { CloneColumn(t, u"5"_s); }),
              u"Listenindex überschreitet das Maximum (5)"_s);
    EXPECT_EQ(FailureOf(g, [](Grid& t) { CloneColumn(t, u"x"_s); }), notANumber);
    EXPECT_EQ(
        FailureOf(g, [](Grid& t) { TagProductNames(t, u"x"_s, u"5"_s, u"10"_s, SystemTicks()); }),
        notANumber);
    // Here the column is valid and the lower length is not a number; the next check does the same
    // with the upper length.
    EXPECT_EQ(
        FailureOf(g, [](Grid& t) { TagProductNames(t, u"1"_s, u"x"_s, u"10"_s, SystemTicks()); }),
        notANumber);
    EXPECT_EQ(
        FailureOf(g, [](Grid& t) { TagProductNames(t, u"1"_s, u"5"_s, u"x"_s, SystemTicks()); }),
        notANumber);
    EXPECT_EQ(
        FailureOf(g, [](Grid& t) { TagProductNames(t, u"5"_s, u"5"_s, u"10"_s, SystemTicks()); }),
        u"Listenindex überschreitet das Maximum (5)"_s);
    // Clone and tags append a column when they succeed; the unchanged width shows that no failed
    // call left one behind.
    EXPECT_EQ(g.ColCount(), 5);
}

TEST(ColumnTools, DeleteColumns)
{
    Grid g = MakeTable({{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s},
                        {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s, u"h"_s}});
    // Both ends are included: 2 to 4 takes away three of the eight columns and leaves 0, 1, 5, 6
    // and 7.
    DeleteColumns(g, 2, 4);
    EXPECT_EQ(RowTexts(g, 0), (QStringList{u"0"_s, u"1"_s, u"5"_s, u"6"_s, u"7"_s}));

    DeleteColumns(g, 4, 4); // the last column
    EXPECT_EQ(RowTexts(g, 1), (QStringList{u"a"_s, u"b"_s, u"f"_s, u"g"_s}));
    AddShopLinkColumns(g, u"Zum Shop"_s); // nothing of the deleted column comes back
    EXPECT_EQ(RowTexts(g, 1),
              (QStringList{u"a"_s, u"b"_s, u"f"_s, u"g"_s, u"external"_s, u"Zum Shop"_s}));

    Grid three = MakeTable({{u"x"_s, u"y"_s, u"z"_s}, {u"1"_s, u"2"_s, u"3"_s}});
    // The range covers the whole table, but a grid keeps at least one column, so "z" with its "3"
    // remains.
    DeleteColumns(three, 0, 2);
    EXPECT_EQ(three.ColCount(), 1);
    EXPECT_EQ(RowTexts(three, 1), QStringList{u"3"_s}); // the last column stays
}

// A command cancelled through its Progress stops and leaves the table as it
// was, cells and size; the calls it makes before count
// up to the rows of the table. Without a cancel every command completes.
TEST(ColumnTools, CancelLeavesTheTableAsItWas)
{
    // Three full steps of kProgressRows and 17 rows more, so that a run reports often enough to be
    // cancelled at its third call.
    const int rows = 3 * kProgressRows + 17;
    // The constructor takes columns before rows, the same order as Cells(column, row).
    Grid base(5, rows);
    base.SetCells(0, 0, u"SKU (0)"_s);
    for (int r = 1; r < rows; ++r) {
        base.SetCells(0, r, u"A%1"_s.arg(r));
        base.SetCells(1, r, u"Sneaker Classic Herren %1"_s.arg(r % 50));
        base.SetCells(2, r, u"1.299,90"_s);
        base.SetCells(3, r, u"Herren>Schuhe"_s);
        base.SetCells(4, r, u"a.jpg,b.jpg"_s);
    }
    const std::vector<QStringList> before = TableTexts(base);
    const TickSource ticks = [] { return 12345U; };

    using Command = std::function<bool(Grid&, const Progress&)>;
    // Each entry binds the fields of one command, so the loop below can treat them alike. The
    // fields are chosen to match the base table; otherwise a command would have nothing to change.
    const std::vector<std::pair<const char*, Command>> commands = {
        {"DB erweitern",
         [](Grid& t, const Progress& p) { return AddShopLinkColumns(t, u"Kaufen"_s, p); }},
        {"Konvertiere",
         [](Grid& t, const Progress& p) { return ConvertCategoryPaths(t, u"3"_s, u">"_s, p); }},
        {"Spalte hinzufügen",
         [](Grid& t, const Progress& p) { return AddCategoryColumn(t, u"Sale"_s, p); }},
        {"austauschen",
         [](Grid& t, const Progress& p) {
             return ReplaceCategoryText(t, u"3"_s, u"schuhe"_s, u"Stiefel"_s, p);
         }},
        {"Clean Bilder", [](Grid& t, const Progress& p) { return CleanImageColumn(t, u"4"_s, p); }},
        {"Clean Preis", [](Grid& t, const Progress& p) { return CleanPriceColumn(t, u"2"_s, p); }},
        {"Clonen", [](Grid& t, const Progress& p) { return CloneColumn(t, u"1"_s, p); }},
        {"Tagge Daten",
         [&ticks](Grid& t, const Progress& p) {
             return TagProductNames(t, u"1"_s, u"2"_s, u"4"_s, ticks, p);
         }},
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        // 1 cancels at the very first report, 3 after the command has been allowed to go on twice.
        for (const int cancelAt : {1, 3}) {
            Grid table = base;
            int calls = 0;
            qint64 lastDone = -1;
            const bool complete = command(table, [&](qint64 done, qint64 total) {
                // Starting from -1 allows a first report of 0; after that each report must be
                // larger than the one before.
                EXPECT_GT(done, lastDone);
                EXPECT_LE(done, total);
                lastDone = done;
                // True means go on. With cancelAt 3 the answers are true, true, false; with 1 the
                // first answer is already false.
                return ++calls < cancelAt;
            });
            EXPECT_FALSE(complete);
            // An equal count proves that the command does not call again after it was told to
            // stop.
            EXPECT_EQ(calls, cancelAt);
            EXPECT_EQ(TableTexts(table), before);
        }
        Grid table = base;
        int calls = 0;
        EXPECT_TRUE(command(table, [&](qint64, qint64) { return ++calls > 0; }));
        EXPECT_GE(calls, 3); // told along the way
        // Guards the cancel checks above: a command that changes nothing would pass them without
        // proving anything.
        EXPECT_NE(TableTexts(table), before);
    }
}
