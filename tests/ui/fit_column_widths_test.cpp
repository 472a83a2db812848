#include "model/grid.h"
#include "ui/fit_column_widths.h"
#include "ui/grid_view_state.h"
#include "ui/window_font.h"

#include <QFontMetrics>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

class FitColumnWidthsTest : public QObject {
    Q_OBJECT

    // The widest text of a column measured the plain way, cell by cell.
    static int Widest(const Grid& grid, int c, const QFont& font)
    {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int r = 0; r < grid.RowCount(); ++r) {
            QString text = grid.Cells(c, r);
            text.replace(u'\r', u' ').replace(u'\n', u' ');
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        return widest;
    }

private Q_SLOTS:
    void widthsAreThoseOfTheWidestText()
    {
        const QFont font = WindowFont();
        const QString pieces[] = {
            u"AV"_s, u"To"_s,   u"Wa"_s,       u"ffi"_s,
            u"i"_s,  u"W"_s,    u"m"_s,        u"ä"_s,
            u"ß"_s,  u"€"_s,    u" "_s,        u"中"_s,
            u"😀"_s,  u"\r\n"_s, u"1.299,90"_s, u"https://example.org/p?id="_s};
        QRandomGenerator random(11);
        Grid grid(6, 20000); // enough cells to be measured on several threads
        for (int c = 0; c < grid.ColCount(); ++c) {
            for (int r = 0; r < grid.RowCount(); ++r) {
                QString text;
                const int n = static_cast<int>(random.bounded(c * 6 + 2));
                for (int k = 0; k < n; ++k) {
                    text += pieces[random.bounded(static_cast<int>(std::size(pieces)))];
                }
                grid.SetCells(c, r, text);
            }
        }
        GridViewState view;
        FitColumnWidths(grid, view, 40, font);
        for (int c = 0; c < grid.ColCount(); ++c) {
            const int widest = Widest(grid, c, font);
            QCOMPARE(view.ColWidth(c), widest > 40 ? widest + 6 : 64);
        }
    }

    // A fit with a cache measures only what changed since the last fit; the
    // widths must be those of a fit from scratch after every kind of change.
    void theCacheFollowsEveryChange()
    {
        QFont font = WindowFont();
        Grid grid(4, 3000);
        for (int c = 0; c < grid.ColCount(); ++c) {
            for (int r = 0; r < grid.RowCount(); ++r) {
                grid.SetCells(c, r, u"Spalte %1 Zeile %2"_s.arg(c).arg(r % (100 * (c + 1))));
            }
        }
        WidthCache cache;
        GridViewState view;
        const auto expectFitted = [&](Grid& g, const char* step) {
            FitColumnWidths(g, view, 40, font, &cache);
            QCOMPARE(cache.widest.size(), static_cast<std::size_t>(g.ColCount()));
            for (int c = 0; c < g.ColCount(); ++c) {
                QVERIFY2(view.ColWidth(c) == Widest(g, c, font) + 6, step);
            }
        };
        expectFitted(grid, "first fit");
        const std::uint64_t stamp3 = grid.ColumnStamp(3);

        grid.SetCells(1, 17, u"Ein viel längerer Text als alle anderen in dieser Spalte"_s);
        expectFitted(grid, "a longer cell");
        QCOMPARE(grid.ColumnStamp(3), stamp3); // untouched columns keep their stamp
        grid.SetCells(1, 17, u"kurz"_s);
        expectFitted(grid, "the long cell shortened");

        Grid copy = grid; // as a command works on a copy
        QCOMPARE(copy.ColumnStamp(3), stamp3);
        copy.RewriteColumnUtf8(
            2, [](std::string_view text, std::string& out) { out.assign(text).append(text); });
        expectFitted(copy, "a rewritten column in a copy");
        copy.SetRowCount(50); // the longest texts of columns 2 and 3 go
        expectFitted(copy, "fewer rows");
        copy.DeleteColumn(0); // the columns move one place left
        expectFitted(copy, "a deleted column");
        copy.CopyRowsFrom(grid, 0, 0, copy.RowCount());
        expectFitted(copy, "rows copied in");
        const int appended = copy.AppendColumn();
        copy.SetCells(appended, 0, u"Neue Spalte mit Überschrift"_s);
        expectFitted(copy, "an appended column");
        font.setBold(true);
        expectFitted(copy, "another font");
    }

    void narrowColumnsKeepTheirWidth()
    {
        const QFont font = WindowFont();
        const QFontMetrics metrics(font);
        Grid empty; // the start grid: nothing changes
        GridViewState emptyView;
        FitColumnWidths(empty, emptyView, 40, font);
        for (int c = 0; c < empty.ColCount(); ++c) {
            QCOMPARE(emptyView.ColWidth(c), 64);
        }

        Grid grid(3, 4);
        grid.SetCells(0, 0, u"Eine lange Überschrift (0)"_s); // only the header is long
        grid.SetCells(0, 2, u"x"_s);
        grid.SetCells(1, 1, u"ab"_s); // short: keeps 64
        GridViewState view;
        view.Follow(grid);
        view.SetColWidth(2, 200);
        grid.SetCells(2, 3, u"cd"_s); // fitted before, now short: keeps 200
        FitColumnWidths(grid, view, 40, font);
        QCOMPARE(view.ColWidth(0), metrics.horizontalAdvance(u"Eine lange Überschrift (0)"_s) + 6);
        QCOMPARE(view.ColWidth(1), 64);
        QCOMPARE(view.ColWidth(2), 200);

        // The threshold is strict: a text of exactly the minimum width leaves the column.
        Grid one(1, 1);
        one.SetCells(0, 0, u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"_s);
        const int width = metrics.horizontalAdvance(one.Cells(0, 0));
        GridViewState oneView;
        FitColumnWidths(one, oneView, width, font);
        QCOMPARE(oneView.ColWidth(0), 64);
        FitColumnWidths(one, oneView, width - 1, font);
        QCOMPARE(oneView.ColWidth(0), width + 6);
    }
};

QTEST_MAIN(FitColumnWidthsTest)
#include "fit_column_widths_test.moc"
