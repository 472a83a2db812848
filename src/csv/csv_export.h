#pragma once

#include "model/integer_text.h"
#include "model/progress.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tabulon {

class Grid;

// Lines per split file, the header line included, as typed into "teile
// die Daten bei:" (--teilen).
struct SplitLines {
    QString text;             // as typed: saved steps write it so
    std::optional<int> lines; // nothing when the text is no number
    [[nodiscard]] static SplitLines Of(const QString& typed)
    {
        return {typed, TryParseInteger(typed)};
    }
};

struct ExportOptions {
    QString folder;     // the export folder; made when it is missing
    bool split = false; // "teile die Daten bei:" ticked
    SplitLines splitLines;
    // The first header goes without the quotes its spaces would get (for
    // WooCommerce's importer, which reads it right after the byte-order mark,
    // where a quote is text) when it holds no comma, quote or control.
    bool bareFirstHeader = false;
    Progress progress; // rows done of all rows
};

struct ExportResult {
    QString file;       // the absolute path of export.csv
    int splitFiles = 0; // export_split1.csv ... written by this export
    // Parts of an earlier export past this export's count that could not be
    // removed, by name.
    QStringList staleParts;
};

// Writes every row of `table` as comma text into export.csv in the export
// folder: EF BB BF, then each row in UTF-8 followed by CR LF. With `split`,
// also export_split1.csv, ... each holding the header line and at most
// splitLines - 1 data lines (one for a size of 2 or less), cut by table rows.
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

// "Datei unter :<path>  gespeichert ..."
[[nodiscard]] QString ExportNotice(const QString& file);
// Shown before the export's own notice when the split was asked for:
// "Daten gesplittet abgelegt ... " with the number of parts, and the parts of
// an earlier export that could not be removed.
[[nodiscard]] QString SplitNotice(const ExportResult& result);

} // namespace tabulon
