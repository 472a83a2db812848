#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tabulon {

// The files of one export put into their folder together: all of them or
// none, also when the program is killed on the way (a power cut, the task
// manager). Before the first file moves, a journal of every move goes into
// the folder (kCommitJournal); whoever finds it there later (the next
// export, RecoverExportFolder) carries out the rest of it. Moves of files
// kept (Keep) come first, then the new files over the old (Put) and what
// goes (Remove, RemoveFolder), the journal last.
class FolderCommit {
public:
    explicit FolderCommit(QString folder);
    FolderCommit(const FolderCommit&) = delete;
    FolderCommit& operator=(const FolderCommit&) = delete;
    // Removes the temporary files handed over, unless the journal was
    // written: then they belong to it.
    ~FolderCommit();

    // The folder's file `name`, when it is there, moves into the folder
    // `into` (a path below the folder, made when missing).
    void Keep(const QString& name, const QString& into);
    // The finished temporary file `tempPath` (in the folder) goes over the
    // file `name`.
    void Put(const QString& tempPath, const QString& name);
    // The file `name` goes.
    void Remove(const QString& name);
    // The folder `path` below the folder goes, with what it holds.
    void RemoveFolder(const QString& path);

    // Writes the journal and carries it out. Answers the files that could
    // not be removed, by name. Throws the message when a file cannot be
    // moved: the journal then stays, and the next export finishes it.
    QStringList Run();

private:
    QString m_folder;
    std::vector<QStringList> m_keeps;
    std::vector<QStringList> m_changes;
    bool m_journaled = false;
};

// The journal's file name in the export folder.
inline constexpr char16_t kCommitJournal[] = u"exportstand.tabulon.abschluss";

// What a killed export left in `folder`: a journal is carried out to its
// end, and the temporary files of an export that wrote none are removed. A
// journal that is no journal of this program is removed with them.
// Answers the files that could not be removed, by name.
QStringList RecoverExportFolder(const QString& folder);

// For tests: called after each step of a commit (0 before the journal is
// written, then after each file that moved); what it throws stops the
// commit there, as if the program had been killed. Empty: none.
void SetCommitInterruption(std::function<void(int step)> interrupt);

} // namespace tabulon
