// The cost of "Prüfen" beside the cost of the export it comes before: loads
// a feed of bench/gen_feed.py, then runs in turn the check, the export for
// the import plugin and the export for WooCommerce, `runs` times each, and
// prints min / median / max of each and the check's share of the export.
//
//   check_bench FEED.csv EXPORT_FOLDER [RUNS]
//
// The roles are those of gen_feed.py's columns: product_name, the category,
// the image and the price column (German prices, so every row has a
// finding: the check's worst case), the EAN and merchant_product_id as SKU.

#include "bench_support.h"
#include "csv/csv_import.h"
#include "model/grid.h"
#include "session/export_run.h"
#include "shop/import_check.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tabulon;

namespace {

struct Spread {
    std::vector<double> seconds;
    void Print(const char* what) const
    {
        std::vector<double> s = seconds;
        std::ranges::sort(s);
        std::printf("%-22s min %.3f / median %.3f / max %.3f s\n", what, s.front(), s[s.size() / 2],
                    s.back());
    }
    [[nodiscard]] double Median() const
    {
        std::vector<double> s = seconds;
        std::ranges::sort(s);
        return s[s.size() / 2];
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: check_bench FEED.csv EXPORT_FOLDER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    ImportOptions load;
    load.readAs = ReadAs::Utf8;
    Grid table;
    const double loadSeconds = bench::Seconds(
        [&] { table = std::move(ImportCsvFile(QString::fromLocal8Bit(argv[1]), load)->table); });
    std::printf("load: %.3f s, %d rows, %d columns\n", loadSeconds, table.RowCount(),
                table.ColCount());

    std::vector<Role> roles = bench::FeedRoles(table, "merchant_product_id");
    // Every image is compared with its row's link.
    roles[static_cast<std::size_t>(bench::ColumnOf(table, "aw_deep_link"))] = Role::ExternalUrl;

    Spread check;
    Spread plugin;
    Spread wooCommerce;
    std::size_t findings = 0;
    for (int run = 0; run < runs; ++run) {
        check.seconds.push_back(bench::Seconds([&] {
            findings = CheckTable(table, ColumnRoles{roles, {}}, Importer::WooCommerce)->size();
        }));
        const QString folder = QString::fromLocal8Bit(argv[2]);
        ExportSettings settings;
        // Each export as a run that ends well.
        const auto exportOnce = [&] {
            std::optional<ExportOutcome> outcome = RunExport(table, settings, folder);
            EndExport(*outcome);
        };
        plugin.seconds.push_back(bench::Seconds(exportOnce));
        settings.importer = Importer::WooCommerce;
        settings.roles = roles;
        wooCommerce.seconds.push_back(bench::Seconds(exportOnce));
    }
    std::printf("%zu findings listed\n", findings);
    check.Print("check:");
    plugin.Print("export (plugin):");
    wooCommerce.Print("export (WooCommerce):");
    std::printf("check / export (plugin), medians: %.2f\n", check.Median() / plugin.Median());
    std::printf("peak memory: %.0f MiB\n", bench::StatusKiB("VmHWM:") / 1024.0);
    return 0;
}
