// Columns chosen by pointing, the fields' column names, what each command
// reports, and the two column jobs "Bildadresse davor" and "Preis
// umrechnen", in the real window.

#include "batch_here.h"
#include "files.h"
#include "test_window.h"
#include "ui/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

// Drives the main window by clicks, typed text and menu triggers, and reads the outcome back from
// the grid's cells, the labels beside the fields, the status bar and the message boxes the test
// window collects. Each test builds its own TestWindow and loads the sample into it, so no table
// or field value passes from one slot to the next. Within a test the order counts: a field gets
// its column number before the button that reads it is clicked, and notices are cleared where a
// later check compares the whole list. The last test goes furthest, from the window to a saved
// steps file, and from that file through the batch and a second window.
class ColumnFieldsWindowTest : public QObject {
    Q_OBJECT

    static GridView* View(TForm1& form) { return form.findChild<GridView*>(u"StringGrid1"_s); }

    // The path goes into w.chosen before the click, because the click on "Button1" is what loads
    // it. Columns count from 0 after this: 0 is "Artikelnummer", 4 "Preis", 5 "Bilder".
    static void LoadSample(TestWindow& w)
    {
        w.chosen = QStringLiteral(TABULON_SAMPLE_FEED);
        w.form->findChild<QRadioButton*>(u"RadioButton1"_s)->setChecked(true);
        Click(*w.form, "Button1");
    }

    // The label is found by its object name, the field's name with "Spalte" appended: for "Edit10"
    // it is "Edit10Spalte".
    static QLabel* NameOf(TForm1& form, const char* field)
    {
        return form.findChild<QLabel*>(QString::fromLatin1(field) + u"Spalte"_s);
    }

    static QString Field(TForm1& form, const char* name)
    {
        return form.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    // Clicks `action` in the open menu `menu` with the mouse.
    static void ClickItem(QMenu* menu, const QString& actionName)
    {
        QAction* action = menu->findChild<QAction*>(actionName);
        if (action == nullptr) { // the submenu's own action lives in its parent
            for (QAction* a : menu->actions()) {
                if (a->objectName() == actionName) {
                    action = a;
                }
            }
        }
        // On a name that neither search finds, this ends the helper before the pointer is used.
        // The macro returns from ClickItem alone; the calling test runs on to its own next check.
        QVERIFY2(action != nullptr, qPrintable(actionName));
        // actionGeometry is in the menu's own coordinates, the ones both mouse calls expect. The
        // menu must be visible by now, which the callers wait for.
        QTest::mouseMove(menu, menu->actionGeometry(action).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

private Q_SLOTS:
    // A right click on a cell of the price column, "Spalte verwenden als" >
    // "Preisspalte": the field holds the column's number.
    void thePopupWritesTheColumnIntoAField()
    {
        TestWindow w;
        TForm1& form = *w.form;
        form.show();
        // The popup is opened at a cell's place on the screen, so the window has to be exposed
        // before positions are taken from it.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        LoadSample(w);
        GridView* view = View(form);
        auto* popup = form.findChild<QMenu*>(u"PopupMenu1"_s);
        auto* use = form.findChild<QMenu*>(u"SpalteVerwendenAls1"_s);
        QCOMPARE(Shown(use->title()), u"Spalte verwenden als"_s);
        QStringList captions;
        for (QAction* item : use->actions()) {
            captions += Shown(item->text());
        }
        // The comparison covers order as well as wording. The empty string is an entry without
        // text, as a separator has; it sets the attribute item apart from the six column fields.
        QCOMPARE(captions,
                 QStringList({u"Produktname - Spalte"_s, u"Kategorie-Spalte"_s, u"Bildspalte"_s,
                              u"Preisspalte"_s, u"Spalte zum Clonen"_s, u"Gruppenspalte"_s,
                              QString(), u"Attribut (Filter im Shop)"_s}));
        // The same items in "Bearbeiten".
        auto* edit = form.menuBar()->findChild<QMenu*>(u"Bearbeiten1"_s);
        QVERIFY(edit->actions().contains(use->menuAction()));

        // Column numbers and field names are unrelated, so each row spells out both: column 3 goes
        // into "Edit4", column 4 into "Edit10". The name is what the label must show after the
        // click.
        const struct {
            int column;
            const char* item;
            const char* field;
            QString name;
        } uses[] = {
            {4, "AlsEdit10", "Edit10", u"= Preis"_s},
            {5, "AlsEdit9", "Edit9", u"= Bilder"_s},
            {1, "AlsEdit7", "Edit7", u"= Produktname"_s},
            {3, "AlsEdit4", "Edit4", u"= Kategorie"_s},
            {0, "AlsEdit11", "Edit11", u"= Artikelnummer"_s},
        };
        for (const auto& u : uses) {
            const QPoint cell = view->visualRect(view->model()->index(2, u.column)).center();
            QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell);
            // QTest's right click delivers only mouse events to the viewport, not the context menu
            // event a desktop would add, so that event is sent by hand. It carries the cell's
            // position twice, in the viewport and on the screen.
            QContextMenuEvent event(QContextMenuEvent::Mouse, cell,
                                    view->viewport()->mapToGlobal(cell));
            QApplication::sendEvent(view->viewport(), &event);
            QTRY_VERIFY(popup->isVisible());
            ClickItem(popup, u"SpalteVerwendenAls1Action"_s);
            // The submenu opens through the event loop, so its items can be clicked only once it
            // shows; QTRY_VERIFY keeps processing events until then.
            QTRY_VERIFY(use->isVisible());
            ClickItem(use, QString::fromLatin1(u.item));
            // The popup has to be gone before the next round, whose right click is meant for the
            // grid and not for an open menu.
            QTRY_VERIFY(!popup->isVisible());
            QCOMPARE(Field(form, u.field), QString::number(u.column));
            QCOMPARE(NameOf(form, u.field)->text(), u.name);
        }
    }

    // The label beside a field follows the table: a delete, an undo, a
    // number past the last column.
    void theFieldsLabelFollowsTheTable()
    {
        TestWindow w;
        TForm1& form = *w.form;
        // Nothing loaded: nothing to name.
        QCOMPARE(NameOf(form, "Edit10")->text(), QString());
        LoadSample(w);
        QLabel* price = NameOf(form, "Edit10");
        // 5 is the value the field starts with, so the label is already right without anything
        // typed.
        QCOMPARE(Field(form, "Edit10"), u"5"_s);
        QCOMPARE(price->text(), u"= Bilder"_s);
        Type(form, "Edit10", u"4"_s);
        QCOMPARE(price->text(), u"= Preis"_s);

        // "Marke" (2) deleted: 4 is "Bilder" now.
        form.StringGrid1View().MoveCurrent(2, 1);
        Click(form, "Button8");
        QCOMPARE(price->text(), u"= Bilder"_s);
        // Column 1 lies left of the deleted column 2 and keeps its number; columns to the right
        // move down by one, which is why 4 changed its name.
        QCOMPARE(NameOf(form, "Edit7")->text(), u"= Produktname"_s);
        Trigger(form, "Rueckgaengig1");
        QCOMPARE(price->text(), u"= Preis"_s);
        Trigger(form, "Wiederholen1");
        QCOMPARE(price->text(), u"= Bilder"_s);

        Type(form, "Edit10", u"7"_s); // 7 columns: 0 to 6
        QCOMPARE(price->text(), u"keine Spalte"_s);
        // The red marks a number or text that names no column. The style sheet has to be empty
        // again once the field fits, as checked at the end.
        QVERIFY(price->styleSheet().contains(u"color: #c00000"_s));
        Type(form, "Edit10", u"vier"_s);
        QCOMPARE(price->text(), u"keine Spalte"_s);
        // "DB erweitern" appends two columns: 7 is "external" now.
        Type(form, "Edit10", u"7"_s);
        // The field is not touched here: 7 was past the end of columns 0 to 6, and the two new
        // columns are 7 and 8. The label changes because the table grew.
        Click(form, "Button2");
        QCOMPARE(price->text(), u"= external"_s);
        QVERIFY(price->styleSheet().isEmpty());
    }

    // What each command did goes to the status bar; a command that changed
    // nothing says why, names the column it looked at, and stays a step.
    void commandsSayWhatTheyChanged()
    {
        TestWindow w;
        TForm1& form = *w.form;
        LoadSample(w);
        Click(form, "Button12"); // "Preisspalte" still 5: the images
        QCOMPARE(w.boxes.notices,
                 QStringList({u"Clean Preisspalte: keine Zelle geändert (Spalte \"Bilder\" "
                              "enthält keine Preise)."_s}));
        QCOMPARE(form.statusBar()->currentMessage(), w.boxes.notices.front());
        // Emptied so that the check after the second run sees that run's notices alone: a command
        // that changed something reports in the status bar and opens no notice.
        w.boxes.notices.clear();

        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        QCOMPARE(form.statusBar()->currentMessage(), u"Clean Preisspalte: 40 Preise geändert"_s);
        QVERIFY(w.boxes.notices.isEmpty());

        w.stepsToSave = w.dir.filePath(u"preise.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        const QString steps = QString::fromUtf8(ReadAll(w.stepsToSave));
        // The run on "Bilder" changed no cell and is saved all the same. Each step is written with
        // the column it used, as number and name, so the two runs stay distinct.
        QVERIFY(steps.contains(u"--preisspalte 5=Bilder\n--preis-clean\n"_s));
        QVERIFY(steps.contains(u"--preisspalte 4=Preis\n--preis-clean\n"_s));
    }

    // The sample's bare image names get the server's address, its prices
    // are cleaned: "Prüfen" for WooCommerce finds nothing.
    void theSamplePreparedPassesTheCheckForWooCommerce()
    {
        TestWindow w;
        TForm1& form = *w.form;
        LoadSample(w);
        auto* exportFor = form.findChild<QComboBox*>(u"ComboBox1"_s);
        // Looked up by caption, so the test does not depend on the entry's place in the list.
        exportFor->setCurrentIndex(exportFor->findText(u"WooCommerce-Importer"_s));
        Type(form, "Edit9", u"5"_s);
        Type(form, "Edit14", u"https://bilder.lieferant.de/"_s);
        Click(form, "Button17");
        QCOMPARE(form.statusBar()->currentMessage(), u"Bildadresse davor: 40 Zellen geändert"_s);
        QCOMPARE(form.StringGrid1().Cells(5, 1), u"https://bilder.lieferant.de/sneaker-0-0.jpg"_s);
        // A cell can hold several images separated by "|", and each gets the address. The count in
        // the status bar is of cells, so this one counts once.
        QCOMPARE(form.StringGrid1().Cells(5, 2),
                 u"https://bilder.lieferant.de/lederstiefel-1-0.jpg|"
                 "https://bilder.lieferant.de/lederstiefel-1-1.jpg"_s);
        // Row 0 is the header, shown as name and number; the address must not end up in it.
        QCOMPARE(form.StringGrid1().Cells(5, 0), u"Bilder (5)"_s);
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        w.boxes.notices.clear();
        Click(form, "Button16");
        QCOMPARE(w.boxes.notices, QStringList({u"Prüfen: nichts gefunden (Original-Daten für "
                                               "WooCommerce-Importer)."_s}));
        QVERIFY(w.boxes.errors.isEmpty());

        // Once more: every image has its address now.
        Click(form, "Button17");
        QCOMPARE(w.boxes.notices.back(),
                 u"Bildadresse davor: keine Zelle geändert (Spalte \"Bilder\": jedes Bild hat "
                 "schon eine Adresse mit http:// oder https://)."_s);
        // Without an address nothing changes.
        Type(form, "Edit14", u""_s);
        const QString before = form.StringGrid1().Cells(5, 1);
        Click(form, "Button17");
        // An empty address is reported as an error, not as a notice, and the cell must read as it
        // did before the click.
        QVERIFY(w.boxes.errors.back().startsWith(u"\"Adresse\": '''' ist keine Adresse"_s));
        QCOMPARE(form.StringGrid1().Cells(5, 1), before);
    }

    // "Preis umrechnen" with its list "runden auf", saved as steps and run
    // by the batch on the same list: the same files; "Arbeitsschritte
    // anwenden" tells what each step did.
    void convertedPricesInTheWindowTheBatchAndSavedSteps()
    {
        TestWindow w([] { return quint32{7}; });
        TForm1& form = *w.form;
        LoadSample(w);
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        // The surcharge is in percent: 49.95 with 25 becomes 49.95 × 1.25 = 62.4375.
        Type(form, "Edit16", u"25"_s);
        auto* rounding = form.findChild<QComboBox*>(u"ComboBox2"_s);
        QStringList captions;
        for (int k = 0; k < rounding->count(); ++k) {
            captions += rounding->itemText(k);
        }
        QCOMPARE(captions,
                 QStringList({u"keine"_s, u",99"_s, u",95"_s, u",90"_s, u"ganze Beträge"_s}));
        rounding->setCurrentIndex(1);
        Click(form, "Button18");
        QCOMPARE(form.statusBar()->currentMessage(), u"Preis umrechnen: 40 Preise geändert"_s);
        // 1.299,90 → 1299.90 → 1624.875 → 1624.88 → up to ,99: 1624.99;
        // 49,95 → 62.4375 → 62.44 → 62.99.
        QCOMPARE(form.StringGrid1().Cells(4, 1), u"1624.99"_s);
        QCOMPARE(form.StringGrid1().Cells(4, 2), u"62.99"_s);
        Trigger(form, "Rueckgaengig1");
        // Undo takes back the conversion alone: the cell returns to the cleaned "49.95", not to
        // the "49,95" of the feed.
        QCOMPARE(form.StringGrid1().Cells(4, 2), u"49.95"_s);
        Trigger(form, "Wiederholen1");
        QCOMPARE(form.StringGrid1().Cells(4, 2), u"62.99"_s);
        Type(form, "Edit9", u"5"_s);
        Type(form, "Edit14", u"https://bilder.lieferant.de/"_s);
        Click(form, "Button17");
        Trigger(form, "alleDaten1");

        w.stepsToSave = w.dir.filePath(u"preise.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        const QString steps = QString::fromUtf8(ReadAll(w.stepsToSave));
        QVERIFY(steps.startsWith(u"# Arbeitsschritte des Karvestad Tabulonconverter 0.7\n"_s));
        // The divisor is written too, though the test typed none, and the rounding appears as 99,
        // without the comma of its caption. The settings stand before the command that uses them.
        QVERIFY(steps.contains(u"--preisspalte 4=Preis\n--preis-teiler 1\n--preis-aufschlag 25\n"
                               "--preis-runden 99\n--preis-umrechnen\n"_s));
        QVERIFY(steps.contains(u"--bildspalte 5=Bilder\n--bildadresse https://bilder.lieferant.de/"
                               "\n--bildadresse-davor\n"_s));

        // The batch writes to a folder of its own, so that its export.csv can be compared with the
        // one the window has just written.
        QTemporaryDir out;
        const BatchOutput batch =
            RunBatchHere({u"--ausgabe"_s, out.path(), u"--schritte"_s, w.stepsToSave,
                          QStringLiteral(TABULON_SAMPLE_FEED)});
        QCOMPARE(batch.code, 0);
        // One unbroken text is searched for, which fixes the order as well: the steps report in
        // the order in which the window ran them.
        QVERIFY(batch.out.contains(u"geladen (UTF-8, Trennzeichen ;)\nClean Preisspalte: 40 Preise "
                                   "geändert\n"
                                   "Preis umrechnen: 40 Preise geändert\n"
                                   "Bildadresse davor: 40 Zellen geändert\n"_s));
        QCOMPARE(ReadAll(QDir(out.path()).filePath(u"export.csv"_s)),
                 ReadAll(QDir(form.ExportFolder()).filePath(u"export.csv"_s)));

        // Applied in the window on the list as loaded: one notice lists them.
        TestWindow again;
        LoadSample(again);
        again.stepsToApply = w.stepsToSave;
        Trigger(*again.form, "ArbeitsschritteAnwenden1");
        QCOMPARE(again.boxes.notices, QStringList({u"Arbeitsschritte preise.schritte angewendet:\n"
                                                   "Clean Preisspalte: 40 Preise geändert\n"
                                                   "Preis umrechnen: 40 Preise geändert\n"
                                                   "Bildadresse davor: 40 Zellen geändert\n"
                                                   "Die Arbeitsschritte sagen nichts zum Export: "
                                                   "Import-Plugin, alle Daten"_s}));
        QCOMPARE(again.form->StringGrid1().Cells(4, 2), u"62.99"_s);
        // Applying the steps also sets the window's controls. The list's data is compared, "99",
        // while the caption reads ",99".
        QCOMPARE(again.form->findChild<QComboBox*>(u"ComboBox2"_s)->currentData().toString(),
                 u"99"_s);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it holds the
// meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(ColumnFieldsWindowTest)
#include "column_fields_window_test.moc"
