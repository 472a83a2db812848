// Saved steps ("Arbeitsschritte") run by the batch program as users run it:
// a file of options at the place of --schritte, its columns found by their
// headers on the next feed, and every file that is no file of steps refused
// before anything is loaded or written.
#include "batch_process.h"
#include "csv/csv_import.h"
#include "files.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kFeed = QFileInfo(QStringLiteral(TABULON_FIXTURES "/feed.csv")).absoluteFilePath();

// The feed's records, split at ";" (it quotes nothing).
QList<QStringList> FeedRecords()
{
    QList<QStringList> records;
    for (const QString& line : QString::fromUtf8(ReadAll(kFeed)).split(u'\n', Qt::SkipEmptyParts)) {
        records += QString(line).remove(u'\r').split(u';');
    }
    return records;
}

// The feed with its columns in the order of `columns` (indexes into the
// feed; -1 a new column "Neu" with its own cells).
QByteArray FeedWith(const QList<int>& columns)
{
    QByteArray text;
    const QList<QStringList> records = FeedRecords();
    for (qsizetype r = 0; r < records.size(); ++r) {
        QStringList cells;
        for (const int c : columns) {
            cells += c < 0 ? (r == 0 ? u"Neu"_s : u"n%1"_s.arg(r)) : records[r][c];
        }
        text += cells.join(u';').toUtf8() + "\r\n";
    }
    return text;
}

// The exported table, each column under its header without the numbers the
// loads appended ("Preis 2" for the second column of that header).
std::map<QString, QStringList> ExportedColumns(const QString& file)
{
    const std::optional<tabulon::ImportResult> loaded = tabulon::ImportCsvFile(file, {});
    std::map<QString, QStringList> columns;
    for (int c = 0; c < loaded->table.ColCount(); ++c) {
        QString header = loaded->table.Cells(c, 0);
        header.remove(QRegularExpression(u"( \\(\\d+\\))+$"_s));
        if (columns.contains(header)) {
            header += u" 2"_s;
        }
        QStringList& cells = columns[header];
        for (int r = 1; r < loaded->table.RowCount(); ++r) {
            cells += loaded->table.Cells(c, r);
        }
    }
    return columns;
}

// Steps that name their columns by header, one by the command that
// appended it.
const QByteArray kSteps = "# Lieferant Lederwerk\r\n"
                          "--kategorie-spalte 3=Kategorie\r\n"
                          "--konvertiere\r\n"
                          "--clone-spalte 4=Preis\r\n"
                          "--clonen\r\n"
                          "--preisspalte 4=Preis\r\n"
                          "--preis-clean\r\n"
                          "# the clone, wherever it stands: never the feed's \"Preis\"\r\n"
                          "--preisspalte 6=@2\r\n"
                          "--preis-clean\r\n"
                          "\r\n"
                          "--bildspalte 5=Bilder\r\n"
                          "--bilder-clean\r\n"
                          "--kategorie \"Neu im Shop\"\r\n"
                          "--spalte-hinzufuegen\r\n"
                          "--produktname-spalte 1=Produktname\r\n"
                          "--tagge\r\n"
                          "--zufall 7\r\n"
                          "--loesche-spalten 0=Nr\r\n"
                          "--filter-wert 1=Marke Fjell\r\n";

} // namespace

class SavedStepsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A file of steps is the same options typed at its place.
    void aStepFileRunsAsItsOptionsWouldOnTheCommandLine()
    {
        QTemporaryDir dir;
        const QString steps = dir.filePath(u"lieferant.schritte"_s);
        WriteFile(steps, "--kaufbutton \"Jetzt kaufen\"\n--db-erweitern\n--kategorie-spalte 3\n"
                         "--konvertiere\n--preisspalte 4\n--preis-clean\n--produktname-spalte "
                         "1\n--tagge\n--teilen 3\n");
        QTemporaryDir a;
        QTemporaryDir b;
        const BatchRun fromFile =
            Batch({u"--ausgabe"_s, a.path(), u"--zufall"_s, u"1"_s, u"--schritte"_s, steps, kFeed});
        const BatchRun typed =
            Batch({u"--ausgabe"_s, b.path(), u"--zufall"_s, u"1"_s, u"--kaufbutton"_s,
                   u"Jetzt kaufen"_s, u"--db-erweitern"_s, u"--kategorie-spalte"_s, u"3"_s,
                   u"--konvertiere"_s, u"--preisspalte"_s, u"4"_s, u"--preis-clean"_s,
                   u"--produktname-spalte"_s, u"1"_s, u"--tagge"_s, u"--teilen"_s, u"3"_s, kFeed});
        QCOMPARE(fromFile.code, 0);
        QCOMPARE(typed.code, 0);
        const QStringList files = QDir(b.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files.size(), 4); // export.csv and three parts
        QCOMPARE(QDir(a.path()).entryList(QDir::Files, QDir::Name), files);
        for (const QString& file : files) {
            QCOMPARE(ReadAll(a.filePath(file)), ReadAll(b.filePath(file)));
        }
        QVERIFY(ReadAll(a.filePath(u"export.csv"_s)).contains("Jetzt kaufen"));

        // Options after the file run after it.
        QTemporaryDir c;
        const BatchRun after = Batch({u"--ausgabe"_s, c.path(), u"--schritte"_s, steps,
                                      u"--loesche-spalten"_s, u"0"_s, kFeed});
        QCOMPARE(after.code, 0);
        QVERIFY(ReadAll(c.filePath(u"export.csv"_s)).startsWith("\xEF\xBB\xBF\"Produktname (1)\""));
    }

    // The supplier reorders, inserts and removes columns: every column the
    // steps name gets the cells it got on the first feed.
    void columnsAreFoundByTheirHeaders()
    {
        QTemporaryDir dir;
        const QString steps = dir.filePath(u"lieferant.schritte"_s);
        WriteFile(steps, kSteps);
        const auto run = [&](const QByteArray& feed) {
            QTemporaryDir out;
            const QString file = dir.filePath(u"lieferant.csv"_s);
            WriteFile(file, feed);
            const BatchRun done = Batch({u"--ausgabe"_s, out.path(), u"--utf8"_s, u"--schritte"_s,
                                         steps, u"--export-gefiltert"_s, file});
            if (done.code != 0) {
                qWarning() << done.err;
            }
            return done.code == 0 ? ExportedColumns(out.filePath(u"export.csv"_s))
                                  : std::map<QString, QStringList>{};
        };
        // The first feed has a column "Neu" at its end that no step uses.
        std::map<QString, QStringList> first = run(FeedWith({0, 1, 2, 3, 4, 5, -1}));
        QVERIFY(first.erase(u"Neu"_s) == 1);
        QCOMPARE(first.size(), 8U); // Nr gone; the clone, "Neu im Shop"'s column and Tags added
        QCOMPARE(first.at(u"Preis 2"_s), first.at(u"Preis"_s));
        QCOMPARE(first.at(u"Preis"_s).value(0), u"49.95"_s); // the Fjell row, cleaned
        QCOMPARE(first.at(u"Kategorie"_s).value(0), u"Damen|Taschen"_s);
        QCOMPARE(first.at(u"Kategorien"_s).value(0), u"Neu im Shop"_s);

        const struct {
            const char* name;
            QList<int> columns;
        } variants[] = {
            {"reordered", {5, 3, -1, 1, 4, 0, 2}},
            {"one moved into the middle", {0, 1, 2, -1, 3, 4, 5}},
            {"the one no step uses removed", {0, 1, 2, 3, 4, 5}},
        };
        for (const auto& variant : variants) {
            std::map<QString, QStringList> got = run(FeedWith(variant.columns));
            got.erase(u"Neu"_s);
            QVERIFY2(got == first, variant.name);
        }
    }

    void aMissingOrDoubledColumnRunsNoStepAndWritesNothing()
    {
        QTemporaryDir dir;
        const QString steps = dir.filePath(u"lieferant.schritte"_s);
        WriteFile(steps, kSteps);
        const struct {
            QList<int> columns;
            QString message;
        } cases[] = {
            {{0, 1, 2, 3, 5}, u"Spalte \"Preis\" fehlt in lieferant.csv (Schritt 2, Zeile 4)"_s},
            {{0, 1, 2, 4, 3, 5, 4},
             u"Spalte \"Preis\" steht mehrmals in lieferant.csv (Schritt 2, Zeile 4)"_s},
        };
        for (const auto& c : cases) {
            QTemporaryDir out;
            const QString file = dir.filePath(u"lieferant.csv"_s);
            WriteFile(file, FeedWith(c.columns));
            const BatchRun run = Batch({u"--ausgabe"_s, out.path(), u"--schritte"_s, steps, file});
            QCOMPARE(run.code, 1);
            QCOMPARE(run.err, c.message + u'\n');
            QVERIFY(!run.out.contains(u"gespeichert"_s)); // the load's line alone
            QVERIFY(QDir(out.path()).entryList(QDir::Files).isEmpty());
        }
    }

    // A file that is no file of steps is refused with its line, before
    // anything is loaded or written.
    void filesThatAreNoStepsAreRefused()
    {
        QTemporaryDir dir;
        const struct {
            const char* name;
            QByteArray text;
            QString message;
        } cases[] = {
            {"unknown option", "--db-erweitern\n--gibtsnicht\n",
             u"Zeile 2: Unbekannte Option: --gibtsnicht"_s},
            {"missing value", "# Preis\n--preisspalte\n",
             u"Zeile 2: Zu --preisspalte fehlt ein Wert"_s},
            {"a value too many", "--preis-clean 4\n",
             u"Zeile 1: Zu viele Werte für --preis-clean: 4"_s},
            {"export folder", "--ausgabe /tmp\n",
             u"Zeile 1: --ausgabe gehört in den Aufruf, nicht in die Arbeitsschritte."_s},
            {"a file to load", "lieferant.csv\n",
             u"Zeile 1: \"lieferant.csv\" ist keine Option; eine Datei zum Laden gehört in den Aufruf, nicht in die Arbeitsschritte."_s},
            {"steps in steps", "--schritte andere.schritte\n",
             u"Zeile 1: --schritte gehört in den Aufruf, nicht in die Arbeitsschritte."_s},
            {"NUL bytes", QByteArray("--konvertiere\n--kaufbutton a\0b\n", 31),
             u"Zeile 2: Die Zeile enthält Nullbytes."_s},
            {"a 100 MB line", "--kaufbutton " + QByteArray(100 << 20, 'x') + "\n",
             u"Die Datei ist zu groß für Arbeitsschritte."_s},
            {"a long line", "--kaufbutton " + QByteArray(70000, 'x') + "\n",
             u"Zeile 1: Die Zeile ist zu lang."_s},
            {"not UTF-8",
             "--kaufbutton Gr\xF6\xDF"
             "e\n",
             u"Zeile 1: Die Zeile ist kein UTF-8-Text."_s},
            {"an open quote", "--kaufbutton \"Zum Shop\n",
             u"Zeile 1: Ein Anführungszeichen wird nicht geschlossen."_s},
        };
        for (const auto& c : cases) {
            QTemporaryDir out;
            const QString steps = dir.filePath(u"falsch.schritte"_s);
            WriteFile(steps, c.text);
            const BatchRun run = Batch({u"--ausgabe"_s, out.path(), u"--schritte"_s, steps, kFeed});
            QVERIFY2(run.code == 2, c.name);
            QVERIFY2(run.err.startsWith(u"Arbeitsschritte falsch.schritte"_s), c.name);
            QVERIFY2(run.err.contains(c.message), qPrintable(run.err));
            QVERIFY2(QDir(out.path()).entryList(QDir::Files).isEmpty(), c.name);
        }
        const BatchRun missing = Batch({u"--schritte"_s, dir.filePath(u"fehlt.schritte"_s), kFeed});
        QCOMPARE(missing.code, 2);
        QVERIFY(missing.err.contains(u"fehlt.schritte kann nicht geöffnet werden"_s));
    }
};

QTEST_MAIN(SavedStepsTest)
#include "saved_steps_test.moc"
