// The batch program loads packed feeds and workbooks as users hand them in:
// every form of the sample gives the sample's export byte for byte, a sheet
// or a file is chosen by name, and saved steps name the one chosen.

#include "batch_process.h"
#include "files.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Made absolute, so the path holds whatever directory a run works in.
const QString kFeeds = QFileInfo(QStringLiteral(TABULON_FEEDS)).absoluteFilePath();
const QString kSamples = QFileInfo(QStringLiteral(TABULON_SAMPLES)).absoluteFilePath();
// Every form gets these same steps, down to the value 1 for --zufall, so a differing byte in the
// export points to how the file was loaded.
const QStringList kPrepare = {u"--db-erweitern"_s, u"--konvertiere"_s, u"--preisspalte"_s, u"4"_s,
                              u"--preis-clean"_s,  u"--tagge"_s,       u"--zufall"_s,      u"1"_s};

} // namespace

// Each test makes its own temporary folder and shares only the constants above, so the tests can
// run in any order.
class FeedBatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The plain CSV runs first and its export becomes the reference. Each packed form then runs
    // with the same steps into a folder of its own.
    void everyFormOfTheSampleGivesItsExport()
    {
        QTemporaryDir out;
        const QString plain = out.filePath(u"csv"_s);
        QCOMPARE(Batch(QStringList{u"--ausgabe"_s, plain} + kPrepare +
                       QStringList{kSamples + u"/produkte.csv"_s})
                     .code,
                 0);
        const QByteArray expected = ReadAll(plain + u"/export.csv"_s);
        // Guards the comparisons below: two empty results would be equal too.
        QVERIFY(expected.size() > 1000);
        const struct {
            QString file;
            // Empty where the form loads without being told what to take. An entry of an archive
            // is named with its path inside it, a sheet by its bare name.
            QStringList choice;
        } forms[] = {
            {u"produkte.xlsx"_s, {}},
            {u"produkte.ods"_s, {}},
            {u"produkte.csv.gz"_s, {}},
            {u"produkte.zip"_s, {}},
            {u"zwei_blaetter.xlsx"_s, {u"--blatt"_s, u"Produkte"_s}},
            {u"zwei_blaetter.ods"_s, {u"--blatt"_s, u"Produkte"_s}},
            {u"zwei_listen.zip"_s, {u"--eintrag"_s, u"lieferung/produkte.csv"_s}},
        };
        for (const auto& form : forms) {
            const QString folder = out.filePath(form.file);
            const BatchRun run = Batch(QStringList{u"--ausgabe"_s, folder} + form.choice +
                                       kPrepare + QStringList{kFeeds + u'/' + form.file});
            // The message names the form, because all seven run in one test function and the first
            // failure ends it.
            QVERIFY2(run.code == 0, qPrintable(form.file + run.err));
            QVERIFY2(ReadAll(folder + u"/export.csv"_s) == expected, qPrintable(form.file));
        }
    }

    // Three refusals write to the same folder, so the single look at it in the end covers them
    // all. Each exits with 1: the command line is well formed, but the file can't be loaded as
    // asked.
    void aMissingOrUnknownChoiceIsRefusedWithTheNames()
    {
        QTemporaryDir out;
        const QString zip = kFeeds + u"/zwei_listen.zip"_s;
        const BatchRun none = Batch({u"--ausgabe"_s, out.path(), zip});
        QCOMPARE(none.code, 1);
        QCOMPARE(
            none.err,
            u"Datei %1 enthält mehrere CSV-Dateien: \"lieferung/produkte.csv\", \"lieferung/lager.csv\". Welche geladen wird, sagt --eintrag NAME.\n"_s
                .arg(QDir::toNativeSeparators(zip)));
        const QString book = kFeeds + u"/zwei_blaetter.xlsx"_s;
        const BatchRun unknown =
            Batch({u"--ausgabe"_s, out.path(), u"--blatt"_s, u"Lager"_s, book});
        QCOMPARE(unknown.code, 1);
        QCOMPARE(
            unknown.err,
            u"Datei %1 hat kein Blatt \"Lager\". Ihre Blätter: \"Hinweise\", \"Produkte\".\n"_s.arg(
                QDir::toNativeSeparators(book)));
        const QString old = kFeeds + u"/boese/altes_format.xls"_s;
        const BatchRun xls = Batch({u"--ausgabe"_s, out.path(), old});
        QCOMPARE(xls.code, 1);
        QCOMPARE(
            xls.err,
            u"Datei %1 ist eine Excel-Datei im alten Format (.xls). Bitte in Excel als .xlsx oder CSV speichern.\n"_s
                .arg(QDir::toNativeSeparators(old)));
        QVERIFY(FilesIn(out.path()).isEmpty());
    }

    // Runs one workbook twice, with the choice saved and typed, into subfolders "a" and "b" beside
    // the steps file.
    void savedStepsChooseTheSheet()
    {
        QTemporaryDir out;
        const QString steps = out.filePath(u"woche.schritte"_s);
        // The saved form may give a column's header after its number, "4=Preis", where the typed
        // run below says just 4.
        WriteFile(steps, "--blatt Produkte\n--preisspalte 4=Preis\n--preis-clean\n");
        const QString book = kFeeds + u"/zwei_blaetter.ods"_s;
        const BatchRun saved =
            Batch({u"--ausgabe"_s, out.filePath(u"a"_s), u"--schritte"_s, steps, book});
        QVERIFY2(saved.code == 0, qPrintable(saved.err));
        const BatchRun typed =
            Batch({u"--ausgabe"_s, out.filePath(u"b"_s), u"--blatt"_s, u"Produkte"_s,
                   u"--preisspalte"_s, u"4"_s, u"--preis-clean"_s, book});
        QVERIFY2(typed.code == 0, qPrintable(typed.err));
        const QByteArray exported = ReadAll(out.filePath(u"a/export.csv"_s));
        QCOMPARE(exported, ReadAll(out.filePath(u"b/export.csv"_s)));
        // Equal exports alone would also pass if both runs had taken the wrong sheet, so the
        // content is checked as well. Columns count from 0, hence "Artikelnummer (0)".
        QVERIFY(exported.startsWith("\xEF\xBB\xBF\"Artikelnummer (0)\",\"Produktname (1)\""));
        QVERIFY(exported.contains("\r\nA-1000,"));
    }
};

// Needs no window system: the macro starts a QCoreApplication. The .moc include below is needed
// because the Q_OBJECT class stands in a .cpp file.
QTEST_GUILESS_MAIN(FeedBatchTest)
#include "feed_batch_test.moc"
