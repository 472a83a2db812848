// The window as a desktop tool of Windows behaves: each row shows the
// number "Filter", "Prüfen" and the findings speak of, and the status bar
// tells what happened.
#include "batch_here.h"
#include "files.h"
#include "test_window.h"
#include "ui/findings_dialog.h"
#include "ui/grid_view.h"
#include "ui/message_boxes.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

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
        // The marked cells look alike with and without the focus.
        const QPalette colours = view->palette();
        QCOMPARE(colours.color(QPalette::Inactive, QPalette::Highlight),
                 colours.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(colours.color(QPalette::Inactive, QPalette::HighlightedText),
                 colours.color(QPalette::Active, QPalette::HighlightedText));
    }

    // The box before an export and the list of "Prüfen" count the same
    // findings, and the list says how it shows them.
    void theCountsOfPruefenAgree()
    {
        TestWindow w;
        TForm1& form = *w.form;
        QByteArray feed = "Artikelnummer;Produktname;Preis\r\n";
        for (int i = 0; i < 150; ++i) {
            feed += "A-" + QByteArray::number(i) + ";Produkt;1,5\r\n";
        }
        w.chosen = w.dir.filePath(u"preise.csv"_s);
        WriteFile(w.chosen, feed);
        Click(form, "Button1");
        auto* importer = form.findChild<QComboBox*>(u"ComboBox1"_s);
        importer->setCurrentIndex(importer->findText(u"WooCommerce-Importer"_s));
        Trigger(form, "alleDaten1");
        QCOMPARE(w.boxes.questions,
                 QStringList{u"\"Prüfen\" hat 150 Fehler gefunden: der WooCommerce-Importer nähme "
                             "diese Zeilen falsch oder gar nicht. Es wurde nichts exportiert."_s});
        Click(form, "Button16");
        QVERIFY(form.Findings() != nullptr);
        QCOMPARE(form.Findings()->findChild<QLabel*>(u"BefundZahlen"_s)->text(),
                 u"150 Fehler, 0 Warnungen in 101 Einträgen (von jeder Art die ersten 100 einer "
                 "Spalte einzeln, die übrigen in einem Eintrag gezählt). Ein Doppelklick zeigt "
                 "die Zelle."_s);
        QCOMPARE(form.Findings()->List()->topLevelItemCount(), 101);
        QVERIFY(form.Findings()->List()->wordWrap());
    }

    // "Arbeitsschritte speichern" offers the folder where steps were last
    // applied or saved in this run, at first the feed's.
    void theStepsDialogOpensWhereTheUserWas()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        w.stepsToSave = w.dir.filePath(u"erste.schritte"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        QCOMPARE(QFileInfo(w.stepsSuggested).absolutePath(), QFileInfo(kSample).absolutePath());
        QDir(w.dir.path()).mkdir(u"schritte"_s);
        w.stepsToApply = w.dir.filePath(u"schritte/leer.schritte"_s);
        WriteFile(w.stepsToApply, "--konvertiere\n");
        Trigger(form, "ArbeitsschritteAnwenden1");
        Trigger(form, "ArbeitsschritteSpeichern1");
        QCOMPARE(w.stepsSuggested, w.dir.filePath(u"schritte/produkte.schritte"_s));
    }

    // One stray quote in a row: the load keeps what the quote rule reads and
    // names the place, in the status bar, a notice, "Prüfen" and the batch;
    // a description of several lines in quotes stays silent.
    void aStrayQuoteIsNamedAtItsRow()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = w.dir.filePath(u"verrutscht.csv"_s);
        WriteFile(w.chosen, "Nr;Name;Preis;Bild\r\n"
                            "1;\"Tisch\r\nrund; aus Eiche\";1;a\r\n"
                            "2;\"B;2;b\r\n"
                            "3;C;3;c\r\n"
                            "4;D;4;d\r\n"
                            "5;E\";5;e\r\n"
                            "6;F;6;f\r\n");
        Click(form, "Button1");
        const QString where = u"Zeile 2, Spalte 1: das Anführungszeichen wird erst in Zeile 5 "
                              "geschlossen; die Zeilen 3 bis 4 stehen in dieser Zelle. Bitte die "
                              "Datei prüfen."_s;
        QCOMPARE(w.boxes.notices,
                 QStringList{u"Die Datei verrutscht.csv hat ein Anführungszeichen, das nicht dort "
                             "geschlossen wird, wo die Zeile endet:\n"_s +
                             where});
        QCOMPARE(form.statusBar()->currentMessage(),
                 u"3 Zeilen, 4 Spalten geladen (UTF-8, Trennzeichen ;); "_s + where);
        QCOMPARE(form.StringGrid1().Cells(1, 2), u"B;2;b\r\n3;C;3;c\r\n4;D;4;d\r\n5;E"_s);
        QCOMPARE(form.StringGrid1().Cells(0, 3), u"6"_s);
        Click(form, "Button16"); // Prüfen
        QTreeWidgetItem* first = form.Findings()->List()->topLevelItem(0);
        QCOMPARE(first->text(0), u"Fehler"_s);
        QCOMPARE(first->text(1), u"2"_s);
        QCOMPARE(first->text(3), where.mid(where.indexOf(u"das "_s)));

        const BatchOutput batch =
            RunBatchHere({u"--ausgabe"_s, w.dir.filePath(u"stapel"_s), w.chosen});
        QCOMPARE(batch.code, 0);
        QVERIFY2(batch.err.startsWith(u"Warnung: "_s + where + u'\n'), qPrintable(batch.err));

        // A description of several lines says nothing.
        w.boxes.notices.clear();
        WriteFile(w.chosen, "Nr;Name;Preis;Text\n1;A;1;\"eins\nzwei; drei\n\nvier\"\n");
        Click(form, "Button1");
        QVERIFY(w.boxes.notices.isEmpty());
    }

    // An export folder that refuses the files: the box says why and offers
    // another folder, which then takes this export and the next ones.
    void anExportGoesElsewhereWhenTheFolderRefuses()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        // A folder that cannot be made: a file stands where it would go.
        WriteFile(w.dir.filePath(u"datei"_s), "kein Ordner");
        const QString refusing = w.dir.filePath(u"datei/export"_s);
        w.exportFolders = {refusing};
        Trigger(form, "ExportordnerWaehlen1");
        QCOMPARE(form.ExportFolder(), refusing);
        // "Abbrechen": nothing written, nothing else asked.
        Trigger(form, "alleDaten1");
        QCOMPARE(w.boxes.questions.size(), 1);
        QVERIFY2(w.boxes.questions.front().endsWith(
                     u"Der Exportordner %1 nimmt die Dateien nicht an. In einen anderen Ordner "
                     "exportieren?"_s.arg(QDir::toNativeSeparators(refusing))),
                 qPrintable(w.boxes.questions.front()));
        QVERIFY(w.boxes.errors.isEmpty());
        // "Anderen Ordner wählen …": the export goes there.
        const QString elsewhere = w.dir.filePath(u"anderswo"_s);
        QDir().mkpath(elsewhere);
        w.boxes.answerYes = true;
        w.exportFolders = {elsewhere};
        QStringList titles;
        w.onProgress = [&titles](QProgressDialog* dialog) { titles += dialog->windowTitle(); };
        Trigger(form, "alleDaten1");
        // The export's box names where it goes.
        QCOMPARE(titles.last(), u"Export nach %1"_s.arg(QDir::toNativeSeparators(elsewhere)));
        QVERIFY(QFileInfo::exists(QDir(elsewhere).filePath(u"export.csv"_s)));
        QCOMPARE(form.ExportFolder(), elsewhere);
        QVERIFY2(w.boxes.notices.last().contains(QDir::toNativeSeparators(elsewhere)),
                 qPrintable(w.boxes.notices.last()));
    }

    // The guide's way of the sample to WooCommerce passes the check and
    // exports.
    void theGuidesWayToWooCommercePasses()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12"); // Clean Preisspalte
        Type(form, "Edit9", u"5"_s);
        Click(form, "Button10"); // Clean Bildspalte
        Type(form, "Edit14", u"https://bilder.example.de/produkte/"_s);
        Click(form, "Button17"); // Bildadresse davor
        Click(form, "Button3");  // Konvertiere
        auto* importer = form.findChild<QComboBox*>(u"ComboBox1"_s);
        importer->setCurrentIndex(importer->findText(u"WooCommerce-Importer"_s));
        Click(form, "Button16"); // Prüfen
        QCOMPARE(w.boxes.notices.last(),
                 u"Prüfen: nichts gefunden (Original-Daten für WooCommerce-Importer)."_s);
        Trigger(form, "alleDaten1");
        QVERIFY(w.boxes.questions.isEmpty());
        QVERIFY(QFileInfo::exists(QDir(w.dir.path()).filePath(u"export/export.csv"_s)));
    }

    // A box never breaks an option of the batch program at its hyphens.
    void anOptionStaysWholeInABox()
    {
        QCOMPARE(ShownInBox(u"Unbekannte Option: --preis-umrechnen (Zeile 3)"_s),
                 u"Unbekannte Option: \u2011\u2011preis\u2011umrechnen (Zeile 3)"_s);
        QCOMPARE(ShownInBox(u"\"--kategorie-spalte\" fehlt; CSV-Datei"_s),
                 u"\"\u2011\u2011kategorie\u2011spalte\" fehlt; CSV-Datei"_s);
    }

    // What happened stands in the status bar after each thing the user does.
    void theStatusBarTellsWhatHappened()
    {
        TestWindow w;
        TForm1& form = *w.form;
        const auto status = [&form] { return form.statusBar()->currentMessage(); };
        w.chosen = kSample;
        Click(form, "Button1");
        QCOMPARE(status(), u"40 Zeilen, 8 Spalten geladen (UTF-8, Trennzeichen ;)"_s);
        w.chosen = w.dir.filePath(u"ansi.csv"_s);
        WriteFile(w.chosen, "Nr,Name\r\n1,K\xE4se\r\n");
        Click(form, "Button1");
        QCOMPARE(status(), u"1 Zeile, 2 Spalten geladen (Windows-1252, Trennzeichen ,)"_s);
        // Google Shopping's text feed: tabs, and none of the other three.
        w.chosen = w.dir.filePath(u"google.txt"_s);
        WriteFile(w.chosen, "id\ttitle\tprice\r\nSH-1\tSneaker\t19.99 EUR\r\n"
                            "SH-2\tSandale\t9.99 EUR\r\n");
        Click(form, "Button1");
        QCOMPARE(status(), u"2 Zeilen, 3 Spalten geladen (UTF-8, Trennzeichen Tab)"_s);
        QCOMPARE(form.StringGrid1().Cells(2, 1), u"19.99 EUR"_s);
        // A UTF-8 feed with one byte of a Windows program (a dash): UTF-8,
        // the byte the dash it is, named.
        w.chosen = w.dir.filePath(u"streu.csv"_s);
        WriteFile(w.chosen, "Nr;Name\r\n1;Gr\xC3\xB6\xC3\x9F"
                            "e\r\n2;lang \x96 kurz\r\n");
        w.boxes.notices.clear();
        Click(form, "Button1");
        const QString line = u"Zeile 2, Spalte 1: das Byte 0x96 ist kein UTF-8; gelesen als "
                             "Windows-1252: \u201E\u2013\u201C. Bitte die Zelle prüfen."_s;
        QCOMPARE(status(), u"2 Zeilen, 2 Spalten geladen (UTF-8, Trennzeichen ;); "_s + line);
        QCOMPARE(form.StringGrid1().Cells(1, 1), u"Größe"_s);
        QCOMPARE(form.StringGrid1().Cells(1, 2), u"lang \u2013 kurz"_s);
        QVERIFY2(w.boxes.notices.value(0).endsWith(u"laden:\n"_s + line),
                 qPrintable(w.boxes.notices.join(u'\n')));
        w.chosen = kSample;
        Click(form, "Button1");

        Click(form, "Button3"); // Konvertiere
        QCOMPARE(status(), u"Konvertiere: 40 Zellen geändert"_s);
        Trigger(form, "Rueckgaengig1");
        QCOMPARE(status(), u"Rückgängig: Konvertiere"_s);
        Trigger(form, "Wiederholen1");
        QCOMPARE(status(), u"Wiederholen: Konvertiere"_s);

        // "Tagge Daten" counts the rows that got a tag.
        Click(form, "Button7");
        int tagged = 0;
        const Grid& table = form.StringGrid1();
        for (int r = 1; r < table.RowCount(); ++r) {
            tagged += table.Cells(table.ColCount() - 1, r).isEmpty() ? 0 : 1;
        }
        QVERIFY(tagged > 0 && tagged < 40);
        QCOMPARE(status(), u"Tagge Daten: %1 von 40 Zeilen mit Tags"_s.arg(tagged));

        Trigger(form, "alleDaten1");
        QCOMPARE(status(), u"Exportiert: alle Daten (%1)"_s.arg(
                               QDir::toNativeSeparators(QDir(w.dir.path()).filePath(u"export"_s))));
    }
};

QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
