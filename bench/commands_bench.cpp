// Times every column command and both row filters on a loaded feed.
//
//   commands_bench FEED.csv [--rows N] [--columns N]
//
// --rows and --columns cut the loaded table to N data rows and N columns
// before the commands run (the targets speak of 1,000,000 x 25).
// The feed is loaded as UTF-8 (gen_feed.py writes it so); its columns are
// those gen_feed.py writes: 4 product_name, 5 brand_name, 6
// merchant_category, 8 search_price, 15 alternate_image.

#include "bench_support.h"
#include "columns/column_tools.h"
#include "csv/csv_import.h"
#include "filters/row_filters.h"
#include "model/grid.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

void Time(const char* name, const std::function<void()>& command)
{
    std::printf("%-34s %7.3f s\n", name, bench::Seconds(command));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: commands_bench FEED.csv [--rows N] [--columns N]\n");
        return 2;
    }
    int rows = 0;
    int columns = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        (option == "--rows" ? rows : columns) = std::atoi(argv[i + 1]);
    }
    std::optional<Grid> loaded = bench::LoadFeed(argv[1], rows);
    if (!loaded) {
        return 1;
    }
    Grid& table = *loaded;
    if (columns > 0) {
        table.SetColCount(columns);
    }
    // The window's commands are told of their progress; so are these.
    const Progress progress = [](qint64, qint64) { return true; };
    std::printf("table: %d rows x %d columns\n", table.RowCount(), table.ColCount());

    Time("Konvertiere (column 6, \">\")",
         [&] { ConvertCategoryPaths(table, u"6"_s, u">"_s, progress); });
    Time("austauschen (column 6)",
         [&] { ReplaceCategoryText(table, u"6"_s, u"schuhe"_s, u"Stiefel"_s, progress); });
    Time("Clean Bildspalte (column 15)", [&] { CleanImageColumn(table, u"15"_s, progress); });
    Time("Clean Preisspalte (column 8)", [&] { CleanPriceColumn(table, u"8"_s, progress); });
    Time("Clonen (column 4)", [&] { CloneColumn(table, u"4"_s, progress); });
    Time("Spalte hinzufügen", [&] { AddCategoryColumn(table, u"Sale"_s, progress); });
    Time("DB erweitern", [&] { AddShopLinkColumns(table, u"Zum Shop"_s, progress); });
    Time("Tagge Daten (column 4, 5 bis 10)",
         [&] { TagProductNames(table, u"4"_s, u"5"_s, u"10"_s, SystemTicks(), progress); });
    Time("markierte Spalte löschen (column 0)", [&] { DeleteColumns(table, 0, 0); });

    Grid filtered;
    int found = 0;
    const std::string brand(table.CellUtf8(4, 1)); // brand_name after the deletion
    Time("nach markierter Zelle (brand)",
         [&] { found = *FilterByValue(table, filtered, 4, brand, progress); });
    std::printf("  %d rows found\n", found);
    const QString all = QString::number(table.RowCount());
    Time("Filter, rows 1 to all", [&] { FilterRowRange(table, filtered, u"1"_s, all, progress); });
    std::printf("  %d rows copied\n", filtered.RowCount() - 1);
    Time("Filter, rows 2 to all", [&] { FilterRowRange(table, filtered, u"2"_s, all, progress); });
    std::printf("  %d rows copied\n", filtered.RowCount() - 1);
    return 0;
}
