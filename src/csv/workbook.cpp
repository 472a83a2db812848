/*
 * Recognises a spreadsheet workbook inside a ZIP archive and hands its sheets to the reader for
 * that format. The kind that KindOfWorkbook finds decides which reader the other functions call;
 * they take it as given and do not test it again. For Excel the sheet names are listed first and
 * the wanted one is turned into an index, while the OpenDocument reader gets the name itself.
 */
#include "csv/workbook.h"

#include "csv/excel_workbook.h"
#include "csv/ods_workbook.h"
#include "model/error.h"

#include <QDir>

#include <algorithm>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

// A limit of 1 GiB gives 1,073,741,824 / 16 = 67,108,864 cells; a limit under 65,536 bytes still
// gives the floor of 4096.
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
    // Reached also when the content types exist but name no main part. The size check keeps the
    // whole entry within the buffer below, so the comparison sees all of it: one byte more than
    // either type and it does not match.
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
    // Without a recorded count the names are listed, and that throws when there are none.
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
    // The other kinds have no reader here, so they end in this error too.
    if (names.isEmpty()) {
        throw DamagedFileError(archive.Name(), u"die Arbeitsmappe hat kein Tabellenblatt"_s);
    }
    return names;
}

std::optional<ImportResult> ImportWorkbookSheet(ZipArchive& archive, WorkbookKind kind,
                                                const QString& sheet, const ImportOptions& options)
{
    if (kind == WorkbookKind::Excel) {
        const QStringList sheets = WorkbookSheets(archive, kind);
        // Index 0 exists, because WorkbookSheets throws rather than return an empty list.
        const qsizetype index = sheet.isEmpty() ? 0 : IndexOfName(sheets, sheet);
        if (index < 0) {
            throw NoSuchSheetError(archive.Name(), sheet, sheets);
        }
        return workbook::ImportExcelSheet(archive, static_cast<int>(index), options);
    }
    // OpenDocument's tables are found as content.xml is read: its names
    // come from reading it all.
    return workbook::ImportOdsSheet(archive, sheet, options);
}

Error NoSuchSheetError(const QString& path, const QString& sheet, const QStringList& sheets)
{
    QStringList quoted;
    for (const QString& name : sheets) {
        quoted += u'"' + name + u'"';
    }
    return Error(u"Datei %1 hat kein Blatt \"%2\". Ihre Blätter: %3."_s.arg(
        QDir::toNativeSeparators(path), sheet, quoted.join(u", "_s)));
}

qsizetype IndexOfName(const QStringList& names, const QString& wanted)
{
    // The exact pass goes first: among "Daten" and "daten", "daten" gives 1, but "DATEN" gives 0.
    const qsizetype exact = names.indexOf(wanted);
    if (exact >= 0) {
        return exact;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace tabulon
