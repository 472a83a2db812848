// Times the column width fitting on a loaded feed, as the load runs it.
//
//   QT_QPA_PLATFORM=offscreen fit_bench FEED.csv [--rows N] [--columns N]
//
// --rows and --columns cut the loaded table to N data rows and N columns
// first.

#include "bench_support.h"
#include "csv/csv_import.h"
#include "ui/fit_column_widths.h"
#include "ui/grid_view_state.h"
#include "ui/window_font.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || argc % 2 != 0) {
        std::fprintf(stderr, "usage: fit_bench FEED.csv [--rows N] [--columns N]\n");
        return 2;
    }
    tabulon::ImportOptions options;
    options.readAs = tabulon::ReadAs::Utf8;
    std::optional<tabulon::ImportResult> loaded =
        tabulon::ImportCsvFile(QString::fromLocal8Bit(argv[1]), options);
    if (!loaded) {
        return 1;
    }
    for (int i = 2; i + 1 < argc; i += 2) {
        const int n = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--rows") {
            loaded->table.SetRowCount(n + 1);
        } else {
            loaded->table.SetColCount(n);
        }
    }
    const QFont font = tabulon::WindowFont();
    tabulon::GridViewState view;
    for (int run = 0; run < 3; ++run) {
        const double seconds =
            bench::Seconds([&] { tabulon::FitColumnWidths(loaded->table, view, 40, font); });
        std::printf("fit %d rows x %d columns: %.3f s\n", loaded->table.RowCount(),
                    loaded->table.ColCount(), seconds);
    }
    std::printf("widths:");
    for (int c = 0; c < loaded->table.ColCount(); ++c) {
        std::printf(" %d", view.ColWidth(c));
    }
    std::printf("\n");
    return 0;
}
