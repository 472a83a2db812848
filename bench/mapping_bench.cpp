// Times "Kategorien zuordnen" against "Konvertiere" on the same table, in
// one run, and the list the dialog shows.
//
//   mapping_bench FEED.csv [--rows N] [--paths N] [--entries N] [--runs N]
//
// The feed is one of gen_feed.py (loaded as UTF-8). Its column
// "merchant_category" is filled with N distinct paths of three levels
// (--paths, 2,000: "Bereich a > Gruppe b > Sorte c", row by row in turn)
// and mapped by N entries (--entries, 500) for the level above them
// ("Bereich a > Gruppe b"), so that every row goes through the longest
// match. Each run works on a fresh copy of the table (which shares its
// text) and prints min / median / max of each and of their ratio; the list
// of the dialog ("CountCategories" with the paths above each) is timed too.

#include "bench_support.h"
#include "columns/category_mapping.h"
#include "columns/column_tools.h"
#include "csv/csv_import.h"
#include "model/grid.h"

#include <QString>
#include <QStringList>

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
        std::fprintf(stderr, "usage: mapping_bench FEED.csv [--rows N] [--paths N] [--entries N] "
                             "[--runs N]\n");
        return 2;
    }
    int rows = 0;
    int paths = 2000;
    int entries = 500;
    int runs = 5;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const int value = std::atoi(argv[i + 1]);
        (option == "--rows"      ? rows
         : option == "--paths"   ? paths
         : option == "--entries" ? entries
                                 : runs) = value;
    }
    std::optional<Grid> loaded = bench::LoadFeed(argv[1], rows);
    if (!loaded) {
        return 1;
    }
    Grid& table = *loaded;
    const int category = bench::ColumnOf(table, "merchant_category");
    for (int r = 1; r < table.RowCount(); ++r) {
        const int path = (r - 1) % paths;
        const std::string text = "Bereich " + std::to_string(path % 20) + " > Gruppe " +
                                 std::to_string(path % entries) + " > Sorte " +
                                 std::to_string(path);
        table.SetCellUtf8(category, r, text);
    }
    QStringList values;
    for (int g = 0; g < entries; ++g) {
        values << u"Bereich %1 > Gruppe %2"_s.arg(g % 20).arg(g) << u"Shop > Gruppe %1"_s.arg(g);
    }
    const Progress progress = [](qint64, qint64) { return true; };
    std::printf("table: %d rows x %d columns, %d paths, %d entries\n", table.RowCount() - 1,
                table.ColCount(), paths, entries);

    std::vector<double> convert;
    std::vector<double> mapping;
    std::vector<double> listed;
    std::vector<double> ratio;
    for (int run = 0; run < runs; ++run) {
        Grid a = table;
        convert.push_back(bench::Seconds(
            [&] { ConvertCategoryPaths(a, QString::number(category), u">"_s, progress); }));
        Grid b = table;
        ColumnOutcome outcome;
        mapping.push_back(bench::Seconds(
            [&] { MapCategoryColumn(b, QString::number(category), values, &outcome, progress); }));
        std::size_t shown = 0;
        listed.push_back(
            bench::Seconds([&] { shown = CountCategories(table, category, true).size(); }));
        ratio.push_back(mapping.back() / convert.back());
        std::printf("run %d: Konvertiere %.3f s, Kategorien zuordnen %.3f s (%s), list of %zu "
                    "paths %.3f s\n",
                    run + 1, convert.back(), mapping.back(), qPrintable(outcome.also), shown,
                    listed.back());
    }
    std::printf("%-34s %7s / %7s / %7s  (min / median / max, s)\n", "", "min", "median", "max");
    bench::PrintTimes("Konvertiere", convert);
    bench::PrintTimes("Kategorien zuordnen", mapping);
    bench::PrintTimes("the dialog's list", listed);
    bench::PrintTimes("zuordnen / Konvertiere", ratio);
    return 0;
}
