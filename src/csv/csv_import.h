#pragma once

#include "model/grid.h"
#include "model/progress.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tabulon {

struct ByteSource;

// How a file without a byte-order mark is read; a mark always decides.
enum class ReadAs {
    // Neither option chosen: as UTF-8 when the whole file is valid UTF-8,
    // otherwise as Windows-1252 (a file of ASCII alone reads the same both
    // ways). Most feeds today are UTF-8 without a mark.
    Automatic,
    Utf8, // "UTF-8" chosen: broken sequences become U+FFFD
    Ansi, // "Ansi" chosen: the system code page, Windows-1252
};

struct ImportOptions {
    ReadAs readAs = ReadAs::Automatic;
    // The separator of the load before (Edit1); kept when the header record
    // holds none of "|", ";" and ",".
    char separator = ';';
    Progress progress;
    // How much of the file is read at a time; the cores read pieces of an
    // eighth of it side by side.
    std::size_t chunkBytes = std::size_t{8} << 20;
    // How many cores the load reads the records on: 0 all this process may
    // use; 1 one record after the other on the calling thread.
    int threads = 0;
    // How many bytes of a workbook's sheet go into each stretch of rows that
    // the cores read side by side (0: 1 MiB; tests take a few bytes, so that
    // every row is cut off on its own).
    std::size_t stretchBytes = 0;
    // The most bytes a packed file may unpack to; 0: UnpackLimit(), which
    // the machine's memory sets.
    std::uint64_t unpackLimit = 0;
};

struct ImportResult {
    Grid table;      // the header row numbered " (c)"
    char separator;  // Edit1 after the load
    int columnCount; // Edit2: the fields of the header record
    // How the text was read, for the user: "UTF-8", "Windows-1252"; empty
    // for a workbook, whose cells are text already.
    QString readAs{};
    // A quote that swallowed rows or was never closed, the first few; the
    // load kept what it read.
    struct QuoteWarning {
        int row = 0; // the table's row and column of the cell
        int column = 0;
        QString text;    // "das Anführungszeichen wird erst in Zeile 17 geschlossen; …"
        qint64 more = 0; // the last warning only: how many more there were
    };
    std::vector<QuoteWarning> quoteWarnings{};
    // The cells of a UTF-8 file with bytes that are no UTF-8, each read as
    // the Windows-1252 letter it is: the first few, the last counting the
    // rest, as a quote's.
    std::vector<QuoteWarning> byteWarnings{};
};

// What the window and the batch say before the lines of
// ImportResult::byteWarnings.
[[nodiscard]] QString ByteWarningsNotice(const QString& file);

// A warning of the load in one line: "Zeile 10, Spalte 3: das
// Anführungszeichen …", then how many more there were.
[[nodiscard]] QString QuoteWarningLine(const ImportResult::QuoteWarning& warning);

// What the window's status bar and the batch tell after a load: "20.000
// Zeilen, 27 Spalten geladen (UTF-8, Trennzeichen ;)"; "Trennzeichen Tab";
// of a workbook "(Arbeitsmappe, Blatt "Preise")" or "(Arbeitsmappe)" for
// its first sheet.
[[nodiscard]] QString LoadedStatus(const ImportResult& loaded, const QString& sheet);

// Reads a product list into a new table. Nothing when cancelled. Throws
// Error when the file cannot be read or holds NUL bytes (and is no UTF-16).
[[nodiscard]] std::optional<ImportResult> ImportCsvFile(const QString& path,
                                                        const ImportOptions& options);
// The same for bytes in memory; `name` stands for the file in messages.
[[nodiscard]] std::optional<ImportResult>
ImportCsvBytes(std::string_view bytes, const ImportOptions& options, const QString& name = {});
// The same for bytes from elsewhere (a packed file, an entry of an archive).
[[nodiscard]] std::optional<ImportResult> ImportCsvSource(const ByteSource& source,
                                                          const ImportOptions& options);

} // namespace tabulon
