#include "csv/folder_commit.h"

#include "csv/folder_journal.h"
#include "csv/pending_file.h"
#include "model/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

std::function<void(int)>& Interruption()
{
    static std::function<void(int)> interrupt;
    return interrupt;
}

// The steps of one commit, counted for SetCommitInterruption.
struct Steps {
    int next = 1;
    void Done()
    {
        if (Interruption()) {
            Interruption()(next);
        }
        ++next;
    }
};

void Move(const QString& from, const QString& to)
{
    if (const std::optional<QString> error = MoveFileOver(from, to)) {
        throw CannotCreateFileError(to, *error);
    }
}

QString JournalPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromUtf16(kCommitJournal));
}

QString BackupPath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(QString::fromUtf16(kCommitBackup) + u'/' + name);
}

void WriteJournal(const QString& folder, const Journal& journal)
{
    PendingFile file(JournalPath(folder));
    file.Write(JournalBytes(journal).toStdString());
    file.Finish();
    file.Commit();
    SyncToDisk(folder);
}

// The lines of `journal` of kind `kind`, in their order.
std::vector<const QStringList*> LinesOf(const Journal& journal, QStringView kind)
{
    std::vector<const QStringList*> lines;
    for (const QStringList& line : journal.lines) {
        if (line[0] == kind) {
            lines.push_back(&line);
        }
    }
    return lines;
}

// The puts, the last one last.
std::vector<const QStringList*> PutsOf(const Journal& journal)
{
    std::vector<const QStringList*> puts = LinesOf(journal, kPutLine);
    const std::vector<const QStringList*> last = LinesOf(journal, kLastLine);
    puts.insert(puts.end(), last.begin(), last.end());
    return puts;
}

// A put has been carried out once its temporary file is gone.
bool PutDone(const QDir& dir, const QStringList& put)
{
    return !QFileInfo::exists(dir.filePath(put[1]));
}

// The files to be kept into their folders, each that is still to move;
// `moved` is told of each.
void KeepFiles(const QDir& dir, const Journal& journal, const std::function<void()>& moved)
{
    for (const QStringList* keep : LinesOf(journal, kKeepLine)) {
        const QString from = dir.filePath((*keep)[1]);
        const QString to = dir.filePath((*keep)[2] + u'/' + (*keep)[1]);
        if (QFileInfo(from).isFile() && !QFileInfo::exists(to)) {
            dir.mkpath((*keep)[2]);
            Move(from, to);
            if (moved) {
                moved();
            }
        }
    }
}

// Moves the files of the folder out of the way of the new ones, then the new
// ones into place. Answers the files that were to go and could not be moved.
QStringList Apply(const QString& folder, const Journal& journal, Steps& steps)
{
    const QDir dir(folder);
    KeepFiles(dir, journal, [&steps] { steps.Done(); });
    QStringList stale;
    for (const QStringList& line : journal.lines) {
        const bool replaced = line[0] == kPutLine || line[0] == kLastLine;
        if (!replaced && line[0] != kRemoveLine) {
            continue;
        }
        const QString& name = line[replaced ? 2 : 1];
        if (!QFileInfo(dir.filePath(name)).isFile()) {
            continue;
        }
        dir.mkpath(QString::fromUtf16(kCommitBackup));
        if (const std::optional<QString> error =
                MoveFileOver(dir.filePath(name), BackupPath(folder, name))) {
            // A file that goes but cannot: it stays, and is named.
            if (!replaced) {
                stale += name;
                continue;
            }
            throw CannotCreateFileError(dir.filePath(name), *error);
        }
        steps.Done();
    }
    for (const QStringList* put : PutsOf(journal)) {
        const QString from = dir.filePath((*put)[1]);
        if (QFileInfo(from).isFile()) {
            Move(from, dir.filePath((*put)[2]));
            steps.Done();
        }
    }
    SyncToDisk(folder);
    return stale;
}

// The first free name for a state kept under kInterruptedState.
QString FreeInterruptedName(const QDir& dir)
{
    QString name = QString::fromUtf16(kInterruptedState);
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n) {
        name = QString::fromUtf16(kInterruptedState) + u'-' + QString::number(n);
    }
    return name;
}

// Once the last file is in place and its run ended well: the journal, what
// moved aside, the folders that go (what a kill leaves of the last two the
// next run clears). A commit finished by a later run (`killed`) first keeps
// what its last file replaced under kInterruptedState: the run that made it
// never ended well, so its files may never have been imported; when it
// replaced none, an empty file stands for it (the shop may hold none of
// its keys).
void Finish(const QString& folder, const Journal& journal, bool killed)
{
    const QDir dir(folder);
    if (killed) {
        for (const QStringList* last : LinesOf(journal, kLastLine)) {
            const QString before = BackupPath(folder, (*last)[2]);
            const QString kept = dir.filePath(FreeInterruptedName(dir));
            if (QFileInfo(before).isFile()) {
                Move(before, kept);
            } else {
                PendingFile empty(kept);
                empty.Finish();
                empty.Commit();
            }
        }
        SyncToDisk(folder);
    }
    QFile::remove(JournalPath(folder));
    SyncToDisk(folder);
    DropFolder(dir.filePath(QString::fromUtf16(kCommitBackup)));
    for (const QStringList* line : LinesOf(journal, kRemoveFolderLine)) {
        DropFolder(dir.filePath((*line)[1]));
    }
}

// Puts the folder back as it was before the commit: the new files back under
// their temporary names, the files moved aside and kept back in place; the
// last file, when a new file had been in place, kept under
// kInterruptedState (an importer may have read what was in place). Every
// step looks first: it may have been done before (an undo killed on the
// way).
void Undo(const QString& folder, Journal journal)
{
    const QDir dir(folder);
    const std::vector<const QStringList*> puts = PutsOf(journal);
    if (journal.phase == Journal::Phase::Running) {
        const bool shown = std::ranges::any_of(
            puts, [&dir](const QStringList* put) { return PutDone(dir, *put); });
        journal.phase = shown ? Journal::Phase::UndoingShown : Journal::Phase::Undoing;
        WriteJournal(folder, journal);
    }
    for (auto put = puts.rbegin(); put != puts.rend(); ++put) {
        const QString name = dir.filePath((**put)[2]);
        if (PutDone(dir, **put) && QFileInfo(name).isFile()) {
            Move(name, dir.filePath((**put)[1]));
        }
    }
    for (const QStringList& line : journal.lines) {
        if (line[0] == kPutLine || line[0] == kLastLine || line[0] == kRemoveLine) {
            const QString& name = line[line[0] == kRemoveLine ? 1 : 2];
            if (QFileInfo(BackupPath(folder, name)).isFile()) {
                Move(BackupPath(folder, name), dir.filePath(name));
            }
        }
    }
    for (const QStringList* keep : LinesOf(journal, kKeepLine)) {
        const QString kept = dir.filePath((*keep)[2] + u'/' + (*keep)[1]);
        if (QFileInfo(kept).isFile() && !QFileInfo::exists(dir.filePath((*keep)[1]))) {
            Move(kept, dir.filePath((*keep)[1]));
        }
        dir.rmdir((*keep)[2]); // the folder the commit made, when empty
    }
    if (journal.phase == Journal::Phase::UndoingShown) {
        for (const QStringList* last : LinesOf(journal, kLastLine)) {
            if (QFileInfo(dir.filePath((*last)[1])).isFile()) {
                Move(dir.filePath((*last)[1]), dir.filePath(FreeInterruptedName(dir)));
            }
        }
    }
    SyncToDisk(folder);
    QFile::remove(JournalPath(folder));
    for (const QStringList* put : puts) {
        QFile::remove(dir.filePath((*put)[1]));
    }
    DropFolder(dir.filePath(QString::fromUtf16(kCommitBackup)));
}

// A journal of version 0.7: carried out to its end, as that version did.
QStringList CarryEarlier(const QString& folder, const Journal& journal)
{
    const QDir dir(folder);
    if (journal.phase == Journal::Phase::Running) {
        KeepFiles(dir, journal, {});
    }
    QStringList stale;
    for (const QStringList& line : journal.lines) {
        if (line[0] == kPutLine && QFileInfo(dir.filePath(line[1])).isFile()) {
            Move(dir.filePath(line[1]), dir.filePath(line[2]));
        } else if (line[0] == kRemoveLine && QFileInfo(dir.filePath(line[1])).isFile() &&
                   !QFile::remove(dir.filePath(line[1]))) {
            stale += line[1];
        } else if (line[0] == kRemoveFolderLine) {
            DropFolder(dir.filePath(line[1]));
        }
    }
    SyncToDisk(folder);
    QFile::remove(JournalPath(folder));
    return stale;
}

} // namespace

FolderCommit::FolderCommit(QString folder, QDateTime when)
    : m_folder(std::move(folder)), m_when(std::move(when))
{
}

FolderCommit::~FolderCommit()
{
    if (!m_journaled) {
        for (const QStringList& line : m_lines) {
            if (line[0] == kPutLine || line[0] == kLastLine) {
                QFile::remove(QDir(m_folder).filePath(line[1]));
            }
        }
    }
}

void FolderCommit::Keep(const QString& name, const QString& into)
{
    m_lines.push_back({kKeepLine.toString(), name, into});
}

void FolderCommit::Put(const QString& tempPath, const QString& name)
{
    m_lines.push_back({kPutLine.toString(), QFileInfo(tempPath).fileName(), name});
}

void FolderCommit::PutLast(const QString& tempPath, const QString& name)
{
    m_lines.push_back({kLastLine.toString(), QFileInfo(tempPath).fileName(), name});
}

void FolderCommit::Remove(const QString& name)
{
    m_lines.push_back({kRemoveLine.toString(), name});
}

void FolderCommit::RemoveFolder(const QString& path)
{
    m_lines.push_back({kRemoveFolderLine.toString(), path});
}

QStringList FolderCommit::Run()
{
    if (Interruption()) {
        Interruption()(0);
    }
    // What the journal names must be on the disk before the journal is.
    for (const QStringList& line : m_lines) {
        if (line[0] == kPutLine || line[0] == kLastLine) {
            SyncToDisk(QDir(m_folder).filePath(line[1]));
        }
    }
    const Journal journal{Journal::kVersion, Journal::Phase::Running, m_when, m_lines};
    WriteJournal(m_folder, journal);
    m_journaled = true;
    Steps steps;
    QStringList stale;
    try {
        stale = Apply(m_folder, journal, steps);
    } catch (const Error&) {
        // Left as it was; when that fails too, the next export undoes it.
        try {
            Undo(m_folder, journal);
        } catch (const Error&) {
        }
        throw;
    }
    return stale;
}

RecoveredCommit RecoverExportFolder(const QString& folder)
{
    const QDir dir(folder);
    const QString journalPath = JournalPath(folder);
    RecoveredCommit recovered;
    if (QFileInfo(journalPath).isFile()) {
        QFile file(journalPath);
        std::optional<Journal> journal;
        if (file.size() <= kMostJournalBytes && file.open(QIODevice::ReadOnly)) {
            journal = ParseJournal(file.readAll());
            file.close();
        }
        if (!journal) {
            QFile::remove(journalPath);
        } else if (journal->version < Journal::kVersion) {
            recovered.stale += CarryEarlier(folder, *journal);
            recovered.outcome = RecoveredCommit::Outcome::Finished;
        } else {
            recovered.when = journal->when;
            const std::vector<const QStringList*> puts = PutsOf(*journal);
            const bool pending = std::ranges::any_of(
                puts, [&dir](const QStringList* put) { return !PutDone(dir, *put); });
            if (journal->phase != Journal::Phase::Running || pending) {
                Undo(folder, *journal);
                recovered.outcome = RecoveredCommit::Outcome::Undone;
            } else {
                Finish(folder, *journal, true);
                recovered.outcome = RecoveredCommit::Outcome::Finished;
            }
        }
    }
    // The temporary files of an export killed before its journal: the
    // export's files, its parts, the state and the journal, each with the
    // six characters of its temporary name; what an undone commit had moved
    // aside.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (IsTemporaryFile(name) && !QFile::remove(dir.filePath(name))) {
            recovered.stale += name;
        }
    }
    DropFolder(dir.filePath(QString::fromUtf16(kCommitBackup)));
    return recovered;
}

QStringList InterruptedStates(const QString& folder)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (IsInterruptedState(name)) {
            names += name;
        }
    }
    // By their number: "…abgebrochen" before "…abgebrochen-2" before "-10".
    std::ranges::sort(names, [](const QString& a, const QString& b) {
        return std::pair(a.size(), a) < std::pair(b.size(), b);
    });
    return names;
}

void FinishCommit(const QString& folder)
{
    QFile file(JournalPath(folder));
    if (file.size() > kMostJournalBytes || !file.open(QIODevice::ReadOnly)) {
        return;
    }
    const std::optional<Journal> journal = ParseJournal(file.readAll());
    file.close();
    const QDir dir(folder);
    if (journal && journal->version == Journal::kVersion &&
        journal->phase == Journal::Phase::Running &&
        std::ranges::none_of(PutsOf(*journal),
                             [&dir](const QStringList* put) { return !PutDone(dir, *put); })) {
        Finish(folder, *journal, false);
    }
}

void SetCommitInterruption(std::function<void(int step)> interrupt)
{
    Interruption() = std::move(interrupt);
}

} // namespace tabulon
