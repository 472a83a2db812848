#pragma once

#include "csv/comma_text.h"
#include "model/error.h"
#include "model/integer_text.h"
#include "model/progress.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class FolderCommit;
class Grid;
class PendingFile;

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

// Rows of a table as an export writes them: the comma text of the rows
// `first` on, each followed by CR LF.
struct LineBlock {
    int first = 0;
    RowText text;
    std::vector<std::size_t> ends; // where each line starts; the last entry the end
    // What the caller's work beside the formatting (FormatExportRows's
    // `beside`) left for the block's lines.
    std::vector<std::uint64_t> marks;
    [[nodiscard]] int Count() const noexcept { return static_cast<int>(ends.size()) - 1; }
    [[nodiscard]] std::string_view Line(int i) const noexcept
    {
        const auto at = static_cast<std::size_t>(i);
        return text.View().substr(ends[at], ends[at + 1] - ends[at]);
    }
};

// Formats every row of `table` as the export writes it, in blocks on other
// threads, and hands the blocks in order to `take` on the calling thread;
// `progress` hears of the rows done after each block. With
// `bareFirstHeader` the first header goes without the quotes its spaces
// would get (see ExportOptions). `beside`, when given, works on each block
// on its formatting thread before `take` gets it (it may fill `marks`).
// False when cancelled; what `take` throws ends it.
bool FormatExportRows(const Grid& table, bool bareFirstHeader, const Progress& progress,
                      const std::function<void(const LineBlock&)>& take,
                      const std::function<void(LineBlock&)>& beside = {});

// One file of an export: "<base>.csv" in the export folder and, with a
// split, its parts "<base>_split1.csv", ... each holding the header line and
// at most splitLines - 1 data lines (one for a size of 2 or less). Every
// file goes under a temporary name until it is committed.
class ExportFile {
public:
    ExportFile(const QString& folder, const QString& base, bool split, SplitLines splitLines);
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;
    ~ExportFile();

    // The lines, each ending in CR LF: the header first, then the data.
    void WriteHeader(std::string_view line);
    void WriteRow(std::string_view line);
    // The data lines `from` to `to` - 1 of `block`.
    void WriteRows(const LineBlock& block, int from, int to);
    // Every line of `block`: the header when the block starts the table.
    void WriteBlock(const LineBlock& block);
    // Completes the file (and its last part); throws when it cannot.
    void Finish();
    // Throws now when CommitFile would (PendingFile::CheckTarget).
    void CheckTarget() const;
    // Moves the file into place; throws when it cannot.
    void CommitFile();
    // Then the parts that were written; throws the split's failure (the size
    // no number, a part that could not be written) after moving those
    // written before it.
    void CommitParts();

    [[nodiscard]] QString Path() const;
    [[nodiscard]] int DataRows() const noexcept { return m_dataRows; }
    [[nodiscard]] int Parts() const noexcept;
    // Parts of an earlier export past this export's count that could not be
    // removed, by name.
    [[nodiscard]] const QStringList& StaleParts() const noexcept { return m_staleParts; }
    // Removes earlier parts past this export's count (when split).
    void RemoveStaleParts();
    // Instead of the commits above: hands the file and its parts to `commit`,
    // with the earlier parts past this export's count to remove. Answers
    // the split's failure (the size no number, a part that could not be
    // written): the parts before it are handed over all the same.
    [[nodiscard]] std::optional<Error> Stage(FolderCommit& commit);

private:
    class SplitParts;
    QString m_folder;
    QString m_base;
    bool m_split;
    SplitLines m_splitLines;
    std::unique_ptr<PendingFile> m_file;
    std::unique_ptr<SplitParts> m_parts;
    int m_dataRows = 0;
    QStringList m_staleParts;
};

// The N of the part "<base>_split<N>.csv"; 0 for any other name.
[[nodiscard]] int SplitPartNumber(QStringView name, QStringView base);

// "Datei unter :<path>  gespeichert ..."
[[nodiscard]] QString ExportNotice(const QString& file);
// Shown before the export's own notice when the split was asked for:
// "Daten gesplittet abgelegt ... " with the number of parts, and the parts of
// an earlier export that could not be removed.
[[nodiscard]] QString SplitNotice(const ExportResult& result);

} // namespace tabulon
