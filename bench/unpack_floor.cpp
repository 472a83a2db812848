// The floor of a workbook's load on this machine: unpacking the part that
// holds its sheet's XML, alone, into memory, with the same zlib and minizip
// the load uses. The load reads that part and builds a table from it, so it
// cannot be faster than this.
//
//   unpack_floor WORKBOOK [ENTRY]
//
// ENTRY defaults to the archive's biggest entry (in a workbook of one big
// sheet: that sheet, or OpenDocument's content.xml).

#include "bench_support.h"
#include "csv/packed_file.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: unpack_floor WORKBOOK [ENTRY]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const QString path = QString::fromLocal8Bit(argv[1]);
    tabulon::ZipArchive archive(path, path, tabulon::UnpackLimit());
    const tabulon::ZipEntry* entry = nullptr;
    if (argc > 2) {
        entry = archive.Find(QString::fromLocal8Bit(argv[2]));
    } else if (!archive.Entries().empty()) {
        entry = &*std::max_element(
            archive.Entries().begin(), archive.Entries().end(),
            [](const tabulon::ZipEntry& a, const tabulon::ZipEntry& b) { return a.size < b.size; });
    }
    if (entry == nullptr) {
        std::fprintf(stderr, "%s: no such entry\n", argv[1]);
        return 1;
    }
    // One byte more than the directory says, so that a full buffer means
    // more is coming.
    std::string bytes(entry->size + 1, '\0');
    archive.Open(*entry);
    std::size_t got = 0;
    while (const std::size_t more = archive.Read(bytes.data() + got, bytes.size() - got)) {
        got += more;
        if (got == bytes.size()) {
            bytes.resize(bytes.size() * 2 + 1);
        }
    }
    archive.Close(true);
    bytes.resize(got);
    std::printf("%s: %zu bytes unpacked in %.3f s\n", entry->name.toUtf8().constData(), got,
                bench::SecondsSince(start));
    return 0;
}
