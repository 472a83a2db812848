// The cost of "nur Änderungen" beside a whole export: loads a feed of
// bench/gen_feed.py and runs in turn, `runs` times each,
//   whole      the whole export (it writes the state for the next);
//   same       only the changes of the same table against that state;
//   whole'     the whole export of a copy in which 1% of the rows differ:
//              every 100th row a new price, every 300th (from row 2) a new
//              key (a new row and a removed one), every 300th (from row 4)
//              gone (the copy is built cell by cell, so its memory is laid
//              out otherwise: this is what `changed` is measured against);
//   changed    only the changes of that copy;
// each export of changes against the state of the first whole export.
// Prints min / median / max of each, their ratio to the whole export of the
// same table, the memory each took above what
// the process held before it (the peak, reset before every run), and the
// state file's size against its rows and keys.
//
//   changes_bench FEED.csv EXPORT_FOLDER [RUNS] [--plugin]
//
// The roles are those of gen_feed.py's columns as check_bench gives them,
// with aw_product_id (unique in every feed) as the SKU.

#include "bench_support.h"
#include "csv/csv_import.h"
#include "model/grid.h"
#include "session/export_run.h"
#include "shop/export_state.h"
#include "shop/import_check.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

using namespace tabulon;

namespace {

struct Spread {
    std::vector<double> values;
    [[nodiscard]] double Median() const
    {
        std::vector<double> s = values;
        std::ranges::sort(s);
        return s[s.size() / 2];
    }
    void Print(const char* unit) const
    {
        std::vector<double> s = values;
        std::ranges::sort(s);
        std::printf("min %.3f / median %.3f / max %.3f %s", s.front(), s[s.size() / 2], s.back(),
                    unit);
    }
};

// The process's peak memory starts again from what it holds now, after the
// memory the runs before freed went back to the system (else a run reuses it
// unseen).
void ResetPeak()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The copy with 1% of its rows changed, new or gone.
Grid ChangedCopy(const Grid& table, int priceColumn, int keyColumn)
{
    int goneRows = 0;
    for (int row = 4; row < table.RowCount(); row += 300) {
        ++goneRows;
    }
    Grid copy(table.ColCount(), table.RowCount() - goneRows);
    int to = 0;
    for (int row = 0; row < table.RowCount(); ++row) {
        if (row % 300 == 4) {
            continue;
        }
        for (int c = 0; c < table.ColCount(); ++c) {
            copy.SetCellUtf8(c, to, table.CellUtf8(c, row));
        }
        if (row > 0 && row % 100 == 0) {
            copy.SetCellUtf8(priceColumn, to, "1.23");
        } else if (row % 300 == 2) {
            copy.SetCellUtf8(keyColumn, to, "NEU-" + std::to_string(row));
        }
        ++to;
    }
    return copy;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: changes_bench FEED.csv EXPORT_FOLDER [RUNS] [--plugin]\n");
        return 2;
    }
    int runs = 5;
    Importer importer = Importer::WooCommerce;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--plugin") == 0) {
            importer = Importer::Plugin;
        } else {
            runs = std::max(1, std::atoi(argv[i]));
        }
    }
    ImportOptions load;
    load.readAs = ReadAs::Utf8;
    Grid table;
    const double loadSeconds = bench::Seconds(
        [&] { table = std::move(ImportCsvFile(QString::fromLocal8Bit(argv[1]), load)->table); });
    const int rows = table.RowCount() - 1;
    std::printf("load: %.3f s, %d rows, %d columns; export for %s\n", loadSeconds, rows,
                table.ColCount(), importer == Importer::WooCommerce ? "WooCommerce" : "the plugin");

    const std::vector<Role> roles = bench::FeedRoles(table, "aw_product_id");
    const int key = bench::ColumnOf(table, "aw_product_id");
    const Grid changed = ChangedCopy(table, bench::ColumnOf(table, "search_price"), key);

    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString statePath = QDir(folder).filePath(QString::fromUtf16(kExportStateFile));
    ExportSettings whole;
    whole.importer = importer;
    whole.roles = roles;
    ExportSettings changes = whole;
    changes.onlyChanges = true;

    // The state of the whole export, put back before each export of changes.
    std::optional<ExportOutcome> first = RunExport(table, whole, folder);
    EndExport(*first);
    QFile stateFile(statePath);
    if (!stateFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no state written\n");
        return 1;
    }
    const QByteArray state = stateFile.readAll();
    stateFile.close();
    std::size_t keyBytes = 0;
    table.ForEachCell(key, [&](int row, std::string_view cell) {
        keyBytes += row > 0 ? KeyText(cell).size() : 0;
        return true;
    });
    std::printf("state: %lld bytes for %d rows: %.1f bytes a row beside the keys' %zu bytes\n",
                static_cast<long long>(state.size()), rows,
                static_cast<double>(static_cast<std::size_t>(state.size()) - keyBytes) / rows,
                keyBytes);

    struct Mode {
        const char* name;
        const Grid* table;
        const ExportSettings* settings;
        Spread seconds;
        Spread memory; // MB above the memory before
        QString result;
    };
    Mode modes[] = {{"whole", &table, &whole, {}, {}, {}},
                    {"same", &table, &changes, {}, {}, {}},
                    {"whole'", &changed, &whole, {}, {}, {}},
                    {"changed", &changed, &changes, {}, {}, {}}};
    for (int run = 0; run < runs; ++run) {
        for (Mode& mode : modes) {
            QFile restore(statePath);
            if (!restore.open(QIODevice::WriteOnly) || restore.write(state) != state.size()) {
                std::fprintf(stderr, "cannot put the state back\n");
                return 1;
            }
            restore.close();
            ResetPeak();
            const long before = bench::StatusKiB("VmRSS:");
            std::optional<ExportOutcome> outcome;
            mode.seconds.values.push_back(
                bench::Seconds([&] { outcome = RunExport(*mode.table, *mode.settings, folder); }));
            EndExport(*outcome);
            mode.memory.values.push_back(static_cast<double>(bench::StatusKiB("VmHWM:") - before) /
                                         1024.0);
            mode.result = ExportNotices(*mode.settings, *outcome).back().section(u'\n', 0, 0);
        }
    }
    for (const Mode& mode : modes) {
        // against the whole export of the same table
        const Mode& wholeOfIt = mode.table == &table ? modes[0] : modes[2];
        const double wholeSeconds = wholeOfIt.seconds.Median();
        const double wholeMemory = wholeOfIt.memory.Median();
        std::printf("%-8s time ", mode.name);
        mode.seconds.Print("s");
        std::printf(" (%.2fx the whole export)\n         memory above before ",
                    mode.seconds.Median() / wholeSeconds);
        mode.memory.Print("MB");
        std::printf(" (%+.1f bytes a row against the whole export)\n         %s\n",
                    (mode.memory.Median() - wholeMemory) * 1024.0 * 1024.0 / rows,
                    qPrintable(mode.result));
    }
    return 0;
}
