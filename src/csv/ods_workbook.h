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

// Reads table `index` of OdsSheetNames into a new table; nothing when
// cancelled.
[[nodiscard]] std::optional<ImportResult> ImportOdsSheet(ZipArchive& archive, int index,
                                                         const ImportOptions& options);

} // namespace tabulon::workbook
