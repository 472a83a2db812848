#include "filters/row_filters.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// A header and ten data rows; the brand column holds "Tisch" in rows 2, 5 and
// 9, near misses elsewhere, and empty cells in rows 3 and 7.
Grid TenRows()
{
    std::vector<QStringList> rows{{u"Nr (0)"_s, u"Marke (1)"_s, u"Leer (2)"_s}};
    const QString brands[] = {u"Stuhl"_s,  u"Tisch"_s, u""_s,     u"tisch"_s, u"Tisch"_s,
                              u"Tisch "_s, u""_s,      u"Bank"_s, u"Tisch"_s, u"TISCH"_s};
    for (int i = 0; i < 10; ++i) {
        rows.push_back({QString::number(i + 1), brands[i], u""_s});
    }
    return MakeTable(rows);
}

QStringList FirstColumn(const Grid& g)
{
    QStringList texts;
    for (int r = 0; r < g.RowCount(); ++r) {
        texts.append(g.Cells(0, r));
    }
    return texts;
}

// "nach markierter Zelle" with the cell (col, row) of `loaded` marked.
std::optional<int> FilterByCell(const Grid& loaded, Grid& filtered, int col, int row,
                                const Progress& progress = {})
{
    return FilterByValue(loaded, filtered, col, loaded.CellUtf8(col, row), progress);
}

} // namespace

TEST(CellFilter, CopiesHeaderAndExactMatchesInOrder)
{
    Grid loaded = TenRows();
    const std::vector<QStringList> before = TableTexts(loaded);
    Grid filtered = MakeTable({{u"alt"_s, u"alt"_s}, {u"alt"_s, u"alt"_s}, {u"x"_s, u"y"_s}});

    EXPECT_EQ(FilterByCell(loaded, filtered, 1, 9), 3);
    EXPECT_EQ(FirstColumn(filtered), (QStringList{u"Nr (0)"_s, u"2"_s, u"5"_s, u"9"_s}));
    EXPECT_EQ(filtered.ColCount(), 3);
    EXPECT_EQ(RowTexts(filtered, 0), RowTexts(loaded, 0));
    EXPECT_EQ(filtered.Cells(2, 1), u""_s); // empty stays empty
    // The loaded data: every cell and the size as before.
    EXPECT_EQ(TableTexts(loaded), before);
}

TEST(CellFilter, EmptyMarkedCellMatchesEmptyCells)
{
    Grid loaded = TenRows();
    Grid filtered;
    EXPECT_EQ(FilterByCell(loaded, filtered, 1, 3), 2);
    EXPECT_EQ(FirstColumn(filtered), (QStringList{u"Nr (0)"_s, u"3"_s, u"7"_s}));
}

TEST(CellFilter, HeaderOnlyTable)
{
    const Grid loaded = MakeTable({{u"a (0)"_s, u"b (1)"_s}});
    Grid filtered;
    EXPECT_EQ(FilterByCell(loaded, filtered, 0, 0), 0);
    EXPECT_EQ(filtered.RowCount(), 1);
    EXPECT_EQ(RowTexts(filtered, 0), RowTexts(loaded, 0));
}

TEST(RangeFilter, Ranges)
{
    struct Case {
        QString start, end;
        QStringList rows; // the first column of the result, header first
    };
    const Case cases[] = {
        {u"1"_s, u"4"_s, {u"Nr (0)"_s, u"1"_s, u"2"_s, u"3"_s}},
        {u"5"_s, u"5"_s, {u"Nr (0)"_s}},
        {u"5"_s, u"3"_s, {u"Nr (0)"_s}},
        {u"0"_s, u"2"_s, {u"Nr (0)"_s, u"Nr (0)"_s, u"1"_s}}, // the header as a data row
        {u"9"_s, u"20"_s, {u"Nr (0)"_s, u"9"_s, u"10"_s}},    // only rows that exist
        {u"1"_s,
         u"11"_s,
         {u"Nr (0)"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s, u"9"_s,
          u"10"_s}},
        {u"-3"_s, u"-5"_s, {u"Nr (0)"_s}}, // no row to copy, no error
    };
    const Grid loaded = TenRows();
    for (const Case& c : cases) {
        Grid filtered;
        FilterRowRange(loaded, filtered, c.start, c.end);
        EXPECT_EQ(FirstColumn(filtered), c.rows)
            << c.start.toStdString() << ".." << c.end.toStdString();
    }
}

TEST(RangeFilter, FailuresChangeNothing)
{
    struct Case {
        QString start, end, message;
    };
    const Case cases[] = {
        {u""_s, u"4"_s, u"'''' ist kein gültiger Integer-Wert"_s},
        {u"1"_s, u"vier"_s, u"''vier'' ist kein gültiger Integer-Wert"_s},
        {u"eins"_s, u"vier"_s, u"''eins'' ist kein gültiger Integer-Wert"_s}, // Start first
        {u"-1"_s, u"3"_s, u"Listenindex überschreitet das Maximum (-1)"_s},
    };
    const Grid loaded = TenRows();
    for (const Case& c : cases) {
        Grid filtered = MakeTable({{u"vorher"_s}, {u"bleibt"_s}});
        try {
            FilterRowRange(loaded, filtered, c.start, c.end);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(FirstColumn(filtered), (QStringList{u"vorher"_s, u"bleibt"_s}));
    }
}

// A cancelled filter leaves the filtered table as it was and reads the
// loaded one only; the same filter without a cancel completes.
TEST(Filters, CancelLeavesTheFilteredTable)
{
    const int rows = 2 * kProgressRows + 5;
    Grid loaded(3, rows);
    for (int r = 0; r < rows; ++r) {
        loaded.SetCells(0, r, QString::number(r));
        loaded.SetCells(1, r, r % 2 == 0 ? u"Tisch"_s : u"Stuhl"_s);
    }
    const std::vector<QStringList> loadedBefore = TableTexts(loaded);
    const Grid previous = TenRows();

    using Filter = std::function<bool(Grid&, const Progress&)>;
    const std::vector<std::pair<const char*, Filter>> filters = {
        {"nach markierter Zelle",
         [&](Grid& f, const Progress& p) { return FilterByCell(loaded, f, 1, 2, p).has_value(); }},
        {"Filter 1..",
         [&](Grid& f, const Progress& p) {
             return FilterRowRange(loaded, f, u"1"_s, u"99999"_s, p);
         }},
        {"Filter 7..",
         [&](Grid& f, const Progress& p) {
             return FilterRowRange(loaded, f, u"7"_s, u"99999"_s, p);
         }},
    };
    for (const auto& [name, filter] : filters) {
        SCOPED_TRACE(name);
        for (const int cancelAt : {1, 2}) {
            Grid filtered = previous;
            int calls = 0;
            EXPECT_FALSE(filter(filtered, [&](qint64 done, qint64 total) {
                EXPECT_LE(done, total);
                return ++calls < cancelAt;
            }));
            EXPECT_EQ(calls, cancelAt);
            EXPECT_EQ(TableTexts(filtered), TableTexts(previous));
        }
        Grid filtered = previous;
        EXPECT_TRUE(filter(filtered, [](qint64, qint64) { return true; }));
        EXPECT_GT(filtered.RowCount(), kProgressRows);
        EXPECT_EQ(TableTexts(loaded), loadedBefore);
    }

    // The rows found are copied column by column, on several threads for a
    // big result: every row must land in its place.
    Grid filtered;
    ASSERT_EQ(FilterByCell(loaded, filtered, 1, 2), kProgressRows + 2); // the even rows from 2 on
    EXPECT_EQ(RowTexts(filtered, 0), RowTexts(loaded, 0));
    for (int k = 1; k < filtered.RowCount(); ++k) {
        ASSERT_EQ(RowTexts(filtered, k), RowTexts(loaded, 2 * k)) << k;
    }
}
