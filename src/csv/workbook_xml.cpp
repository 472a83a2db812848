/*
 * Builds the errors that the workbook readers share, looks up archive parts that must exist, and
 * passes progress on to the caller's callback.
 */
#include "csv/workbook_xml.h"

#include "model/integer_text.h"

#include <QDir>

using namespace Qt::Literals::StringLiterals;

namespace tabulon::workbook {

namespace {

QString Native(const QString& name)
{
    return QDir::toNativeSeparators(name);
}

} // namespace

Error BrokenXmlError(const QString& archive, const QString& part)
{
    return DamagedFileError(archive, u"das XML in \"%1\" ist fehlerhaft"_s.arg(part));
}

const ZipEntry& EntryOf(ZipArchive& archive, const QString& path)
{
    const ZipEntry* entry = archive.Find(path);
    if (entry == nullptr) {
        throw DamagedFileError(archive.Name(), u"\"%1\" fehlt"_s.arg(path));
    }
    return *entry;
}

// All values go into one arg call, so a "%1" inside a sheet's name is not taken for a placeholder.
Error TooBigSheetError(const QString& name, const QString& sheet, qint64 rows, qint64 columns,
                       std::uint64_t maxCells)
{
    return Error(
        u"Datei %1: Blatt \"%2\" ist zu groß für diesen Rechner (%3 Zeilen × %4 Spalten, höchstens %5 Zellen); es wurde nichts geladen."_s
            .arg(Native(name), sheet, GroupedNumber(rows), GroupedNumber(columns),
                 GroupedNumber(static_cast<qint64>(maxCells))));
}

// Without a callback the work goes on. `done` is capped at `total`, so 120 of 100 bytes is told as
// 100 of 100.
bool AskProgress(const ImportOptions& options, std::uint64_t done, std::uint64_t total)
{
    return !options.progress ||
           options.progress(static_cast<qint64>(std::min(done, total)), static_cast<qint64>(total));
}
} // namespace tabulon::workbook
