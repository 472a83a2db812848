#pragma once

// What the fuzzers of packed feeds and workbooks share: each input becomes a
// file (the load reads files), loaded with a small unpack limit so that no
// input can take more than a little memory, and the table it gives is
// checked.

#include "csv/csv_import.h"
#include "csv/feed_file.h"
#include "csv/workbook.h"
#include "model/error.h"
#include "model/grid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace feed_fuzz {

// What an input may unpack to; a sheet may have a sixteenth of it in cells.
inline constexpr std::uint64_t kLimit = std::uint64_t{16} << 20;

[[noreturn]] inline void Fail(const char* fuzzer, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", fuzzer, what);
    std::abort();
}

// The one file each input is written to, named with `suffix`.
inline QString InputPath(const char* suffix)
{
    static QTemporaryDir dir;
    return dir.filePath(QStringLiteral("eingabe") + QString::fromLatin1(suffix));
}

inline void WriteInput(const QString& path, std::string_view bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
        Fail("feed fuzzer", "cannot write the input file");
    }
}

// A ZIP archive of `parts`, stored unpacked, so that the fuzzer's bytes reach
// the XML reader as they are.
inline void WriteZip(const QString& path,
                     const std::vector<std::pair<std::string, std::string>>& parts)
{
    const QByteArray name = QFile::encodeName(path);
    zipFile zip = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        Fail("feed fuzzer", "cannot write the archive");
    }
    for (const auto& [entry, bytes] : parts) {
        zip_fileinfo info{};
        if (zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0,
                                  0) != ZIP_OK ||
            zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            Fail("feed fuzzer", "cannot write an entry");
        }
    }
    zipClose(zip, nullptr);
}

// Loads the file as the window and the batch do (the first sheet, the first
// file of an archive); nothing when the load refuses it with a message.
// Checks that a table has a header row and a column, and stays within what
// the limit allows.
inline std::optional<tabulon::Grid> Load(const char* fuzzer, const QString& path,
                                         std::size_t stretchBytes = 0)
{
    tabulon::ImportOptions options;
    options.unpackLimit = kLimit;
    options.stretchBytes = stretchBytes;
    // Small inputs: no 8 MiB buffer each; a CSV in them is read on several
    // cores in pieces of 8 KiB.
    options.chunkBytes = std::size_t{1} << 16;
    options.threads = 3;
    std::optional<tabulon::ImportResult> loaded;
    try {
        tabulon::FeedChoice choice;
        const tabulon::FeedContents contents = tabulon::InspectFeedFile(path, kLimit);
        if (!contents.entries.isEmpty()) {
            choice.entry = contents.entries.front();
        }
        loaded = tabulon::ImportFeedFile(path, options, choice);
    } catch (const tabulon::Error&) {
        return std::nullopt;
    }
    if (!loaded) {
        Fail(fuzzer, "a load without progress was cancelled");
    }
    const tabulon::Grid& table = loaded->table;
    if (table.RowCount() < 1 || table.ColCount() < 1) {
        Fail(fuzzer, "empty table");
    }
    const auto cells =
        static_cast<std::uint64_t>(table.RowCount()) * static_cast<std::uint64_t>(table.ColCount());
    const std::uint64_t budget =
        2 * kLimit + 4 * cells + 2048 * static_cast<std::uint64_t>(table.ColCount()) + 65536;
    if (table.MemoryBytes() > budget) {
        Fail(fuzzer, "table too big for its input");
    }
    return std::move(loaded->table);
}

// Loads a workbook once read whole and once with its sheet cut into
// stretches of `stretchBytes` that are read side by side: what loads read
// whole loads the same cut, cell for cell. (Cut, the stretches are read by
// pugixml, which lets through a few faults of XML that expat refuses, so a
// workbook refused whole may load cut.)
inline void LoadBothWays(const char* fuzzer, const QString& path, std::size_t stretchBytes)
{
    const std::optional<tabulon::Grid> whole = Load(fuzzer, path);
    if (!whole) {
        return;
    }
    const std::optional<tabulon::Grid> cut = Load(fuzzer, path, stretchBytes);
    if (!cut) {
        Fail(fuzzer, "refused when read in stretches, loaded when read whole");
    }
    if (cut->RowCount() != whole->RowCount() || cut->ColCount() != whole->ColCount()) {
        Fail(fuzzer, "read in stretches: another size than read whole");
    }
    for (int r = 0; r < whole->RowCount(); ++r) {
        for (int c = 0; c < whole->ColCount(); ++c) {
            if (cut->Cells(c, r) != whole->Cells(c, r)) {
                Fail(fuzzer, "read in stretches: another cell than read whole");
            }
        }
    }
}

// The first byte of a workbook fuzzer's input: 0, the rest is a workbook
// file as it stands; anything else, the rest holds the XML parts that are
// put into a workbook around them.
inline bool WholeFile(const unsigned char* data, std::size_t size)
{
    return size > 0 && data[0] == 0;
}

} // namespace feed_fuzz
