#include "batch_process.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// Absolute with its drive on Windows, as the batch may run in a folder on
// another drive.
const QString kFixtures = QFileInfo(QStringLiteral(TABULON_FIXTURES)).absoluteFilePath();

} // namespace

// Expected at the end of the output of each successful export whose text is compared whole, since
// the fixture feed has no article number.
const QString kNoState =
    u"Kein Exportstand für \"nur Änderungen\" geschrieben: keine Spalte hat die Rolle SKU "
    "(Artikelnummer), und keine \"Schlüsselspalte\" ist angegeben."_s;

class BatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aNightlyPreparationGivesTheExpectedFiles()
    {
        QTemporaryDir out;
        const BatchRun run =
            Batch({u"--utf8"_s, u"--ausgabe"_s, out.path(), u"--db-erweitern"_s, u"--konvertiere"_s,
                   u"--preisspalte"_s, u"4"_s, u"--preis-clean"_s, u"--tagge"_s, u"--zufall"_s,
                   u"1"_s, u"--teilen"_s, u"3"_s, kFixtures + u"/feed.csv"_s});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QString());
        // The feed has no article number: no state for "nur Änderungen".
        // Each command's line: the feed's six rows, five of them with a
        // category path, four with a price in German form ("12.50" is not).
        QCOMPARE(run.out, u"5 Zeilen, 6 Spalten geladen (UTF-8, Trennzeichen ;)\n"
                          "DB erweitern: 2 Spalten angehängt (je 6 Zellen)\n"
                          "Konvertiere: 5 Zellen geändert\n"
                          "Clean Preisspalte: 4 Preise geändert\n"
                          "Tagge Daten: 0 von 5 Zeilen mit Tags\n"
                          "Verschlagwortung beendet ...\nDaten gesplittet abgelegt ... 3 Teile\n"
                          "Datei unter :%1  gespeichert ...\n%2\n"_s.arg(
                              QDir::toNativeSeparators(out.filePath(u"export.csv"_s)), kNoState));
        const QStringList files = {u"export.csv"_s, u"export_split1.csv"_s, u"export_split2.csv"_s,
                                   u"export_split3.csv"_s};
        QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), files);
        for (const QString& file : files) {
            QCOMPARE(ReadAll(out.filePath(file)), ReadAll(kFixtures + u"/expected/"_s + file));
        }
    }

    void fieldsAffectOnlyTheCommandsAfterThem()
    {
        QTemporaryDir out;
        // The first --konvertiere works on column 3 with ">", the second on
        // column 2 with "e" after the fields changed.
        const BatchRun run =
            Batch({u"--ausgabe"_s, out.path(), u"--konvertiere"_s, u"--kategorie-spalte"_s, u"2"_s,
                   u"--trennzeichen"_s, u"e"_s, u"--konvertiere"_s, u"--filter-wert"_s, u"2"_s,
                   u"Fj|ll"_s, u"--export-gefiltert"_s, kFixtures + u"/feed.csv"_s});
        QCOMPARE(run.code, 0);
        const QString text = QString::fromUtf8(ReadAll(out.filePath(u"export.csv"_s)));
        // Shows the first conversion: ">" in column 3 became "|". The filter text "Fj|ll" depends
        // on the second one, which turned the "e" of "Fjell" in column 2 into "|"; without it no
        // row would match. On failure the export and the program's output are printed.
        QVERIFY2(text.contains(u"Damen|Taschen"_s), qPrintable(text + u"\n"_s + run.out));
        QCOMPARE(text.count(u"\r\n"_s), 3); // header and the two Fjell rows
    }

    void aFailingCommandExportsNothing()
    {
        QTemporaryDir out;
        const BatchRun run =
            Batch({u"--ausgabe"_s, out.path(), u"--db-erweitern"_s, u"--kategorie-spalte"_s,
                   u"42"_s, u"--konvertiere"_s, kFixtures + u"/feed.csv"_s});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, u"Listenindex überschreitet das Maximum (42)\n"_s);
        QCOMPARE(run.out, u"5 Zeilen, 6 Spalten geladen (UTF-8, Trennzeichen ;)\n"
                          "DB erweitern: 2 Spalten angehängt (je 6 Zellen)\n"_s);
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());

        const BatchRun notANumber =
            Batch({u"--ausgabe"_s, out.path(), u"--preisspalte"_s, u"vier"_s, u"--preis-clean"_s,
                   kFixtures + u"/feed.csv"_s});
        QCOMPARE(notANumber.code, 1);
        QCOMPARE(notANumber.err, u"''vier'' ist kein gültiger Integer-Wert.\n"_s);

        const BatchRun missing = Batch({u"--ausgabe"_s, out.path(), out.filePath(u"fehlt.csv"_s)});
        QCOMPARE(missing.code, 1);
        QCOMPARE(
            missing.err,
            u"Datei %1 kann nicht geöffnet werden. Datei oder Verzeichnis nicht gefunden.\n"_s.arg(
                QDir::toNativeSeparators(out.filePath(u"fehlt.csv"_s))));
        QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
    }

    // The feed is UTF-8 without a mark: read as UTF-8 unless --ansi says
    // otherwise.
    void aUtf8FeedIsReadAsUtf8WithoutAnOption()
    {
        // One export for each way of reading: without an option, as UTF-8 and as ANSI. The indexes
        // match those of options.
        QByteArray exported[3];
        const QStringList options[3] = {{}, {u"--utf8"_s}, {u"--ansi"_s}};
        for (int k = 0; k < 3; ++k) {
            QTemporaryDir out;
            const BatchRun run = Batch(
                options[k] + QStringList{u"--ausgabe"_s, out.path(), kFixtures + u"/feed.csv"_s});
            QCOMPARE(run.code, 0);
            exported[k] = ReadAll(out.filePath(u"export.csv"_s));
        }
        QCOMPARE(exported[0], exported[1]);
        // The letter ß is C3 9F in UTF-8. Read as Windows-1252, the two bytes are the characters Ã
        // and Ÿ, which the export writes as C3 83 and C5 B8. The output is thus UTF-8 in both
        // cases; only the reading differs.
        QVERIFY(exported[0].contains("wei\xC3\x9F"));
        QVERIFY(exported[2].contains("wei\xC3\x83\xC5\xB8")); // "weiÃŸ": each byte a character
    }

    // A feed in Windows-1252 read as UTF-8 (the steps say --utf8): each byte
    // that is no UTF-8 is the letter it is, and the log names where.
    void aWindowsFeedUnderUtf8IsNamed()
    {
        QTemporaryDir out;
        const QString feed = out.filePath(u"ansi.csv"_s);
        WriteFile(feed, "Nr;Name\r\n1;Gr\xF6\xDF"
                        "e\r\n2;Tasche\r\n");
        const BatchRun run = Batch({u"--utf8"_s, u"--ausgabe"_s, out.filePath(u"export"_s), feed});
        QCOMPARE(run.code, 0);
        QVERIFY(ReadAll(out.filePath(u"export/export.csv"_s))
                    .contains("\r\n1,Gr\xC3\xB6\xC3\x9F"
                              "e\r\n"));
        QVERIFY2(run.err.startsWith(u"Warnung: Die Datei %1 ist als UTF-8 gelesen"_s.arg(
                     QDir::toNativeSeparators(feed))),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(u"Warnung: Zeile 1, Spalte 1: das Byte 0xF6 ist kein UTF-8; "
                                  "gelesen als Windows-1252: \u201E\u00F6\u201C. Bitte die Zelle "
                                  "prüfen.\n"_s),
                 qPrintable(run.err));
    }

    // The notice names export.csv whole, also for a folder given relative
    // to the working directory.
    void theNoticeNamesTheExportByItsAbsolutePath()
    {
        QTemporaryDir work;
        const BatchRun run =
            Batch({u"--ausgabe"_s, u"ausgabe"_s, kFixtures + u"/feed.csv"_s}, work.path());
        QCOMPARE(run.code, 0);
        const QString file = QDir(work.path()).filePath(u"ausgabe/export.csv"_s);
        QVERIFY(QFile::exists(file));
        QCOMPARE(run.out, u"5 Zeilen, 6 Spalten geladen (UTF-8, Trennzeichen ;)\nDatei unter :%1  "
                          "gespeichert ...\n%2\n"_s.arg(QDir::toNativeSeparators(file), kNoState));
    }

    void aMisusedCommandLineShowsTheUsage()
    {
        // No argument at all, an unknown option, an option after the file, and two files.
        for (const QStringList& args :
             {QStringList{}, QStringList{u"--gibtsnicht"_s, u"a.csv"_s},
              QStringList{u"a.csv"_s, u"--kaufbutton"_s}, QStringList{u"a.csv"_s, u"b.csv"_s}}) {
            const BatchRun run = Batch(args);
            QCOMPARE(run.code, 2);
            QVERIFY(run.err.contains(u"Aufruf: tabulonconverter-batch [OPTIONEN] DATEI"_s));
        }
        const BatchRun help = Batch({u"--help"_s});
        QCOMPARE(help.code, 0);
        QVERIFY(help.out.contains(u"--filter-wert SPALTE TEXT"_s));
        // The lines end between words within 80 columns (a file or a pipe
        // gets 79; a console its width).
        for (const QString& line : help.out.split(u'\n')) {
            // A longer line passes only if it is a single word, which cannot be broken.
            QVERIFY2(line.size() <= 79 || !line.trimmed().contains(u' '), qPrintable(line));
        }
        // Fixes the place of the line break: the description starts after 27 characters, and its
        // 52 characters up to "in" fill the line to exactly 79. The next line is indented by the
        // same 27.
        QVERIFY(help.out.contains(u"  --nur-aenderungen        nur exportieren, was sich seit dem "
                                  "letzten Export in\n                           den Ordner"_s));
        // The example of the system it runs on.
#if defined(_WIN32)
        QVERIFY(help.out.contains(u"schtasks /Create"_s));
        QVERIFY(!help.out.contains(u"/srv/"_s));
#else
        QVERIFY(help.out.contains(u"0 3 * * * tabulonconverter-batch"_s));
#endif
    }

    // The one version, set in CMake's project(VERSION ...).
    void theVersionIsTheProjectsVersion()
    {
        const QRegularExpression project(u"project\\(Tabulonconverter VERSION ([0-9.]+)"_s);
        const QString version =
            project.match(QString::fromUtf8(ReadAll(QStringLiteral(TABULON_CMAKELISTS))))
                .captured(1);
        // The capture is empty if the project line is missing or written differently; this fails
        // here instead of comparing with an empty version.
        QVERIFY(!version.isEmpty());
        const BatchRun run = Batch({u"--version"_s});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, u"tabulonconverter-batch "_s + version + u'\n');
    }

    // The option table of README.md names exactly the options of --help.
    void theReadmeListsEveryOptionOfTheUsage()
    {
        const QRegularExpression option(u"--[a-z0-9-]+"_s);
        QSet<QString> inHelp;
        for (const QString& line : Batch({u"--help"_s}).out.split(u'\n')) {
            // Option lines are indented by two spaces, continued descriptions by more, so options
            // mentioned in a description are not collected. Of "  --filter-wert SPALTE TEXT" the
            // first match, "--filter-wert", is kept.
            if (line.startsWith(u"  --"_s)) {
                inHelp.insert(option.match(line).captured());
            }
        }
        QSet<QString> inReadme;
        for (const QString& line :
             QString::fromUtf8(ReadAll(QStringLiteral(TABULON_README))).split(u'\n')) {
            if (line.startsWith(u"| `--"_s)) {
                // Section 0 is the empty text before the first bar, so section 1 is the first
                // cell. A cell may name several options, hence the loop; those in the other cells
                // do not count.
                const QString first = line.section(u'|', 1, 1);
                for (const QRegularExpressionMatch& m : option.globalMatch(first)) {
                    inReadme.insert(m.captured());
                }
            }
        }
        // The option lines of the help do not include these two, so they are taken out before the
        // sets are compared.
        inReadme.remove(u"--help"_s);
        inReadme.remove(u"--version"_s);
        // Guards against a changed layout of the help and the table: two empty sets would be equal
        // and prove nothing.
        QVERIFY(inHelp.size() > 20);
        QCOMPARE(inReadme, inHelp);
    }
};

// Runs with a QCoreApplication, so the tests need no display. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(BatchTest)
#include "batch_test.moc"
