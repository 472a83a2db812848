/*
 * Holds an export folder for one run through a QLockFile in it, either waiting up to a deadline or
 * trying just once. When the lock is refused, both ways look for a lock file that names no run and
 * has not changed for five seconds, and remove it. Removing it does not take the lock, so they try
 * again afterwards, and another run may still get there first.
 */
#include "csv/folder_lock.h"

#include "model/error.h"
#include "model/system_errors.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cerrno>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// "10 Minuten", "1 Sekunde", "300 Millisekunden".
QString WaitText(std::chrono::milliseconds wait)
{
    // Rounded down to the largest unit that fits: 90 seconds give "1 Minute", 1500 ms "1 Sekunde".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(wait).count();
    if (minutes >= 1) {
        return minutes == 1 ? u"1 Minute"_s : u"%1 Minuten"_s.arg(minutes);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    if (seconds >= 1) {
        return seconds == 1 ? u"1 Sekunde"_s : u"%1 Sekunden"_s.arg(seconds);
    }
    return u"%1 Millisekunden"_s.arg(wait.count());
}

} // namespace

bool ExportFolderLock::TakeOverUnreadable()
{
    // A run killed as it wrote the lock file leaves one that names no run;
    // no run writes one for this long.
    constexpr qint64 kWritingMs = 5000;
    qint64 pid = 0;
    QString host;
    QString program;
    if (m_lock.getLockInfo(&pid, &host, &program)) {
        return false;
    }
    // getLockInfo also fails when the holder has just removed its file, so the file must still be
    // there to count as left behind.
    const QFileInfo file(m_lock.fileName());
    return file.isFile() &&
           file.lastModified().msecsTo(QDateTime::currentDateTime()) >= kWritingMs &&
           m_lock.removeStaleLockFile();
}

ExportFolderLock::ExportFolderLock(const QString& folder)
    : m_folder(folder), m_lock(QDir(folder).filePath(QString::fromUtf16(kExportLock)))
{
    // Only a run that is gone gives its lock up: an export of a big feed
    // may well hold it for minutes.
    m_lock.setStaleLockTime(0);
}

bool ExportFolderLock::Take(std::chrono::milliseconds wait, const Progress& progress)
{
    constexpr int kStepMs = 100;
    QElapsedTimer waited;
    waited.start();
    while (!m_lock.tryLock(kStepMs)) {
        if (m_lock.error() == QLockFile::LockFailedError && TakeOverUnreadable()) {
            continue;
        }
        if (m_lock.error() == QLockFile::PermissionError) {
            throw CannotCreateFileError(m_lock.fileName(), PosixErrorText(EACCES));
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            throw CannotCreateFileError(m_lock.fileName(), {});
        }
        // No share of the wait is known, so 0 of 1 is reported just to ask whether to cancel.
        if (progress && !progress(0, 1)) {
            return false;
        }
        // Checked after a try, so a wait of 0 still gets one; 250 ms end after about 300, in steps
        // of 100.
        if (waited.elapsed() >= wait.count()) {
            throw Error(u"In den Exportordner %1 exportiert gerade ein anderer Lauf (länger als "
                        "%2). Es wurde nichts exportiert; später noch einmal versuchen."_s.arg(
                            QDir::toNativeSeparators(m_folder), WaitText(wait)));
        }
    }
    return true;
}

bool ExportFolderLock::TakeIfFree()
{
    return m_lock.tryLock(0) || (TakeOverUnreadable() && m_lock.tryLock(0));
}

} // namespace tabulon
