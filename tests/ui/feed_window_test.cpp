// Packed feeds and workbooks in the window: "Laden" offers them, a sheet or
// a file of an archive is chosen from a list, the saved steps name it and the
// batch program runs them with the same bytes; a file the load refuses
// leaves the table.
#include "batch_here.h"
#include "files.h"
#include "grid_text.h"
#include "test_window.h"
#include "ui/unit1.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

const QString kFeeds = QStringLiteral(TABULON_FEEDS);
const QString kSample = QStringLiteral(TABULON_SAMPLES) + u"/produkte.csv"_s;

QString Feed(const QString& name)
{
    return kFeeds + u'/' + name;
}

// Loads `path` with "Laden" and exports all data; answers export.csv.
QByteArray LoadAndExport(TestWindow& w, const QString& path)
{
    w.chosen = path;
    Click(*w.form, "Button1");
    Type(*w.form, "Edit10", u"4"_s);
    Click(*w.form, "Button12"); // Clean Preisspalte
    Trigger(*w.form, "alleDaten1");
    return ReadAll(QDir(w.dir.path()).filePath(u"export/export.csv"_s));
}

} // namespace

class FeedWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFormOfTheSampleGivesItsExport()
    {
        TestWindow plain;
        const QByteArray expected = LoadAndExport(plain, kSample);
        QVERIFY(expected.size() > 1000);
        for (const QString& name :
             {u"produkte.xlsx"_s, u"produkte.ods"_s, u"produkte.csv.gz"_s, u"produkte.zip"_s}) {
            TestWindow w;
            QCOMPARE(LoadAndExport(w, Feed(name)), expected);
            QVERIFY2(w.boxes.errors.isEmpty(), qPrintable(w.boxes.errors.join(u'\n')));
            QVERIFY(w.itemsShown.isEmpty()); // one sheet, one file: nothing to ask
        }
    }

    // "Laden" with the real file dialog: its filters, and a workbook chosen
    // in it loads.
    void theFileDialogOffersProductListsAndAllFiles()
    {
        // Qt's own dialog, also where the system's would open (Windows): it
        // gets the same filters, and a test can reach into it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        const auto native =
            qScopeGuard([] { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false); });
        RecordingBoxes boxes;
        TForm1::Options options;
        QTemporaryDir dir;
        options.appDir = dir.path() + u'/';
        options.boxes = &boxes;
        TForm1 form(options);
        QStringList filters;
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            if (seen) {
                dialog->reject(); // the file was not taken: the test fails, not waits
                return;
            }
            seen = true;
            filters = dialog->nameFilters();
            // The path typed into the file name field (with its drive on
            // Windows) and Enter, as a user does; the dialog takes a typed
            // path whether or not it has listed its folder yet.
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name != nullptr);
            name->setText(QFileInfo(Feed(u"produkte.ods"_s)).absoluteFilePath());
            QTest::keyClick(name, Qt::Key_Return);
        });
        poll.start(20);
        Click(form, "Button1");
        poll.stop();
        QVERIFY(seen);
        QCOMPARE(filters,
                 (QStringList{u"Produktlisten (*.csv *.txt *.xlsx *.xlsm *.ods *.gz *.zip)"_s,
                              u"Alle Dateien (*)"_s}));
        QVERIFY2(boxes.errors.isEmpty(), qPrintable(boxes.errors.join(u'\n')));
        QCOMPARE(form.StringGrid1().RowCount(), 41);
        QCOMPARE(form.StringGrid1().Cells(0, 1), u"A-1000"_s);
    }

    void aSheetChosenFromTheListIsLoadedAndSaved()
    {
        quint32 tick = 1;
        TestWindow w([&tick] { return tick++; });
        TForm1& form = *w.form;
        w.itemToChoose = u"Produkte"_s;
        w.chosen = Feed(u"zwei_blaetter.xlsx"_s);
        Click(form, "Button1");
        QCOMPARE(w.itemsShown, (QStringList{u"Hinweise"_s, u"Produkte"_s}));
        QCOMPARE(
            w.listShown,
            (QStringList{
                u"Blatt wählen"_s,
                u"Die Arbeitsmappe zwei_blaetter.xlsx hat mehrere Blätter. Welches soll geladen werden?"_s}));
        QCOMPARE(form.StringGrid1().RowCount(), 41);
        Type(form, "Edit10", u"4"_s);
        Click(form, "Button12");
        Trigger(form, "alleDaten1");
        w.stepsToSave = w.dir.filePath(u"woche"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        const QByteArray steps = ReadAll(w.dir.filePath(u"woche.schritte"_s));
        QVERIFY2(steps.contains("\n--blatt Produkte\n"), steps.constData());

        // Next week's list comes from LibreOffice: the steps choose its sheet.
        QTemporaryDir batchFolder;
        const BatchOutput batch =
            RunBatchHere({u"--ausgabe"_s, batchFolder.path(), u"--schritte"_s,
                          w.dir.filePath(u"woche.schritte"_s), Feed(u"zwei_blaetter.ods"_s)});
        QVERIFY2(batch.code == 0, qPrintable(batch.err));
        QCOMPARE(ReadAll(batchFolder.filePath(u"export.csv"_s)),
                 ReadAll(QDir(w.dir.path()).filePath(u"export/export.csv"_s)));
    }

    void aFileOfAnArchiveChosenFromTheList()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.itemToChoose = u"lieferung/lager.csv"_s;
        w.chosen = Feed(u"zwei_listen.zip"_s);
        Click(form, "Button1");
        QCOMPARE(w.itemsShown,
                 (QStringList{u"lieferung/produkte.csv"_s, u"lieferung/lager.csv"_s}));
        QCOMPARE(w.listShown.value(0), u"Datei wählen"_s);
        QVERIFY(TableTexts(form.StringGrid1()) ==
                (std::vector<QStringList>{{u"Artikelnummer (0)"_s, u"Lager (1)"_s},
                                          {u"A-1000"_s, u"3"_s}}));
        w.stepsToSave = w.dir.filePath(u"lager"_s);
        Trigger(form, "ArbeitsschritteSpeichern1");
        QVERIFY(ReadAll(w.dir.filePath(u"lager.schritte"_s))
                    .contains("\n--eintrag lieferung/lager.csv\n"));
    }

    void cancellingTheListOrARefusedFileLeavesTheTable()
    {
        TestWindow w;
        TForm1& form = *w.form;
        w.chosen = kSample;
        Click(form, "Button1");
        const std::vector<QStringList> before = TableTexts(form.StringGrid1());
        w.chosen = Feed(u"zwei_blaetter.ods"_s);
        w.itemToChoose.clear(); // the list is cancelled
        Click(form, "Button1");
        QCOMPARE(w.itemsShown.size(), 2);
        QVERIFY(TableTexts(form.StringGrid1()) == before);
        QVERIFY(w.boxes.errors.isEmpty());

        w.chosen = Feed(u"boese/altes_format.xls"_s);
        Click(form, "Button1");
        QCOMPARE(
            w.boxes.errors,
            QStringList{
                u"Datei %1 ist eine Excel-Datei im alten Format (.xls). Bitte in Excel als .xlsx oder CSV speichern."_s
                    .arg(QDir::toNativeSeparators(w.chosen))});
        QVERIFY(TableTexts(form.StringGrid1()) == before);

        // An archive cut short fails while its lists are looked up.
        const QByteArray whole = ReadAll(Feed(u"zwei_listen.zip"_s));
        w.chosen = w.dir.filePath(u"halb.zip"_s);
        WriteFile(w.chosen, whole.left(whole.size() / 2));
        Click(form, "Button1");
        QCOMPARE(w.boxes.errors.size(), 2);
        QVERIFY2(w.boxes.errors.last().contains(u"ist beschädigt oder unvollständig"_s),
                 qPrintable(w.boxes.errors.last()));
        QVERIFY(TableTexts(form.StringGrid1()) == before);
    }
};

QTEST_MAIN(FeedWindowTest)
#include "feed_window_test.moc"
