#include "csv/csv_export.h"
#include "csv/csv_import.h"
#include "export_options.h"
#include "grid_text.h"
#include "qt_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

// Random tables exported and loaded back give the same cells, the header
// cells with one more " (c)", as every load appends.
TEST(RoundTrip, ExportThenLoadGivesTheSameCells)
{
    const QString pieces[] = {u"a"_s, u"Tür"_s,  u" "_s,  u"\""_s,  u","_s,   u";"_s,
                              u"|"_s, u"\r\n"_s, u"\n"_s, u"\r"_s,  u"€"_s,   u"中"_s,
                              u"😀"_s, u"ß"_s,    u"\t"_s, u"x y"_s, u"\"\""_s};
    std::mt19937 rng(42);
    QTemporaryDir dir;
    for (int round = 0; round < 40; ++round) {
        const int cols = 1 + static_cast<int>(rng() % 6);
        const int rows = 1 + static_cast<int>(rng() % 12);
        Grid table(cols, rows);
        for (int c = 0; c < cols; ++c) {
            for (int r = 0; r < rows; ++r) {
                QString text;
                const int n = static_cast<int>(rng() % 5);
                for (int k = 0; k < n; ++k) {
                    text += pieces[rng() % std::size(pieces)];
                }
                if (r == 0) {
                    // A loaded header always holds a space, before " (c)"; one that
                    // holds ";" or "|" keeps it, so the separator is not misled.
                    text = u"H%1 "_s.arg(c) + text;
                }
                table.SetCells(c, r, text);
            }
        }
        if (rows > 1 && cols == 1) {
            table.SetCells(0, rows - 1, u""_s); // a row of one empty cell
        }

        const std::optional<ExportResult> exported = ExportTable(table, ExportTo(dir.path()));
        ASSERT_TRUE(exported);
        ImportOptions options;
        options.separator = ',';
        const std::optional<ImportResult> loaded = ImportCsvFile(exported->file, options);
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->table.ColCount(), cols) << "round " << round;
        ASSERT_EQ(loaded->table.RowCount(), rows) << "round " << round;
        for (int c = 0; c < cols; ++c) {
            EXPECT_EQ(loaded->table.Cells(c, 0), table.Cells(c, 0) + u" (%1)"_s.arg(c));
        }
        for (int r = 1; r < rows; ++r) {
            EXPECT_EQ(RowTexts(loaded->table, r), RowTexts(table, r)) << "round " << round;
        }
    }
}
