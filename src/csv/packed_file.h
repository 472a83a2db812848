#pragma once

#include "model/error.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFile;

namespace tabulon {

// The most bytes one packed file (or one entry of an archive) may unpack to:
// half the machine's memory, since what is unpacked becomes a table that has
// to fit beside everything else. A file that unpacks to more is refused
// before it eats the memory (a "ZIP bomb" unpacks a few kilobytes to
// terabytes).
[[nodiscard]] std::uint64_t UnpackLimit();
[[nodiscard]] Error TooBigUnpackedError(const QString& name, std::uint64_t limit);
// A packed file or workbook that cannot be read to its end; `what` says
// where, in the user's words.
[[nodiscard]] Error DamagedFileError(const QString& name, const QString& what);

// The bytes of a gzip file (one or several members, as `gzip` writes and
// `cat a.gz b.gz` joins them), unpacked while they are read. The file must
// stay open and unread by others while the reader lives.
class GzipReader {
public:
    GzipReader(QFile& file, const QString& name, std::uint64_t limit);
    ~GzipReader();
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    // Unpacks up to `max` bytes into `out`; 0 at the end. Throws when the
    // file is damaged, cut short or unpacks to more than the limit.
    std::size_t Read(char* out, std::size_t max);
    void Rewind();
    // How far into the packed file the reading has come.
    [[nodiscard]] qint64 PackedRead() const noexcept { return m_packedRead; }

private:
    bool FillInput();
    // Reads on until `count` packed bytes wait (or the file ends).
    void KeepAtLeast(std::size_t count);

    QFile& m_file;
    const QString m_name;
    const std::uint64_t m_limit;
    struct Stream;
    std::unique_ptr<Stream> m_stream;
    std::vector<char> m_input;
    qint64 m_packedRead = 0;
    std::uint64_t m_unpacked = 0;
    bool m_inputEnded = false;
    bool m_done = false;
};

// One file in a ZIP archive as its central directory lists it.
struct ZipEntry {
    QString name; // as written in the archive, "/" between folders
    std::uint64_t size = 0;
    std::uint64_t packedSize = 0;
    bool folder = false;
    bool encrypted = false;
    std::uint64_t position = 0; // where its local header is, for minizip
    std::uint64_t number = 0;
};

// A ZIP archive opened for reading (the program never writes out of one, so
// an entry named "../x" or "/etc/x" is only a name). Throws on an archive
// whose directory cannot be read.
class ZipArchive {
public:
    // `limit`: the most bytes an entry may unpack to.
    ZipArchive(const QString& path, const QString& name, std::uint64_t limit);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    [[nodiscard]] const std::vector<ZipEntry>& Entries() const noexcept { return m_entries; }
    // The entry of this name; the first one that differs only in case when
    // there is no exact one; nullptr when there is none.
    [[nodiscard]] const ZipEntry* Find(const QString& name) const;
    [[nodiscard]] const QString& Name() const noexcept { return m_name; }
    [[nodiscard]] qint64 FileSize() const noexcept;
    // The same archive opened once more, so that two entries can be read at
    // the same time (one on each thread).
    [[nodiscard]] std::unique_ptr<ZipArchive> Reopen() const;

    // Streams one entry: Open it, Read until 0, Close (which checks the
    // entry's checksum and that it was read to its end; with `check` false
    // it only stops the reading). One entry at a time.
    void Open(const ZipEntry& entry);
    std::size_t Read(char* out, std::size_t max);
    void Close(bool check = true);
    [[nodiscard]] std::uint64_t ReadSoFar() const noexcept { return m_readSoFar; }

private:
    [[noreturn]] void Damaged(const QString& entry) const;
    void ReadDirectory();

    QString m_name;
    std::unique_ptr<QFile> m_file;
    void* m_zip = nullptr;
    std::vector<ZipEntry> m_entries;
    const ZipEntry* m_open = nullptr;
    std::uint64_t m_readSoFar = 0;
    std::uint64_t m_limit = 0;
};

} // namespace tabulon
