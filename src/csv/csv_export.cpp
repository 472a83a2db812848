#include "csv/csv_export.h"

#include "csv/comma_text.h"
#include "csv/folder_commit.h"
#include "csv/pending_file.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/parallel.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kRowsPerBlock = 2048;

// `rows` is a block written before, so that its buffers are used again
// rather than fresh memory taken for each block. With `bareFirstHeader` the
// first header goes without the quotes its spaces would get: WooCommerce's
// importer reads it right after the byte-order mark, where a quote is text.
LineBlock FormatRows(const Grid& table, int first, int end, LineBlock rows, bool bareFirstHeader)
{
    rows.first = first;
    rows.text.clear();
    rows.ends.clear();
    rows.ends.push_back(0);
    FormatCommaRows(table, first, end, rows.text, &rows.ends);
    const std::string_view header = table.CellUtf8(0, 0);
    if (bareFirstHeader && first == 0 && !header.empty() && rows.text.View().front() == '"' &&
        std::ranges::none_of(header, [](char ch) {
            return ch == '"' || ch == ',' || static_cast<unsigned char>(ch) < 0x20;
        })) {
        rows.text.Erase(header.size() + 1, 1);
        rows.text.Erase(0, 1);
        for (std::size_t i = 1; i < rows.ends.size(); ++i) {
            rows.ends[i] -= 2;
        }
    }
    return rows;
}

// Removes the files <base>_split<N>.csv of `folder` with N above `count`;
// answers those that could not be removed.
QStringList RemovePartsPast(const QString& folder, QStringView base, int count)
{
    QDir dir(folder);
    QStringList stale;
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (SplitPartNumber(name, base) > count && !dir.remove(name)) {
            stale += name;
        }
    }
    return stale;
}

QString FileName(const QString& base)
{
    return base + u".csv"_s;
}

} // namespace

bool FormatExportRows(const Grid& table, bool bareFirstHeader, const Progress& progress,
                      const std::function<void(const LineBlock&)>& take,
                      const std::function<void(LineBlock&)>& beside)
{
    const int rows = table.RowCount();
    const int blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;
    // Rows are formatted in blocks by threads that stay for the whole
    // export, while this one takes the blocks in order. A block goes into
    // the slot of its number: the formatters run at most a slot count ahead
    // of the taking, and each slot's buffers serve block after block rather
    // than fresh memory for each. 16 slots (some 26 MB): the taking goes in
    // bursts, and with two per core the formatters on 2 cores often waited
    // for it (the 1 GB feed's export 1.20 s against 1.12 s); on many cores
    // the taking is the slowest, and more slots only took memory. A freed
    // slot wakes one formatter: waking them all had them queue for the lock
    // before the taking thread, which on 15 cores halved the export's speed.
    constexpr int slotCount = 16;
    const int formatters = blocks < 2 ? 1 : std::min(CoreCount(), blocks);
    struct Slot {
        LineBlock block;
        bool ready = false;
    };
    std::vector<Slot> slots(static_cast<std::size_t>(slotCount));
    std::mutex mutex;
    std::condition_variable formatted; // a block became ready
    std::condition_variable taken;     // a slot became free
    int next = 0;                      // the next block to format
    int taking = 0;                    // the next block to take
    bool stop = false;
    std::exception_ptr failure;

    const auto format = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            taken.wait(lock, [&] { return stop || next >= blocks || next < taking + slotCount; });
            if (stop || next >= blocks) {
                return;
            }
            const int b = next++;
            Slot& slot = slots[static_cast<std::size_t>(b % slotCount)];
            lock.unlock();
            try {
                const int first = b * kRowsPerBlock;
                slot.block = FormatRows(table, first, std::min(rows, first + kRowsPerBlock),
                                        std::move(slot.block), bareFirstHeader);
                if (beside) {
                    beside(slot.block);
                }
            } catch (...) {
                lock.lock();
                if (!failure) {
                    failure = std::current_exception();
                }
                stop = true;
                formatted.notify_all();
                taken.notify_all();
                return;
            }
            lock.lock();
            slot.ready = true;
            formatted.notify_one();
        }
    };
    std::vector<std::thread> threads;
    // The formatters are stopped and waited for however this ends, so that
    // none outlives the table it reads.
    const auto finish = qScopeGuard([&] {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        taken.notify_all();
        for (std::thread& thread : threads) {
            thread.join();
        }
    });
    for (int t = 0; t < formatters; ++t) {
        threads.emplace_back(format);
    }
    for (int b = 0; b < blocks; ++b) {
        Slot& slot = slots[static_cast<std::size_t>(b % slotCount)];
        {
            std::unique_lock lock(mutex);
            formatted.wait(lock, [&] { return slot.ready || failure; });
            if (failure) {
                std::rethrow_exception(failure);
            }
        }
        take(slot.block);
        const int done = slot.block.first + slot.block.Count();
        {
            const std::lock_guard lock(mutex);
            slot.ready = false;
            ++taking;
        }
        taken.notify_one();
        if (progress && done < rows && !progress(done, rows)) {
            return false;
        }
    }
    return !progress || progress(rows, rows);
}

// The parts of a split export file. A failure stops the parts only: the
// file goes on and the failure is raised once it is in place.
class ExportFile::SplitParts {
public:
    SplitParts(QString folder, QString base, const SplitLines& lines)
        : m_folder(std::move(folder)), m_base(std::move(base))
    {
        // The size is read only when there is a data row to split.
        const std::optional<int> size = lines.lines;
        m_perFile = size && *size > 2 ? *size - 1 : 1;
        if (!size) {
            m_failure = NotAnIntegerError(lines.text);
        }
    }

    void SetHeader(std::string_view line) { m_header = line; }

    void AddDataRow(std::string_view line)
    {
        if (m_failure) {
            return;
        }
        try {
            if (!m_current) {
                const QString name = u"%1_split%2.csv"_s.arg(m_base).arg(m_done.size() + 1);
                m_current = std::make_unique<PendingFile>(QDir(m_folder).filePath(name));
                m_current->Write(kByteOrderMark);
                m_current->Write(m_header);
                m_rowsInFile = 0;
            }
            m_current->Write(line);
            ++m_rowsInFile;
            if (m_rowsInFile == m_perFile) {
                FinishCurrent();
            }
        } catch (const Error& e) {
            m_failure = e;
            m_current.reset();
        }
    }

    void Finish()
    {
        if (m_current && !m_failure) {
            try {
                FinishCurrent();
            } catch (const Error& e) {
                m_failure = e;
                m_current.reset();
            }
        }
    }

    // Moves the finished files into place, then raises a failure of the split.
    void Commit()
    {
        for (const auto& file : m_done) {
            file->Commit();
        }
        if (m_failure) {
            throw *m_failure;
        }
    }

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(m_done.size()); }

    std::optional<Error> Stage(FolderCommit& commit)
    {
        for (const auto& file : m_done) {
            commit.Put(file->Release(), QFileInfo(file->Target()).fileName());
        }
        return m_failure;
    }

private:
    void FinishCurrent()
    {
        m_current->Finish();
        m_done.push_back(std::move(m_current));
    }

    QString m_folder;
    QString m_base;
    int m_perFile = 1;
    std::string m_header;
    std::unique_ptr<PendingFile> m_current;
    int m_rowsInFile = 0;
    std::vector<std::unique_ptr<PendingFile>> m_done;
    std::optional<Error> m_failure;
};

ExportFile::ExportFile(const QString& folder, const QString& base, bool split,
                       SplitLines splitLines)
    : m_folder(folder), m_base(base), m_split(split), m_splitLines(std::move(splitLines))
{
    QDir().mkpath(folder);
    m_file = std::make_unique<PendingFile>(QDir(folder).filePath(FileName(base)));
    m_file->Write(kByteOrderMark);
}

ExportFile::~ExportFile() = default;

void ExportFile::WriteHeader(std::string_view line)
{
    m_file->Write(line);
    if (m_split) {
        m_parts = std::make_unique<SplitParts>(m_folder, m_base, m_splitLines);
        m_parts->SetHeader(line);
    }
}

void ExportFile::WriteRow(std::string_view line)
{
    m_file->Write(line);
    ++m_dataRows;
    if (m_parts) {
        m_parts->AddDataRow(line);
    }
}

void ExportFile::WriteRows(const LineBlock& block, int from, int to)
{
    if (from >= to) {
        return;
    }
    const auto begin = block.ends[static_cast<std::size_t>(from)];
    m_file->Write(
        block.text.View().substr(begin, block.ends[static_cast<std::size_t>(to)] - begin));
    m_dataRows += to - from;
    if (m_parts) {
        for (int i = from; i < to; ++i) {
            m_parts->AddDataRow(block.Line(i));
        }
    }
}

void ExportFile::WriteBlock(const LineBlock& block)
{
    int from = 0;
    if (block.first == 0) {
        WriteHeader(block.Line(0));
        from = 1;
    }
    WriteRows(block, from, block.Count());
}

void ExportFile::Finish()
{
    m_file->Finish();
    if (m_parts) {
        m_parts->Finish();
    }
}

void ExportFile::CheckTarget() const
{
    m_file->CheckTarget();
}

void ExportFile::CommitFile()
{
    m_file->Commit();
}

void ExportFile::CommitParts()
{
    if (m_parts && m_dataRows > 0) {
        m_parts->Commit();
    }
}

std::optional<Error> ExportFile::Stage(FolderCommit& commit)
{
    commit.Put(m_file->Release(), QFileInfo(m_file->Target()).fileName());
    std::optional<Error> failure;
    if (m_parts && m_dataRows > 0) {
        failure = m_parts->Stage(commit);
    }
    if (m_split) {
        for (const QString& name : QDir(m_folder).entryList(QDir::Files)) {
            if (SplitPartNumber(name, m_base) > Parts()) {
                commit.Remove(name);
            }
        }
    }
    return failure;
}

void ExportFile::RemoveStaleParts()
{
    if (m_split) {
        m_staleParts = RemovePartsPast(m_folder, m_base, Parts());
    }
}

QString ExportFile::Path() const
{
    return QFileInfo(m_file->Target()).absoluteFilePath();
}

int ExportFile::Parts() const noexcept
{
    return m_parts ? m_parts->Count() : 0;
}

// The N of a part's name "<base>_split<N>.csv" (from 1, no leading zero);
// 0 for any other name. Read by hand: the export runs on a thread of its
// own, and Qt's regular expressions (also behind QDir's name filters) keep
// per-thread state there that crashes when a plain thread ends on Windows.
int SplitPartNumber(QStringView name, QStringView base)
{
    constexpr QStringView kSplit = u"_split";
    constexpr QStringView kSuffix = u".csv";
    if (!name.startsWith(base) || !name.mid(base.size()).startsWith(kSplit) ||
        !name.endsWith(kSuffix)) {
        return 0;
    }
    const qsizetype prefix = base.size() + kSplit.size();
    const QStringView digits = name.mid(prefix, name.size() - prefix - kSuffix.size());
    if (digits.isEmpty() || digits.size() > 9 || digits.front() == u'0' ||
        !std::ranges::all_of(digits, [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
        return 0;
    }
    return digits.toInt();
}

namespace {

std::optional<ExportResult> WriteTable(const Grid& table, const ExportOptions& options,
                                       const Progress& progress)
{
    ExportFile file(options.folder, u"export"_s, options.split, options.splitLines);
    const bool finished =
        FormatExportRows(table, options.bareFirstHeader, progress,
                         [&file](const LineBlock& block) { file.WriteBlock(block); });
    if (!finished) {
        return std::nullopt;
    }
    file.Finish();
    ExportResult result;
    result.file = file.Path(); // the notice names it whole
    file.CommitFile();
    file.CommitParts();
    result.splitFiles = file.Parts();
    file.RemoveStaleParts();
    result.staleParts = file.StaleParts();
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
