// The batch program killed (as the task manager or a power cut ends it) at
// many moments of an export of changes on a big feed, then run again, as
// the next night's job would: the folder then holds exactly the files a run
// that was never killed writes (killed before its state was in place, the
// run was undone; after it, its files are kept in "frueher" and the next
// run sends its changes again, since its job never saw it end well); never
// a temporary file or a mix.

#include "batch_process.h"
#include "files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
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
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_week1 = m_dir.filePath(u"woche1.csv"_s);
        m_week2 = m_dir.filePath(u"woche2.csv"_s);
        WriteFile(m_week1, Feed(false));
        WriteFile(m_week2, Feed(true));
        m_first = m_dir.filePath(u"nach-woche1"_s);
        QCOMPARE(Batch(Options(m_first, m_week1)).code, 0);
        // The run never killed: its files and how long it takes.
        const QString clean = m_dir.filePath(u"sauber"_s);
        CopyFolder(m_first, clean);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Batch(Options(clean, m_week2)).code, 0);
        m_took = timer.elapsed();
        m_expected = Files(clean);
        QCOMPARE(m_expected.size(), std::size_t{3});
    }

    // Killed at moments spread over the second half of a run, where the
    // files are written and put in place.
    void aKilledRunIsFinishedOrUndoneByTheNext()
    {
        for (int k = 0; k < 16; ++k) {
            const qint64 at = m_took / 2 + m_took * k / 24;
            KillAndRunAgain(u"lauf%1"_s.arg(k),
                            [at](QProcess&) { QThread::msleep(static_cast<unsigned long>(at)); });
        }
        qInfo("16 moments: killed %d times before its state was in place (or before its "
              "commit), %d times after; %d runs ended before",
              m_undone, m_finished, m_ended);
        QVERIFY(m_undone + m_finished > 0);
    }

    // Killed in its commit: as soon as its journal is there, and a little
    // later each time.
    void aRunKilledInItsCommit()
    {
        m_undone = m_finished = m_ended = 0;
        for (int k = 0; k < 12; ++k) {
            KillAndRunAgain(u"abschluss%1"_s.arg(k), [k](QProcess& process) {
                const QString journal = QDir(process.workingDirectory())
                                            .filePath(u"ziel/exportstand.tabulon.abschluss"_s);
                while (!QFileInfo::exists(journal) && process.state() == QProcess::Running) {
                    QThread::usleep(200);
                }
                QThread::usleep(static_cast<unsigned long>(k) * 60);
            });
        }
        qInfo("12 kills in the commit: %d undone, %d finished; %d runs ended before", m_undone,
              m_finished, m_ended);
        QVERIFY(m_undone + m_finished > 0);
    }

    // Two runs into one folder started together (a nightly task and a run by
    // hand): each waits for the other's export, so that the folder ends as
    // the two run one after the other in some order: the files of the
    // second in place, the first's kept, the state the second's.
    void twoRunsIntoOneFolderAtOnce()
    {
        const QString week3 = m_dir.filePath(u"woche3.csv"_s);
        QByteArray feed = Feed(true);
        feed.replace("Neu;9.90", "Neu;8.90");
        WriteFile(week3, feed.replace("Produkt 1", "Produkt eins"));
        // The two orders, one after the other.
        std::map<QString, QByteArray> inOrder[2];
        for (int order = 0; order < 2; ++order) {
            const QString folder = m_dir.filePath(u"nacheinander%1"_s.arg(order));
            CopyFolder(m_first, folder);
            QCOMPARE(Batch(Options(folder, order == 0 ? m_week2 : week3)).code, 0);
            QCOMPARE(Batch(Options(folder, order == 0 ? week3 : m_week2)).code, 0);
            inOrder[order] = Files(folder);
        }
        QVERIFY(inOrder[0] != inOrder[1]);
        for (int trial = 0; trial < 4; ++trial) {
            const QString folder = m_dir.filePath(u"zugleich%1"_s.arg(trial));
            CopyFolder(m_first, folder);
            QProcess first;
            QProcess second;
            first.start(QStringLiteral(TABULON_BATCH), Options(folder, m_week2));
            second.start(QStringLiteral(TABULON_BATCH), Options(folder, week3));
            QVERIFY(first.waitForFinished(60000) && second.waitForFinished(60000));
            QCOMPARE(first.exitCode(), 0);
            QCOMPARE(second.exitCode(), 0);
            const std::map<QString, QByteArray> files = Files(folder);
            QVERIFY2(files == inOrder[0] || files == inOrder[1],
                     qPrintable(u"trial %1"_s.arg(trial)));
            // Neither run took the other for one that was killed.
            QVERIFY(!first.readAllStandardOutput().contains("abgebrochen"));
            QVERIFY(!second.readAllStandardOutput().contains("abgebrochen"));
            for (const QString& name : FilesIn(folder)) {
                QVERIFY2(!name.contains(u"exportstand.tabulon."_s) && !name.endsWith(u".tmp"_s),
                         qPrintable(name));
            }
        }
    }

private:
    // A copy of week 1's folder, a run of week 2 into it killed once `wait`
    // returns, and the run after it: the folder then holds exactly the files
    // a run never killed writes.
    void KillAndRunAgain(const QString& name, const std::function<void(QProcess&)>& wait)
    {
        const QString work = m_dir.filePath(name);
        const QString folder = QDir(work).filePath(u"ziel"_s);
        CopyFolder(m_first, folder);
        QProcess process;
        process.setWorkingDirectory(work);
        process.start(QStringLiteral(TABULON_BATCH), Options(folder, m_week2));
        QVERIFY(process.waitForStarted());
        wait(process);
        process.kill();
        process.waitForFinished();
        const QString killedOut = QString::fromUtf8(process.readAllStandardOutput());
        const BatchRun next = Batch(Options(folder, m_week2));
        QVERIFY2(next.code == 0, qPrintable(next.err));
        if (process.exitStatus() == QProcess::NormalExit ||
            (killedOut.contains(u"Exportstand für"_s) && !next.out.contains(u"abgebrochen"_s))) {
            ++m_ended; // it ended well before it was killed
            return;
        }
        const QString what = name + u": "_s + next.out + next.err;
        for (const QString& file : FilesIn(folder)) {
            QVERIFY2(!file.endsWith(u".tmp"_s) && !file.contains(u"exportstand.tabulon."_s),
                     qPrintable(file));
        }
        QVERIFY2(Files(folder) == m_expected, qPrintable(what));
        // Week 1's export, and the killed run's files when it got so far.
        const QDir kept(QDir(folder).filePath(u"frueher"_s));
        const QStringList keptFolders =
            kept.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY2(!keptFolders.isEmpty() &&
                     FilesIn(kept.filePath(keptFolders.front())) == QStringList{u"export.csv"_s},
                 qPrintable(what));
        if (keptFolders.size() == 1) {
            ++m_undone;
        } else {
            QCOMPARE(keptFolders.size(), 2);
            QVERIFY2(Files(kept.filePath(keptFolders.back())) == m_expected, qPrintable(what));
            QVERIFY2(next.out.contains(u"als sein Exportstand schon galt"_s), qPrintable(what));
            ++m_finished;
        }
    }

    QTemporaryDir m_dir;
    QString m_week1;
    QString m_week2;
    QString m_first;
    qint64 m_took = 0;
    std::map<QString, QByteArray> m_expected;
    int m_undone = 0;
    int m_finished = 0;
    int m_ended = 0;
};

QTEST_GUILESS_MAIN(KilledBatchTest)
#include "killed_batch_test.moc"
