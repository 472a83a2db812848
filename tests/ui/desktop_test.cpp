// The window as a desktop tool of Windows behaves: each row shows the
// number "Filter", "Prüfen" and the findings speak of, and the status bar
// tells what happened.
#include "files.h"
#include "test_window.h"
#include "ui/grid_view.h"

#include <QHeaderView>
#include <QStatusBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

// The numbers the row header of a table shows, from its first row on.
QStringList RowNumbers(TForm1& form, const char* table)
{
    auto* view = form.findChild<GridView*>(QString::fromLatin1(table));
    QStringList numbers;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        numbers += view->model()->headerData(r, Qt::Vertical).toString();
    }
    return numbers;
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachRowShowsItsNumber()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        auto* view = form.findChild<GridView*>(u"StringGrid1"_s);
        QVERIFY(view->verticalHeader()->isVisibleTo(&form));
        const QStringList numbers = RowNumbers(form, "StringGrid1");
        QCOMPARE(numbers.size(), 40);
        QCOMPARE(numbers.front(), u"1"_s); // the first data row, as "Zeile - Beginn" counts
        QCOMPARE(numbers.back(), u"40"_s);
        // The filtered data count from 1 again, as "Prüfen" on them does.
        Type(form, "Start", u"5"_s); // the first row taken
        Type(form, "Schluss", u"7"_s);
        Click(form, "Button14");
        QCOMPARE(form.StringGrid2().RowCount(), 3); // "Zeile - Ende" is the first row not taken
        QCOMPARE(RowNumbers(form, "StringGrid2"), (QStringList{u"1"_s, u"2"_s}));
        QCOMPARE(form.StringGrid2().Cells(0, 1), form.StringGrid1().Cells(0, 5));
        // A deleted column changes no row's number.
        form.StringGrid1View().MoveCurrent(2, 1);
        Trigger(form, "markierteSpalteentfernen1");
        QCOMPARE(RowNumbers(form, "StringGrid1"), numbers);
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
