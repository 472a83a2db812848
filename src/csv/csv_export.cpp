#include "csv/csv_export.h"

#include "csv/comma_text.h"
#include "csv/pending_file.h"
#include "model/error.h"
#include "model/grid.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kRowsPerBlock = 2048;
constexpr int kBlocksAhead = 3;

// The comma text of a run of rows, each followed by CR LF; ends[i] is where
// row first + i starts, the last entry the end of the text.
struct FormattedRows {
    int first = 0;
    std::string text;
    std::vector<std::size_t> ends;
};

// `rows` is a block written before, so that its buffers are used again
// rather than fresh memory taken for each block. With `bareFirstHeader` the
// first header goes without the quotes its spaces would get: WooCommerce's
// importer reads it right after the byte-order mark, where a quote is text.
FormattedRows FormatRows(const Grid& table, int first, int end, FormattedRows rows,
                         bool bareFirstHeader)
{
    rows.first = first;
    rows.text.clear();
    rows.ends.clear();
    rows.ends.push_back(0);
    FormatCommaRows(table, first, end, rows.text, &rows.ends);
    const std::string_view header = table.CellUtf8(0, 0);
    if (bareFirstHeader && first == 0 && !header.empty() && rows.text.front() == '"' &&
        std::ranges::none_of(header, [](char ch) {
            return ch == '"' || ch == ',' || static_cast<unsigned char>(ch) < 0x20;
        })) {
        rows.text.erase(header.size() + 1, 1);
        rows.text.erase(0, 1);
        for (std::size_t i = 1; i < rows.ends.size(); ++i) {
            rows.ends[i] -= 2;
        }
    }
    return rows;
}

// Writes the split files next to export.csv. A failure stops the split only:
// the export goes on and the failure is raised once export.csv is in place.
class SplitWriter {
public:
    SplitWriter(QString folder, int dataRowsPerFile)
        : m_folder(std::move(folder)), m_perFile(dataRowsPerFile)
    {
    }

    void SetHeader(std::string_view line) { m_header = line; }

    void AddDataRow(std::string_view line, bool last)
    {
        if (m_failure) {
            return;
        }
        try {
            if (!m_current) {
                const QString name = u"export_split%1.csv"_s.arg(m_done.size() + 1);
                m_current = std::make_unique<PendingFile>(QDir(m_folder).filePath(name));
                m_current->Write(kByteOrderMark);
                m_current->Write(m_header);
                m_rowsInFile = 0;
            }
            m_current->Write(line);
            ++m_rowsInFile;
            if (m_rowsInFile == m_perFile || last) {
                m_current->Finish();
                m_done.push_back(std::move(m_current));
            }
        } catch (const Error& e) {
            m_failure = e;
            m_current.reset();
        }
    }

    void Fail(const Error& e) { m_failure = e; }

    // Moves the finished files into place, then raises a failure of the split.
    int Commit()
    {
        for (const auto& file : m_done) {
            file->Commit();
        }
        if (m_failure) {
            throw *m_failure;
        }
        return static_cast<int>(m_done.size());
    }

private:
    QString m_folder;
    int m_perFile;
    std::string m_header;
    std::unique_ptr<PendingFile> m_current;
    int m_rowsInFile = 0;
    std::vector<std::unique_ptr<PendingFile>> m_done;
    std::optional<Error> m_failure;
};

// The N of a part's name "export_split<N>.csv" (from 1, no leading zero);
// 0 for any other name. Read by hand: the export runs on a thread of its
// own, and Qt's regular expressions (also behind QDir's name filters) keep
// per-thread state there that crashes when a plain thread ends on Windows.
int PartNumber(QStringView name)
{
    constexpr QStringView kPrefix = u"export_split";
    constexpr QStringView kSuffix = u".csv";
    if (!name.startsWith(kPrefix) || !name.endsWith(kSuffix)) {
        return 0;
    }
    const QStringView digits =
        name.mid(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (digits.isEmpty() || digits.size() > 9 || digits.front() == u'0' ||
        !std::ranges::all_of(digits, [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
        return 0;
    }
    return digits.toInt();
}

// Removes the files export_split<N>.csv of `folder` with N above `count`;
// answers those that could not be removed.
QStringList RemovePartsPast(const QString& folder, int count)
{
    QDir dir(folder);
    QStringList stale;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (PartNumber(name) > count && !dir.remove(name)) {
            stale += name;
        }
    }
    return stale;
}

std::optional<ExportResult> WriteTable(const Grid& table, const ExportOptions& options,
                                       const Progress& progress)
{
    QDir().mkpath(options.folder);
    const QString target = QDir(options.folder).filePath(u"export.csv"_s);
    const int rows = table.RowCount();

    // The split size is read only when there is a data row to split.
    std::optional<SplitWriter> split;
    if (options.split && rows > 1) {
        const std::optional<int> size = options.splitLines.lines;
        split.emplace(options.folder, size && *size > 2 ? *size - 1 : 1);
        if (!size) {
            split->Fail(NotAnIntegerError(options.splitLines.text));
        }
    }

    PendingFile file(target);
    file.Write(kByteOrderMark);
    const bool bare = options.bareFirstHeader;
    // Rows are formatted in blocks on other threads while this one writes
    // the blocks before them, in order. The futures wait for their threads
    // when they go, so no thread outlives the table it reads.
    std::deque<std::future<FormattedRows>> pending;
    int nextBlock = 0;
    const auto startNext = [&](FormattedRows written) {
        const int first = nextBlock * kRowsPerBlock;
        if (first < rows) {
            const int end = std::min(rows, first + kRowsPerBlock);
            pending.push_back(
                std::async(std::launch::async,
                           [&table, first, end, bare, reuse = std::move(written)]() mutable {
                               return FormatRows(table, first, end, std::move(reuse), bare);
                           }));
            ++nextBlock;
        }
    };
    for (int i = 0; i < kBlocksAhead; ++i) {
        startNext({});
    }
    while (!pending.empty()) {
        FormattedRows block = pending.front().get();
        pending.pop_front();
        file.Write(block.text);
        if (split) {
            for (std::size_t i = 0; i + 1 < block.ends.size(); ++i) {
                const std::string_view line =
                    std::string_view(block.text)
                        .substr(block.ends[i], block.ends[i + 1] - block.ends[i]);
                const int r = block.first + static_cast<int>(i);
                if (r == 0) {
                    split->SetHeader(line);
                } else {
                    split->AddDataRow(line, r == rows - 1);
                }
            }
        }
        const int done = block.first + static_cast<int>(block.ends.size()) - 1;
        startNext(std::move(block));
        if (progress && done < rows && !progress(done, rows)) {
            return std::nullopt;
        }
    }
    file.Finish();
    if (progress && !progress(rows, rows)) {
        return std::nullopt;
    }
    file.Commit();

    ExportResult result;
    result.file = QFileInfo(target).absoluteFilePath(); // the notice names it whole
    if (split) {
        result.splitFiles = split->Commit();
    }
    if (options.split) {
        result.staleParts = RemovePartsPast(options.folder, result.splitFiles);
    }
    return result;
}

} // namespace

std::optional<ExportResult> ExportTable(const Grid& table, const ExportOptions& options)
{
    return WriteTable(table, options, options.progress);
}

QString ExportNotice(const QString& file)
{
    return u"Datei unter :"_s + QDir::toNativeSeparators(file) + u"  gespeichert ..."_s;
}

QString SplitNotice(const ExportResult& result)
{
    QString notice = u"Daten gesplittet abgelegt ... "_s +
                     (result.splitFiles == 1 ? u"1 Teil"_s : u"%1 Teile"_s.arg(result.splitFiles));
    if (!result.staleParts.isEmpty()) {
        notice +=
            u"; nicht entfernt (von einem früheren Export): "_s + result.staleParts.join(u", "_s);
    }
    return notice;
}

} // namespace tabulon
