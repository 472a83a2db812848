#include "csv/workbook.h"

#include "csv/excel_workbook.h"
#include "csv/ods_workbook.h"
#include "model/error.h"

#include <algorithm>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

std::uint64_t MaxSheetCells(std::uint64_t unpackLimit)
{
    // A stored cell costs its text and a few bytes beside; a budget of 16
    // bytes of the limit (32 of the memory) a cell keeps a sheet well inside
    // the memory.
    return std::max<std::uint64_t>((unpackLimit == 0 ? UnpackLimit() : unpackLimit) / 16, 4096);
}

WorkbookKind KindOfWorkbook(ZipArchive& archive)
{
    if (archive.Find(u"[Content_Types].xml"_s) != nullptr) {
        // The parts may lie anywhere: the package's relations say where.
        const QString main = workbook::ExcelMainPart(archive);
        if (main.endsWith(u".bin"_s)) {
            return WorkbookKind::ExcelBinary;
        }
        if (!main.isEmpty()) {
            return WorkbookKind::Excel;
        }
    }
    if (const ZipEntry* mimetype = archive.Find(u"mimetype"_s);
        mimetype != nullptr && mimetype->size < 200) {
        archive.Open(*mimetype);
        char bytes[200];
        const std::size_t got = archive.Read(bytes, sizeof bytes);
        archive.Close(false);
        if (std::string_view(bytes, got) == "application/vnd.oasis.opendocument.spreadsheet" ||
            std::string_view(bytes, got) ==
                "application/vnd.oasis.opendocument.spreadsheet-template") {
            return WorkbookKind::OpenDocument;
        }
    }
    return WorkbookKind::None;
}

bool HasSeveralSheets(ZipArchive& archive, WorkbookKind kind)
{
    if (kind == WorkbookKind::OpenDocument) {
        if (const std::optional<int> tables = workbook::OdsSheetCount(archive)) {
            return *tables > 1;
        }
    }
    return WorkbookSheets(archive, kind).size() > 1;
}

QStringList WorkbookSheets(ZipArchive& archive, WorkbookKind kind)
{
    QStringList names;
    if (kind == WorkbookKind::Excel) {
        names = workbook::ExcelSheetNames(archive);
    } else if (kind == WorkbookKind::OpenDocument) {
        names = workbook::OdsSheetNames(archive);
    }
    if (names.isEmpty()) {
        throw DamagedFileError(archive.Name(), u"die Arbeitsmappe hat kein Tabellenblatt"_s);
    }
    return names;
}

std::optional<ImportResult> ImportWorkbookSheet(ZipArchive& archive, WorkbookKind kind, int sheet,
                                                const ImportOptions& options)
{
    if (kind == WorkbookKind::Excel) {
        return workbook::ImportExcelSheet(archive, sheet, options);
    }
    return workbook::ImportOdsSheet(archive, sheet, options);
}

} // namespace tabulon
