#include "model/grid.h"
#include "ui/grid_table_model.h"
#include "ui/grid_view.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

class GridTableModelTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void headerRowIsTheHeaderAndDataRowsFollow()
    {
        Grid grid(2, 3);
        grid.SetCells(0, 0, u"Nr (0)"_s);
        grid.SetCells(1, 0, u"Name (1)"_s);
        grid.SetCells(1, 2, u"Zeile\r\nzwei"_s);
        GridTableModel model(grid);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);

        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), u"Name (1)"_s);
        QCOMPARE(model.data(model.index(1, 1), Qt::DisplayRole).toString(), u"Zeile  zwei"_s);
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toString(), u"Zeile\r\nzwei"_s);

        QVERIFY(model.setData(model.index(0, 0), u"1"_s, Qt::EditRole));
        QCOMPARE(grid.Cells(0, 1), u"1"_s);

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
        GridTableModel model(grid);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int resets = 0;
        connect(&model, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
        bool thrown = false;
        try {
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

    void viewShowsGridWidthsAndCurrentCell()
    {
        Grid grid(3, 4);
        grid.SetColWidth(1, 120);
        GridView view(grid);
        QCOMPARE(view.columnWidth(0), 64);
        QCOMPARE(view.columnWidth(1), 120);
        QCOMPARE(view.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        view.setCurrentIndex(view.GridModel().index(2, 2));
        QCOMPARE(grid.Col(), 2);
        QCOMPARE(grid.Row(), 3);
    }
};

QTEST_MAIN(GridTableModelTest)
#include "grid_table_model_test.moc"
