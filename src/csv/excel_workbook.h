#pragma once

#include "csv/csv_import.h"
#include "csv/packed_file.h"

#include <QStringList>

#include <optional>

// Excel's workbooks (.xlsx, .xlsm): the parts its relations name, the shared
// strings, the date formats of the cells, a worksheet's cells.
namespace tabulon::workbook {

// The part that holds the workbook ("xl/workbook.xml", "workbook.xml",
// "xl/workbook.bin" of a binary one), as the package's relations or its
// content types name it; empty when the archive holds none.
[[nodiscard]] QString ExcelMainPart(ZipArchive& archive);

// The names of the worksheets (chart and macro sheets hold no cells), in the
// order of their tabs.
[[nodiscard]] QStringList ExcelSheetNames(ZipArchive& archive);

// Reads worksheet `index` of ExcelSheetNames into a new table; nothing when
// cancelled.
[[nodiscard]] std::optional<ImportResult> ImportExcelSheet(ZipArchive& archive, int index,
                                                           const ImportOptions& options);

} // namespace tabulon::workbook
