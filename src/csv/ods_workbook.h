#pragma once

#include "csv/csv_import.h"
#include "csv/packed_file.h"

#include <QStringList>

#include <optional>

// OpenDocument's spreadsheets (.ods): the tables of content.xml, their
// repeated rows and cells, the paragraphs of a cell.
namespace tabulon::workbook {

// How many tables the spreadsheet says it has (LibreOffice's statistics in
// meta.xml), without reading them; nothing when it does not say.
[[nodiscard]] std::optional<int> OdsSheetCount(ZipArchive& archive);

// The names of the tables, in the order of their tabs.
[[nodiscard]] QStringList OdsSheetNames(ZipArchive& archive);

// Reads the table named `sheet` (in any case; empty: the first one) into a
// new table, finding it as content.xml is read, so that only the tables
// before it are read with it; nothing when cancelled. Throws
// NoSuchSheetError when there is no such table.
[[nodiscard]] std::optional<ImportResult> ImportOdsSheet(ZipArchive& archive, const QString& sheet,
                                                         const ImportOptions& options);

} // namespace tabulon::workbook
