/*
 * Presses the window's commands and checks that undo and redo bring back exactly the earlier and
 * the later picture of it. The two Capture functions copy both tables, what their views show, the
 * title and the page into plain structs, which are compared as a whole. The first test runs a list
 * of steps, with a new window for each, and holds snapshots from before and after the command
 * against undo and redo. The others chain commands by keys and buttons, and see that a new step
 * drops the redo and a failed one leaves the undo entry alone.
 */
#include "grid_text.h"
#include "test_window.h"
#include "ui/grid_view.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

// Everything of a table that a step may change and undo must bring back.
struct TableState {
    std::vector<QStringList> cells;
    std::vector<int> widths;
    GridRect selection;
    int col = 0;
    int row = 0;
    // as the view shows it
    int viewColumns = 0;
    // An index compares its row, its column and the model it belongs to, so two snapshots can be
    // equal only within one window, and only while undo keeps the view's model object.
    QModelIndex current;
    QModelIndexList selected;
    std::vector<int> viewWidths;
    // Compares member by member, so a field added above is compared too without more code.
    friend bool operator==(const TableState&, const TableState&) = default;
};

struct WindowState {
    TableState loaded;
    TableState filtered;
    QString title;
    int page = 0;
    friend bool operator==(const WindowState&, const WindowState&) = default;
};

// Reads the widths twice, from the view's state and from the view itself, so a step that restores
// one and forgets the other is noticed. The loop runs over the grid's columns, while viewColumns
// holds the model's own count.
TableState Capture(const Grid& grid, GridView* view)
{
    TableState s;
    s.cells = TableTexts(grid);
    const GridViewState& shown = view->State();
    s.selection = shown.Selection();
    s.col = shown.Col();
    s.row = shown.Row();
    for (int c = 0; c < grid.ColCount(); ++c) {
        s.widths.push_back(shown.ColWidth(c));
        s.viewWidths.push_back(view->columnWidth(c));
    }
    s.viewColumns = view->model()->columnCount();
    s.current = view->currentIndex();
    s.selected = view->selectionModel()->selectedIndexes();
    // selectedIndexes promises no order; sorted, two equal selections compare equal however they
    // came about.
    std::sort(s.selected.begin(), s.selected.end());
    return s;
}

WindowState Capture(TForm1& form)
{
    return {Capture(form.StringGrid1(), form.findChild<GridView*>(u"StringGrid1"_s)),
            Capture(form.StringGrid2(), form.findChild<GridView*>(u"StringGrid2"_s)),
            form.windowTitle(), form.findChild<QTabWidget*>(u"PageControl1"_s)->currentIndex()};
}

// A tick source that never repeats: "Tagge Daten" gives other tags each run.
TickSource Running()
{
    // The calls give 7926, 15845 and so on. The step is odd, so the quint32 sum goes through its
    // whole range, wrapping round, before a value returns.
    return [tick = quint32{7}]() mutable { return tick += 7919; };
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every kind of step: done, taken back (the window as before, field by
    // field), done again (the window as after, without running the command
    // again).
    void everyStepIsUndoneAndRedoneExactly()
    {
        // prepare may be null and runs before the first snapshot, so what it changes is not
        // expected to be undone; run is called without a check and must be set.
        struct Step {
            const char* name; // the step as "Rückgängig" names it
            std::function<void(TForm1&)> prepare;
            std::function<void(TForm1&)> run;
        };
        // The second move keeps the anchor of the first, which marks a range instead of one cell.
        // The moves go to the state, so ShowGridState follows before the snapshot reads both state
        // and view.
        const auto markColumns = [](TForm1& form) {
            form.StringGrid1View().MoveCurrent(3, 2);
            form.StringGrid1View().MoveCurrent(4, 5, /*keepAnchor=*/true);
            form.findChild<GridView*>(u"StringGrid1"_s)->ShowGridState();
        };
        const std::vector<Step> steps = {
            {"Laden", nullptr, [](TForm1& form) { Click(form, "Button1"); }},
            {"DB erweitern", nullptr, [](TForm1& form) { Click(form, "Button2"); }},
            {"Konvertiere", nullptr, [](TForm1& form) { Click(form, "Button3"); }},
            {"Tagge Daten", nullptr, [](TForm1& form) { Click(form, "Button7"); }},
            {"markierte Spalte löschen", markColumns, [](TForm1& form) { Click(form, "Button8"); }},
            {"markierte Spalte löschen", markColumns,
             [](TForm1& form) { Item(form, "markierteSpalteentfernen1")->trigger(); }},
            {"Spalte hinzufügen", nullptr, [](TForm1& form) { Click(form, "Button9"); }},
            {"Clean Bildspalte", nullptr, [](TForm1& form) { Click(form, "Button10"); }},
            {"Clean Preisspalte", [](TForm1& form) { Type(form, "Edit10", u"4"_s); },
             [](TForm1& form) { Click(form, "Button12"); }},
            {"Clonen", [](TForm1& form) { Type(form, "Edit11", u"1"_s); },
             [](TForm1& form) { Click(form, "Button13"); }},
            {"austauschen",
             [](TForm1& form) {
                 Type(form, "Edit8", u"schuhe"_s);
                 Type(form, "Edit12", u"Stiefel"_s);
             },
             [](TForm1& form) { Click(form, "Button15"); }},
            {"Filter",
             [](TForm1& form) {
                 Type(form, "Start", u"2"_s);
                 Type(form, "Schluss", u"9"_s);
             },
             [](TForm1& form) { Click(form, "Button14"); }},
            {"nach markierter Zelle",
             [](TForm1& form) {
                 auto* view = form.findChild<GridView*>(u"StringGrid1"_s);
                 // Model rows leave out the heading: row 2 here is row 3 of the grid.
                 view->setCurrentIndex(view->model()->index(2, 2));
             },
             [](TForm1& form) { Item(form, "nachmarkierterZelle1")->trigger(); }},
            {"zurück setzen / Original",
             [](TForm1& form) { Item(form, "nachmarkierterZelle1")->trigger(); },
             [](TForm1& form) { Item(form, "zurcksetzenOriginal1")->trigger(); }},
            {"Zelle bearbeiten", nullptr,
             [](TForm1& form) {
                 QAbstractItemModel* model = form.findChild<GridView*>(u"StringGrid1"_s)->model();
                 // A failing QVERIFY returns from this lambda only: the failure is recorded, but
                 // the loop below still goes on to its next check.
                 QVERIFY(model->setData(model->index(4, 1), u"Wanderschuh Alpin"_s));
             }},
        };
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const Step& step = steps[k];
            TestWindow w(Running());
            TForm1& form = *w.form;
            form.show();
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            w.chosen = kSample;
            // The first entry of the list is the load itself and runs on a window as it starts, so
            // it has to stay first.
            if (k > 0) {
                Click(form, "Button1"); // a loaded list to work on
            }
            if (step.prepare) {
                step.prepare(form);
            }
            const WindowState before = Capture(form);
            step.run(form);
            QVERIFY2(w.boxes.errors.isEmpty(), step.name);
            const WindowState after = Capture(form);
            // Without this a command that did nothing would pass, since undo would have nothing to
            // bring back.
            QVERIFY2(!(after == before), step.name);
            QAction* undo = Item(form, "Rueckgaengig1");
            QAction* redo = Item(form, "Wiederholen1");
            QCOMPARE(Shown(undo->text()), u"Rückgängig: "_s + QString::fromUtf8(step.name));
            QVERIFY(undo->isEnabled());
            QVERIFY(!redo->isEnabled());

            // Takes back the last step alone; the load, and a step that prepare made, belong to
            // the state before and remain.
            undo->trigger();
            QVERIFY2(Capture(form) == before, step.name);
            QCOMPARE(Shown(redo->text()), u"Wiederholen: "_s + QString::fromUtf8(step.name));
            QVERIFY(redo->isEnabled());

            redo->trigger();
            QVERIFY2(Capture(form) == after, step.name);
            QVERIFY(!redo->isEnabled());
        }
    }

    void theKeysAndTheMenuTakeStepsBackAndForth()
    {
        TestWindow w;
        TForm1& form = *w.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        w.chosen = kSample;
        Click(form, "Button1");
        Click(form, "Button2");
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        const WindowState cleaned = Capture(form);
        auto* view = form.findChild<GridView*>(u"StringGrid1"_s);
        view->setFocus();

        // Three steps can be undone here: the load, DB erweitern and Clean Preisspalte. The first
        // Ctrl+Z takes back the last of them, the second brings the columns from 10 to 8 again.
        // Ctrl+Y and Ctrl+Shift+Z both redo, one step each, up to the cleaned state.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: DB erweitern"_s);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(form.StringGrid1().ColCount(), 8);
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(Capture(form) == cleaned);

        // A new step drops what could be done again.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        // The price cleaning was just taken back and could be redone; running Konvertiere instead
        // has to discard it.
        Click(form, "Button3");
        QVERIFY(!Item(form, "Wiederholen1")->isEnabled());
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: Konvertiere"_s);

        // The menu and its items for screen readers.
        auto* menu = form.findChild<QMenu*>(u"Bearbeiten1"_s);
        QVERIFY(menu);
        QCOMPARE(Shown(menu->title()), u"Bearbeiten"_s);
        QVERIFY(Shown(Item(form, "Rueckgaengig1")->text()).startsWith(u"Rückgängig"_s));
        QVERIFY(Shown(Item(form, "Wiederholen1")->text()).startsWith(u"Wiederholen"_s));
    }

    // A command that fails is no step (a cancelled one neither: see the
    // window test of cancelling).
    void aFailedCommandIsNoStep()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        // "x" is no column number, so the command ends with an error and the load stays the step
        // to undo.
        Type(form, "Edit4", u"x"_s);
        Click(form, "Button3");
        QCOMPARE(w.boxes.errors.size(), 1);
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: Laden"_s);
    }
};

// The test class is declared in this source file, so its moc output has to be included after it.
QTEST_MAIN(UndoTest)
#include "undo_test.moc"
