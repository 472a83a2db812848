#pragma once

#include "csv/csv_import.h"
#include "csv/packed_file.h"
#include "csv/sheet_cells.h"
#include "csv/table_builder.h"
#include "model/error.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the readers of Excel and OpenDocument workbooks share besides their
// XML reading (sheet_xml.h): the parts of the archive, their errors, and the
// rows of a sheet on their way into a table. For those readers only.
namespace tabulon::workbook {

// The entry `path` of the archive; throws "beschädigt" when it has none.
[[nodiscard]] const ZipEntry& EntryOf(ZipArchive& archive, const QString& path);

// XML that is broken or cut short in part `part`: a damaged file. (What the
// XML reader says about it is English and no help to the user.)
[[nodiscard]] Error BrokenXmlError(const QString& archive, const QString& part);

// A sheet of more cells than `maxCells`: nothing is loaded.
[[nodiscard]] Error TooBigSheetError(const QString& name, const QString& sheet, qint64 rows,
                                     qint64 columns, std::uint64_t maxCells);

// The rows of a sheet on their way into a table. Cells come row by row, in
// ascending columns, only those that hold something; empty rows wait until
// a row with content follows them, so the table ends at the last cell used.
class SheetRows {
public:
    SheetRows(const QString& name, const QString& sheet, std::uint64_t maxCells)
        : m_name(name), m_sheet(sheet), m_maxCells(maxCells), m_builder(Encoding::Utf8, m_name)
    {
        m_builder.SetAllClean(true);
    }

    // A cell of the current row: nothing happens for an empty text. The
    // text is not copied: it stays where it is until EndRow.
    void Cell(qint64 column, std::string_view text)
    {
        if (text.empty()) {
            return;
        }
        if (column >= kMaxColumns) {
            throw TooManyColumnsError(m_name);
        }
        const auto c = static_cast<std::size_t>(column);
        if (m_cells.size() <= c) {
            m_cells.resize(c + 1);
        }
        m_cells[c] = text;
        m_used = std::max(m_used, c + 1);
    }

    // Ends the current row, which stands `repeat` times.
    void EndRow(qint64 repeat = 1)
    {
        repeat = std::clamp<qint64>(repeat, 1, kFar);
        if (m_used == 0) {
            // Empty rows above the header are no part of the table.
            if (m_rows > 0) {
                m_pendingEmpty = std::min(m_pendingEmpty + repeat, kFar);
            }
            return;
        }
        const qint64 rows = m_rows + m_pendingEmpty + repeat;
        const auto width = static_cast<qint64>(std::max(m_width, m_used));
        if (rows > static_cast<qint64>(m_maxCells / static_cast<std::uint64_t>(width))) {
            throw TooBigSheetError(m_name, m_sheet, rows, width, m_maxCells);
        }
        for (; m_pendingEmpty > 0; --m_pendingEmpty) {
            m_builder.AddRecord({});
        }
        m_fields.assign(m_cells.begin(), m_cells.begin() + static_cast<std::ptrdiff_t>(m_used));
        for (qint64 k = 0; k < repeat; ++k) {
            m_builder.AddRecord(m_fields);
        }
        for (std::size_t c = 0; c < m_used; ++c) {
            m_cells[c] = {};
        }
        m_rows = rows;
        m_width = std::max(m_width, m_used);
        m_used = 0;
    }

    // Rows that the file leaves out, which are empty.
    void SkipRows(qint64 count)
    {
        if (m_rows > 0 && count > 0) {
            m_pendingEmpty = std::min(m_pendingEmpty + std::min(count, kFar), kFar);
        }
    }

    [[nodiscard]] const QString& Name() const noexcept { return m_name; }

    ImportResult Finish(char separator) { return m_builder.Finish(separator); }

private:
    // More rows than any sheet can have: counts of rows stop here, so that
    // no sum of them overflows whatever a file claims.
    static constexpr qint64 kFar = qint64{1} << 40;

    const QString m_name;
    const QString m_sheet;
    const std::uint64_t m_maxCells;
    TableBuilder m_builder;
    std::vector<std::string_view> m_cells; // of the current row
    RecordFields m_fields;
    std::size_t m_used = 0;  // the current row's cells end here
    std::size_t m_width = 0; // the widest row so far
    qint64 m_rows = 0;       // rows added to the table
    qint64 m_pendingEmpty = 0;
};

// Tells the progress of `done` bytes of `total`; false when cancelled.
[[nodiscard]] bool AskProgress(const ImportOptions& options, std::uint64_t done,
                               std::uint64_t total);

} // namespace tabulon::workbook
