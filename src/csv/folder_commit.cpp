#include "csv/folder_commit.h"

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

// The journal, UTF-8 text, a line each:
//   "Tabulonconverter Exportabschluss 1"
//   "1" while files are still to be kept, then "2"
//   "keep", a tab, the file's name, a tab, the folder it moves into
//   "put", the temporary file's name, the file's name
//   "remove", the file's name / "rmdir", the folder's path
// Names are file names of the folder; kept folders lie in "frueher".
const QString kJournalMagic = u"Tabulonconverter Exportabschluss 1"_s;
constexpr qint64 kMostJournalBytes = qint64{1} << 20;

std::function<void(int)>& Interruption()
{
    static std::function<void(int)> interrupt;
    return interrupt;
}

void Interrupt(int step)
{
    if (Interruption()) {
        Interruption()(step);
    }
}

// What a journal may name: the files of an export and the state, their
// temporary files, and the folders below "frueher"; nothing else of the
// folder (a journal changed by hand moves or removes no other file). Plain
// text tests, no regular expressions: the recovery runs on a plain thread
// too, and Qt's regular expressions keep per-thread state that crashes when
// a plain thread ends on Windows.
bool HasNoPathCharacter(QStringView name)
{
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(u':');
}

bool IsExportFile(QStringView name)
{
    return HasNoPathCharacter(name) && ((name.startsWith(u"export") && name.endsWith(u".csv")) ||
                                        name == u"exportstand.tabulon");
}

// "<file>.XXXXXX.tmp", as PendingFile names them.
bool IsTemporaryFile(QStringView name)
{
    constexpr QStringView kEnd = u".tmp";
    constexpr qsizetype kRandom = 6;
    if (!name.endsWith(kEnd) || name.size() < kEnd.size() + kRandom + 2) {
        return false;
    }
    const QStringView rest = name.chopped(kEnd.size());
    const QStringView random = rest.right(kRandom);
    const QStringView file = rest.chopped(kRandom + 1);
    return rest[rest.size() - kRandom - 1] == u'.' && !random.contains(u'.') &&
           HasNoPathCharacter(random) &&
           (IsExportFile(file) || file == u"exportstand.tabulon.abschluss");
}

bool IsKeptFolder(QStringView path)
{
    constexpr QStringView kKept = u"frueher/";
    const QStringView name = path.mid(std::min(path.size(), kKept.size()));
    return path.startsWith(kKept) && !name.isEmpty() && !name.startsWith(u'.') &&
           HasNoPathCharacter(name);
}

struct Journal {
    int phase = 2;
    std::vector<QStringList> keeps;
    std::vector<QStringList> changes;
};

std::optional<Journal> ParseJournal(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    if (lines.size() < 3 || lines[0] != kJournalMagic || !lines.back().isEmpty()) {
        return std::nullopt;
    }
    Journal journal;
    if (lines[1] == u"1"_s) {
        journal.phase = 1;
    } else if (lines[1] != u"2"_s) {
        return std::nullopt;
    }
    for (qsizetype i = 2; i + 1 < lines.size(); ++i) {
        const QStringList line = lines[i].split(u'\t');
        const QString& kind = line[0];
        bool fits = false;
        if (kind == u"keep"_s) {
            fits = line.size() == 3 && IsExportFile(line[1]) && IsKeptFolder(line[2]);
            if (fits) {
                journal.keeps.push_back(line);
            }
        } else {
            if (kind == u"put"_s) {
                fits = line.size() == 3 && IsTemporaryFile(line[1]) && IsExportFile(line[2]);
            } else if (kind == u"remove"_s) {
                fits = line.size() == 2 && IsExportFile(line[1]);
            } else if (kind == u"rmdir"_s) {
                fits = line.size() == 2 && IsKeptFolder(line[1]);
            }
            if (fits) {
                journal.changes.push_back(line);
            }
        }
        if (!fits) {
            return std::nullopt;
        }
    }
    return journal;
}

QByteArray JournalBytes(const Journal& journal)
{
    QString text = kJournalMagic + u'\n' + QString::number(journal.phase) + u'\n';
    for (const auto* lines : {&journal.keeps, &journal.changes}) {
        for (const QStringList& line : *lines) {
            text += line.join(u'\t') + u'\n';
        }
    }
    return text.toUtf8();
}

void WriteJournal(const QString& folder, const Journal& journal)
{
    PendingFile file(QDir(folder).filePath(QString::fromUtf16(kCommitJournal)));
    file.Write(JournalBytes(journal).toStdString());
    file.Finish();
    file.Commit();
    SyncToDisk(folder);
}

// Carries out `journal` from where it stands; every step may have been done
// before (a run killed in the middle), so each looks first.
QStringList Carry(const QString& folder, Journal journal)
{
    const QDir dir(folder);
    int step = 1;
    if (journal.phase == 1) {
        for (const QStringList& keep : journal.keeps) {
            const QString from = dir.filePath(keep[1]);
            const QString to = dir.filePath(keep[2] + u'/' + keep[1]);
            if (QFileInfo(from).isFile() && !QFileInfo::exists(to)) {
                dir.mkpath(keep[2]);
                if (const std::optional<QString> error = MoveFileOver(from, to)) {
                    throw CannotCreateFileError(to, *error);
                }
                Interrupt(step++);
            }
        }
        journal.phase = 2;
        journal.keeps.clear();
        WriteJournal(folder, journal);
        Interrupt(step++);
    }
    QStringList stale;
    for (const QStringList& change : journal.changes) {
        const QString& kind = change[0];
        if (kind == u"put"_s) {
            const QString from = dir.filePath(change[1]);
            if (QFileInfo(from).isFile()) {
                const QString to = dir.filePath(change[2]);
                if (const std::optional<QString> error = MoveFileOver(from, to)) {
                    throw CannotCreateFileError(to, *error);
                }
                Interrupt(step++);
            }
        } else if (kind == u"remove"_s) {
            if (QFileInfo(dir.filePath(change[1])).isFile() &&
                !QFile::remove(dir.filePath(change[1]))) {
                stale += change[1];
            }
        } else if (kind == u"rmdir"_s) {
            QDir(dir.filePath(change[1])).removeRecursively();
        }
    }
    SyncToDisk(folder);
    QFile::remove(dir.filePath(QString::fromUtf16(kCommitJournal)));
    Interrupt(step);
    return stale;
}

} // namespace

FolderCommit::FolderCommit(QString folder) : m_folder(std::move(folder)) {}

FolderCommit::~FolderCommit()
{
    if (!m_journaled) {
        for (const QStringList& change : m_changes) {
            if (change[0] == u"put"_s) {
                QFile::remove(QDir(m_folder).filePath(change[1]));
            }
        }
    }
}

void FolderCommit::Keep(const QString& name, const QString& into)
{
    m_keeps.push_back({u"keep"_s, name, into});
}

void FolderCommit::Put(const QString& tempPath, const QString& name)
{
    m_changes.push_back({u"put"_s, QFileInfo(tempPath).fileName(), name});
}

void FolderCommit::Remove(const QString& name)
{
    m_changes.push_back({u"remove"_s, name});
}

void FolderCommit::RemoveFolder(const QString& path)
{
    m_changes.push_back({u"rmdir"_s, path});
}

QStringList FolderCommit::Run()
{
    Interrupt(0);
    // What the journal names must be on the disk before the journal is.
    for (const QStringList& change : m_changes) {
        if (change[0] == u"put"_s) {
            SyncToDisk(QDir(m_folder).filePath(change[1]));
        }
    }
    Journal journal{m_keeps.empty() ? 2 : 1, m_keeps, m_changes};
    WriteJournal(m_folder, journal);
    m_journaled = true;
    return Carry(m_folder, std::move(journal));
}

QStringList RecoverExportFolder(const QString& folder)
{
    const QDir dir(folder);
    const QString journalPath = dir.filePath(QString::fromUtf16(kCommitJournal));
    QStringList stale;
    if (QFileInfo(journalPath).isFile()) {
        QFile file(journalPath);
        std::optional<Journal> journal;
        if (file.size() <= kMostJournalBytes && file.open(QIODevice::ReadOnly)) {
            journal = ParseJournal(file.readAll());
            file.close();
        }
        if (journal) {
            stale += Carry(folder, std::move(*journal));
        } else {
            QFile::remove(journalPath);
        }
    }
    // The temporary files of an export killed before its journal: the
    // export's files, its parts, the state and the journal, each with the
    // six characters of its temporary name.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (IsTemporaryFile(name) && !QFile::remove(dir.filePath(name))) {
            stale += name;
        }
    }
    return stale;
}

void SetCommitInterruption(std::function<void(int step)> interrupt)
{
    Interruption() = std::move(interrupt);
}

} // namespace tabulon
