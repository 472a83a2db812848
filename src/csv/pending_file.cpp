#include "csv/pending_file.h"

#include "model/error.h"
#include "model/system_errors.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#endif

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr std::size_t kWriteBuffer = std::size_t{1} << 20;
// How much written text is sent on to the disk at a time.
constexpr std::uint64_t kToDisk = std::uint64_t{16} << 20;

// Asks the system to start writing the bytes [from, from + length) of the
// open file `handle` to the disk, without waiting for it (where it can).
void StartWritingToDisk(int handle, std::uint64_t from, std::uint64_t length) noexcept
{
#if defined(Q_OS_LINUX)
    (void)::sync_file_range(handle, static_cast<off64_t>(from), static_cast<off64_t>(length),
                            SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
    (void)from;
    (void)length;
#endif
}

#if !defined(Q_OS_WIN)
// `path` opened for reading when it is a plain file, else -1 (opening a pipe
// could wait).
int OpenPlainFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Lets go of `fd` on a thread of its own: dropping a big file whose pages
// are still cached (an export written a little while ago) takes a while.
void LetGoAside(int fd)
{
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) { // no thread to be had: let go here
        ::close(fd);
    }
}
#endif

} // namespace

std::optional<QString> CannotReplace(const QString& to)
{
#if defined(Q_OS_WIN)
    if (QFileInfo(to).isDir()) {
        return SystemErrorText(static_cast<int>(ERROR_ACCESS_DENIED));
    }
    // What the move asks of the target: its deletion, beside whoever shares it.
    const HANDLE target = CreateFileW(reinterpret_cast<const wchar_t*>(to.utf16()), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        CloseHandle(target);
        return std::nullopt;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
        return std::nullopt;
    }
    return SystemErrorText(static_cast<int>(code));
#else
    if (QFileInfo(to).isDir()) {
        return SystemErrorText(EISDIR);
    }
    return std::nullopt;
#endif
}

std::optional<QString> MoveFileOver(const QString& from, const QString& to)
{
#if defined(Q_OS_WIN)
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()),
                    reinterpret_cast<const wchar_t*>(to.utf16()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return std::nullopt;
    }
    DWORD code = GetLastError();
    if (code == ERROR_ACCESS_DENIED) {
        // Windows also denies the access when another program holds the
        // target open without sharing it: asked for itself, the target says so.
        const HANDLE target =
            CreateFileW(reinterpret_cast<const wchar_t*>(to.utf16()), DELETE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (target != INVALID_HANDLE_VALUE) {
            CloseHandle(target);
        } else if (GetLastError() == ERROR_SHARING_VIOLATION) {
            code = ERROR_SHARING_VIOLATION;
        }
    }
    return SystemErrorText(static_cast<int>(code));
#else
    // Replacing a file drops the old one: it is held open across the rename
    // and let go aside.
    const QByteArray target = QFile::encodeName(to);
    const int old = OpenPlainFile(target);
    if (std::rename(QFile::encodeName(from).constData(), target.constData()) != 0) {
        const int error = errno;
        if (old >= 0) {
            ::close(old);
        }
        return SystemErrorText(error);
    }
    if (old >= 0) {
        LetGoAside(old);
    }
    return std::nullopt;
#endif
}

void DropFolder(const QString& path)
{
    const QDir dir(path);
#if !defined(Q_OS_WIN)
    // Each file held open across its removal and let go aside.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QByteArray file = QFile::encodeName(dir.filePath(name));
        const int fd = OpenPlainFile(file);
        const bool removed = ::unlink(file.constData()) == 0;
        if (fd >= 0 && removed) {
            LetGoAside(fd);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
#endif
    QDir(path).removeRecursively();
}

void SyncToDisk(const QString& path)
{
#if defined(Q_OS_WIN)
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        FlushFileBuffers(file);
        CloseHandle(file);
    }
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
#endif
}

PendingFile::PendingFile(QString target)
    : m_target(std::move(target)),
      m_file(std::make_unique<QTemporaryFile>(m_target + u".XXXXXX.tmp"_s))
{
    m_file->setAutoRemove(false);
    if (!m_file->open()) {
        throw CannotCreateFileError(m_target, FileErrorText(*m_file));
    }
    m_tempPath = m_file->fileName();
    m_buffer.reserve(kWriteBuffer);
}

PendingFile::~PendingFile()
{
    if (!m_committed) {
        m_file.reset();
        QFile::remove(m_tempPath);
    }
}

void PendingFile::Flush()
{
    if (m_buffer.empty()) {
        return;
    }
    const auto size = static_cast<qint64>(m_buffer.size());
    if (m_file->write(m_buffer.data(), size) != size) {
        throw StreamWriteError();
    }
    m_buffer.clear();
    Wrote(static_cast<std::size_t>(size));
}

void PendingFile::Wrote(std::size_t bytes)
{
    m_written += bytes;
    if (m_written - m_toDiskFrom >= kToDisk && m_file->flush()) {
        StartWritingToDisk(m_file->handle(), m_toDiskFrom, m_written - m_toDiskFrom);
        m_toDiskFrom = m_written;
    }
}

void PendingFile::Write(std::string_view bytes)
{
    if (m_buffer.size() + bytes.size() > kWriteBuffer) {
        Flush();
    }
    if (bytes.size() >= kWriteBuffer) {
        const auto size = static_cast<qint64>(bytes.size());
        if (m_file->write(bytes.data(), size) != size) {
            throw StreamWriteError();
        }
        Wrote(bytes.size());
        return;
    }
    m_buffer.append(bytes);
}

void PendingFile::Finish()
{
    Flush();
    if (!m_file->flush()) {
        throw StreamWriteError();
    }
    m_file->close();
    if (m_file->error() != QFileDevice::NoError) {
        throw StreamWriteError();
    }
    // Windows moves no file that is still open, and a closed QTemporaryFile
    // may keep its handle: the object goes before the file is moved.
    m_file.reset();
}

void PendingFile::CheckTarget() const
{
    if (const std::optional<QString> error = CannotReplace(m_target)) {
        throw CannotCreateFileError(m_target, *error);
    }
}

void PendingFile::SetPermissions() const
{
    // The temporary file is private to its owner; the export is meant to be
    // read by others, as a file created the plain way would be.
    const QFileInfo existing(m_target);
    QFile::setPermissions(m_tempPath, existing.isFile()
                                          ? existing.permissions()
                                          : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QString PendingFile::Release()
{
    SetPermissions();
    m_committed = true;
    return m_tempPath;
}

void PendingFile::Commit()
{
    SetPermissions();
    if (const std::optional<QString> error = MoveFileOver(m_tempPath, m_target)) {
        throw CannotCreateFileError(m_target, *error);
    }
    m_committed = true;
}

} // namespace tabulon
