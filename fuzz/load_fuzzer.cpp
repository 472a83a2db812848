// libFuzzer target over the whole load path: bytes in, decoded by mark or
// option, records, table. Checks, not just "no crash": the table has at
// least a header row and a column; the load on several cores gives the same
// table, separator, reading and warnings as the load record after record;
// exporting it and loading the export gives the same cells (the header with
// one more " (c)", as every load does); the table stays within a small
// multiple of its input.

#include "csv/comma_text.h"
#include "csv/csv_import.h"
#include "model/error.h"
#include "model/grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace tabulon;

namespace {

[[noreturn]] void Fail(const char* what, int col, int row)
{
    std::fprintf(stderr, "load fuzzer: %s at column %d, row %d\n", what, col, row);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte chooses the options; the rest is the file.
    ImportOptions options;
    // bit 0: "UTF-8"; else bit 1: neither option (UTF-8 when valid); else "Ansi"
    options.readAs = (data[0] & 1) != 0   ? ReadAs::Utf8
                     : (data[0] & 2) != 0 ? ReadAs::Automatic
                                          : ReadAs::Ansi;
    options.separator = "|;,"[data[0] % 3];
    options.chunkBytes = (data[0] & 0x80) != 0 ? 7 : std::size_t{16} << 20;
    options.threads = 1;
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::optional<ImportResult> loaded;
    try {
        loaded = ImportCsvBytes(file, options);
    } catch (const Error&) {
        // Refused with a message (NUL bytes, too many columns): so is it on
        // several cores (which of the two it meets first may differ, as it
        // does for chunks of another size).
        try {
            ImportOptions parallel = options;
            parallel.threads = 3;
            (void)ImportCsvBytes(file, parallel);
        } catch (const Error&) {
            return 0;
        }
        Fail("refused on one core only", 0, 0);
    }
    const Grid& table = loaded->table;
    // On several cores, in pieces of 1, 4, 16 or 10,000 bytes, the same table.
    {
        constexpr std::size_t kChunks[] = {4, 16, 64, 40000};
        ImportOptions parallel = options;
        parallel.threads = 3;
        // (A big input in chunks of a sixteenth of it at least: some ten
        // batches, which is enough.)
        parallel.chunkBytes = std::max(kChunks[(data[0] >> 5) & 3], size / 16);
        std::optional<ImportResult> again;
        try {
            again = ImportCsvBytes(file, parallel);
        } catch (const Error&) {
            Fail("refused on several cores only", 0, 0);
        }
        const Grid& other = again->table;
        if (other.ColCount() != table.ColCount() || other.RowCount() != table.RowCount()) {
            Fail("several cores: size differs", other.ColCount(), other.RowCount());
        }
        for (int c = 0; c < table.ColCount(); ++c) {
            for (int r = 0; r < table.RowCount(); ++r) {
                if (other.CellUtf8(c, r) != table.CellUtf8(c, r)) {
                    Fail("several cores: cell differs", c, r);
                }
            }
        }
        if (again->separator != loaded->separator || again->columnCount != loaded->columnCount ||
            again->readAs != loaded->readAs ||
            again->quoteWarnings.size() != loaded->quoteWarnings.size() ||
            again->byteWarnings.size() != loaded->byteWarnings.size()) {
            Fail("several cores: what the load says differs", 0, 0);
        }
        for (const auto kind : {&ImportResult::quoteWarnings, &ImportResult::byteWarnings}) {
            const auto& one = (*loaded).*kind;
            const auto& several = (*again).*kind;
            for (std::size_t w = 0; w < one.size(); ++w) {
                if (QuoteWarningLine(several[w]) != QuoteWarningLine(one[w])) {
                    Fail("several cores: warning differs", one[w].column, one[w].row);
                }
            }
        }
    }
    if (table.RowCount() < 1 || table.ColCount() < 1) {
        Fail("empty table", table.ColCount(), table.RowCount());
    }
    // The table costs little more than its text: an end offset of 4 bytes
    // for each row of a block up to its last stored cell, and a small start
    // for each column, whatever the input.
    const std::size_t cells =
        static_cast<std::size_t>(table.RowCount()) * static_cast<std::size_t>(table.ColCount());
    const std::size_t budget =
        4 * size + 4 * cells + 2048 * static_cast<std::size_t>(table.ColCount()) + 65536;
    if (table.MemoryBytes() > budget) {
        Fail("table too big for its input", table.ColCount(), table.RowCount());
    }

    // A few wide records among many short lines make millions of empty cells
    // out of a small input; their load is what is tested, the round trip
    // would only spend the time.
    if (static_cast<qint64>(table.RowCount()) * table.ColCount() > 2'000'000) {
        return 0;
    }

    RowText exported;
    exported.Append("\xEF\xBB\xBF");
    FormatCommaRows(table, 0, table.RowCount(), exported); // as the export does

    ImportOptions again;
    again.separator = ',';
    const std::optional<ImportResult> reloaded = ImportCsvBytes(exported.View(), again);
    const Grid& back = reloaded->table;
    if (back.ColCount() != table.ColCount() || back.RowCount() != table.RowCount()) {
        Fail("size changed", back.ColCount(), back.RowCount());
    }
    for (int c = 0; c < table.ColCount(); ++c) {
        const std::string header =
            std::string(table.CellUtf8(c, 0)) + " (" + std::to_string(c) + ")";
        if (back.CellUtf8(c, 0) != header) {
            Fail("header changed", c, 0);
        }
        for (int r = 1; r < table.RowCount(); ++r) {
            if (back.CellUtf8(c, r) != table.CellUtf8(c, r)) {
                Fail("cell changed", c, r);
            }
        }
    }
    return 0;
}
