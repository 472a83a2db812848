// Loads a product feed (a CSV file, a packed one or a workbook) as "Laden"
// does and exports it as "alle Daten" does, reporting the speed of each, the
// memory the table takes, what the kernel did for fresh memory meanwhile
// (/proc/vmstat), and how long formatting the rows alone takes (one thread,
// nothing written).
//
//   csv_bench FEED [EXPORT_FOLDER] [--utf8 | --ansi] [--load-only] [--warm-memory]
//
// --load-only stops after the load, for a profile of the load alone.
// --state exports as the batch program does: with the state of the export
// for the next run of changes (a hash of each row, the keys).
// --warm-memory touches and frees 1.3 x the file's size in memory right
// before the load, so that the load gets pages the machine has backed
// already: the difference to a run without it is what fresh memory costs
// (on a virtual machine, mostly the host's first touch of each page).

#include "bench_support.h"
#include "csv/comma_text.h"
#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "csv/feed_file.h"
#include "session/export_run.h"

#include <QFileInfo>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The counters of /proc/vmstat that tell what fresh memory cost the kernel.
struct VmStat {
    long faults = 0;       // pgfault
    long hugeFaults = 0;   // thp_fault_alloc
    long hugeFallback = 0; // thp_fault_fallback
    long compactStall = 0; // compact_stall
};

VmStat ReadVmStat()
{
    std::ifstream in("/proc/vmstat");
    VmStat s;
    std::string key;
    long value = 0;
    while (in >> key >> value) {
        if (key == "pgfault") {
            s.faults = value;
        } else if (key == "thp_fault_alloc") {
            s.hugeFaults = value;
        } else if (key == "thp_fault_fallback") {
            s.hugeFallback = value;
        } else if (key == "compact_stall") {
            s.compactStall = value;
        }
    }
    return s;
}

// Touches `bytes` of fresh memory and gives it back.
void WarmMemory(std::size_t bytes)
{
#if defined(__linux__)
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return;
    }
    std::memset(p, 1, bytes);
    munmap(p, bytes);
#else
    (void)bytes;
#endif
}

void PrintVmStat(const char* what, const VmStat& before, const VmStat& after)
{
    std::printf("kernel:  %s: %ld page faults, %ld huge pages faulted, %ld huge-page "
                "fallbacks, %ld compaction stalls (whole machine)\n",
                what, after.faults - before.faults, after.hugeFaults - before.hugeFaults,
                after.hugeFallback - before.hugeFallback, after.compactStall - before.compactStall);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: csv_bench FEED [EXPORT_FOLDER] [--utf8 | --ansi] [--load-only] "
                     "[--warm-memory] [--state]\n");
        return 2;
    }
    const QString feed = QString::fromLocal8Bit(argv[1]);
    const QString folder = argc > 2 && std::strncmp(argv[2], "--", 2) != 0
                               ? QString::fromLocal8Bit(argv[2])
                               : QStringLiteral("/tmp/tabulon-bench/export");
    tabulon::ImportOptions options;
    bool loadOnly = false;
    bool warmMemory = false;
    bool withState = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--utf8") == 0) {
            options.readAs = tabulon::ReadAs::Utf8;
        } else if (std::strcmp(argv[i], "--ansi") == 0) {
            options.readAs = tabulon::ReadAs::Ansi;
        } else if (std::strcmp(argv[i], "--load-only") == 0) {
            loadOnly = true;
        } else if (std::strcmp(argv[i], "--warm-memory") == 0) {
            warmMemory = true;
        } else if (std::strcmp(argv[i], "--state") == 0) {
            withState = true;
        }
    }
    const double fileBytes = static_cast<double>(QFileInfo(feed).size());
    if (warmMemory) {
        WarmMemory(static_cast<std::size_t>(fileBytes * 1.3));
    }
    const long rssStart = bench::StatusKiB("VmRSS:");
    const VmStat vmBeforeLoad = ReadVmStat();

    auto start = std::chrono::steady_clock::now();
    // As "Laden" loads: a CSV file, a packed one or a workbook (its first sheet).
    std::optional<tabulon::ImportResult> loaded = tabulon::ImportFeedFile(feed, options);
    const double loadSeconds = bench::SecondsSince(start);
    const long rssLoaded = bench::StatusKiB("VmRSS:");
    const long peakLoad = bench::StatusKiB("VmHWM:");
    const VmStat vmAfterLoad = ReadVmStat();
    if (!loaded) {
        return 1;
    }
    if (loadOnly) {
        std::printf("load:    %.3f s, %.0f MB/s\n", loadSeconds, fileBytes / 1e6 / loadSeconds);
        PrintVmStat("load", vmBeforeLoad, vmAfterLoad);
        return 0;
    }

    tabulon::ExportOptions exportOptions;
    exportOptions.folder = folder;
    start = std::chrono::steady_clock::now();
    QString exportedFile;
    if (withState) {
        tabulon::ExportSettings settings;
        settings.keyColumn = QStringLiteral("0"); // the feeds of gen_feed.py: aw_product_id
        std::optional<tabulon::ExportOutcome> outcome =
            tabulon::RunExport(loaded->table, settings, folder);
        tabulon::EndExport(*outcome);
        exportedFile = outcome->file;
        if (outcome->statePath.isEmpty()) {
            std::printf("state:   none, %s\n", qPrintable(outcome->noStateBecause));
        }
    } else {
        exportedFile = tabulon::ExportTable(loaded->table, exportOptions)->file;
    }
    const double exportSeconds = bench::SecondsSince(start);
    const double exportBytes = static_cast<double>(QFileInfo(exportedFile).size());
    const VmStat vmAfterExport = ReadVmStat();

    start = std::chrono::steady_clock::now();
    tabulon::RowText formatted;
    std::size_t formattedBytes = 0;
    for (int r = 0; r < loaded->table.RowCount(); r += 2048) { // as the export's blocks
        formatted.clear();
        tabulon::FormatCommaRows(loaded->table, r, r + 2048, formatted);
        formattedBytes += formatted.size();
    }
    const double formatSeconds = bench::SecondsSince(start);

    const double mib = 1024.0 * 1024.0;
    std::printf("feed:    %s, %.1f MiB, %d rows x %d columns\n", argv[1], fileBytes / mib,
                loaded->table.RowCount(), loaded->table.ColCount());
    std::printf("load:    %.3f s, %.0f MB/s\n", loadSeconds, fileBytes / 1e6 / loadSeconds);
    std::printf("table:   %.1f MiB in the store, %.3f x the file\n",
                static_cast<double>(loaded->table.MemoryBytes()) / mib,
                static_cast<double>(loaded->table.MemoryBytes()) / fileBytes);
    std::printf("process: %.1f MiB after the load (%.3f x the file), peak %.1f MiB (%.3f x)\n",
                (rssLoaded - rssStart) / 1024.0, (rssLoaded - rssStart) * 1024.0 / fileBytes,
                peakLoad / 1024.0, peakLoad * 1024.0 / fileBytes);
    std::printf("export:  %.3f s, %.0f MB/s written (%.1f MiB)\n", exportSeconds,
                exportBytes / 1e6 / exportSeconds, exportBytes / mib);
    std::printf("format:  %.3f s on one thread, nothing written (%.1f MiB)\n", formatSeconds,
                static_cast<double>(formattedBytes) / mib);
    PrintVmStat("load", vmBeforeLoad, vmAfterLoad);
    PrintVmStat("export", vmAfterLoad, vmAfterExport);
    return 0;
}
