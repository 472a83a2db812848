// Saved steps in the window: what was done there and saved runs in the
// batch program with the same bytes; a file of steps applied in the window
// is one step of the history, all or nothing.
#include "batch_here.h"
#include "csv/feed_file.h"
#include "files.h"
#include "grid_text.h"
#include "test_window.h"
#include "ui/column_number_header.h"
#include "ui/grid_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTest>
#include <QTextStream>

#include <map>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kSample = QStringLiteral(TABULON_SAMPLE_FEED);

// Marks the cells from (col, row) to (toCol, row) of the loaded data.
void Mark(TForm1& form, int col, int row, int toCol)
{
    form.StringGrid1View().MoveCurrent(col, row);
    form.StringGrid1View().MoveCurrent(toCol, row, /*keepAnchor=*/true);
    form.findChild<GridView*>(u"StringGrid1"_s)->ShowGridState();
}

} // namespace

class SavedStepsWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Pipelines done with the window's own controls, saved, and run by the
    // batch program on the same file: the same files, byte for byte.
    void whatTheWindowSavedTheBatchRunsTheSame()
    {
        QTemporaryDir feeds;
        // Quoted fields with separators, quotes and line breaks in them.
        const QString quoted = feeds.filePath(u"mehrzeilig.csv"_s);
        WriteFile(quoted,
                  "Nr;Name;Kategorie;Preis;Bilder;Marke\r\n"
                  "1;\"Tisch; rund\";\"Möbel>Tische\";\"1.299,90\";\"a.jpg,b.jpg\";Holz\r\n"
                  "2;\"Stuhl \"\"Bequem\"\"\r\nmit Lehne\";Möbel>Stühle;89,00;c.jpg;Holz\r\n"
                  "3;Lampe;Licht>Decke;19,99;;Glanz\r\n");
        struct Pipeline {
            const char* name;
            QString feed;
            std::function<void(TForm1&)> run;
            QByteArray saved; // lines the file of steps holds
        };
        const Pipeline pipelines[] = {
            {"every column command, the marked columns deleted, the cell filter", kSample,
             [](TForm1& form) {
                 Type(form, "Edit3", u"Jetzt kaufen"_s);
                 Click(form, "Button2"); // DB erweitern
                 Click(form, "Button3"); // Konvertiere
                 Type(form, "Edit8", u"schuhe"_s);
                 Type(form, "Edit12", u"Stiefel"_s);
                 Click(form, "Button15"); // austauschen
                 Type(form, "Edit10", u"4"_s);
                 Click(form, "Button12"); // Clean Preisspalte
                 Click(form, "Button10"); // Clean Bildspalte (5)
                 Type(form, "Edit11", u"4"_s);
                 Click(form, "Button13"); // Clonen
                 Type(form, "Edit8", u"Sale"_s);
                 Click(form, "Button9"); // Spalte hinzufügen
                 Click(form, "Button7"); // Tagge Daten
                 Mark(form, 6, 1, 7);
                 Trigger(form, "markierteSpalteentfernen1");
                 Type(form, "Edit10", u"8"_s); // the clone, after the deletion
                 Click(form, "Button12");
                 Mark(form, 2, 3, 2);
                 Trigger(form, "nachmarkierterZelle1");
                 form.findChild<QCheckBox*>(u"CheckBox1"_s)->setChecked(true);
                 Type(form, "Edit6", u"4"_s);
                 Trigger(form, "gefilterteDaten1");
             },
             "--loesche-spalten 6=Beschreibung\n--loesche-spalten 6=Bestand\n\n# 10. Clean "
             "Preisspalte\n--preisspalte 8=@6\n"},
            {"the row filter on quoted records", quoted,
             [](TForm1& form) {
                 Type(form, "Edit4", u"2"_s);
                 Click(form, "Button3");
                 Type(form, "Edit10", u"3"_s);
                 Click(form, "Button12");
                 Type(form, "Edit9", u"4"_s);
                 Click(form, "Button10");
                 Click(form, "Button7");
                 Type(form, "Start", u"2"_s);
                 Type(form, "Schluss", u"4"_s);
                 Click(form, "Button14"); // Filter
                 Trigger(form, "alleDaten1");
             },
             "--start 2\n--schluss 4\n--filter-zeilen\n"},
        };
        for (const Pipeline& pipeline : pipelines) {
            quint32 tick = 1;
            TestWindow w([&tick] { return tick++; });
            TForm1& form = *w.form;
            w.chosen = pipeline.feed;
            Click(form, "Button1");
            pipeline.run(form);
            QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
            w.stepsToSave = w.dir.filePath(u"lieferant"_s); // the suffix is added
            Trigger(form, "ArbeitsschritteSpeichern1");
            const QString steps = w.dir.filePath(u"lieferant.schritte"_s);
            QVERIFY2(ReadAll(steps).contains(pipeline.saved), ReadAll(steps).constData());
            QVERIFY(w.stepsNotSaved.isEmpty());
            QVERIFY(w.stepsShown.value(0).startsWith(u"1. "_s));

            QTemporaryDir batchFolder;
            const BatchOutput batch =
                RunBatchHere({u"--ausgabe"_s, batchFolder.path(), u"--zufall"_s, u"1"_s,
                              u"--schritte"_s, steps, pipeline.feed});
            QVERIFY2(batch.code == 0, qPrintable(batch.err));
            const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
            const QStringList files = FilesIn(windowFolder);
            QVERIFY2(!files.isEmpty(), pipeline.name);
            QCOMPARE(FilesIn(batchFolder.path()), files);
            for (const QString& file : files) {
                if (file == u"exportstand.tabulon"_s) {
                    continue; // it holds the time of its export
                }
                QVERIFY2(ReadAll(QDir(windowFolder).filePath(file)) ==
                             ReadAll(QDir(batchFolder.path()).filePath(file)),
                         qPrintable(QString::fromLatin1(pipeline.name) + u": "_s + file));
            }
        }
    }

    // Steps saved before the first export hold the export as the controls
    // stand, and the list before saving names it: the batch then writes the
    // window's files, for either importer and with "nur Änderungen".
    void stepsSavedBeforeAnyExportExportAsTheWindowDoes()
    {
        const struct {
            const char* importer;
            QByteArray saved;
            QString listed;
            QStringList files;
        } cases[] = {
            {"WooCommerce-Importer",
             "\n# Export\n--export-fuer woocommerce\n--nur-aenderungen\n--pruefen\n",
             u"Export: WooCommerce-Importer, nur Änderungen, Prüfen, alle Daten"_s,
             {u"export.csv"_s, u"exportstand.tabulon"_s}},
            {"Import-Plugin (Listen mit |)",
             "\n# Export\n--nur-aenderungen\n",
             u"Export: Import-Plugin, nur Änderungen, alle Daten"_s,
             {u"export.csv"_s, u"exportstand.tabulon"_s}},
        };
        for (const auto& c : cases) {
            TestWindow w;
            TForm1& form = *w.form;
            w.chosen = kSample;
            Click(form, "Button1");
            Type(form, "Edit10", u"4"_s);
            Click(form, "Button12"); // Clean Preisspalte
            Click(form, "Button10"); // Clean Bildspalte (5)
            Type(form, "Edit14", u"https://bilder.example.de/produkte/"_s);
            Click(form, "Button17"); // Bildadresse davor
            Click(form, "Button3");  // Konvertiere
            auto* importer = form.findChild<QComboBox*>(u"ComboBox1"_s);
            importer->setCurrentIndex(importer->findText(QString::fromLatin1(c.importer)));
            form.findChild<QCheckBox*>(u"CheckBox2"_s)->setChecked(true);
            w.stepsToSave = w.dir.filePath(u"vorher.schritte"_s);
            Trigger(form, "ArbeitsschritteSpeichern1");
            QCOMPARE(w.stepsShown.back(), c.listed);
            const QByteArray steps = ReadAll(w.stepsToSave);
            QVERIFY2(steps.endsWith(c.saved), steps.constData());

            Trigger(form, "alleDaten1");
            QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
            const QString windowFolder = QDir(w.dir.path()).filePath(u"export"_s);
            QCOMPARE(FilesIn(windowFolder), c.files);
            QTemporaryDir batchFolder;
            const BatchOutput batch = RunBatchHere(
                {u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, w.stepsToSave, kSample});
            QVERIFY2(batch.code == 0, qPrintable(batch.err));
            QVERIFY2(!batch.out.contains(u"sagen nichts zum Export"_s), qPrintable(batch.out));
            QCOMPARE(FilesIn(batchFolder.path()), c.files);
            QCOMPARE(ReadAll(QDir(batchFolder.path()).filePath(u"export.csv"_s)),
                     ReadAll(QDir(windowFolder).filePath(u"export.csv"_s)));
        }
    }

    // A file of steps without an export leaves the window's export as the
    // batch has it then, and both say so.
    void stepsWithoutAnExportSetTheDefaults()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        auto* importer = form.findChild<QComboBox*>(u"ComboBox1"_s);
        importer->setCurrentIndex(importer->findText(u"WooCommerce-Importer"_s));
        form.findChild<QCheckBox*>(u"CheckBox1"_s)->setChecked(true);
        form.findChild<QCheckBox*>(u"CheckBox2"_s)->setChecked(true);
        Type(form, "Edit13", u"0"_s);
        const QString steps = w.dir.filePath(u"ohne.schritte"_s);
        WriteFile(steps, "--preisspalte 4=Preis\n--preis-clean\n\n# Export\n");
        w.stepsToApply = steps;
        Trigger(form, "ArbeitsschritteAnwenden1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QCOMPARE(importer->currentText(), u"Import-Plugin (Listen mit |)"_s);
        QVERIFY(!form.findChild<QCheckBox*>(u"CheckBox1"_s)->isChecked());
        QVERIFY(!form.findChild<QCheckBox*>(u"CheckBox2"_s)->isChecked());
        QCOMPARE(form.findChild<QLineEdit*>(u"Edit13"_s)->text(), QString());
        const QString said =
            u"Die Arbeitsschritte sagen nichts zum Export: Import-Plugin, alle Daten"_s;
        QVERIFY2(w.boxes.notices.value(0).endsWith(u'\n' + said),
                 qPrintable(w.boxes.notices.join(u'\n')));
        Trigger(form, "alleDaten1");
        QTemporaryDir batchFolder;
        const BatchOutput batch =
            RunBatchHere({u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s, steps, kSample});
        QVERIFY2(batch.code == 0, qPrintable(batch.err));
        QVERIFY2(batch.out.contains(said + u'\n'), qPrintable(batch.out));
        QCOMPARE(ReadAll(QDir(batchFolder.path()).filePath(u"export.csv"_s)),
                 ReadAll(QDir(form.ExportFolder()).filePath(u"export.csv"_s)));
    }

    // The history's limit drops snapshots, not steps; an edit of one cell is
    // listed as not saved.
    void everyStepSinceTheLoadIsListed()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        for (int k = 0; k < 60; ++k) {
            Click(form, "Button3");
        }
        auto* view = form.findChild<GridView*>(u"StringGrid1"_s);
        view->model()->setData(view->model()->index(0, 1), u"neu"_s);
        Click(form, "Button2");
        Trigger(form, "Rueckgaengig1");             // DB erweitern taken back: not saved
        Trigger(form, "ArbeitsschritteSpeichern1"); // listed, then cancelled
        // A step that changed nothing is marked; the export's settings close
        // the list.
        QCOMPARE(w.stepsShown.size(), 61);
        QCOMPARE(w.stepsShown.front(), u"1. Konvertiere"_s);
        QCOMPARE(w.stepsShown[59], u"60. Konvertiere (änderte nichts)"_s);
        QCOMPARE(w.stepsShown.back(), u"Export: Import-Plugin, alle Daten"_s);
        QCOMPARE(w.stepsNotSaved.size(), 1);
        QVERIFY(w.stepsNotSaved.front().startsWith(u"Zelle bearbeiten: "_s));
    }

    void applyingIsOneStepAndUndoBringsBothTablesBack()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        Type(form, "Start", u"1"_s);
        Type(form, "Schluss", u"3"_s);
        Click(form, "Button14");
        const std::vector<QStringList> loadedBefore = TableTexts(form.StringGrid1());
        const std::vector<QStringList> filteredBefore = TableTexts(form.StringGrid2());

        const QString steps = w.dir.filePath(u"lieferant.schritte"_s);
        WriteFile(steps, "--db-erweitern\n--preisspalte 4=Preis\n--preis-clean\n"
                         "--filter-wert 3=Kategorie Herren>Schuhe>Sneaker\n");
        w.stepsToApply = steps;
        Trigger(form, "ArbeitsschritteAnwenden1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QCOMPARE(form.StringGrid1().ColCount(), 10);
        QCOMPARE(form.StringGrid1().Cells(4, 1), u"1299.90"_s);
        QVERIFY(form.StringGrid2().RowCount() > 1);
        QCOMPARE(form.findChild<QLineEdit*>(u"Edit10"_s)->text(), u"4"_s); // as if typed
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()),
                 u"Rückgängig: Arbeitsschritte lieferant.schritte"_s);

        Trigger(form, "Rueckgaengig1");
        QCOMPARE(TableTexts(form.StringGrid1()), loadedBefore);
        QCOMPARE(TableTexts(form.StringGrid2()), filteredBefore);
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: Filter"_s);

        // "Abbrechen" in the progress dialog: nothing changes, no step.
        w.onProgress = [](QProgressDialog* dialog) { dialog->cancel(); };
        Trigger(form, "ArbeitsschritteAnwenden1");
        w.onProgress = {};
        QCOMPARE(TableTexts(form.StringGrid1()), loadedBefore);
        QCOMPARE(TableTexts(form.StringGrid2()), filteredBefore);
        QCOMPARE(Shown(Item(form, "Rueckgaengig1")->text()), u"Rückgängig: Filter"_s);
        QVERIFY(w.boxes.errors.isEmpty());

        // A column the file names is missing: nothing changes.
        WriteFile(steps, "--db-erweitern\n--preisspalte 4=Verkaufspreis\n--preis-clean\n");
        Trigger(form, "ArbeitsschritteAnwenden1");
        QCOMPARE(w.boxes.errors.size(), 1);
        QVERIFY2(w.boxes.errors.front().startsWith(
                     u"Spalte \"Verkaufspreis\" fehlt in produkte.csv (Schritt 2, Zeile 2)"_s),
                 qPrintable(w.boxes.errors.front()));
        QCOMPARE(TableTexts(form.StringGrid1()), loadedBefore);
        QCOMPARE(TableTexts(form.StringGrid2()), filteredBefore);

        // A step that fails half way: both tables as before, the line named.
        WriteFile(steps, "--db-erweitern\n--preisspalte 42\n--preis-clean\n");
        Trigger(form, "ArbeitsschritteAnwenden1");
        QCOMPARE(w.boxes.errors.size(), 2);
        QVERIFY2(
            w.boxes.errors.back().startsWith(
                u"Arbeitsschritte lieferant.schritte, Zeile 3: Listenindex überschreitet das Maximum (42)"_s),
            qPrintable(w.boxes.errors.back()));
        QCOMPARE(TableTexts(form.StringGrid1()), loadedBefore);
        QCOMPARE(TableTexts(form.StringGrid2()), filteredBefore);
    }

    // The export a file of steps asks for is what the export's controls show
    // once it is applied, and what the next export does; the load's
    // settings stay, as the table stays as it was loaded.
    void applyingSetsTheExportsControlsAsTheStepsSay()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        const QString steps = w.dir.filePath(u"woche.schritte"_s);
        WriteFile(steps, "--ansi\n--preisspalte 4=Preis\n--preis-clean\n--bildspalte 5=Bilder\n"
                         "--bildadresse https://bilder.lieferant.de/\n--bildadresse-davor\n"
                         "--teilen 15\n--export-fuer woocommerce\n--nur-aenderungen\n");
        w.stepsToApply = steps;
        Trigger(form, "ArbeitsschritteAnwenden1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        QVERIFY(form.findChild<QCheckBox*>(u"CheckBox1"_s)->isChecked());
        QCOMPARE(form.findChild<QLineEdit*>(u"Edit6"_s)->text(), u"15"_s);
        QVERIFY(form.findChild<QCheckBox*>(u"CheckBox2"_s)->isChecked());
        QCOMPARE(form.findChild<QComboBox*>(u"ComboBox1"_s)->currentText(),
                 u"WooCommerce-Importer"_s);
        QVERIFY(!form.findChild<QRadioButton*>(u"RadioButton2"_s)->isChecked());

        Trigger(form, "alleDaten1");
        QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
        const QDir folder(form.ExportFolder());
        // The sample's 40 products in parts of 15; WooCommerce's headers.
        QVERIFY(folder.exists(u"export_split3.csv"_s));
        QVERIFY(!folder.exists(u"export_split4.csv"_s));
        QVERIFY(ReadAll(folder.filePath(u"export.csv"_s)).contains("Regular price"));
    }

    // shows the number the column fields read now: typing the number shown
    // takes the column shown, after deleting, cloning and undoing.
    void theStripShowsTheNumbersTheFieldsRead()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        const std::vector<QStringList> loaded = TableTexts(form.StringGrid1());
        const auto strip = [&](const char* grid) {
            QStringList numbers;
            const QAbstractItemModel* model =
                form.findChild<GridView*>(QString::fromLatin1(grid))->horizontalHeader()->model();
            for (int c = 0; c < model->columnCount(); ++c) {
                numbers +=
                    model->headerData(c, Qt::Horizontal, ColumnNumberHeader::ColumnNumberRole)
                        .toString();
            }
            return numbers;
        };
        const auto counting = [](int count) {
            QStringList numbers;
            for (int c = 0; c < count; ++c) {
                numbers += QString::number(c);
            }
            return numbers;
        };
        Mark(form, 1, 1, 3);
        Trigger(form, "markierteSpalteentfernen1");
        QCOMPARE(strip("StringGrid1"), counting(5));
        // "Bilder (5)" stands at 2 now: the strip says 2, and 2 clones it.
        QCOMPARE(form.StringGrid1().Cells(2, 0), u"Bilder (5)"_s);
        Type(form, "Edit11", strip("StringGrid1")[2]);
        Click(form, "Button13");
        QCOMPARE(form.StringGrid1().Cells(5, 0), u"Bilder (5)"_s);
        QCOMPARE(strip("StringGrid1"), counting(6));
        Trigger(form, "Rueckgaengig1");
        Trigger(form, "Rueckgaengig1");
        QCOMPARE(strip("StringGrid1"), counting(8));
        QCOMPARE(TableTexts(form.StringGrid1()), loaded);
        QCOMPARE(strip("StringGrid2"), counting(form.StringGrid2().ColCount()));
        // The strip sits above the header text.
        QCOMPARE(form.findChild<GridView*>(u"StringGrid1"_s)->horizontalHeader()->height(),
                 GridViewState::kRowHeight + ColumnNumberHeader::kStripHeight);
    }

    // "Tagge Daten" from a file of steps draws a product's tags from the
    // file's --zufall and the product's name alone: next week's feed, with a
    // row gone and one new in front, gives every product the tags it had, in
    // the window (another window, another clock) and in the batch.
    void tagsBelongToTheProductInTheWindowAndTheBatch()
    {
        QByteArray week2 = ReadAll(kSample);
        QList<QByteArray> lines = week2.split('\n');
        lines.removeAt(3);
        lines.insert(1, "N-1;Neuer Turnschuh Sportlich;Fjell;Herren>Schuhe;9,90;n.jpg;Neu;1\r");
        week2 = lines.join('\n');
        const auto tagsOf = [](const Grid& grid) {
            std::map<QString, QString> byName;
            for (int r = 1; r < grid.RowCount(); ++r) {
                byName[grid.Cells(1, r)] = grid.Cells(grid.ColCount() - 1, r);
            }
            return byName;
        };
        std::vector<std::map<QString, QString>> tags;
        QTemporaryDir files;
        const QString steps = files.filePath(u"tags.schritte"_s);
        WriteFile(steps, "--zufall 7\n--produktname-spalte 1=Produktname\n--tagge\n");
        const QString feed2 = files.filePath(u"woche2.csv"_s);
        WriteFile(feed2, week2);
        quint32 clock = 1000;
        for (const QString& feed : {kSample, feed2, kSample}) {
            TestWindow w([&clock] { return clock += 977; });
            w.chosen = feed;
            Click(*w.form, "Button1");
            w.stepsToApply = steps;
            Trigger(*w.form, "ArbeitsschritteAnwenden1");
            QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
            tags.push_back(tagsOf(w.form->StringGrid1()));
        }
        QCOMPARE(tags[2], tags[0]); // the same feed twice
        int tagged = 0;
        for (const auto& [name, list] : tags[1]) {
            if (tags[0].contains(name)) {
                QCOMPARE(list, tags[0].at(name));
            }
            tagged += list.isEmpty() ? 0 : 1;
        }
        QVERIFY(tagged > 0); // some names have words of the lengths drawn

        // The batch, on next week's feed: the tags the window drew.
        QTemporaryDir out;
        const BatchOutput batch =
            RunBatchHere({u"--ausgabe"_s, out.path(), u"--schritte"_s, steps, feed2});
        QVERIFY2(batch.code == 0, qPrintable(batch.err));
        std::optional<ImportResult> exported = ImportFeedFile(out.filePath(u"export.csv"_s), {});
        QVERIFY(exported.has_value());
        QCOMPARE(tagsOf(exported->table), tags[1]);
    }
};

QTEST_MAIN(SavedStepsWindowTest)
#include "saved_steps_window_test.moc"
