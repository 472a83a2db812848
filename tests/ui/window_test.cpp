/*
 * Drives the main window the way a user would and checks what it shows and writes. A test builds
 * its own TestWindow, finds controls by object name, then sets texts, clicks buttons or triggers
 * menu actions. It then compares the grids, the views over them, the title, the status bar and the
 * collected message boxes. Most tests load the sample feed first, and within a test the steps
 * build on one another, so their order matters. Two tests also run the batch program and hold the
 * window against its output.
 */
#include "batch_here.h"
#include "files.h"
#include "grid_text.h"
#include "steps/settings_table.h"
#include "test_window.h"
#include "ui/category_panel.h"
#include "ui/grid_view.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTextStream>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// The path comes from the build as a macro. The expected values below depend on this file's
// content: a header row and 40 data rows in eight columns.
const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

// Decodes an exported file as UTF-8, so that its line ends can be counted in text. Checks on exact
// bytes call ReadAll directly.
QString FileText(const QString& path)
{
    return QString::fromUtf8(ReadAll(path));
}

} // namespace

// Qt Test runs each private slot as a test of its own. The class has no data members, so nothing
// but the constants above is shared between tests, and their order doesn't matter.
class WindowTest : public QObject {
    Q_OBJECT

    static GridView* View(TForm1& form, const char* name)
    {
        // findChild returns null when no GridView has this name. The callers use the result at
        // once, so renaming a grid in the window crashes the tests here instead of failing a
        // comparison.
        return form.findChild<GridView*>(QString::fromLatin1(name));
    }
    // Loads through the button, so the whole path from the file choice to the filled grid runs.
    // The choice stays set afterwards: another click on Button1 loads the sample again unless a
    // test changes it.
    static void LoadSample(TestWindow& w)
    {
        w.chosen = kSample;
        Click(*w.form, "Button1");
    }

private Q_SLOTS:
    void startState()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // These are the texts before any file is loaded. Later tests rely on them without setting
        // them: Edit4 with 3 and Edit5 with ">" steer the category conversion, Edit7 and Edit9
        // name columns 1 and 5.
        const std::pair<const char*, QString> fields[] = {
            {"Edit3", u"Zum Shop"_s},   {"Edit7", u"1"_s},
            {"Edit31", u"5"_s},         {"Edit42", u"10"_s},
            {"Edit4", u"3"_s},          {"Edit5", u">"_s},
            {"Edit8", u"Kategorien"_s}, {"Edit12", u"neue Bezeichnung"_s},
            {"Edit6", u"1500"_s},       {"Edit9", u"5"_s},
            {"Edit10", u"5"_s},         {"Edit11", u"5"_s},
            {"Start", u""_s},           {"Schluss", u""_s},
        };
        for (const auto& [name, text] : fields) {
            auto* field = form.findChild<QLineEdit*>(QString::fromLatin1(name));
            // On failure the macro leaves the test, so the next line never uses a null pointer.
            // The name as message tells which entry of the table failed.
            QVERIFY2(field != nullptr, name);
            QCOMPARE(field->text(), text);
        }
        // These two are read through accessors of the form, not as line edits. A load changes
        // them: for the sample, Edit2 goes from 10 to 8, its number of columns.
        QCOMPARE(form.Edit1(), u";"_s);
        QCOMPARE(form.Edit2(), u"10"_s);
        QVERIFY(!form.findChild<QRadioButton*>(u"RadioButton1"_s)->isChecked());
        QVERIFY(!form.findChild<QRadioButton*>(u"RadioButton2"_s)->isChecked());
        QVERIFY(!form.findChild<QCheckBox*>(u"CheckBox1"_s)->isChecked());
        // isHidden() reports the button's own state. isVisible() would also be false for a button
        // that merely sits in a window that isn't shown.
        QVERIFY(form.findChild<QPushButton*>(u"Button11"_s)->isHidden());

        const std::pair<const char*, bool> panels[] = {{"Laden", true},
                                                       {"CategoryPanel1", false},
                                                       {"CategoryPanel2", false},
                                                       {"Tabelle", false}};
        for (const auto& [name, open] : panels) {
            auto* panel = form.findChild<CategoryPanel*>(QString::fromLatin1(name));
            QVERIFY2(panel != nullptr, name);
            QCOMPARE(panel->IsOpen(), open);
        }
        auto* tabs = form.findChild<QTabWidget*>(u"PageControl1"_s);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(tabs->tabText(0), u"Original-Daten"_s);
        QCOMPARE(tabs->tabText(1), u"gefilterte Daten"_s);
    }

    // Opening one panel must not close another, and text typed into a closed panel must outlive
    // opening and closing it.
    void panelsOpenAndCloseAlone()
    {
        TestWindow w;
        auto* gestaltung = w.form->findChild<CategoryPanel*>(u"CategoryPanel1"_s);
        auto* laden = w.form->findChild<CategoryPanel*>(u"Laden"_s);
        w.form->findChild<QLineEdit*>(u"Edit3"_s)->setText(u"Jetzt kaufen"_s);
        gestaltung->Header()->click();
        QVERIFY(gestaltung->IsOpen());
        QVERIFY(laden->IsOpen());
        QCOMPARE(gestaltung->height(), 227);
        gestaltung->Header()->click();
        QVERIFY(!gestaltung->IsOpen());
        QCOMPARE(gestaltung->height(), 30);
        QCOMPARE(w.form->findChild<QLineEdit*>(u"Edit3"_s)->text(), u"Jetzt kaufen"_s);
    }

    // Every caption, field and button of every panel stands whole inside
    // the column and apart from the others, in this system's font; the
    // scroll bar of the column stands beside the panels, never over them.
    void nothingOverlapsAndNothingIsUnderTheScrollBar()
    {
        TestWindow w;
        w.form->show();
        // Positions and sizes are final only after the window has been shown and laid out, so the
        // measuring waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        LoadSample(w); // the fields' column names show
        for (auto* panel : w.form->findChildren<CategoryPanel*>()) {
            panel->SetOpen(true);
            QWidget* client = panel->Client();
            QList<QWidget*> shown;
            // Direct children only: the inner parts of a compound control lie inside it by design
            // and would count as overlaps.
            for (QWidget* child : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // isVisibleTo() asks whether the child would show if the client did. Controls
                // hidden on purpose are left out, while those merely scrolled out of sight are
                // still measured.
                if (child->isVisibleTo(client)) {
                    shown += child;
                }
            }
            for (QWidget* a : shown) {
                const QRect place = a->geometry();
                // QRect::right() is the last pixel inside the rectangle, left + width - 1. Below
                // 224 therefore means that a control may fill pixels 0 to 223 of the column.
                QVERIFY2(place.left() >= 0 && place.right() < 224,
                         qPrintable(a->objectName() + u" leaves the column"_s));
                // A pixel at the edges is frame, not text (the radio buttons
                // touch so, by their places).
                const QRect inner = place.adjusted(1, 1, -1, -1);
                // Both rectangles are shrunk by one pixel per side. A control on pixels 10 to 59
                // counts as 11 to 58; a neighbour starting at 58 counts from 59 and passes, one
                // starting at 57 fails. A control always meets itself, hence the test for a == b.
                for (QWidget* b : shown) {
                    QVERIFY2(a == b || !inner.intersects(b->geometry().adjusted(1, 1, -1, -1)),
                             qPrintable(a->objectName() + u" runs into "_s + b->objectName()));
                }
            }
        }
        // All four open are taller than the window: the column scrolls, and
        // its bar takes room of its own.
        auto* group = w.form->findChild<CategoryPanelGroup*>(u"CategoryPanelGroup1"_s);
        auto* scroll = group->findChild<QScrollArea*>();
        // The scroll bar appears only once the layout has caught up with the opened panels, so the
        // check retries while events are processed.
        QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
        // With the bar showing, the viewport must still hold the full column. Together with the
        // exact width of 224 at the end, this means the group grows for the bar and shrinks back
        // after it.
        QVERIFY(scroll->viewport()->width() >= 224);
        for (auto* panel : w.form->findChildren<CategoryPanel*>()) {
            panel->SetOpen(false);
        }
        QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
        QCOMPARE(group->width(), 224);
    }

    void loadAndCancel()
    {
        TestWindow w;
        TForm1& form = *w.form;
        auto* tabs = form.findChild<QTabWidget*>(u"PageControl1"_s);
        // The second page is put in front first; otherwise the check for page 0 after the load
        // would pass without the load having switched anything.
        tabs->setCurrentIndex(1);
        LoadSample(w);
        QCOMPARE(tabs->currentIndex(), 0);
        QCOMPARE(form.windowTitle(), u"Karvestad Tabulonconverter 0.7 40 Elemente geladen ..."_s);
        // Cells takes the column first, then the row. Row 0 holds the headers, and the data begins
        // at row 1.
        QCOMPARE(form.StringGrid1().Cells(1, 0), u"Produktname (1)"_s);
        QCOMPARE(form.StringGrid1().Cells(1, 1), u"Sneaker Classic (Gr. 38)"_s);
        QCOMPARE(form.Edit1(), u";"_s);
        QCOMPARE(form.Edit2(), u"8"_s);
        QVERIFY(form.StringGrid1View().ColWidth(1) > 64); // fitted
        // A GridRect is left, top, right, bottom. After a load, the first data cell alone is
        // marked.
        QCOMPARE(form.StringGrid1View().Selection(), (GridRect{0, 1, 0, 1}));
        GridView* view = View(form, "StringGrid1");
        // The model counts data rows only, as the view shows row 0 as its header. Model row r is
        // therefore grid row r + 1, and 40 here goes with a RowCount of 41.
        QCOMPARE(view->model()->rowCount(), 40);
        QCOMPARE(view->columnWidth(1), form.StringGrid1View().ColWidth(1));

        // Cancelling the dialog changes nothing.
        form.setWindowTitle(u"unverändert"_s);
        // An empty choice stands for a cancelled dialog. The title was set to a marker just
        // before, so a load that rewrote it would be noticed.
        w.chosen.clear();
        Click(form, "Button1");
        QCOMPARE(form.StringGrid1().Cells(1, 0), u"Produktname (1)"_s);
        QCOMPARE(form.windowTitle(), u"unverändert"_s);

        // A file that cannot be opened leaves the table.
        w.chosen = w.dir.filePath(u"fehlt.csv"_s);
        Click(form, "Button1");
        QCOMPARE(w.boxes.errors.size(), 1);
        // Only the beginning and the end are compared, because the path to the temporary folder
        // stands in between.
        QVERIFY(w.boxes.errors.front().startsWith(u"Datei "_s));
        QVERIFY(w.boxes.errors.front().endsWith(u"."_s));
        QCOMPARE(form.StringGrid1().RowCount(), 41);
    }

    // The commands run one after the other on the same table. Each appended column moves the next
    // free index, so the expected column numbers hold only in this order.
    void columnCommands()
    {
        TestWindow w([] { return 0u; }); // every draw 0: the tag length is the minimum
        TForm1& form = *w.form;
        // The tester follows the model's signals and reports a Qt Test failure when they don't fit
        // its contents. It is set up before the load so that it watches each change of rows and
        // columns.
        QAbstractItemModelTester tester(View(form, "StringGrid1")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        LoadSample(w);
        const Grid& grid = form.StringGrid1();

        Click(form, "Button2"); // DB erweitern
        // Two columns are added to the eight of the sample, at indexes 8 and 9. The second carries
        // the text of Edit3 down to the last row, 40.
        QCOMPARE(grid.ColCount(), 10);
        QCOMPARE(grid.Cells(8, 0), u"external"_s);
        QCOMPARE(grid.Cells(9, 40), u"Zum Shop"_s);
        QCOMPARE(View(form, "StringGrid1")->model()->columnCount(), 10);

        Click(form, "Button3"); // Konvertiere column 3
        QCOMPARE(grid.Cells(3, 1), u"Herren|Schuhe|Sneaker"_s);

        // The search text is in lower case and still finds "Schuhe", so the comparison ignores
        // case. Only the matching part between the bars is replaced; its neighbours stay.
        Type(form, "Edit8", u"schuhe"_s);
        Type(form, "Edit12", u"Stiefel"_s);
        Click(form, "Button15"); // austauschen
        QCOMPARE(grid.Cells(3, 1), u"Herren|Stiefel|Sneaker"_s);

        // Edit10 starts at 5, which is the image column in the sample; the prices are in column 4.
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12"); // Clean Preisspalte
        QCOMPARE(grid.Cells(4, 1), u"1299.90"_s);

        Click(form, "Button10"); // Clean Bildspalte (5)
        QCOMPARE(grid.Cells(5, 2), u"lederstiefel-1-0.jpg|lederstiefel-1-1.jpg"_s);

        Type(form, "Edit11", u"0"_s);
        Click(form, "Button13"); // Clonen
        QCOMPARE(grid.Cells(10, 0), u"Artikelnummer (0)"_s);
        // The copy gets a width of 64 and is not fitted to its texts, unlike the columns after a
        // load.
        QCOMPARE(form.StringGrid1View().ColWidth(10), 64);

        Type(form, "Edit8", u"Sale"_s);
        Click(form, "Button9"); // Spalte hinzufügen
        // The header is fixed, while the cells take the text of Edit8. That is why Edit8 was given
        // a new text before the click.
        QCOMPARE(grid.Cells(11, 0), u"Kategorien"_s);
        QCOMPARE(grid.Cells(11, 3), u"Sale"_s);

        Type(form, "Edit31", u"7"_s);
        Type(form, "Edit42", u"7"_s); // from 7 to 7: every word of seven letters
        Click(form, "Button7");       // Tagge Daten
        QCOMPARE(grid.Cells(12, 0), u"Tags"_s);
        // The cell in column 1 is "Sneaker Classic (Gr. 38)". With both limits at 7, only its two
        // words of seven letters become tags; the size is dropped.
        QCOMPARE(grid.Cells(12, 1), u"Sneaker|Classic"_s);
        // The list is compared as a whole: none of the earlier commands may have put up a notice,
        // only the tagging does.
        QCOMPARE(w.boxes.notices, QStringList{u"Verschlagwortung beendet ..."_s});
        QVERIFY(w.boxes.errors.isEmpty());
    }

    void aFailingCommandShowsItsMessageAndTheWindowGoesOn()
    {
        TestWindow w;
        TForm1& form = *w.form;
        LoadSample(w);
        // Edit4 names the column to convert. The text must be rejected before a cell is touched,
        // which the unchanged ">" in row 1 shows afterwards.
        Type(form, "Edit4", u"x"_s);
        Click(form, "Button3");
        QCOMPARE(w.boxes.errors, QStringList{u"''x'' ist kein gültiger Integer-Wert."_s});
        QCOMPARE(form.StringGrid1().Cells(3, 1), u"Herren>Schuhe>Sneaker"_s);
        Type(form, "Edit4", u"3"_s);
        Click(form, "Button3");
        QCOMPARE(form.StringGrid1().Cells(3, 1), u"Herren|Schuhe|Sneaker"_s);
        // The collected errors add up over the life of the window, so a count still at 1 means
        // that the second run raised none.
        QCOMPARE(w.boxes.errors.size(), 1);
    }

    // For each family of commands: a bad field shows its message, the window
    // stays usable, and the same command with the field corrected succeeds.
    void eachCommandFamilyRecoversFromABadField()
    {
        // One case per family. The loop breaks a field, runs the command, expects the error, mends
        // the field, runs the same command again and asks done() whether it worked.
        struct Case {
            const char* family;
            std::function<void(TestWindow&)> breakIt;
            std::function<void(TestWindow&)> run;
            // Compared as a beginning only, as the message about a file goes on after this text. A
            // %1 stands for the path, which is known only once the case has its window and
            // temporary folder.
            QString message;
            std::function<void(TestWindow&)> mendIt;
            std::function<bool(TestWindow&)> done;
        };
        const QString notANumber = u"''x'' ist kein gültiger Integer-Wert."_s;
        const Case cases[] = {
            {"Laden", [](TestWindow& w) { w.chosen = w.dir.filePath(u"fehlt.csv"_s); },
             [](TestWindow& w) { Click(*w.form, "Button1"); },
             u"Datei %1 kann nicht geöffnet werden. "_s, [](TestWindow& w) { w.chosen = kSample; },
             [](TestWindow& w) { return w.form->StringGrid1().RowCount() == 41; }},
            {"Spalten", [](TestWindow& w) { Type(*w.form, "Edit11", u"x"_s); },
             [](TestWindow& w) { Click(*w.form, "Button13"); }, notANumber,
             [](TestWindow& w) { Type(*w.form, "Edit11", u"2"_s); },
             [](TestWindow& w) { return w.form->StringGrid1().Cells(8, 0) == u"Marke (2)"_s; }},
            {"Tags", [](TestWindow& w) { Type(*w.form, "Edit42", u"x"_s); },
             [](TestWindow& w) { Click(*w.form, "Button7"); }, notANumber,
             [](TestWindow& w) { Type(*w.form, "Edit42", u"10"_s); },
             [](TestWindow& w) { return w.form->StringGrid1().Cells(8, 0) == u"Tags"_s; }},
            {"Filter", [](TestWindow& w) { Type(*w.form, "Start", u"x"_s); },
             [](TestWindow& w) { Click(*w.form, "Button14"); }, notANumber,
             [](TestWindow& w) {
                 // The filtered grid has Schluss - Start + 1 rows, its header included: 3 - 1 + 1
                 // = 3, which are two data rows.
                 Type(*w.form, "Start", u"1"_s);
                 Type(*w.form, "Schluss", u"3"_s);
             },
             [](TestWindow& w) { return w.form->StringGrid2().RowCount() == 3; }},
            {"Export",
             [](TestWindow& w) {
                 // Splitting must be switched on for the number in Edit6 to matter. A split export
                 // that succeeds gives two notices, and done() waits for both.
                 w.form->findChild<QCheckBox*>(u"CheckBox1"_s)->setChecked(true);
                 Type(*w.form, "Edit6", u"x"_s);
             },
             [](TestWindow& w) { Trigger(*w.form, "alleDaten1"); }, notANumber,
             [](TestWindow& w) { Type(*w.form, "Edit6", u"20"_s); },
             [](TestWindow& w) { return w.boxes.notices.size() == 2; }},
        };
        // A fresh window for each case keeps the counts of errors and notices at zero to begin
        // with, and lets no column of one family shift the indexes of the next.
        for (const Case& c : cases) {
            TestWindow w;
            LoadSample(w);
            c.breakIt(w);
            c.run(w);
            QVERIFY2(w.boxes.errors.size() == 1, c.family);
            const QString expected =
                c.message.contains(u"%1"_s)
                    ? c.message.arg(QDir::toNativeSeparators(w.dir.filePath(u"fehlt.csv"_s)))
                    : c.message;
            QVERIFY2(w.boxes.errors.front().startsWith(expected), c.family);
            QVERIFY2(w.boxes.notices.isEmpty(), c.family);
            c.mendIt(w);
            c.run(w);
            // Still one: this is the error of the first run, and the corrected run has added none.
            QVERIFY2(w.boxes.errors.size() == 1, c.family);
            QVERIFY2(c.done(w), c.family);
        }
    }

    void selectionAndDeletingMarkedColumns()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // Mouse and key events go to real positions in a focused view, so the window must be on
        // the screen first.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        LoadSample(w);
        GridView* view = View(form, "StringGrid1");
        view->setFocus();
        // A click marks one cell, Shift or not.
        const QRect cell = view->visualRect(view->model()->index(2, 1));
        // The click goes to model row 2, which is grid row 3. The Shift key is held to show that
        // it doesn't stretch the marking from the earlier cell.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, cell.center());
        QCOMPARE(form.StringGrid1View().Col(), 1);
        QCOMPARE(form.StringGrid1View().Row(), 3);
        QCOMPARE(form.StringGrid1View().Selection(), (GridRect{1, 3, 1, 3}));
        // Shift with the cursor keys widens it.
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(form.StringGrid1View().Selection(), (GridRect{1, 3, 3, 3}));

        // The popup opened over the filtered table deletes columns of the loaded data.
        form.findChild<QTabWidget*>(u"PageControl1"_s)->setCurrentIndex(1);
        Trigger(form, "markierteSpalteentfernen1");
        // Columns 1 to 3 are marked, so 8 - 3 = 5 remain, and the former column 4 moves up to
        // index 1. The marking counts although the other page is in front.
        QCOMPARE(form.StringGrid1().ColCount(), 5);
        QCOMPARE(form.StringGrid1().Cells(1, 0), u"Preis (4)"_s);
        QCOMPARE(view->model()->columnCount(), 5);
        QCOMPARE(form.StringGrid2().ColCount(), 5); // untouched: still the start table
    }

    // A right click inside the marked cells keeps them for the popup menu;
    // outside them it marks the cell under the pointer; the menu key and
    // Shift+F10 open the menu at the current cell.
    void thePopupMenuWorksOnTheMarkedCells()
    {
        TestWindow w;
        TForm1& form = *w.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        LoadSample(w);
        GridView* view = View(form, "StringGrid1");
        auto* menu = form.findChild<QMenu*>(u"PopupMenu1"_s);
        view->setFocus();
        // Marks grid column 4 in row 2; Shift with the right arrow then widens it to columns 4 and
        // 5.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, 4)).center());
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(form.StringGrid1View().Selection(), (GridRect{4, 2, 5, 2}));

        QTest::mouseClick(view->viewport(), Qt::RightButton, {},
                          view->visualRect(view->model()->index(1, 5)).center());
        QCOMPARE(form.StringGrid1View().Selection(), (GridRect{4, 2, 5, 2}));
        Trigger(form, "markierteSpalteentfernen1");
        // Both marked columns are gone, though the right click hit only column 5: 8 - 2 = 6, and
        // the former column 6 now stands at index 4.
        QCOMPARE(form.StringGrid1().ColCount(), 6);
        QCOMPARE(form.StringGrid1().Cells(4, 0), u"Beschreibung (6)"_s);

        // Outside the marked cells: the cell under the pointer is marked, and
        // the filter works on it.
        view->scrollTo(view->model()->index(3, 2));
        // The rectangle is in viewport coordinates, so it has to be read after scrolling; one
        // taken earlier would point at another cell.
        const QRect outside = view->visualRect(view->model()->index(3, 2));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, outside.center());
        QCOMPARE(form.StringGrid1View().Selection(), (GridRect{2, 4, 2, 4}));

        for (const QKeyCombination key :
             {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
            // Hidden at the start of each round, so that a menu still open from before can't pass
            // for one opened by this key.
            menu->hide();
            QTest::keyClick(view, key.key(), key.keyboardModifiers());
            QTRY_VERIFY(menu->isVisible());
            // Without a pointer position, the menu opens at the middle of the current cell, the
            // one marked by the right click before.
            QCOMPARE(menu->pos(), view->viewport()->mapToGlobal(outside.center()));
        }
        menu->hide();
    }

    void filters()
    {
        TestWindow w;
        TForm1& form = *w.form;
        QAbstractItemModelTester tester(View(form, "StringGrid2")->model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        LoadSample(w);
        auto* tabs = form.findChild<QTabWidget*>(u"PageControl1"_s);
        // Mark the brand "Lederwerk" (row 1, column 2), then filter from the
        // popup while the filtered table is in front.
        GridView* view1 = View(form, "StringGrid1");
        view1->setCurrentIndex(view1->model()->index(0, 2));
        tabs->setCurrentIndex(1);
        Trigger(form, "nachmarkierterZelle1");
        const Grid& filtered = form.StringGrid2();
        // The header and five matching rows. The title counts the five data rows only.
        QCOMPARE(filtered.RowCount(), 6);
        for (int r = 1; r < filtered.RowCount(); ++r) {
            QCOMPARE(filtered.Cells(2, r), u"Lederwerk"_s);
        }
        QCOMPARE(form.windowTitle(), u"Karvestad Tabulonconverter 0.7 5 Elemente geladen ..."_s);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(form.StringGrid1().RowCount(), 41);

        // The reset brings back the count of the loaded data in the title but does not refill the
        // filtered grid, which keeps its 6 rows.
        Trigger(form, "zurcksetzenOriginal1");
        QCOMPARE(form.windowTitle(), u"Karvestad Tabulonconverter 0.7 40 Elemente geladen ..."_s);
        QCOMPARE(filtered.RowCount(), 6);

        // The filter button has to bring the second page to the front; starting from the first
        // page makes that visible.
        tabs->setCurrentIndex(0);
        Type(form, "Start", u"1"_s);
        Type(form, "Schluss", u"4"_s);
        Click(form, "Button14");
        // Rows 1 to 4 give 4 - 1 + 1 = 4 with the header. Unlike the filter by cell, this one
        // leaves the title at the 40 loaded rows.
        QCOMPARE(filtered.RowCount(), 4);
        QCOMPARE(filtered.Cells(0, 3), u"A-1002"_s);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(form.windowTitle(), u"Karvestad Tabulonconverter 0.7 40 Elemente geladen ..."_s);

        Type(form, "Start", u""_s);
        Click(form, "Button14");
        // The message puts the rejected text between doubled quotes. The filter stops there, so
        // the filtered grid stays as the last successful run left it.
        QCOMPARE(w.boxes.errors, QStringList{u"'''' ist kein gültiger Integer-Wert."_s});
        QCOMPARE(filtered.RowCount(), 4);
    }

    void exports()
    {
        TestWindow w;
        TForm1& form = *w.form;
        LoadSample(w);
        const QString folder = QDir(w.dir.path()).filePath(u"export"_s);
        const QString file = QDir(folder).filePath(u"export.csv"_s);

        Trigger(form, "alleDaten1");
        // The state for "nur Änderungen" next time, by the article numbers.
        QCOMPARE(
            w.boxes.notices,
            QStringList{u"Datei unter :%1  gespeichert ...\nExportstand für \"nur "
                        "Änderungen\": %2"_s.arg(QDir::toNativeSeparators(file),
                                                 QDir::toNativeSeparators(QDir(folder).filePath(
                                                     u"exportstand.tabulon"_s)))});
        // The raw bytes are compared, so that the UTF-8 byte order mark at the start is part of
        // the check. The export separates by commas and quotes its fields, though the loaded file
        // uses semicolons.
        QVERIFY(ReadAll(file).startsWith("\xEF\xBB\xBF\"Artikelnummer (0)\",\"Produktname (1)\""));
        // The header and 40 rows, each ended by CR LF, the last one too.
        QCOMPARE(FileText(file).count(u"\r\n"_s), 41);

        // "Tabelle speichern" from the popup over the filtered table writes the loaded data.
        Type(form, "Start", u"1"_s);
        Type(form, "Schluss", u"3"_s);
        Click(form, "Button14");
        w.boxes.notices.clear();
        Trigger(form, "abellespeichern1");
        // The filtered grid has 3 rows at this point; 41 lines show that the loaded table was
        // written over the earlier file.
        QCOMPARE(FileText(file).count(u"\r\n"_s), 41);

        form.findChild<QCheckBox*>(u"CheckBox1"_s)->setChecked(true);
        Type(form, "Edit6", u"2"_s);
        // Cleared so that the count below covers this one export.
        w.boxes.notices.clear();
        Trigger(form, "gefilterteDaten1");
        // The whole file is written beside its parts: the header and the two filtered rows.
        QCOMPARE(FileText(file).count(u"\r\n"_s), 3);
        QCOMPARE(w.boxes.notices.size(), 2);
        QCOMPARE(w.boxes.notices.front(), u"Daten gesplittet abgelegt ... 2 Teile"_s);
        QVERIFY(QFileInfo::exists(QDir(folder).filePath(u"export_split2.csv"_s)));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(u"export_split3.csv"_s)));
    }

    void theWindowAndTheBatchGiveTheSameFiles()
    {
        const QString feed = QStringLiteral(TABULON_BATCH_FIXTURES) + u"/feed.csv"_s;
        // Numbers the window's random draws 1, 2, 3 and so on, while the batch gets 1 with
        // --zufall. Both have to lead to the same tags, as the files are compared byte for byte.
        // It is declared before the window because the window's lambda refers to it.
        quint32 tick = 1;
        TestWindow w([&tick] { return tick++; });
        TForm1& form = *w.form;
        QStringList status;
        // A new status message replaces the old one, so each is collected as it comes. The signal
        // is also sent with an empty text when the bar is cleared, which is no message.
        connect(form.statusBar(), &QStatusBar::messageChanged, this,
                [&status](const QString& text) {
                    if (!text.isEmpty()) {
                        status += text;
                    }
                });
        form.findChild<QRadioButton*>(u"RadioButton1"_s)->setChecked(true);
        w.chosen = feed;
        Click(form, "Button1");
        Click(form, "Button2");
        Click(form, "Button3");
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        Click(form, "Button7");
        form.findChild<QCheckBox*>(u"CheckBox1"_s)->setChecked(true);
        Type(form, "Edit6", u"3"_s);
        Trigger(form, "alleDaten1");
        QVERIFY(w.boxes.errors.isEmpty());

        QTemporaryDir batchFolder;
        // The options repeat the clicks above with the same values: price column 4, tagging, parts
        // at 3. Edit4 and Edit5 keep their starting texts in the window, and --konvertiere is
        // given no value either. A change on one side needs the same change on the other.
        const BatchOutput batch =
            RunBatchHere({u"--utf8"_s, u"--ausgabe"_s, batchFolder.path(), u"--db-erweitern"_s,
                          u"--konvertiere"_s, u"--preisspalte"_s, u"4"_s, u"--preis-clean"_s,
                          u"--tagge"_s, u"--zufall"_s, u"1"_s, u"--teilen"_s, u"3"_s, feed});
        QCOMPARE(batch.code, 0);
        const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
        for (const QString& file : {u"export.csv"_s, u"export_split1.csv"_s, u"export_split2.csv"_s,
                                    u"export_split3.csv"_s}) {
            QCOMPARE(ReadAll(QDir(windowFolder).filePath(file)),
                     ReadAll(QDir(batchFolder.path()).filePath(file)));
        }
        // The window shows in its status bar and as notices what the batch
        // prints: here the load's line, each command's line, then the
        // notices. The export's line is the window's own.
        QCOMPARE(status.first(), u"5 Zeilen, 6 Spalten geladen (UTF-8, Trennzeichen ;)"_s);
        // takeLast() also removes the export's line from the list. The comparison below needs it
        // gone, so this check can't be dropped or moved behind it.
        QVERIFY(status.takeLast().startsWith(u"Exportiert: alle Daten"_s));
        // Both runs name the files they wrote, each in its own folder. The batch's folder is
        // replaced by the window's, with native separators on both sides, before the texts are
        // compared.
        QCOMPARE((status + w.boxes.notices).join(u'\n') + u'\n',
                 QString(batch.out).replace(QDir::toNativeSeparators(batchFolder.path()),
                                            QDir::toNativeSeparators(windowFolder)));
    }

    void cancellingLeavesTablesAndFilesAsTheyWere()
    {
        TestWindow w;
        TForm1& form = *w.form;
        LoadSample(w);
        // A large list: 200,000 rows of the sample's lines.
        const QString big = w.dir.filePath(u"gross.csv"_s);
        {
            // The inner block ends the life of this QFile, which flushes and closes it, so the
            // window later reads the complete list.
            QFile file(big);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray sample = ReadAll(kSample);
            // Cuts out the first data line with its own line end. If the first line break is at 10
            // and the next at 30, the part starts at 11 and is 30 - 10 = 20 bytes long, up to and
            // including the break at 30.
            const QByteArray row =
                sample.mid(sample.indexOf('\n') + 1,
                           sample.indexOf('\n', sample.indexOf('\n') + 1) - sample.indexOf('\n'));
            file.write("Nr;Name\r\n");
            for (int i = 0; i < 200000; ++i) {
                file.write(row);
            }
        }
        QStringList labels;
        // The hook receives the progress dialog of a running command, notes its label and cancels
        // at once. The label list thus shows which commands put up a dialog, and in which order.
        w.onProgress = [&labels](QProgressDialog* dialog) {
            labels.append(dialog->labelText());
            QCOMPARE(dialog->findChild<QPushButton*>()->text(), u"Abbrechen"_s);
            dialog->cancel();
        };
        const std::vector<QString> before = {form.StringGrid1().Cells(1, 1), form.windowTitle()};
        w.chosen = big;
        Click(form, "Button1");
        QCOMPARE(labels, QStringList{u"Lade Datei ..."_s});
        QCOMPARE(form.StringGrid1().RowCount(), 41);
        QCOMPARE(form.StringGrid1().Cells(1, 1), before[0]);
        QCOMPARE(form.windowTitle(), before[1]);
        QCOMPARE(form.statusBar()->currentMessage(),
                 u"Laden abgebrochen; die Tabelle ist, wie sie war."_s);

        const QString file = QDir(w.dir.path()).filePath(u"export/export.csv"_s);
        // Puts a file where the export will write. A cancelled export must leave these bytes
        // alone, not an empty or half-written file.
        QFile previous(file);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("vorher");
        previous.close();
        Trigger(form, "alleDaten1");
        QCOMPARE(labels.last(), u"Exportiere ..."_s);
        QCOMPARE(ReadAll(file), QByteArray("vorher"));
        // A cancel is neither a success nor an error, so no box of either kind may appear.
        QVERIFY(w.boxes.notices.isEmpty());
        QVERIFY(w.boxes.errors.isEmpty());

        // Without a cancel the same commands go through.
        w.onProgress = {};
        Trigger(form, "alleDaten1");
        QCOMPARE(w.boxes.notices.size(), 1);
        QVERIFY(form.centralWidget()->isEnabled());

        // Column commands and filters on the large list: a cancel keeps both
        // tables, what the views show, the title and the page.
        Click(form, "Button1");
        // The choice is still the large file from before, now loaded without a cancel: the header
        // and 200,000 rows.
        QCOMPARE(form.StringGrid1().RowCount(), 200001);
        Type(form, "Start", u"2"_s);
        Type(form, "Schluss", u"150000"_s);
        Click(form, "Button14");
        // From 2 to 150000: 150000 - 2 + 1 = 149999 rows with the header, so the view shows
        // 149998.
        QCOMPARE(form.StringGrid2().RowCount(), 149999);
        auto* tabs = form.findChild<QTabWidget*>(u"PageControl1"_s);
        // Back to the first page, since a filter that goes through switches to the second; a
        // cancelled one must not.
        tabs->setCurrentIndex(0);
        // The texts of a first and a last row stand for the tables, which are too long to compare
        // whole each time.
        const std::vector<QStringList> loaded = {RowTexts(form.StringGrid1(), 0),
                                                 RowTexts(form.StringGrid1(), 200000)};
        const std::vector<QStringList> filtered = {RowTexts(form.StringGrid2(), 1),
                                                   RowTexts(form.StringGrid2(), 149998)};
        const int columns = form.StringGrid1().ColCount();
        const QString title = form.windowTitle();
        w.onProgress = [&labels](QProgressDialog* dialog) {
            labels.append(dialog->labelText());
            dialog->cancel();
        };
        labels.clear();
        Click(form, "Button7"); // Tagge Daten
        Click(form, "Button3"); // Konvertiere
        Click(form, "Button2"); // DB erweitern
        // Changed from 2 to 1 so that a filter slipping past the cancel would show: it would give
        // 150000 rows instead of 149999.
        Type(form, "Start", u"1"_s);
        Click(form, "Button14"); // Filter
        Trigger(form, "nachmarkierterZelle1");
        // One dialog for each of the five commands, in the order of the clicks: three work on
        // columns, two filter.
        QCOMPARE(labels, QStringList({u"Bearbeite Daten ..."_s, u"Bearbeite Daten ..."_s,
                                      u"Bearbeite Daten ..."_s, u"Filtere Daten ..."_s,
                                      u"Filtere Daten ..."_s}));
        QCOMPARE(form.StringGrid1().ColCount(), columns);
        QCOMPARE(View(form, "StringGrid1")->model()->columnCount(), columns);
        QCOMPARE(RowTexts(form.StringGrid1(), 0), loaded[0]);
        QCOMPARE(RowTexts(form.StringGrid1(), 200000), loaded[1]);
        QCOMPARE(form.StringGrid2().RowCount(), 149999);
        QCOMPARE(View(form, "StringGrid2")->model()->rowCount(), 149998);
        QCOMPARE(RowTexts(form.StringGrid2(), 1), filtered[0]);
        QCOMPARE(RowTexts(form.StringGrid2(), 149998), filtered[1]);
        QCOMPARE(form.windowTitle(), title);
        QCOMPARE(tabs->currentIndex(), 0);
        // The one notice is from the export that went through earlier; the cancelled tagging has
        // added none.
        QCOMPARE(w.boxes.notices.size(), 1);
        QVERIFY(w.boxes.errors.isEmpty());
        // A cancelled command is no step: the last one is the filter.
        QCOMPARE(Shown(form.findChild<QAction*>(u"Rueckgaengig1"_s)->text()),
                 u"Rückgängig: Filter"_s);

        // Without a cancel they go through.
        w.onProgress = {};
        Click(form, "Button7");
        QCOMPARE(form.StringGrid1().ColCount(), columns + 1);
        QCOMPARE(View(form, "StringGrid1")->model()->columnCount(), columns + 1);
        QCOMPARE(w.boxes.notices.last(), u"Verschlagwortung beendet ..."_s);
        Click(form, "Button14");
        // Start is still 1 from the cancelled attempt, so this run gives 150000 - 1 + 1 rows.
        QCOMPARE(form.StringGrid2().RowCount(), 150000);
        QCOMPARE(tabs->currentIndex(), 1);
    }

    void aShownWindowWithATableCanBeDestroyed()
    {
        TestWindow w;
        LoadSample(w);
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        // The form is destroyed right after this click, with no waiting in between, so updates the
        // views still have pending meet the destruction.
        Click(*w.form, "Button3"); // the header texts change: the views ask for them anew
        w.form.reset();            // its views must not ask for the grids after them
        QVERIFY(w.boxes.errors.isEmpty());
    }

    void droppingAFileLoadsIt()
    {
        TestWindow w;
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(kSample)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent() delivers the event before it returns, so its accepted flag can be read on
        // the next line. Qt sends a real drop only to a widget that accepted the drag first.
        QCoreApplication::sendEvent(w.form.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.form.get(), &drop);
        // No file was chosen for the dialog in this test, so the rows can only come from the
        // dropped URL. Comparing with an empty list prints the messages if there are errors.
        QCOMPARE(w.boxes.errors, QStringList());
        QCOMPARE(w.form->StringGrid1().RowCount(), 41);
    }

    void everyControlHasItsOwnName()
    {
        TestWindow w;
        w.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
        QStringList names;
        QStringList nameless;
        // Nodes of other roles need no name, but the walk still goes through them to the controls
        // they contain.
        const QList<QAccessible::Role> controls = {
            QAccessible::PushButton,   QAccessible::CheckBox, QAccessible::RadioButton,
            QAccessible::EditableText, QAccessible::PageTab,  QAccessible::Table,
            QAccessible::MenuItem};
        // A std::function because the lambda calls itself by this name, which needs a declared
        // type and the capture by reference.
        std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
            // An invisible node ends the walk for its whole subtree. Fields in closed panels are
            // therefore missed until the panels are opened below.
            if (node == nullptr || node->state().invisible) {
                return;
            }
            if (controls.contains(node->role())) {
                // A control without a name is noted by the number of its role, as nothing else is
                // there to report it by.
                const QString name = node->text(QAccessible::Name);
                (name.isEmpty() ? nameless : names)
                    .append(name.isEmpty() ? QString::number(node->role()) : name);
            }
            for (int i = 0; i < node->childCount(); ++i) {
                walk(node->child(i));
            }
        };
        walk(QAccessible::queryAccessibleInterface(w.form.get()));
        for (auto* panel : w.form->findChildren<CategoryPanel*>()) {
            panel->SetOpen(true); // closed panels hide their fields
        }
        // Only the names are cleared: what showed in the first walk comes up again in the second
        // and would look like a duplicate. The nameless ones of both walks are kept.
        names.clear();
        walk(QAccessible::queryAccessibleInterface(w.form.get()));
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u", ")));
        const QStringList expected = {u"Laden"_s,
                                      u"UTF-8"_s,
                                      u"Ansi"_s,
                                      u"Gestaltungsoptionen"_s,
                                      u"Kaufbutton-Text"_s,
                                      u"DB erweitern"_s,
                                      u"Produktname - Spalte"_s,
                                      u"Zeichen von"_s,
                                      u"Zeichen bis"_s,
                                      u"Tagge Daten"_s,
                                      u"Kategorien"_s,
                                      u"Kategorie-Spalte"_s,
                                      u"Kategorie-Trennzeichen"_s,
                                      u"Konvertiere"_s,
                                      u"Kategorie"_s,
                                      u"Spalte hinzufügen"_s,
                                      u"neue Bezeichnung"_s,
                                      u"austauschen"_s,
                                      u"Tabelle und Daten"_s,
                                      u"teile die Daten bei:"_s,
                                      u"Zeilen je Datei"_s,
                                      u"markierte Spalte löschen"_s,
                                      u"Bildspalte"_s,
                                      u"Clean Bildspalte"_s,
                                      u"Preisspalte"_s,
                                      u"Clean Preisspalte"_s,
                                      u"Spalte"_s,
                                      u"Clonen"_s,
                                      u"Zeile - Beginn"_s,
                                      u"Zeile - Ende"_s,
                                      u"Filter"_s,
                                      u"Original-Daten"_s,
                                      u"gefilterte Daten"_s,
                                      u"Programm"_s,
                                      u"Datei"_s};
        // Checks only that the expected names occur; further names are allowed. The loop after it
        // looks for names used twice.
        for (const QString& name : expected) {
            QVERIFY2(names.count(name) >= 1, qPrintable(name));
        }
        QStringList seen;
        for (const QString& name : names) {
            // A tab and the table it shows share their caption; every control else is alone.
            if (name != u"Original-Daten"_s && name != u"gefilterte Daten"_s) {
                QVERIFY2(!seen.contains(name), qPrintable(u"twice: "_s + name));
            }
            seen.append(name);
        }
    }

    // The settings table makes the window's controls: each setting the window
    // has is a control there, named and captioned as the table says, and
    // each one the batch has is an option of its --help.
    void everySettingIsAControlOrAnOption()
    {
        TestWindow w;
        const BatchOutput help = RunBatchHere({u"--help"_s});
        for (const Setting& setting : Settings()) {
            if (!setting.option.isEmpty()) {
                // The option must begin a line of the help, indented by two spaces, and be
                // followed by a space. That space keeps an option from being found inside a longer
                // one that starts the same way.
                QVERIFY2(help.out.contains(u"\n  "_s + setting.option + u' '),
                         qPrintable(setting.option));
            }
            // Such a setting belongs to the batch alone, and there is no control to look for.
            if (setting.windowName == nullptr) {
                continue;
            }
            const QString name = QString::fromLatin1(setting.windowName);
            QString caption;
            if (auto* button = w.form->findChild<QAbstractButton*>(name)) {
                caption = Shown(button->text());
            } else if (auto* item = w.form->findChild<QAction*>(name)) {
                caption = Shown(item->text());
            } else if (auto* list = w.form->findChild<QComboBox*>(name)) {
                // A combo box has no caption of its own; the label that names it as its buddy
                // carries it.
                for (const QLabel* label : w.form->findChildren<QLabel*>()) {
                    if (label->buddy() == list) {
                        caption = label->text();
                    }
                }
            }
            QVERIFY2(caption == setting.caption, qPrintable(name + u": "_s + caption));
        }
    }
};

// Supplies main() with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
