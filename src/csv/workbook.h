#pragma once

#include "csv/csv_import.h"
#include "csv/packed_file.h"

#include <QStringList>

#include <optional>

namespace tabulon {

// The readers of spreadsheet workbooks: Excel's (.xlsx, .xlsm) and
// OpenDocument's (.ods), both ZIP archives of XML. A sheet becomes a table as
// a CSV file saved from it would: its first row (the first that holds
// anything) is the header, every cell the text the spreadsheet shows (see
// sheet_cells.h), a merged cell in its first cell, and the rows end at the
// last cell used. XML with a document type definition is refused (it could
// define entities that expand without end).

enum class WorkbookKind { None, Excel, OpenDocument, ExcelBinary };

// What kind of workbook the archive holds, if any.
[[nodiscard]] WorkbookKind KindOfWorkbook(ZipArchive& archive);

// Whether the workbook has more than one worksheet, so that there is a sheet
// to choose. Quick where the workbook says how many it has (LibreOffice's
// statistics): then it does not read the sheets to count them.
[[nodiscard]] bool HasSeveralSheets(ZipArchive& archive, WorkbookKind kind);

// The names of the worksheets, in the order of their tabs.
[[nodiscard]] QStringList WorkbookSheets(ZipArchive& archive, WorkbookKind kind);

// Reads the sheet named `sheet` (exactly, or else in any case; empty: the
// first) into a new table; nothing when cancelled. Throws NoSuchSheetError
// when there is no such sheet, Error when the workbook is damaged or the
// sheet too big for the machine's memory. `options.progress` counts the
// sheet's bytes.
[[nodiscard]] std::optional<ImportResult> ImportWorkbookSheet(ZipArchive& archive,
                                                              WorkbookKind kind,
                                                              const QString& sheet,
                                                              const ImportOptions& options);

// The workbook `path` has no sheet `sheet`; `sheets` are the ones it has.
[[nodiscard]] Error NoSuchSheetError(const QString& path, const QString& sheet,
                                     const QStringList& sheets);

// Where `wanted` stands among `names`: the exact name, or else the first
// that differs only in case; -1 when none does.
[[nodiscard]] qsizetype IndexOfName(const QStringList& names, const QString& wanted);

// The most cells a sheet may have when its files may unpack to
// `unpackLimit` bytes (0: UnpackLimit(), which the machine's memory sets): a
// sheet of 1,048,576 rows and 16,384 columns is refused rather than fill the
// memory.
[[nodiscard]] std::uint64_t MaxSheetCells(std::uint64_t unpackLimit = 0);

} // namespace tabulon
