// The batch program killed (as the task manager or a power cut ends it) at
// many moments of an export of changes on a big feed, then run again, as
// the next night's job would: the folder then holds exactly the files a run
// that was never killed writes, or (when the killed run had put its files
// in place) that run's files kept in "frueher" and, in place, the files of
// a week without changes; never a temporary file or a mix.

#include "batch_process.h"
#include "files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kRows = 150000;

// Week 1, or week 2 with every 30th price changed, every 40th row gone and
// a thousand new rows.
QByteArray Feed(bool week2)
{
    QByteArray feed = "Artikelnummer;Produktname;Preis;Beschreibung\r\n";
    feed.reserve(kRows * 70);
    for (int i = 0; i < kRows; ++i) {
        if (week2 && i % 40 == 7) {
            continue;
        }
        const QByteArray n = QByteArray::number(i);
        feed += "A-" + n + ";Produkt " + n + ";" + (week2 && i % 30 == 0 ? "11.90" : "12.90") +
                ";Ein Produkt mit der Nummer " + n + "\r\n";
    }
    for (int i = 0; week2 && i < 1000; ++i) {
        feed += "N-" + QByteArray::number(i) + ";Neu;9.90;Neu\r\n";
    }
    return feed;
}

std::map<QString, QByteArray> Files(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : FilesIn(folder)) {
        if (name != u"exportstand.tabulon"_s) {
            files[name] = ReadAll(QDir(folder).filePath(name));
        }
    }
    return files;
}

void CopyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : FilesIn(from)) {
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
    }
}

QStringList Options(const QString& folder, const QString& feed)
{
    return {u"--ausgabe"_s,         folder, u"--export-fuer"_s, u"woocommerce"_s,
            u"--nur-aenderungen"_s, feed};
}

} // namespace

class KilledBatchTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aKilledRunIsFinishedOrUndoneByTheNext()
    {
        QTemporaryDir dir;
        const QString week1 = dir.filePath(u"woche1.csv"_s);
        const QString week2 = dir.filePath(u"woche2.csv"_s);
        WriteFile(week1, Feed(false));
        WriteFile(week2, Feed(true));
        const QString first = dir.filePath(u"nach-woche1"_s);
        QCOMPARE(Batch(Options(first, week1)).code, 0);

        // The run never killed: its files and how long it takes.
        const QString clean = dir.filePath(u"sauber"_s);
        CopyFolder(first, clean);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Batch(Options(clean, week2)).code, 0);
        const qint64 took = timer.elapsed();
        const std::map<QString, QByteArray> expected = Files(clean);
        QCOMPARE(expected.size(), std::size_t{3});
        const QByteArray header = expected.at(u"export_neu.csv"_s)
                                      .left(expected.at(u"export_neu.csv"_s).indexOf("\r\n") + 2);

        int committed = 0;
        int undone = 0;
        for (int k = 0; k < 16; ++k) {
            // Most of a run is the load and the writing; the moments are
            // spread over its second half, where the files are put in place.
            const qint64 at = took / 2 + took * k / 24;
            const QString folder = dir.filePath(u"lauf%1"_s.arg(k));
            CopyFolder(first, folder);
            QProcess process;
            process.start(QStringLiteral(TABULON_BATCH), Options(folder, week2));
            QVERIFY(process.waitForStarted());
            QThread::msleep(static_cast<unsigned long>(at));
            process.kill();
            process.waitForFinished();

            const BatchRun next = Batch(Options(folder, week2));
            QVERIFY2(next.code == 0, qPrintable(next.err));
            for (const QString& name : FilesIn(folder)) {
                QVERIFY2(!name.endsWith(u".tmp"_s) && !name.endsWith(u".abschluss"_s),
                         qPrintable(name));
            }
            const QDir kept(QDir(folder).filePath(u"frueher"_s));
            const QStringList keptFolders =
                kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            if (keptFolders.isEmpty()) {
                // Killed before its files were in place: the next run wrote them.
                QVERIFY2(Files(folder) == expected, qPrintable(u"moment %1 ms"_s.arg(at)));
                ++undone;
            } else {
                // Killed once its commit had begun: finished, then kept.
                QCOMPARE(keptFolders.size(), 1);
                QVERIFY2(Files(kept.filePath(keptFolders.front())) == expected,
                         qPrintable(u"moment %1 ms"_s.arg(at)));
                const std::map<QString, QByteArray> none = {
                    {u"export_entfernt.csv"_s, "\xEF\xBB\xBFSKU,Published\r\n"},
                    {u"export_geaendert.csv"_s, header},
                    {u"export_neu.csv"_s, header}};
                QVERIFY(Files(folder) == none);
                QVERIFY2(next.out.contains(u"keine Änderungen"_s), qPrintable(next.out));
                ++committed;
            }
        }
        qInfo("killed 16 times: %d before the files were in place, %d after", undone, committed);
    }
};

QTEST_GUILESS_MAIN(KilledBatchTest)
#include "killed_batch_test.moc"
