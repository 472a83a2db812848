#pragma once

#include "model/progress.h"

#include <QLockFile>
#include <QString>

#include <chrono>

namespace tabulon {

// The lock file in the export folder.
inline constexpr char16_t kExportLock[] = u"exportstand.tabulon.sperre";

// An export folder held by one run at a time, so that two runs (a nightly
// task while the window exports, two tasks) never mix their files and
// states, and none removes the temporary files of another. A run that was
// killed holding it leaves the lock file, which the next run takes over (a
// run that is gone, or a file that names none).
class ExportFolderLock {
public:
    explicit ExportFolderLock(const QString& folder);
    ExportFolderLock(const ExportFolderLock&) = delete;
    ExportFolderLock& operator=(const ExportFolderLock&) = delete;

    // Takes the folder, waiting while another run holds it, up to `wait`;
    // throws the message naming the folder when that is not enough. False
    // when `progress` cancels the wait.
    [[nodiscard]] bool Take(std::chrono::milliseconds wait, const Progress& progress = {});
    // Takes the folder when no run holds it now.
    [[nodiscard]] bool TakeIfFree();

private:
    // Removes a lock file that names no run and is too old to be being
    // written; true when it did.
    bool TakeOverUnreadable();

    QString m_folder;
    QLockFile m_lock;
};

} // namespace tabulon
