// Weeks of a small shop through "nur Änderungen" with a run killed at every
// step of its commit (the step where SetCommitInterruption stops it), then
// the next week's run: the shop must end as a whole import of that next
// week leaves it, products gone from the feed drafts, whichever way the job
// imports (weekly_job.h): only after a run that ended well, or after every
// run, whatever lay in the folder then. The shops are written by hand from
// the importer's rules (woo_shop.h).

#include "files.h"
#include "qt_print.h"
#include "weekly_job.h"

#include "csv/folder_commit.h"
#include "csv/folder_lock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;
using namespace weekly;

namespace {

const QByteArray kHeader = "Artikelnummer;Produktname;Preis\r\n";
const QByteArray kK1 = kHeader + "A-1;Tisch;10.00\r\nA-2;Stuhl;20.00\r\n"
                                 "A-3;Lampe;30.00\r\nA-4;Regal;40.00\r\n";
// A price, a product new, one gone (a quarter, within the limit).
const QByteArray kK2 = kHeader + "A-1;Tisch;11.00\r\nA-2;Stuhl;20.00\r\n"
                                 "A-3;Lampe;30.00\r\nA-5;Bank;50.00\r\n";
// Week 1 again: the price back, the product gone back as it was, the new
// one gone: a run that compared only with week 1 would send nothing.
const QByteArray kK3 = kK1;
// Every product, two prices changed.
const QByteArray kK4 = kHeader + "A-1;Tisch;12.00\r\nA-2;Stuhl;20.00\r\nA-3;Lampe;30.00\r\n"
                                 "A-4;Regal;40.00\r\nA-5;Bank;55.00\r\n";

woo::Product P(const QString& sku, const QString& name, const QString& price)
{
    return {{{u"sku"_s, sku}, {u"name"_s, name}, {u"regular_price"_s, price}}, u"publish"_s};
}

const Shop kShop1 = {{u"A-1"_s, P(u"A-1"_s, u"Tisch"_s, u"10.00"_s)},
                     {u"A-2"_s, P(u"A-2"_s, u"Stuhl"_s, u"20.00"_s)},
                     {u"A-3"_s, P(u"A-3"_s, u"Lampe"_s, u"30.00"_s)},
                     {u"A-4"_s, P(u"A-4"_s, u"Regal"_s, u"40.00"_s)}};
const Shop kShop2 = {{u"A-1"_s, P(u"A-1"_s, u"Tisch"_s, u"11.00"_s)},
                     {u"A-2"_s, P(u"A-2"_s, u"Stuhl"_s, u"20.00"_s)},
                     {u"A-3"_s, P(u"A-3"_s, u"Lampe"_s, u"30.00"_s)},
                     {u"A-5"_s, P(u"A-5"_s, u"Bank"_s, u"50.00"_s)}};
const Shop kShop4 = {{u"A-1"_s, P(u"A-1"_s, u"Tisch"_s, u"12.00"_s)},
                     {u"A-2"_s, P(u"A-2"_s, u"Stuhl"_s, u"20.00"_s)},
                     {u"A-3"_s, P(u"A-3"_s, u"Lampe"_s, u"30.00"_s)},
                     {u"A-4"_s, P(u"A-4"_s, u"Regal"_s, u"40.00"_s)},
                     {u"A-5"_s, P(u"A-5"_s, u"Bank"_s, u"55.00"_s)}};

struct Week {
    QByteArray feed;
    const Shop* shop;
};
const Week kWeeks[] = {
    {kK1, &kShop1}, {kK2, &kShop2}, {kK3, &kShop1}, {kK4, &kShop4}, {kK1, &kShop1}};
constexpr int kWeekCount = static_cast<int>(std::size(kWeeks));

const char* ImportsName(Imports imports)
{
    return imports == Imports::AfterADoneRun ? "imports after a run that ended well"
                                             : "imports after every run";
}

TEST(KilledWeeks, ARunKilledAtAnyStepOfItsCommitLosesNothing)
{
    for (const Imports imports : {Imports::AfterADoneRun, Imports::AfterEveryRun}) {
        for (int killed = 0; killed + 1 < kWeekCount; ++killed) {
            for (int step = 0;; ++step) {
                SCOPED_TRACE(testing::Message() << ImportsName(imports) << ", week " << killed + 1
                                                << " killed at step " << step);
                Job job(imports);
                for (int w = 0; w < killed; ++w) {
                    ASSERT_EQ(job.Night(w + 1, kWeeks[w].feed), Ran::Done);
                    ASSERT_TRUE(Holds(job.shop.products, *kWeeks[w].shop));
                }
                const Ran ran = job.Night(killed + 1, kWeeks[killed].feed, 25, step);
                if (ran == Ran::Done) {
                    break; // the commit has fewer steps
                }
                ASSERT_EQ(ran, Ran::Killed);
                ASSERT_EQ(job.Night(killed + 2, kWeeks[killed + 1].feed), Ran::Done);
                EXPECT_TRUE(Holds(job.shop.products, *kWeeks[killed + 1].shop))
                    << job.notices.join(u'\n').toStdString();
                // The next run says what became of the killed one, once its
                // journal was written.
                EXPECT_EQ(job.notices.value(0).contains(u"wurde abgebrochen, als er seine "
                                                        "Dateien ablegte"_s),
                          step > 0)
                    << job.notices.join(u'\n').toStdString();
                // Nothing of the killed run stays behind but the kept files.
                for (const QString& name : FilesIn(job.Folder())) {
                    EXPECT_TRUE((name.startsWith(u"export"_s) && name.endsWith(u".csv"_s)) ||
                                name == u"exportstand.tabulon"_s)
                        << name.toStdString();
                }
                EXPECT_FALSE(QDir(job.Folder()).exists(QString::fromUtf16(kCommitBackup)));
                // And the week after holds too.
                if (killed + 2 < kWeekCount) {
                    ASSERT_EQ(job.Night(killed + 3, kWeeks[killed + 2].feed), Ran::Done);
                    EXPECT_TRUE(Holds(job.shop.products, *kWeeks[killed + 2].shop));
                }
            }
        }
    }
}

// Killed twice in a row, each time with the shop importing what lay there:
// the third run still sends what both may have left otherwise.
TEST(KilledWeeks, TwoRunsKilledOneAfterTheOther)
{
    for (int first = 1; first < 12; ++first) {
        for (int second = 1; second < 12; ++second) {
            SCOPED_TRACE(testing::Message() << "killed at steps " << first << " and " << second);
            Job job(Imports::AfterEveryRun);
            ASSERT_EQ(job.Night(1, kK1), Ran::Done);
            if (job.Night(2, kK2, 25, first) == Ran::Done ||
                job.Night(3, kK3, 25, second) == Ran::Done) {
                continue;
            }
            ASSERT_EQ(job.Night(4, kK4), Ran::Done);
            EXPECT_TRUE(Holds(job.shop.products, kShop4));
            ASSERT_EQ(job.Night(5, kK1), Ran::Done);
            EXPECT_TRUE(Holds(job.shop.products, kShop1));
            EXPECT_TRUE(InterruptedStates(job.Folder()).isEmpty());
        }
    }
}

} // namespace

namespace {

// A feed of `rows` products, or the week after it: every 30th price
// changed, every 40th product gone, 100 new ones at the end.
QByteArray BigWeek(int rows, bool next)
{
    QByteArray feed = kHeader;
    for (int i = 0; i < rows; ++i) {
        if (next && i % 40 == 7) {
            continue;
        }
        feed += "A-" + QByteArray::number(i) + ";Produkt;" +
                (next && i % 30 == 0 ? "11.90" : "12.90") + "\r\n";
    }
    for (int i = 0; next && i < 100; ++i) {
        feed += "N-" + QByteArray::number(i) + ";Neu;9.90\r\n";
    }
    return feed;
}

std::map<QString, QByteArray> ExportFiles(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : FilesIn(folder)) {
        if (name.startsWith(u"export_"_s)) {
            files[name] = ReadAll(QDir(folder).filePath(name));
        }
    }
    return files;
}

// Killed at any step, the next run of the same week writes the files a run
// never killed writes: the changes since the week before, whatever became
// of the killed run.
TEST(KilledWeeks, TheRunAfterAKilledOneWritesTheWeeksChanges)
{
    const QByteArray week1 = BigWeek(3000, false);
    const QByteArray week2 = BigWeek(3000, true);
    Job clean;
    ASSERT_EQ(clean.Night(1, week1), Ran::Done);
    ASSERT_EQ(clean.Night(2, week2), Ran::Done);
    const std::map<QString, QByteArray> expected = ExportFiles(clean.Folder());
    ASSERT_EQ(expected.size(), std::size_t{3});
    for (int step = 1;; ++step) {
        SCOPED_TRACE(testing::Message() << "killed at step " << step);
        Job job;
        ASSERT_EQ(job.Night(1, week1), Ran::Done);
        if (job.Night(2, week2, 25, step) == Ran::Done) {
            break;
        }
        ASSERT_EQ(job.Night(3, week2), Ran::Done);
        EXPECT_EQ(ExportFiles(job.Folder()), expected) << job.notices.join(u'\n').toStdString();
    }
}

} // namespace

namespace {

// A journal left by the version before (killed as it put its files in place,
// then the program updated) is carried out to its end, as that version did.
TEST(KilledWeeks, AJournalOfTheVersionBeforeIsCarriedOut)
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    WriteFile(folder.filePath(u"export_neu.csv"_s), "alt");
    WriteFile(folder.filePath(u"export_neu.csv.Ab3dE9.tmp"_s), "neu");
    WriteFile(folder.filePath(u"export_geaendert.csv"_s), "weg");
    WriteFile(folder.filePath(QString::fromUtf16(kCommitJournal)),
              "Tabulonconverter Exportabschluss 1\n1\n"
              "keep\texport_neu.csv\tfrueher/2026-12-09_03-00-00\n"
              "put\texport_neu.csv.Ab3dE9.tmp\texport_neu.csv\n"
              "remove\texport_geaendert.csv\n");
    const RecoveredCommit recovered = RecoverExportFolder(dir.path());
    EXPECT_EQ(recovered.outcome, RecoveredCommit::Outcome::Finished);
    EXPECT_EQ(FilesIn(dir.path()), QStringList{u"export_neu.csv"_s});
    EXPECT_EQ(ReadAll(folder.filePath(u"export_neu.csv"_s)), "neu");
    EXPECT_EQ(ReadAll(folder.filePath(u"frueher/2026-12-09_03-00-00/export_neu.csv"_s)), "alt");
}

} // namespace

namespace {

// While another run holds the folder, an export waits for it, up to its
// limit; then it writes nothing and names the folder.
TEST(FolderLock, AnExportWaitsForAnotherRunAndGivesUp)
{
    Job job;
    ASSERT_EQ(job.Night(1, kK1), Ran::Done);
    const QByteArray state = ReadAll(QDir(job.Folder()).filePath(u"exportstand.tabulon"_s));
    ExportFolderLock other(job.Folder());
    ASSERT_TRUE(other.TakeIfFree());
    ExportSettings settings;
    settings.onlyChanges = true;
    settings.roles = {Role::Sku, Role::Name, Role::RegularPrice};
    settings.folderWait = std::chrono::milliseconds(300);
    Grid table(3, 2);
    table.SetCells(0, 0, u"Artikelnummer"_s);
    table.SetCells(0, 1, u"A-1"_s);
    try {
        (void)RunExport(table, settings, job.Folder());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(),
                  u"In den Exportordner %1 exportiert gerade ein anderer Lauf (länger "
                  "als 300 Millisekunden). Es wurde nichts exportiert; später noch einmal "
                  "versuchen."_s.arg(QDir::toNativeSeparators(job.Folder())));
    }
    EXPECT_EQ(ReadAll(QDir(job.Folder()).filePath(u"exportstand.tabulon"_s)), state);
    // A cancel while it waits ends it as well, with nothing written.
    EXPECT_FALSE(RunExport(table, settings, job.Folder(), [](qint64, qint64) { return false; }));
}

} // namespace
