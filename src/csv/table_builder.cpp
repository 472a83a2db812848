/*
 * Builds a table from records handed over one at a time and gathers warnings about suspicious
 * quotes and bytes on the way. The first record sets the header and its width; later ones fill the
 * rows below and may widen the table. m_rows is both the count of stored records and the index of
 * the next row, so a quote check must directly follow the storing of its record. Finishing trims
 * the table and moves it out together with the warnings, which ends the builder's use.
 */
#include "csv/table_builder.h"

#include "csv/header_numbers.h"
#include "model/encodings.h"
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

Error NulBytesError(const QString& name)
{
    return Error(u"Datei %1 ist keine Textdatei (sie enthält Nullbytes): weder eine CSV-Datei noch "
                 "eine Arbeitsmappe oder ein Archiv, das der Tabulonconverter kennt. Bitte in dem "
                 "Programm, das sie gemacht hat, als \"CSV UTF-8\" oder als .xlsx speichern."_s.arg(
                     QDir::toNativeSeparators(name)));
}

void TableBuilder::AddRecord(const RecordFields& fields)
{
    // Checked before anything is stored, so a refused record leaves the table as it was; exactly
    // 65536 fields still pass.
    if (fields.size() > static_cast<std::size_t>(kMaxColumns)) {
        throw TooManyColumnsError(m_name);
    }
    const int count = static_cast<int>(fields.size());
    // Rows grow by doubling, so that growth stays rare: the table starts with 1 row, the second
    // record makes it 1024, the 1025th makes it 2048. Finish cuts off the spare ones.
    if (m_rows >= m_table.RowCount()) {
        m_table.SetRowCount(std::max(m_table.RowCount() * 2, 1024));
    }
    if (m_rows == 0) {
        // The header cells are numbered as they are stored, so that no
        // block is written twice.
        m_columnCount = count;
        m_table.SetColCount(count);
        for (int c = 0; c < count; ++c) {
            if (!m_allClean && m_encoding == Encoding::Utf8) {
                m_byteWarnings.Look(0, static_cast<std::size_t>(c),
                                    fields[static_cast<std::size_t>(c)]);
            }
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
    // A record shorter than the table writes only its own cells; an empty one just takes up a row.
    for (int c = 0; c < count; ++c) {
        if (!m_allClean && m_encoding == Encoding::Utf8) {
            m_byteWarnings.Look(m_rows, static_cast<std::size_t>(c),
                                fields[static_cast<std::size_t>(c)]);
        }
        m_table.SetCellUtf8(c, m_rows, m_convert(fields[static_cast<std::size_t>(c)]));
    }
    ++m_rows;
}

namespace {

// The warnings of one load told one by one; the rest are counted.
constexpr int kQuoteWarnings = 5;

} // namespace

void QuoteWarnings::Tell(int row, std::size_t column, QString text)
{
    if (m_warnings.size() < static_cast<std::size_t>(kQuoteWarnings)) {
        m_warnings.push_back(
            {row, static_cast<int>(column), std::move(text) + u" Bitte die Datei prüfen."_s});
    } else {
        ++m_more;
    }
}

void QuoteWarnings::Check(int row, const std::vector<std::size_t>& broken, std::ptrdiff_t unclosed,
                          const RecordFields& fields, char separator, int columnCount)
{
    for (const std::size_t f : broken) {
        const std::string_view field = fields[f];
        // The lines of the field after its first, CR LF, CR and LF alike.
        int lines = 0;
        int records = 0;
        int separators = 0;
        for (std::size_t i = 0; i < field.size(); ++i) {
            const char ch = field[i];
            if (ch == '\r' || ch == '\n') {
                // CR LF is one line break; counted as two it would shift the line numbers told.
                if (ch == '\r' && i + 1 < field.size() && field[i + 1] == '\n') {
                    ++i;
                }
                // The field's first line is left out (lines is still 0), as it belongs to the
                // record that opened the quote.
                records += lines > 0 && separators >= columnCount - 1 ? 1 : 0;
                ++lines;
                separators = 0;
            } else if (ch == separator) {
                ++separators;
            }
        }
        // The last line has no break after it, so it is judged here.
        records += lines > 0 && separators >= columnCount - 1 ? 1 : 0;
        // With a single column the threshold would be 0 separators, and every further line would
        // pass for a record.
        if (records == 0 || columnCount < 2) {
            continue; // a text of several lines, as descriptions are
        }
        QString inside;
        if (lines == 1) {
            inside = u"der Anfang der Zeile %1 steht in dieser Zelle."_s.arg(row + 1);
        } else if (lines == 2) {
            inside = u"die Zeile %1 steht in dieser Zelle."_s.arg(row + 1);
        } else {
            inside =
                u"die Zeilen %1 bis %2 stehen in dieser Zelle."_s.arg(row + 1).arg(row + lines - 1);
        }
        Tell(row, f,
             u"das Anführungszeichen wird erst in Zeile %1 geschlossen; %2"_s.arg(row + lines)
                 .arg(inside));
    }
    if (unclosed >= 0) {
        Tell(row, static_cast<std::size_t>(unclosed),
             u"das Anführungszeichen wird bis zum Ende der Datei nicht geschlossen; die Zelle "
             "endet mit ihrer Zeile."_s);
    }
}

void ByteWarnings::Tell(int row, std::size_t column, unsigned char byte)
{
    // The same limit as for quotes, but counted separately, so that many of one kind do not crowd
    // out the other.
    if (m_warnings.size() < static_cast<std::size_t>(kQuoteWarnings)) {
        m_warnings.push_back(
            {row, static_cast<int>(column),
             u"das Byte 0x%1 ist kein UTF-8; gelesen als Windows-1252: \u201E%2\u201C. Bitte "
             "die Zelle prüfen."_s.arg(QString::number(byte, 16).toUpper().rightJustified(2, u'0'),
                                       QChar(Windows1252ToUnicode(byte)))});
    } else {
        ++m_more;
    }
}

void ByteWarnings::MoveInto(ImportResult& result)
{
    result.byteWarnings = std::move(m_warnings);
    if (!result.byteWarnings.empty()) {
        // The last warning kept carries the number of those not told. With an empty list nothing
        // is lost, since counting starts only once the list is full.
        result.byteWarnings.back().more = m_more;
    }
}

void QuoteWarnings::MoveInto(ImportResult& result)
{
    result.quoteWarnings = std::move(m_warnings);
    if (!result.quoteWarnings.empty()) {
        result.quoteWarnings.back().more = m_more;
    }
}

void TableBuilder::CheckQuotes(const RecordParser& parser, const RecordFields& fields)
{
    if (QuoteWarnings::AnyToCheck(parser.BrokenFields(), parser.UnclosedField())) {
        // The record AddRecord just stored.
        m_quoteWarnings.Check(m_rows - 1, parser.BrokenFields(), parser.UnclosedField(), fields,
                              parser.Separator(), m_columnCount);
    }
}

ImportResult TableBuilder::Finish(char separator)
{
    if (m_rows == 0) {
        NumberHeader({}, 0, m_header); // an empty file: one empty header cell
        m_table.SetCellUtf8(0, 0, m_header);
    }
    // At least the header row stays, even for an empty file.
    m_table.SetRowCount(std::max(m_rows, 1));
    m_table.Squeeze();
    ImportResult result{std::move(m_table), separator, std::max(m_columnCount, 1)};
    m_quoteWarnings.MoveInto(result);
    m_byteWarnings.MoveInto(result);
    return result;
}

} // namespace tabulon
