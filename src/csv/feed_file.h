#pragma once

#include "csv/csv_import.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tabulon {

// The load of a product list as suppliers send it, told by its first bytes,
// not by its name: a CSV file; a gzip file holding one; a ZIP archive
// holding CSV files; an Excel (.xlsx, .xlsm) or OpenDocument (.ods)
// workbook. Anything else the load knows (an old .xls, a PDF, a picture,
// another kind of archive) is refused with what it is and what to do.

// Which sheet of a workbook and which file of a ZIP archive to load; empty:
// the first sheet, the one CSV file. Ignored where the file has none.
struct FeedChoice {
    QString sheet; // --blatt
    QString entry; // --eintrag
};

// What there is to choose in a file before it is loaded.
struct FeedContents {
    // The sheets of a workbook that has several, in the order of their tabs.
    QStringList sheets;
    // The CSV files of a ZIP archive that holds several.
    QStringList entries;
};

// Whether the file may hold more than one list (a workbook, an archive): it
// is a ZIP archive. Quick: it reads the first bytes.
[[nodiscard]] bool MayHoldSeveral(const QString& path);

// Throws Error for a file the load refuses (or cannot read).
// `unpackLimit` as ImportOptions has it.
[[nodiscard]] FeedContents InspectFeedFile(const QString& path, std::uint64_t unpackLimit = 0);

// Reads the product list into a new table; nothing when cancelled. Throws
// Error with the user's message when the file cannot be loaded, or when
// `choice` names a sheet or a file that is not there (the message lists
// those there are) or a ZIP archive holds several CSV files and `choice`
// names none.
[[nodiscard]] std::optional<ImportResult>
ImportFeedFile(const QString& path, const ImportOptions& options, const FeedChoice& choice = {});

} // namespace tabulon
