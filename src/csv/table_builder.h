#pragma once

#include "csv/csv_import.h"
#include "csv/field_converter.h"
#include "csv/record_parser.h"
#include "model/error.h"
#include "model/grid.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace tabulon {

// Wider than any product list, and still light to hold: a file with more
// columns is refused rather than eat the memory of the machine.
inline constexpr int kMaxColumns = 65536;
// What a file with more columns than that gives.
[[nodiscard]] Error TooManyColumnsError(const QString& name);
// What a file with NUL bytes (and no UTF-16) gives.
[[nodiscard]] Error NulBytesError(const QString& name);

// The warnings of a load about quotes: a quoted field whose line breaks hold
// lines that read as whole records (as many separators as the header has
// columns less one), and a quote never closed. The first few are told, the
// rest counted.
class QuoteWarnings {
public:
    // Of the record stored in table row `row`: its quoted fields that hold a
    // line break (`broken`, indices into `fields`) and the field whose quote
    // was never closed (-1: none). `columnCount` is the header's.
    void Check(int row, const std::vector<std::size_t>& broken, std::ptrdiff_t unclosed,
               const RecordFields& fields, char separator, int columnCount);
    // Which of the record's fields Check looks at: none most of the time.
    [[nodiscard]] static bool AnyToCheck(const std::vector<std::size_t>& broken,
                                         std::ptrdiff_t unclosed) noexcept
    {
        return !broken.empty() || unclosed >= 0;
    }
    void MoveInto(ImportResult& result);

private:
    void Tell(int row, std::size_t column, QString text);

    std::vector<ImportResult::QuoteWarning> m_warnings;
    qint64 m_more = 0;
};

// The cells whose bytes were no UTF-8, each read as the Windows-1252 letter
// it is: the first few by row and column, the rest counted.
class ByteWarnings {
public:
    // The cell of `row` and `column` had `byte`, which is no UTF-8.
    void Tell(int row, std::size_t column, unsigned char byte);
    // The cell's field `field` as the file holds it: told when a byte of it
    // is no UTF-8.
    void Look(int row, std::size_t column, std::string_view field)
    {
        const std::size_t valid = ValidUtf8Prefix(field);
        if (valid < field.size()) {
            Tell(row, column, static_cast<unsigned char>(field[valid]));
        }
    }
    void MoveInto(ImportResult& result);

private:
    std::vector<ImportResult::QuoteWarning> m_warnings;
    qint64 m_more = 0;
};

// Fills a new table record by record, the fields turned into UTF-8: the
// rows of a workbook's sheet, and a feed read on one core (on several, the
// load stores whole blocks of rows side by side: parallel_load.h). Storing
// row by row keeps to the order of the bytes in the read buffer, which is
// what makes it fast; gathering a chunk column by column for several
// threads was slower on two cores.
class TableBuilder {
public:
    // `name` stands for the file in messages and must outlive the builder.
    TableBuilder(Encoding encoding, const QString& name) : m_encoding(encoding), m_name(name) {}

    // Whether the whole buffer is known to need no conversion (all ASCII, or
    // valid UTF-8 for a UTF-8 file); otherwise each field is looked at. The
    // parser unquotes fields in place, which moves their bytes, so a part of
    // the buffer tells nothing about one field.
    void SetAllClean(bool clean)
    {
        m_allClean = clean;
        m_convert = FieldConverter(m_encoding, clean);
    }

    // The first record is the header: its cells get their column numbers.
    void AddRecord(const RecordFields& fields);
    // After AddRecord: what `parser` found of that record's quotes. A quoted
    // field whose line breaks hold lines that read as whole records (as many
    // separators as the header has columns less one), and a quote never
    // closed, are told in ImportResult::quoteWarnings.
    void CheckQuotes(const RecordParser& parser, const RecordFields& fields);

    ImportResult Finish(char separator);

private:
    Encoding m_encoding;
    const QString& m_name;
    FieldConverter m_convert{Encoding::Utf8, false};
    bool m_allClean = false;
    Grid m_table{1, 1};
    int m_rows = 0;
    int m_columnCount = 0;
    std::string m_header;
    QuoteWarnings m_quoteWarnings;
    ByteWarnings m_byteWarnings;
};

} // namespace tabulon
