#include "model/grid.h"
#include "ui/app_values.h"
#include "ui/fit_column_widths.h"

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
        const QString pieces[] = {u"AV"_s, u"To"_s, u"Wa"_s, u"ffi"_s, u"i"_s,  u"W"_s,   u"m"_s,
                                  u"ä"_s,  u"ß"_s,  u"€"_s,  u" "_s,   u"中"_s, u"😀"_s, u"\r\n"_s,
                                  u"1.299,90"_s, u"https://example.org/p?id="_s};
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
        FitColumnWidths(grid, 40, font);
        for (int c = 0; c < grid.ColCount(); ++c) {
            const int widest = Widest(grid, c, font);
            QCOMPARE(grid.ColWidth(c), widest > 40 ? widest + 6 : 64);
        }
    }

    void narrowColumnsKeepTheirWidth()
    {
        const QFont font = WindowFont();
        const QFontMetrics metrics(font);
        Grid empty; // the start grid: nothing changes
        FitColumnWidths(empty, 40, font);
        for (int c = 0; c < empty.ColCount(); ++c) {
            QCOMPARE(empty.ColWidth(c), 64);
        }

        Grid grid(3, 4);
        grid.SetCells(0, 0, u"Eine lange Überschrift (0)"_s); // only the header is long
        grid.SetCells(0, 2, u"x"_s);
        grid.SetCells(1, 1, u"ab"_s);                      // short: keeps 64
        grid.SetColWidth(2, 200);
        grid.SetCells(2, 3, u"cd"_s);                      // fitted before, now short: keeps 200
        FitColumnWidths(grid, 40, font);
        QCOMPARE(grid.ColWidth(0), metrics.horizontalAdvance(u"Eine lange Überschrift (0)"_s) + 6);
        QCOMPARE(grid.ColWidth(1), 64);
        QCOMPARE(grid.ColWidth(2), 200);

        // The threshold is strict: a text of exactly the minimum width leaves the column.
        Grid one(1, 1);
        one.SetCells(0, 0, u"iiiiiiiiiiiiiiiiiiiiiiiiiiiiii"_s);
        const int width = metrics.horizontalAdvance(one.Cells(0, 0));
        FitColumnWidths(one, width, font);
        QCOMPARE(one.ColWidth(0), 64);
        FitColumnWidths(one, width - 1, font);
        QCOMPARE(one.ColWidth(0), width + 6);
    }
};

QTEST_MAIN(FitColumnWidthsTest)
#include "fit_column_widths_test.moc"
