// Times "Varianten" against "Konvertiere" on the same table, in one run.
//
//   variants_bench FEED.csv [--rows N] [--group N] [--runs N]
//
// The feed is one of gen_feed.py (loaded as UTF-8). A column "item_group_id"
// is appended that holds each run of N rows (--group, 10) together, and a
// column "size" with each row's size, an attribute; the rows of 1,000,000 in
// groups of 10 make 100,000 products. Each run works on a fresh copy of the
// loaded table (which shares its text) and prints min / median / max of
// each command and of their ratio.

#include "bench_support.h"
#include "columns/column_tools.h"
#include "csv/csv_import.h"
#include "model/grid.h"
#include "shop/column_roles.h"
#include "shop/variants.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

int main(int argc, char** argv)
{
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: variants_bench FEED.csv [--rows N] [--group N] [--runs N]\n");
        return 2;
    }
    int rows = 0;
    int group = 10;
    int runs = 5;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        (option == "--rows" ? rows : option == "--group" ? group : runs) = value;
    }
    std::optional<Grid> loaded = bench::LoadFeed(argv[1], rows);
    if (!loaded) {
        return 1;
    }
    Grid& table = *loaded;
    const int groupColumn = table.AppendColumn();
    const int sizeColumn = table.AppendColumn();
    table.SetCellUtf8(groupColumn, 0, "item_group_id");
    table.SetCellUtf8(sizeColumn, 0, "size");
    for (int r = 1; r < table.RowCount(); ++r) {
        std::string id = "G";
        id += std::to_string((r - 1) / group);
        table.SetCellUtf8(groupColumn, r, id);
        table.SetCellUtf8(sizeColumn, r, std::to_string(36 + (r - 1) % group));
    }
    const ColumnRoles roles = FindRoles(table, GivenRoles(table.ColCount()));
    const int category = bench::ColumnOf(table, "merchant_category");
    const Progress progress = [](qint64, qint64) { return true; };
    std::printf("table: %d rows x %d columns, groups of %d\n", table.RowCount() - 1,
                table.ColCount(), group);

    std::vector<double> convert;
    std::vector<double> variations;
    std::vector<double> summarised;
    std::vector<double> ratio;
    for (int run = 0; run < runs; ++run) {
        Grid a = table;
        convert.push_back(bench::Seconds(
            [&] { ConvertCategoryPaths(a, QString::number(category), u">"_s, progress); }));
        Grid b = table;
        VariantsMade made;
        variations.push_back(bench::Seconds([&] {
            made = *MakeVariants(b, roles, groupColumn, VariantForm::AsVariations, progress);
        }));
        Grid c = table;
        summarised.push_back(bench::Seconds(
            [&] { (void)MakeVariants(c, roles, groupColumn, VariantForm::Summarised, progress); }));
        ratio.push_back(variations.back() / convert.back());
        std::printf("run %d: Konvertiere %.3f s, als-varianten %.3f s, zusammenfassen %.3f s\n",
                    run + 1, convert.back(), variations.back(), summarised.back());
        if (run == 0) {
            std::printf("%d products with %d variants, %d single\n", made.products, made.variants,
                        made.single);
        }
    }
    std::printf("%-34s %7s / %7s / %7s  (min / median / max, s)\n", "", "min", "median", "max");
    bench::PrintTimes("Konvertiere", convert);
    bench::PrintTimes("Varianten als-varianten", variations);
    bench::PrintTimes("Varianten zusammenfassen", summarised);
    bench::PrintTimes("als-varianten / Konvertiere", ratio);
    return 0;
}
