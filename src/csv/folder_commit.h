#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tabulon {

// The files of one export put into their folder together: all of them or
// none, also when the program is killed on the way (a power cut, the task
// manager). Before the first file moves, a journal of every move goes into
// the folder (kCommitJournal). Then the files of the folder that are kept
// (Keep) move into their folder, those that are replaced or go (Put over
// them, Remove) move aside into kCommitBackup, and the new files move into
// place, the one of PutLast last. Until that last one is in place the
// commit can be undone: a commit killed before it is undone by whoever finds
// the journal (the next export, RecoverExportFolder), which puts back what
// moved and, when a new file had been in place, keeps the last file under
// kInterruptedState. Once the run ends well the rest is finished
// (FinishCommit: the files aside removed, RemoveFolder); a run that finds it
// unfinished does so too, and keeps what the last file replaced under
// kInterruptedState.
class FolderCommit {
public:
    // `when`: the time of the export, which the journal keeps for the
    // message of a run that finds it.
    FolderCommit(QString folder, QDateTime when);
    FolderCommit(const FolderCommit&) = delete;
    FolderCommit& operator=(const FolderCommit&) = delete;
    // Removes the temporary files handed over, unless the journal was
    // written: then they belong to it.
    ~FolderCommit();

    // The folder's file `name`, when it is there, moves into the folder
    // `into` (a path below the folder, made when missing), and stays there.
    void Keep(const QString& name, const QString& into);
    // The finished temporary file `tempPath` (in the folder) goes over the
    // file `name`.
    void Put(const QString& tempPath, const QString& name);
    // As Put, the last of all: once it is in place the commit holds.
    void PutLast(const QString& tempPath, const QString& name);
    // The file `name` goes.
    void Remove(const QString& name);
    // The folder `path` below the folder goes, with what it holds, once the
    // commit holds.
    void RemoveFolder(const QString& path);

    // Writes the journal and carries it out up to the last file. Answers
    // the files that could not be removed, by name. Throws the message when
    // a file cannot be moved: what moved is put back then (or, failing that
    // too, the journal stays for the next export to undo). The journal stays
    // until the run ends well (FinishCommit): a run that ends otherwise
    // counts as killed once its files were in place.
    QStringList Run();

private:
    QString m_folder;
    QDateTime m_when;
    std::vector<QStringList> m_lines;
    bool m_journaled = false;
};

// The journal's file name in the export folder.
inline constexpr char16_t kCommitJournal[] = u"exportstand.tabulon.abschluss";
// The folder in the export folder where a commit keeps the files it
// replaces until it holds.
inline constexpr char16_t kCommitBackup[] = u"exportstand.tabulon.vorher";
// The last file of a commit that was undone, or the one a commit finished by
// a later run replaced (the states the shop may be at instead of the one in
// place); a second one is "…abgebrochen-2" and so on.
inline constexpr char16_t kInterruptedState[] = u"exportstand.tabulon.abgebrochen";

// What a run found of an export that was killed while it put its files in
// place, and what became of it.
struct RecoveredCommit {
    enum class Outcome {
        None,     // no such export
        Undone,   // killed before its last file: the folder is as before it
        Finished, // killed after it, before its run ended well: its files are in place
    };
    Outcome outcome = Outcome::None;
    QDateTime when;    // the time of that export (invalid for a journal of 0.7)
    QStringList stale; // files that could not be removed, by name
};

// What a killed export left in `folder`: a journal is undone or finished
// (see FolderCommit), and the temporary files of an export that wrote none
// are removed. A journal that is no journal of this program is removed with
// them. Only for whoever holds the folder (ExportFolderLock): another run's
// temporary files would go too.
RecoveredCommit RecoverExportFolder(const QString& folder);

// The run whose commit put its files into `folder` ends well: what the
// commit kept for a run that does not goes (the files it replaced, the
// folders it removes), with the journal. Only for the run that holds the
// folder (ExportFolderLock).
void FinishCommit(const QString& folder);

// The files kInterruptedState names in `folder`, oldest first.
[[nodiscard]] QStringList InterruptedStates(const QString& folder);

// For tests: called after each step of a commit (0 before the journal is
// written, then after each file that moved, the last file last); what it
// throws stops the commit there, as if the program had been killed. Empty:
// none.
void SetCommitInterruption(std::function<void(int step)> interrupt);

} // namespace tabulon
