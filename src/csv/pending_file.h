#pragma once

#include <QString>
#include <QTemporaryFile>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tabulon {

// A file written under a temporary name in its target's folder and moved
// over the target only once it is complete, so that a write that fails or is
// cancelled leaves the earlier file as it was.
class PendingFile {
public:
    // Throws the "kann nicht erstellt werden" message naming the target.
    explicit PendingFile(QString target);
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    // Removes the temporary file unless it was committed.
    ~PendingFile();

    [[nodiscard]] const QString& Target() const noexcept { return m_target; }

    // Throws "Stream-Schreibfehler" when the bytes cannot all be written.
    void Write(std::string_view bytes);
    // Writes what is buffered and closes the file; throws as Write does.
    void Finish();
    // Moves the finished file over the target; throws the "kann nicht
    // erstellt werden" message when the target cannot be replaced.
    void Commit();
    // Throws that message now when Commit would: the target is a folder, or
    // (on Windows) another program holds it open without sharing it. An
    // export of several files asks each before it moves the first.
    void CheckTarget() const;
    // Hands the finished file to whoever moves it (a FolderCommit): gives it
    // the permissions Commit would, and the destructor leaves it from now
    // on. Answers its temporary path.
    [[nodiscard]] QString Release();

private:
    void Flush();
    // Bytes handed to the file: the system is asked to start writing each
    // stretch of them to the disk, so that the sync of the commit finds
    // little left to wait for.
    void Wrote(std::size_t bytes);

    QString m_target;
    std::unique_ptr<QTemporaryFile> m_file;
    QString m_tempPath;
    std::string m_buffer;
    std::uint64_t m_written = 0;    // bytes handed to the file
    std::uint64_t m_toDiskFrom = 0; // the first not yet sent on to the disk
    bool m_committed = false;
    void SetPermissions() const;
};

// Why a file could not be moved over `to` now, in the system's text; nothing
// when it could (or `to` does not exist).
[[nodiscard]] std::optional<QString> CannotReplace(const QString& to);

// Asks the system to have what was written to `path` (a file; on Linux also
// a folder, for the names moved in it) on the disk before it answers, so
// that a power cut loses none of it; quietly nothing when it cannot.
void SyncToDisk(const QString& path);

// Moves `from` over `to`, replacing a file there; the system's text for the
// error when it cannot. (Not "ReplaceFile": windows.h makes that name a
// macro of its own.)
[[nodiscard]] std::optional<QString> MoveFileOver(const QString& from, const QString& to);

// Removes the folder `path` with all it holds; on Linux a big file in it
// does not hold the caller up while the system drops it, as with
// MoveFileOver.
void DropFolder(const QString& path);

} // namespace tabulon
