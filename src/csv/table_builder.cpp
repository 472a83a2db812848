#include "csv/table_builder.h"

#include "csv/header_numbers.h"
#include "model/error.h"

#include <QDir>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

Error TooManyColumnsError(const QString& name)
{
    return Error(
        u"Datei %1 hat mehr als %2 Spalten; so breite Tabellen kann der Tabulonconverter nicht laden."_s
            .arg(QDir::toNativeSeparators(name))
            .arg(kMaxColumns));
}

void TableBuilder::AddRecord(const RecordFields& fields)
{
    if (fields.size() > static_cast<std::size_t>(kMaxColumns)) {
        throw TooManyColumnsError(m_name);
    }
    const int count = static_cast<int>(fields.size());
    if (m_rows >= m_table.RowCount()) {
        m_table.SetRowCount(std::max(m_table.RowCount() * 2, 1024));
    }
    if (m_rows == 0) {
        // The header cells are numbered as they are stored, so that no
        // block is written twice.
        m_columnCount = count;
        m_table.SetColCount(count);
        for (int c = 0; c < count; ++c) {
            NumberHeader(m_convert(fields[static_cast<std::size_t>(c)]), c, m_header);
            m_table.SetCellUtf8(c, 0, m_header);
        }
        m_rows = 1;
        return;
    }
    // Columns that only a data row opens get their number in the header.
    for (int c = m_table.ColCount(); c < count; ++c) {
        m_table.AppendColumn();
        NumberHeader({}, c, m_header);
        m_table.SetCellUtf8(c, 0, m_header);
    }
    for (int c = 0; c < count; ++c) {
        m_table.SetCellUtf8(c, m_rows, m_convert(fields[static_cast<std::size_t>(c)]));
    }
    ++m_rows;
}

ImportResult TableBuilder::Finish(char separator)
{
    if (m_rows == 0) {
        NumberHeader({}, 0, m_header); // an empty file: one empty header cell
        m_table.SetCellUtf8(0, 0, m_header);
    }
    m_table.SetRowCount(std::max(m_rows, 1));
    m_table.Squeeze();
    return {std::move(m_table), separator, std::max(m_columnCount, 1)};
}

} // namespace tabulon
