#pragma once

#include "importer/importer.h"
#include "model/progress.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tabulon {

class Grid;

struct ExportOptions {
    QString folder;     // the export folder; made when it is missing
    bool split = false; // "teile die Daten bei:" ticked
    QString splitSize;  // Edit6, lines per split file with the header line
    Progress progress;  // rows done of all rows
    // The importer the export is for; for WooCommerce, `roles` holds the
    // role of each column.
    Importer importer = Importer::Plugin;
    std::vector<Role> roles;
};

struct ExportResult {
    QString file;       // the absolute path of export.csv
    int splitFiles = 0; // export_split1.csv ... written by this export
    // Parts of an earlier export past this export's count that could not be
    // removed, by name.
    QStringList staleParts;
};

// Writes every row of `table` (for WooCommerce: of WooCommerceTable) as comma text into export.csv
// in the export folder: EF BB BF, then each row in UTF-8 followed by CR LF. With `split`, also
// export_split1.csv, ... each holding the header line and at most splitSize - 1 data lines (one for
// a size of 2 or less), cut by table rows.
//
// Every file is written under a temporary name and moved into place when
// complete: a failure or a cancel leaves the earlier files as they were.
// export.csv goes into place before the split files; a failure in the split
// (the size no number, a file that cannot be written) leaves the new
// export.csv and the split files before it, and throws. Nothing when
// cancelled.
//
// After a split export the folder holds exactly its parts: files named
// export_split<N>.csv with N above this export's count, left by an earlier
// export, are removed (nothing else), so that an importer that takes the
// folder takes no stale products. An export without split removes none.
[[nodiscard]] std::optional<ExportResult> ExportTable(const Grid& table,
                                                      const ExportOptions& options);

// The folder exports go to when none is given, made when it is missing.
// An installed program (IsInstalledProgram) always exports into
// "Tabulonconverter/export" in the user's documents folder (`documentsDir`;
// empty: the system's), whoever runs it, root too. Any other program (the
// portable zip, a self-built one) exports into the folder `export` beside
// itself when it is there or can be made there and takes a new file;
// otherwise into the one in the documents folder; when neither can be made,
// into the one beside the program: the export then says what is wrong.
[[nodiscard]] QString MakeExportFolder(const QString& appDir, const QString& documentsDir = {});

// Whether the program in `appDir` was installed by the Windows installer or
// the Debian package: they leave a mark, "tabulonconverter-installiert"
// beside the programs (Windows) or in ../share/tabulonconverter (Linux).
[[nodiscard]] bool IsInstalledProgram(const QString& appDir);

// "Datei unter :<path>  gespeichert ..."
[[nodiscard]] QString ExportNotice(const QString& file);
// Shown before the export's own notice when the split was asked for:
// "Daten gesplittet abgelegt ... " with the number of parts, and the parts of
// an earlier export that could not be removed.
[[nodiscard]] QString SplitNotice(const ExportResult& result);

} // namespace tabulon
