// "Export für:" and "Prüfen" in the batch program: the sample exported for
// WooCommerce's importer, from the command line and from saved steps, and
// the check that stops an export the importer would take wrong.
#include "batch_process.h"
#include "files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Resolved at program start against the working directory of that moment, so a later change of
// directory leaves both paths valid.
const QString kFixtures = QFileInfo(QStringLiteral(TABULON_FIXTURES)).absoluteFilePath();
const QString kSamples = QFileInfo(QStringLiteral(TABULON_SAMPLES)).absoluteFilePath();

// Columns by index from 0: Artikelnummer 0, Produktname 1, Kategorie 2, Preis 3, Bilder 4. The
// images are full addresses, so that the decimal commas in the prices are the one thing the check
// reports as an error. Tests derive variants from this text by replacing "A-2;Stiefel" or cutting
// after the first line, so keep both in step.
const QString kFeed = u"Artikelnummer;Produktname;Kategorie;Preis;Bilder\r\n"
                      "A-1;Sneaker;Herren>Schuhe;19,90;https://bilder.example/1.jpg\r\n"
                      "A-2;Stiefel;Herren>Schuhe;49,95;https://bilder.example/2.jpg\r\n"_s;

} // namespace

// Tests that export work in a temporary folder of their own and let the program create "export" in
// it, so the folder's absence proves that nothing was written. The exit codes told apart are 0 for
// an export, 1 for a job refused because of its data and 2 for a wrong command line or wrong
// steps.
class ImporterBatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both rows must end with the same files, whichever way the importer was chosen.
    void theSampleForWooCommerceGivesTheExpectedFiles_data()
    {
        QTest::addColumn<bool>("fromSteps");
        QTest::newRow("command line") << false;
        QTest::newRow("saved steps") << true;
    }
    void theSampleForWooCommerceGivesTheExpectedFiles()
    {
        QFETCH(bool, fromSteps);
        QTemporaryDir out;
        QString steps = kSamples + u"/produkte.schritte"_s;
        QStringList importer = {u"--export-fuer"_s, u"woocommerce"_s};
        if (fromSteps) {
            // The choice saved with the rest of the export's shape.
            steps = out.filePath(u"woo.schritte"_s);
            // The leading line break keeps the first added option on a line of its own even if the
            // sample does not end with one. The check is added in this row alone, which is why the
            // other row exports the same images without complaint.
            WriteFile(steps, ReadAll(kSamples + u"/produkte.schritte"_s) +
                                 "\n--export-fuer woocommerce\n--pruefen\n");
            // Left on the command line, the option would hide a choice lost from the steps.
            importer.clear();
        }
        const BatchRun run =
            Batch(QStringList{u"--ausgabe"_s, out.filePath(u"export"_s), u"--schritte"_s, steps} +
                  importer + QStringList{kSamples + u"/produkte.csv"_s});
        if (fromSteps) {
            // The sample names its images without an address: the check
            // stops the export.
            QCOMPARE(run.code, 1);
            QVERIFY(run.err.startsWith(u"Fehler: Zeile 1, Spalte 5 (Bilder): Bild "
                                       "\"sneaker-0-0.jpg\" ist keine Adresse"_s));
            QVERIFY(
                run.err.endsWith(u"Die Prüfung hat Fehler gefunden; nichts wurde exportiert.\n"_s));
            QVERIFY(!QFileInfo::exists(out.filePath(u"export"_s)));
            // The same steps without the check now export into the folder the stopped run did not
            // create.
            WriteFile(steps, ReadAll(steps).replace("--pruefen\n", ""));
            const BatchRun again = Batch({u"--ausgabe"_s, out.filePath(u"export"_s),
                                          u"--schritte"_s, steps, kSamples + u"/produkte.csv"_s});
            QCOMPARE(again.code, 0);
        } else {
            QCOMPARE(run.code, 0);
            QCOMPARE(run.err, QString());
        }
        const QStringList files = {u"export.csv"_s, u"export_split1.csv"_s, u"export_split2.csv"_s,
                                   u"export_split3.csv"_s};
        // The whole list is compared, so a leftover or extra file fails too. It stands in the
        // order of QDir::Name: "." sorts before "_", and "_" before "s". The state file is checked
        // for its presence, not its content.
        QCOMPARE(QDir(out.filePath(u"export"_s)).entryList(QDir::Files, QDir::Name),
                 files + QStringList{u"exportstand.tabulon"_s});
        for (const QString& file : files) {
            QCOMPARE(ReadAll(out.filePath(u"export/"_s + file)),
                     ReadAll(kFixtures + u"/woocommerce/"_s + file));
        }
    }

    void theCheckStopsAnExportWithAnError()
    {
        QTemporaryDir out;
        WriteFile(out.filePath(u"feed.csv"_s), kFeed.toUtf8());
        // The feed's path is left out because each run appends it last, after any option of its
        // own.
        const QStringList options = {u"--ausgabe"_s,
                                     out.filePath(u"export"_s),
                                     u"--pruefen"_s,
                                     u"--export-fuer"_s,
                                     u"woocommerce"_s,
                                     u"--produktname-spalte"_s,
                                     u"1"_s,
                                     u"--kategorie-spalte"_s,
                                     u"2"_s,
                                     u"--bildspalte"_s,
                                     u"4"_s,
                                     u"--preisspalte"_s,
                                     u"3"_s};

        const BatchRun wrong = Batch(options + QStringList{out.filePath(u"feed.csv"_s)});
        QCOMPARE(wrong.code, 1);
        // The table is loaded and reported before the check refuses it.
        QCOMPARE(wrong.out, u"2 Zeilen, 5 Spalten geladen (UTF-8, Trennzeichen ;)\n"_s);
        // Messages count data rows from 1, without the header, and columns from 0: "19,90" is in
        // the first data row and the fourth column, hence "Zeile 1, Spalte 3".
        QCOMPARE(wrong.err,
                 u"Fehler: Zeile 1, Spalte 3 (Preis): Preis \"19,90\" ist keine Zahl mit "
                 "Dezimalpunkt (der Importer verwirft ihn)\n"
                 "Fehler: Zeile 2, Spalte 3 (Preis): Preis \"49,95\" ist keine Zahl mit "
                 "Dezimalpunkt (der Importer verwirft ihn)\n"
                 "Die Prüfung hat Fehler gefunden; nichts wurde exportiert.\n"_s);
        QVERIFY(!QFileInfo::exists(out.filePath(u"export"_s)));

        // Cleaned, the prices pass; a warning is shown and the export goes on.
        WriteFile(out.filePath(u"feed.csv"_s),
                  kFeed.toUtf8().replace("A-2;Stiefel", "A-2;=Stiefel"));
        // --preis-clean comes after --preisspalte 3, which names the column it cleans: "19,90"
        // becomes "19.90".
        const BatchRun warned =
            Batch(options + QStringList{u"--preis-clean"_s, out.filePath(u"feed.csv"_s)});
        QCOMPARE(warned.code, 0);
        QCOMPARE(warned.err, u"Warnung: Zeile 2, Spalte 1 (Produktname): \"=Stiefel\" beginnt mit "
                             "\"=\": eine Tabellenkalkulation liest es als Formel\n"_s);
        // The name goes out as it came, "=" included. In the literal, the escape \xBF ends at the
        // S of SKU; a header starting with a hex digit would be read into it.
        QCOMPARE(ReadAll(out.filePath(u"export/export.csv"_s)),
                 QByteArray("\xEF\xBB\xBFSKU,Name,Categories,\"Regular price\",Images\r\n"
                            "A-1,Sneaker,Herren>Schuhe,19.90,https://bilder.example/1.jpg\r\n"
                            "A-2,=Stiefel,Herren>Schuhe,49.95,https://bilder.example/2.jpg\r\n"));
    }

    // A feed with its header alone would make every product a draft: the
    // batch writes nothing and exits 1, unless the job's command line
    // allows it; saved steps never may.
    void aFeedCutShortIsRefusedUnlessTheJobAllowsIt()
    {
        QTemporaryDir out;
        const QString feed = out.filePath(u"feed.csv"_s);
        // --nur-aenderungen compares with the state left in the export folder, so the runs below
        // share one folder and their order matters.
        const QStringList options = {u"--ausgabe"_s, out.filePath(u"export"_s), u"--export-fuer"_s,
                                     u"woocommerce"_s, u"--nur-aenderungen"_s};
        WriteFile(feed, kFeed.toUtf8());
        QCOMPARE(Batch(options + QStringList{feed}).code, 0);
        const QString state = out.filePath(u"export/exportstand.tabulon"_s);
        const QByteArray before = ReadAll(state);
        // The section keeps the header's "\r", and the added "\n" completes its line end.
        WriteFile(feed, kFeed.section(u'\n', 0, 0).toUtf8() + "\n");
        const BatchRun refused = Batch(options + QStringList{feed});
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.err,
                 u"2 von 2 Produkten würden entfernt (die Tabelle hat keine Datenzeile: eine "
                 "abgebrochene Übertragung oder eine gekürzte Datei?). Es wurde nichts "
                 "exportiert; der Exportstand bleibt, wie er war. Wenn das stimmt: mit "
                 "--entfernen-bis PROZENT erlauben (100: alle).\n"_s);
        // The unchanged state still knows both products, which the allowed run below needs to
        // report them as removed.
        QCOMPARE(ReadAll(state), before);

        const QString steps = out.filePath(u"job.schritte"_s);
        WriteFile(steps, "--entfernen-bis 100\n");
        const BatchRun inSteps = Batch(options + QStringList{u"--schritte"_s, steps, feed});
        QCOMPARE(inSteps.code, 2);
        QVERIFY2(inSteps.err.contains(u"--entfernen-bis gehört in den Aufruf, nicht in die "
                                      "Arbeitsschritte."_s),
                 qPrintable(inSteps.err));

        // 2 of 2 products is 100 percent, so a lower limit would not cover this feed.
        const BatchRun allowed = Batch(options + QStringList{u"--entfernen-bis"_s, u"100"_s, feed});
        QVERIFY2(allowed.code == 0, qPrintable(allowed.err));
        QCOMPARE(ReadAll(out.filePath(u"export/export_entfernt.csv"_s)),
                 QByteArray("\xEF\xBB\xBFSKU,Published\r\nA-1,-1\r\nA-2,-1\r\n"));
        // A percentage above 100 counts as a wrong command line (2), not as a refused export (1).
        QCOMPARE(Batch(options + QStringList{u"--entfernen-bis"_s, u"101"_s, feed}).code, 2);
    }

    void aWrongImporterIsAWrongCommandLine()
    {
        // This test writes no feed.csv: the importer's name is what must be reported.
        const BatchRun run = Batch({u"--export-fuer"_s, u"shopify"_s, u"feed.csv"_s});
        QCOMPARE(run.code, 2);
        QVERIFY(run.err.startsWith(
            u"--export-fuer kennt \"plugin\" und \"woocommerce\", nicht: shopify\n"_s));
    }
};

QTEST_GUILESS_MAIN(ImporterBatchTest)
#include "importer_batch_test.moc"
