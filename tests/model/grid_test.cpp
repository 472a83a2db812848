#include "model/error.h"
#include "model/grid.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::Literals::StringLiterals;
using tabulon::Error;
using tabulon::Grid;

namespace {

QString ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

Grid NumberedGrid(int cols, int rows)
{
    Grid g(cols, rows);
    for (int c = 0; c < cols; ++c) {
        for (int r = 0; r < rows; ++r) {
            g.SetCells(c, r, u"%1/%2"_s.arg(c).arg(r));
        }
    }
    return g;
}

} // namespace

TEST(Grid, StartsAsTheWindowShowsIt)
{
    const Grid g;
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.RowCount(), 5);
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < 5; ++r) {
            EXPECT_TRUE(g.Cells(c, r).isEmpty());
        }
    }
}

TEST(Grid, CellsHoldAnyTextAndEmptyReadsEmpty)
{
    Grid g(3, 3);
    const QString texts[] = {u"Tür"_s, u"a\r\nb"_s, u"€ \u00A0 😀"_s, u" "_s};
    for (const QString& t : texts) {
        g.SetCells(1, 2, t);
        EXPECT_EQ(g.Cells(1, 2), t);
    }
    g.SetCells(1, 2, u""_s);
    EXPECT_TRUE(g.Cells(1, 2).isEmpty());
    EXPECT_TRUE(g.Cells(2, 2).isEmpty()); // never written
}

TEST(Grid, CellsOutsideTheSizeAreDroppedNotHidden)
{
    Grid g = NumberedGrid(10, 10);
    g.SetColCount(5);
    g.SetRowCount(4);
    g.SetColCount(10);
    g.SetRowCount(10);
    EXPECT_EQ(g.Cells(4, 3), u"4/3"_s);
    for (int c = 0; c < 10; ++c) {
        for (int r = 0; r < 10; ++r) {
            if (c >= 5 || r >= 4) {
                EXPECT_TRUE(g.Cells(c, r).isEmpty()) << c << "," << r;
            }
        }
    }
    // A write outside the size is dropped, a read there is empty.
    g.SetCells(12, 1, u"x"_s);
    g.SetCells(1, 12, u"x"_s);
    g.SetColCount(13);
    g.SetRowCount(13);
    EXPECT_TRUE(g.Cells(12, 1).isEmpty());
    EXPECT_TRUE(g.Cells(1, 12).isEmpty());
}

TEST(Grid, NegativeIndexFailsAndChangesNothing)
{
    Grid g = NumberedGrid(3, 3);
    const Grid before = g;
    const QString minusOne = u"Listenindex überschreitet das Maximum (-1)"_s;
    EXPECT_EQ(ErrorOf([&] { g.SetCells(-1, 1, u"x"_s); }), minusOne);
    EXPECT_EQ(ErrorOf([&] { g.SetCells(1, -1, u"x"_s); }), minusOne);
    EXPECT_EQ(ErrorOf([&] { (void)g.Cells(-1, 0); }), minusOne);
    EXPECT_EQ(ErrorOf([&] { (void)g.Cells(0, -7); }),
              u"Listenindex überschreitet das Maximum (-7)"_s);
    EXPECT_EQ(ErrorOf([&] { g.DeleteColumn(-2); }),
              u"Listenindex überschreitet das Maximum (-2)"_s);
    EXPECT_EQ(ErrorOf([&] {
                  g.RewriteColumnUtf8(-1, [](std::string_view, std::string& out) { out = "x"; });
              }),
              minusOne);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(g.Cells(c, r), before.Cells(c, r));
        }
    }
}

TEST(Grid, ASizeBelowOneIsOne)
{
    Grid g(8, 20);
    g.SetColCount(0);
    g.SetRowCount(-3);
    EXPECT_EQ(g.ColCount(), 1);
    EXPECT_EQ(g.RowCount(), 1);
}

TEST(Grid, AppendAndDeleteColumns)
{
    Grid g = NumberedGrid(5, 3);

    g.DeleteColumn(1);
    ASSERT_EQ(g.ColCount(), 4);
    EXPECT_EQ(g.Cells(1, 0), u"2/0"_s);
    EXPECT_EQ(g.Cells(3, 2), u"4/2"_s);

    const int added = g.AppendColumn();
    EXPECT_EQ(added, 4);
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(g.Cells(4, r).isEmpty()); // nothing of the deleted column comes back
    }

    g.DeleteColumn(4); // the last column
    g.DeleteColumn(9); // outside: nothing
    EXPECT_EQ(g.ColCount(), 4);

    Grid single = NumberedGrid(1, 2);
    single.DeleteColumn(0);
    EXPECT_EQ(single.ColCount(), 1);
    EXPECT_EQ(single.Cells(0, 1), u"0/1"_s);
}

TEST(Grid, CopyRowIsExactAndCopiesTheNarrowerWidth)
{
    Grid wide = NumberedGrid(7, 3);
    wide.SetCells(2, 1, u""_s);
    Grid narrow(5, 3);
    narrow.SetCells(2, 2, u"old"_s);

    narrow.CopyRowFrom(wide, 1, 2);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(narrow.Cells(c, 2), wide.Cells(c, 1)) << c;
    }
    EXPECT_TRUE(narrow.Cells(2, 2).isEmpty()); // an empty source cell stays empty

    Grid back(7, 2);
    back.SetCells(6, 1, u"keep"_s);
    back.CopyRowFrom(narrow, 2, 1);
    EXPECT_EQ(back.Cells(4, 1), u"4/1"_s);
    EXPECT_EQ(back.Cells(6, 1), u"keep"_s);

    wide.CopyRowFrom(wide, 0, 2); // within one grid
    EXPECT_EQ(wide.Cells(6, 2), u"6/0"_s);
}

TEST(Grid, RewriteColumnTouchesEveryRowOfThatColumnOnly)
{
    Grid g = NumberedGrid(3, 4);
    g.SetCells(1, 2, u""_s);
    g.RewriteColumnUtf8(1, [](std::string_view cell, std::string& out) {
        out = cell;
        if (!cell.empty()) {
            out += '!';
        }
    });
    EXPECT_EQ(g.Cells(1, 0), u"1/0!"_s);
    EXPECT_TRUE(g.Cells(1, 2).isEmpty());
    EXPECT_EQ(g.Cells(1, 3), u"1/3!"_s);
    EXPECT_EQ(g.Cells(0, 3), u"0/3"_s);
    EXPECT_EQ(g.Cells(2, 3), u"2/3"_s);

    g.RewriteColumnUtf8(7,
                        [](std::string_view, std::string& out) { out = "x"; }); // outside: nothing
    EXPECT_EQ(g.ColCount(), 3);
}

TEST(Grid, ClearEmptiesCellsAndKeepsTheRest)
{
    Grid g = NumberedGrid(3, 4);
    g.Clear();
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_TRUE(g.Cells(2, 3).isEmpty());
}

// Copies of whole blocks share their text with the source; neither side may
// see the other's later changes.
TEST(Grid, CopyRowsSharesBlocksButStaysACopy)
{
    constexpr int K = tabulon::TextColumn::kBlockRows;
    const int rows = 3 * K + 100;
    auto source = std::make_unique<Grid>(3, rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < 3; ++c) {
            if ((r + c) % 7 != 0) {
                source->SetCells(c, r, u"r%1c%2"_s.arg(r).arg(c));
            }
        }
    }
    source->Squeeze();

    struct Range {
        int src, dst, count;
    };
    for (const Range range : {Range{0, 0, rows}, Range{1, 1, 2 * K + 5}, Range{K + 1, 1, K + 50},
                              Range{5, 1, 2 * K}, Range{K, 0, K - 1}}) {
        Grid copy(4, range.dst + range.count + 3);
        copy.SetCells(3, range.dst, u"bleibt"_s);
        copy.SetCells(1, range.dst + range.count + 1, u"dahinter"_s); // past the range: stays
        copy.CopyRowsFrom(*source, range.src, range.dst, range.count);
        EXPECT_EQ(copy.Cells(1, range.dst + range.count + 1), u"dahinter"_s);
        for (int r = 0; r < range.count; ++r) {
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(copy.Cells(c, range.dst + r), source->Cells(c, range.src + r))
                    << range.src << "->" << range.dst << " row " << r;
            }
        }
        EXPECT_EQ(copy.Cells(3, range.dst), u"bleibt"_s);
    }

    Grid copy(3, rows);
    copy.CopyRowsFrom(*source, 0, 0, rows);
    const std::vector<QString> expected = {copy.Cells(0, 1), copy.Cells(1, K + 3),
                                           copy.Cells(2, 2 * K)};
    // The source changes: an edit, a rewritten column, then it is gone.
    source->SetCells(0, 1, u"neu"_s);
    source->RewriteColumnUtf8(1, [](std::string_view, std::string& out) { out = "x"; });
    source.reset();
    EXPECT_EQ(copy.Cells(0, 1), expected[0]);
    EXPECT_EQ(copy.Cells(1, K + 3), expected[1]);
    EXPECT_EQ(copy.Cells(2, 2 * K), expected[2]);
    // The copy changes on its own, also in a shared block.
    copy.SetCells(1, K + 3, u"geändert"_s);
    copy.SetCells(1, K + 4, u""_s);
    EXPECT_EQ(copy.Cells(1, K + 3), u"geändert"_s);
    EXPECT_EQ(copy.Cells(1, K + 4), u""_s);
    EXPECT_EQ(copy.Cells(1, K + 5), u"r%1c1"_s.arg(K + 5));
}

// A copy of a whole grid shares its text, also with a source that is still
// being filled (a growing block) or was edited out of order; both sides go on
// on their own, and the copy outlives the source.
TEST(Grid, CopyOfAGridSharesItsTextAndStaysACopy)
{
    constexpr int K = tabulon::TextColumn::kBlockRows;
    const int rows = 4 * K + 10;
    auto source = std::make_unique<Grid>(2, rows + 5);
    for (int r = 0; r < rows; ++r) {
        source->SetCells(0, r, u"Zeile %1 mit etwas Text"_s.arg(r));
        if (r % 3 == 0) {
            source->SetCells(1, r, u"r%1"_s.arg(r));
        }
    }
    source->SetCells(0, K + 7, u"außer der Reihe"_s); // a block of its own
    // The last block of each column is still growing: no Squeeze.

    auto snapshot = [](const Grid& g) {
        std::vector<QString> cells;
        for (int r = 0; r < g.RowCount(); ++r) {
            for (int c = 0; c < g.ColCount(); ++c) {
                cells.push_back(g.Cells(c, r));
            }
        }
        return cells;
    };
    const std::vector<QString> before = snapshot(*source);

    Grid copy = *source;
    EXPECT_EQ(snapshot(copy), before);
    EXPECT_LT(copy.MemoryBytes(), source->MemoryBytes() / 4); // sealed text is shared

    // The source goes on filling its growing blocks and edits shared ones.
    source->SetCells(0, rows, u"angehängt"_s);
    source->SetCells(1, rows + 1, u"auch"_s);
    source->SetCells(0, 2, u"neu"_s);
    source->SetCells(0, K + 7, u"wieder neu"_s);
    EXPECT_EQ(snapshot(copy), before);

    // The copy changes on its own and outlives the source.
    std::vector<QString> expected = before;
    copy.SetCells(0, 3, u"nur in der Kopie"_s);
    expected[3 * 2 + 0] = u"nur in der Kopie"_s;
    copy.SetCells(0, rows, u"Kopie hängt an"_s);
    expected[static_cast<std::size_t>(rows) * 2] = u"Kopie hängt an"_s;
    source.reset();
    EXPECT_EQ(snapshot(copy), expected);

    // A copy of a copy, then an assignment over the first copy.
    Grid second = copy;
    copy = Grid(1, 1);
    EXPECT_EQ(snapshot(second), expected);
}
