#include "csv/csv_import.h"

#include "csv/record_parser.h"
#include "model/encodings.h"
#include "model/error.h"
#include "model/text_ops.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The bytes read from the file and not parsed yet. Filled without being
// cleared first, and the rest of a chunk moves to the front for the next one.
class ReadBuffer {
public:
    [[nodiscard]] std::span<char> Bytes() noexcept { return {m_data.get(), m_size}; }
    [[nodiscard]] std::string_view View() const noexcept { return {m_data.get(), m_size}; }
    [[nodiscard]] std::size_t size() const noexcept { return m_size; }

    // Room for `max` more bytes at the end.
    char* Reserve(std::size_t max)
    {
        if (m_size + max > m_capacity) {
            const std::size_t capacity = std::max(m_size + max, m_capacity + m_capacity / 2);
            auto bigger = std::make_unique_for_overwrite<char[]>(capacity);
            if (m_size > 0) {
                std::memcpy(bigger.get(), m_data.get(), m_size);
            }
            m_data = std::move(bigger);
            m_capacity = capacity;
        }
        return m_data.get() + m_size;
    }
    void Grow(std::size_t added) noexcept { m_size += added; }
    void Consume(std::size_t count) noexcept
    {
        if (count > 0 && count < m_size) {
            std::memmove(m_data.get(), m_data.get() + count, m_size - count);
        }
        m_size -= count;
    }
    void Assign(std::string_view bytes)
    {
        m_size = 0;
        char* to = Reserve(bytes.size());
        if (!bytes.empty()) {
            std::memcpy(to, bytes.data(), bytes.size());
        }
        m_size = bytes.size();
    }

private:
    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// Appends up to `max` bytes to `buffer`; returns how many, 0 at the end.
using ReadMore = std::function<std::size_t(ReadBuffer& buffer, std::size_t max)>;

enum class FieldEncoding { Utf8, CodePage };

// Wider than any product list, and still light to hold: a file with more
// columns is refused rather than eat the memory of the machine.
constexpr int kMaxColumns = 65536;

// Turns a field into UTF-8 for the store.
class FieldConverter {
public:
    FieldConverter(FieldEncoding encoding, bool allClean) : m_encoding(encoding), m_allClean(allClean) {}

    std::string_view operator()(std::string_view field)
    {
        if (m_allClean) {
            return field;
        }
        if (m_encoding == FieldEncoding::Utf8) {
            if (ValidUtf8Prefix(field) == field.size()) {
                return field;
            }
            m_scratch.clear();
            AppendRepairedUtf8(field, m_scratch);
            return m_scratch;
        }
        if (AsciiPrefix(field) == field.size()) {
            return field;
        }
        m_scratch.clear();
        AppendWindows1252AsUtf8(field, m_scratch);
        return m_scratch;
    }

private:
    FieldEncoding m_encoding;
    bool m_allClean;
    std::string m_scratch;
};

// Fills a new table record by record, the fields turned into UTF-8. Storing
// row by row keeps to the order of the bytes in the read buffer, which is
// what makes it fast; gathering a chunk column by column for several
// threads was slower on two cores.
class TableBuilder {
public:
    TableBuilder(FieldEncoding encoding, const QString& name) : m_encoding(encoding), m_name(name) {}

    // Whether the whole buffer is known to need no conversion (all ASCII, or
    // valid UTF-8 for a UTF-8 file); otherwise each field is looked at. The
    // parser unquotes fields in place, which moves their bytes, so a part of
    // the buffer tells nothing about one field.
    void SetAllClean(bool clean) { m_convert = FieldConverter(m_encoding, clean); }

    void AddRecord(const Fields& fields)
    {
        if (fields.size() > static_cast<std::size_t>(kMaxColumns)) {
            throw Error(u"Datei %1 hat mehr als %2 Spalten; so breite Tabellen kann der Tabulonconverter nicht laden."_s
                            .arg(QDir::toNativeSeparators(m_name))
                            .arg(kMaxColumns));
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
                m_table.SetCellUtf8(c, 0, Numbered(m_convert(fields[static_cast<std::size_t>(c)]), c));
            }
            m_rows = 1;
            return;
        }
        // Columns that only a data row opens get their number in the header.
        for (int c = m_table.ColCount(); c < count; ++c) {
            m_table.AppendColumn();
            m_table.SetCellUtf8(c, 0, Numbered({}, c));
        }
        for (int c = 0; c < count; ++c) {
            m_table.SetCellUtf8(c, m_rows, m_convert(fields[static_cast<std::size_t>(c)]));
        }
        ++m_rows;
    }

    ImportResult Finish(char separator)
    {
        if (m_rows == 0) {
            m_table.SetCellUtf8(0, 0, Numbered({}, 0)); // an empty file: one empty header cell
        }
        m_table.SetRowCount(std::max(m_rows, 1));
        m_table.Squeeze();
        return {std::move(m_table), separator, std::max(m_columnCount, 1)};
    }

private:
    // The header text with the column number the fields of the window use.
    std::string_view Numbered(std::string_view text, int column)
    {
        m_header.assign(text);
        m_header += " (";
        m_header += std::to_string(column);
        m_header += ')';
        return m_header;
    }

    FieldEncoding m_encoding;
    const QString& m_name;
    FieldConverter m_convert{FieldEncoding::Utf8, false};
    Grid m_table{1, 1};
    int m_rows = 0;
    int m_columnCount = 0;
    std::string m_header;
};

Error NulBytesError(const QString& name)
{
    return Error(u"Datei %1 ist keine Textdatei (sie enthält Nullbytes)."_s.arg(
        QDir::toNativeSeparators(name)));
}

std::optional<ImportResult> Import(const ReadMore& readMore, qint64 totalBytes,
                                   const ImportOptions& options, const QString& name)
{
    const std::size_t chunk = std::max<std::size_t>(options.chunkBytes, 1);
    ReadBuffer buffer;
    std::size_t readSoFar = 0;
    bool atEnd = false;
    const auto read = [&](std::size_t max) {
        const std::size_t before = buffer.size();
        const std::size_t got = readMore(buffer, max);
        readSoFar += got;
        atEnd = got == 0;
        return buffer.View().substr(before);
    };

    // The byte-order mark needs the first three bytes.
    while (!atEnd && buffer.size() < 3) {
        read(chunk);
    }
    const ByteOrderMark mark = DetectByteOrderMark(buffer.View());
    FieldEncoding encoding = FieldEncoding::CodePage;
    bool allValid = false; // the buffer is known to be clean UTF-8
    if (mark.encoding == TextEncoding::Utf16LE || mark.encoding == TextEncoding::Utf16BE) {
        // Rare enough to be read whole: decoded to UTF-16, it is cut at its first
        // NUL as every text is, then parsed as UTF-8 like the others.
        while (!atEnd) {
            read(chunk);
        }
        QString text = DecodeUtf16(buffer.View().substr(2),
                                   mark.encoding == TextEncoding::Utf16BE);
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            text.truncate(nul);
        }
        const QByteArray utf8 = text.toUtf8();
        buffer.Assign({utf8.constData(), static_cast<std::size_t>(utf8.size())});
        encoding = FieldEncoding::Utf8;
        allValid = true;
    } else {
        buffer.Consume(static_cast<std::size_t>(mark.length));
        if (mark.encoding == TextEncoding::Utf8 || options.utf8) {
            encoding = FieldEncoding::Utf8;
        }
        if (buffer.View().find('\0') != std::string_view::npos) {
            throw NulBytesError(name);
        }
    }

    TableBuilder builder(encoding, name);
    std::optional<RecordParser> parser;
    char separator = options.separator;
    while (true) {
        if (!parser) {
            const std::optional<char> chosen = ChooseSeparator(buffer.View(), atEnd);
            if (chosen) {
                if (*chosen != '\0') {
                    separator = *chosen;
                }
                parser.emplace(separator);
            }
        }
        if (parser) {
            // Records completed now end at a line break; what follows the last
            // one waits for more bytes (and may end inside a character).
            const std::string_view view = buffer.View();
            const std::size_t parsedUpTo = atEnd ? view.size() : view.find_last_of("\r\n") + 1;
            const std::size_t clean =
                encoding == FieldEncoding::Utf8 ? ValidUtf8Prefix(view) : AsciiPrefix(view);
            builder.SetAllClean(allValid || clean >= parsedUpTo);
            const std::size_t consumed = parser->Parse(
                buffer.Bytes(), atEnd, [&builder](const Fields& fields) { builder.AddRecord(fields); });
            buffer.Consume(consumed);
        }
        if (atEnd) {
            break;
        }
        if (options.progress && !options.progress(static_cast<qint64>(readSoFar), totalBytes)) {
            return std::nullopt;
        }
        // A record longer than a chunk makes the next read half as long as
        // what is left over, so that it is not parsed again and again.
        const std::string_view added = read(std::max(chunk, buffer.size() / 2));
        if (std::memchr(added.data(), 0, added.size()) != nullptr) {
            throw NulBytesError(name);
        }
    }
    if (options.progress && !options.progress(totalBytes, totalBytes)) {
        return std::nullopt;
    }
    return builder.Finish(separator);
}

} // namespace

std::optional<ImportResult> ImportCsvFile(const QString& path, const ImportOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, file.errorString());
    }
    const ReadMore readMore = [&file, &path](ReadBuffer& buffer, std::size_t max) {
        const qint64 got = file.read(buffer.Reserve(max), static_cast<qint64>(max));
        if (got < 0) {
            throw CannotOpenFileError(path, file.errorString());
        }
        buffer.Grow(static_cast<std::size_t>(got));
        return static_cast<std::size_t>(got);
    };
    return Import(readMore, file.size(), options, path);
}

std::optional<ImportResult> ImportCsvBytes(std::string_view bytes, const ImportOptions& options,
                                           const QString& name)
{
    std::size_t offset = 0;
    const ReadMore readMore = [&bytes, &offset](ReadBuffer& buffer, std::size_t max) {
        const std::string_view piece = bytes.substr(offset, max);
        if (!piece.empty()) {
            std::memcpy(buffer.Reserve(piece.size()), piece.data(), piece.size());
            buffer.Grow(piece.size());
        }
        offset += piece.size();
        return piece.size();
    };
    return Import(readMore, static_cast<qint64>(bytes.size()), options, name);
}

} // namespace tabulon
