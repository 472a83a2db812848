// What the window shows of a table besides its cells follows the table's
// size: the current cell stays inside it and below the header, widths stay
// with the column indexes.
#include "model/grid.h"
#include "ui/grid_view_state.h"

#include <QTest>

using namespace tabulon;

namespace {

// A state that follows `grid`, with the current cell at (col, row).
GridViewState StateOf(const Grid& grid, int col = 0, int row = 1)
{
    GridViewState state;
    state.Follow(grid);
    state.MoveCurrent(col, row);
    return state;
}

} // namespace

class GridViewStateTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsAtTheFirstDataCellWithDefaultWidths()
    {
        const GridViewState state = StateOf(Grid());
        QCOMPARE(state.Col(), 0);
        QCOMPARE(state.Row(), 1);
        QCOMPARE(state.Selection(), (GridRect{0, 1, 0, 1}));
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(state.ColWidth(c), 64);
        }
    }

    void sizeChangesMoveTheCurrentCellIntoTheTable()
    {
        Grid g(8, 20);
        GridViewState state = StateOf(g, 7, 19);
        state.MoveCurrent(2, 3, /*keepAnchor=*/true);
        QCOMPARE(state.Selection(), (GridRect{2, 3, 7, 19}));

        g.SetRowCount(10); // current cell (2, 3) stays, the selection collapses
        state.Follow(g);
        QCOMPARE(state.Col(), 2);
        QCOMPARE(state.Row(), 3);
        QCOMPARE(state.Selection(), (GridRect{2, 3, 2, 3}));

        state.MoveCurrent(7, 9);
        g.SetColCount(4);
        g.SetRowCount(6);
        state.Follow(g);
        QCOMPARE(state.Col(), 3);
        QCOMPARE(state.Row(), 5);
        QCOMPARE(state.Selection(), (GridRect{3, 5, 3, 5}));

        g.SetColCount(0);
        g.SetRowCount(-3);
        state.Follow(g);
        QCOMPARE(state.Col(), 0);
        QCOMPARE(state.Row(), 0); // no data row left to be current

        // The same size: a widened selection stays as it is.
        Grid same(8, 20);
        GridViewState kept = StateOf(same, 1, 2);
        kept.MoveCurrent(4, 6, true);
        kept.Follow(same);
        QCOMPARE(kept.Selection(), (GridRect{1, 2, 4, 6}));
    }

    void theHeaderRowIsNeverCurrent()
    {
        GridViewState state = StateOf(Grid(3, 4));
        state.MoveCurrent(1, 0);
        QCOMPARE(state.Row(), 1);
        state.MoveCurrent(9, 9);
        QCOMPARE(state.Col(), 2);
        QCOMPARE(state.Row(), 3);
        state.MoveCurrent(-4, -4, true);
        QCOMPARE(state.Selection(), (GridRect{0, 1, 2, 3}));
    }

    void widthsStayWithTheColumnIndexes()
    {
        Grid g(5, 3);
        GridViewState state = StateOf(g, 4, 2);
        state.SetColWidth(1, 100);
        state.SetColWidth(4, 200);
        state.SetColWidth(9, 300); // outside the table: kept nowhere

        g.DeleteColumn(1);
        state.Follow(g);
        QCOMPARE(state.ColWidth(1), 100);
        QCOMPARE(state.ColWidth(3), 64);
        QCOMPARE(state.Col(), 3); // the current cell moved into the narrower table
        QCOMPARE(state.Row(), 2);

        g.AppendColumn();
        state.Follow(g);
        QCOMPARE(state.ColWidth(4), 64); // nothing of the deleted column comes back
        QCOMPARE(state.ColWidth(9), 64);
    }

    void deletingTheMarkedColumnsLeavesTheCurrentCellAlone()
    {
        Grid g(8, 2);
        GridViewState state = StateOf(g, 2, 1);
        state.MoveCurrent(4, 1, /*keepAnchor=*/true);
        g.DeleteColumn(2);
        g.DeleteColumn(2);
        g.DeleteColumn(2);
        state.Follow(g);
        QCOMPARE(state.Selection(), (GridRect{4, 1, 4, 1})); // where it was

        state.MoveCurrent(4, 1); // the last column
        g.DeleteColumn(4);
        state.Follow(g);
        QCOMPARE(state.Col(), 3);
    }
};

QTEST_MAIN(GridViewStateTest)
#include "grid_view_state_test.moc"
