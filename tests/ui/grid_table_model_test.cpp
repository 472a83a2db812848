/*
 * Tests the item model over a Grid and the view built on it. Grid row 0 becomes the horizontal
 * header and model row r reads grid row r + 1, so row counts and indexes differ by one between the
 * two sides. The grid changes in three ways: a single edit through the callback given to SetEdit,
 * a free change inside ResetWith, and a changed copy handed to TakeChanged, which signals only the
 * difference. Where a QAbstractItemModelTester is attached, a signal sequence that breaks the
 * model contract fails the test as well.
 */
#include "model/grid.h"
#include "ui/grid_table_model.h"
#include "ui/grid_view.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

class GridTableModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerRowIsTheHeaderAndDataRowsFollow()
    {
        // Three grid rows include the header, so the model has to report two data rows.
        Grid grid(2, 3);
        grid.SetCells(0, 0, u"Nr (0)"_s);
        grid.SetCells(1, 0, u"Name (1)"_s);
        grid.SetCells(1, 2, u"Zeile\r\nzwei"_s);
        GridTableModel model(&grid);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Name (1)"_s);
        // Model row 1 is grid row 2. For display, CR and LF each become one space, hence two
        // spaces; the edit role must keep the line break, or opening and closing an editor would
        // alter the cell.
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), u"Zeile  zwei"_s);
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toString(), u"Zeile\r\nzwei"_s);

        // The model reads its grid; an edit in place goes to the grid's owner.
        model.SetEdit(
            [&grid](int col, int row, const QString& text) { grid.SetCells(col, row, text); });
        // The callback receives grid coordinates: model index (0, 0) arrives as column 0, row 1.
        QVERIFY(model.setData(model.index(0, 0), u"1"_s, Qt::EditRole));
        QCOMPARE(grid.Cells(0, 1), u"1"_s);

        // The model reads the grid through its pointer, so a change of size has to happen inside
        // the reset. The one row left is the header, which gives zero data rows.
        model.ResetWith([&grid] {
            grid.SetRowCount(1);
            grid.SetColCount(4);
        });
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 4);
    }

    void aFailingChangeStillEndsTheReset()
    {
        Grid grid(2, 3);
        GridTableModel model(&grid);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int resets = 0;
        connect(&model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        bool thrown = false;
        try {
            // The row count is already 7 when the bad column index throws. The reset must still
            // end once, the exception must still reach the caller, and the model must show the 6
            // data rows the grid now has.
            model.ResetWith([&grid] {
                grid.SetRowCount(7);
                (void)grid.Cells(-1, 0);
            });
        } catch (const std::exception&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(resets, 1);
        QCOMPARE(model.rowCount(), 6);
    }

    void viewShowsItsStateWidthsAndCurrentCell()
    {
        Grid grid(3, 4);
        GridView view(grid);
        GridViewState state = view.State();
        state.SetColWidth(1, 120);
        bool made = false;
        view.ShowNew(state, [&made] { made = true; });
        QVERIFY(made);
        QCOMPARE(view.columnWidth(0), 64);
        QCOMPARE(view.columnWidth(1), 120);
        QCOMPARE(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // Model row 2 is row 3 in the state, which counts the header.
        view.setCurrentIndex(view.GridModel().index(2, 2));
        QCOMPARE(view.State().Col(), 2);
        QCOMPARE(view.State().Row(), 3);
    }

    // A command's result is announced as exactly what it changed: the
    // columns whose cells changed, each run of them one dataChanged; new
    // columns at the end; a run of removed columns; anything else a reset.
    void aChangedCopyIsAnnouncedAsWhatChanged()
    {
        // The default member initialisers let a case name only the leading lists it needs; what is
        // left out is expected to be empty or zero.
        struct Announced {
            QList<std::pair<int, int>> cells{}; // dataChanged: first, last column
            QList<std::pair<int, int>> headers{};
            QList<std::pair<int, int>> inserted{};
            QList<std::pair<int, int>> removed{};
            int resets = 0;
            bool operator==(const Announced&) const = default;
        };
        using Change = std::function<void(Grid&)>;
        // Appends a mark to the cells of one column; the cases expect the header to be announced
        // along with the data.
        const auto rewrite = [](Grid& t, int col) {
            t.RewriteColumnUtf8(col, [](std::string_view cell, std::string& out) {
                out.assign(cell);
                out += '!';
            });
        };
        struct Case {
            const char* name;
            Change change;
            Announced announced;
        };
        const Case cases[] = {
            {"one column rewritten", [&](Grid& t) { rewrite(t, 3); }, {{{3, 3}}, {{3, 3}}}},
            {"two runs of columns",
             [&](Grid& t) {
                 // Columns 0 and 1 are neighbours and form one run, column 4 stands alone: two
                 // signals, {0, 1} and {4, 4}.
                 rewrite(t, 0);
                 rewrite(t, 1);
                 rewrite(t, 4);
             },
             {{{0, 1}, {4, 4}}, {{0, 1}, {4, 4}}}},
            {"nothing changed", [](Grid&) {}, {}},
            {"columns appended",
             [](Grid& t) {
                 // The grid starts with five columns, so the two new ones get indexes 5 and 6 and
                 // are announced as one insertion.
                 t.SetCells(t.AppendColumn(), 1, u"external"_s);
                 t.SetCells(t.AppendColumn(), 1, u"Zum Shop"_s);
             },
             {{}, {}, {{5, 6}}}},
            {"a column cloned into a new one",
             [](Grid& t) { t.AppendColumn(); },
             {{}, {}, {{5, 5}}}},
            {"columns removed in the middle",
             [](Grid& t) {
                 // After the first deletion the old column 2 sits at index 1, so the pair removes
                 // the old columns 1 and 2.
                 t.DeleteColumn(1);
                 t.DeleteColumn(1);
             },
             {{}, {}, {}, {{1, 2}}}},
            {"the last column removed", [](Grid& t) { t.DeleteColumn(4); }, {{}, {}, {}, {{4, 4}}}},
            {"rows changed", [](Grid& t) { t.SetRowCount(2); }, {{}, {}, {}, {}, 1}},
            {"a column removed and another rewritten",
             [&](Grid& t) {
                 // Index 2 is the old column 3 by now. A removal mixed with a rewrite is no single
                 // run, so a reset is expected.
                 t.DeleteColumn(0);
                 rewrite(t, 2);
             },
             {{}, {}, {}, {}, 1}},
        };
        for (const Case& c : cases) {
            Grid grid(5, 4);
            for (int col = 0; col < 5; ++col) {
                for (int row = 0; row < 4; ++row) {
                    // Each cell names its own column and row, so no two columns have the same
                    // content and a shifted column can't pass for an unchanged one.
                    grid.SetCells(col, row, u"%1/%2"_s.arg(col).arg(row));
                }
            }
            GridTableModel model(&grid);
            QAbstractItemModelTester tester(&model,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
            Announced announced;
            connect(&model, &QAbstractItemModel::dataChanged, this,
                    [&](const QModelIndex& from, const QModelIndex& to) {
                        QCOMPARE(from.row(), 0);
                        QCOMPARE(to.row(), 2); // every data row
                        announced.cells.append({from.column(), to.column()});
                    });
            connect(&model, &QAbstractItemModel::headerDataChanged, this,
                    [&](Qt::Orientation, int first, int last) {
                        announced.headers.append({first, last});
                    });
            connect(&model, &QAbstractItemModel::columnsInserted, this,
                    [&](const QModelIndex&, int first, int last) {
                        announced.inserted.append({first, last});
                    });
            connect(&model, &QAbstractItemModel::columnsRemoved, this,
                    [&](const QModelIndex&, int first, int last) {
                        announced.removed.append({first, last});
                    });
            connect(&model, &QAbstractItemModel::modelReset, this, [&] { ++announced.resets; });

            Grid changed = grid; // as the window does: a command works on a copy
            c.change(changed);
            // Read before TakeChanged, because the callback moves `changed` away.
            const int cols = changed.ColCount();
            model.TakeChanged(changed, [&] { grid = std::move(changed); });
            QVERIFY2(announced == c.announced, c.name);
            QCOMPARE(model.columnCount(), cols);
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below it.
QTEST_MAIN(GridTableModelTest)
#include "grid_table_model_test.moc"
