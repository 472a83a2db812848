#include "csv/csv_import.h"

#include "csv/record_parser.h"
#include "model/big_memory.h"
#include "model/encodings.h"
#include "model/error.h"
#include "model/system_errors.h"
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
            FaultIn(bigger.get(), capacity); // it is filled soon anyway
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

// Where the bytes come from: `read` appends up to `max` bytes to the buffer
// and answers how many, 0 at the end; `rewind` starts over at the first byte.
struct ByteSource {
    std::function<std::size_t(ReadBuffer& buffer, std::size_t max)> read;
    std::function<void()> rewind;
    qint64 totalBytes = 0;
    QString name;
};

enum class FieldEncoding { Utf8, CodePage };

// Wider than any product list, and still light to hold: a file with more
// columns is refused rather than eat the memory of the machine.
constexpr int kMaxColumns = 65536;

// Turns a field into UTF-8 for the store.
class FieldConverter {
public:
    FieldConverter(FieldEncoding encoding, bool allClean)
        : m_encoding(encoding), m_allClean(allClean)
    {
    }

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
    TableBuilder(FieldEncoding encoding, const QString& name) : m_encoding(encoding), m_name(name)
    {
    }

    // Whether the whole buffer is known to need no conversion (all ASCII, or
    // valid UTF-8 for a UTF-8 file); otherwise each field is looked at. The
    // parser unquotes fields in place, which moves their bytes, so a part of
    // the buffer tells nothing about one field.
    void SetAllClean(bool clean) { m_convert = FieldConverter(m_encoding, clean); }

    void AddRecord(const Fields& fields)
    {
        if (fields.size() > static_cast<std::size_t>(kMaxColumns)) {
            throw Error(
                u"Datei %1 hat mehr als %2 Spalten; so breite Tabellen kann der Tabulonconverter nicht laden."_s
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
                m_table.SetCellUtf8(c, 0,
                                    Numbered(m_convert(fields[static_cast<std::size_t>(c)]), c));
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

// The bytes of the source as the chunk loop sees them.
class ChunkReader {
public:
    ChunkReader(const ByteSource& source, std::size_t chunk) : m_source(source), m_chunk(chunk) {}

    [[nodiscard]] ReadBuffer& Buffer() noexcept { return m_buffer; }
    [[nodiscard]] bool AtEnd() const noexcept { return m_atEnd; }
    [[nodiscard]] std::size_t ReadSoFar() const noexcept { return m_readSoFar; }

    // Reads up to `max` more bytes; answers them.
    std::string_view Read(std::size_t max)
    {
        const std::size_t before = m_buffer.size();
        const std::size_t got = m_source.read(m_buffer, max);
        m_readSoFar += got;
        m_atEnd = got == 0;
        return m_buffer.View().substr(before);
    }
    // Reads until the buffer holds `count` bytes or the source ends.
    void ReadAtLeast(std::size_t count)
    {
        while (!m_atEnd && m_buffer.size() < count) {
            Read(m_chunk);
        }
    }
    void ReadAll()
    {
        while (!m_atEnd) {
            Read(m_chunk);
        }
    }
    // The next read: a record longer than a chunk makes it half as long as
    // what is left over, so that it is not parsed again and again.
    std::string_view ReadNext() { return Read(std::max(m_chunk, m_buffer.size() / 2)); }

private:
    const ByteSource& m_source;
    std::size_t m_chunk;
    ReadBuffer m_buffer;
    std::size_t m_readSoFar = 0;
    bool m_atEnd = false;
};

// How the chunk loop turns the bytes into text.
enum class Reading {
    Utf8,           // broken sequences repaired
    CodePage,       // Windows-1252
    Utf8OrCodePage, // UTF-8 until a broken sequence turns up, which ends the loop
};

// The encoding decision: the byte-order mark, else the option. Leaves the
// buffer at the first byte after the mark; a UTF-16 file is read whole and
// left in the buffer as UTF-8. `allValid`: the buffer is known to be clean
// UTF-8.
Reading ChooseReading(ChunkReader& reader, ReadAs readAs, bool& allValid)
{
    ReadBuffer& buffer = reader.Buffer();
    reader.ReadAtLeast(3); // the byte-order mark needs the first three bytes
    const ByteOrderMark mark = DetectByteOrderMark(buffer.View());
    allValid = false;
    if (mark.encoding == TextEncoding::Utf16LE || mark.encoding == TextEncoding::Utf16BE) {
        // Rare enough to be read whole: decoded to UTF-16, it is cut at its first
        // NUL as every text is, then parsed as UTF-8 like the others.
        reader.ReadAll();
        QString text = DecodeUtf16(buffer.View().substr(2), mark.encoding == TextEncoding::Utf16BE);
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0) {
            text.truncate(nul);
        }
        const QByteArray utf8 = text.toUtf8();
        buffer.Assign({utf8.constData(), static_cast<std::size_t>(utf8.size())});
        allValid = true;
        return Reading::Utf8;
    }
    buffer.Consume(static_cast<std::size_t>(mark.length));
    if (mark.encoding == TextEncoding::Utf8 || readAs == ReadAs::Utf8) {
        return Reading::Utf8;
    }
    return readAs == ReadAs::Ansi ? Reading::CodePage : Reading::Utf8OrCodePage;
}

// The end of the chunk loop: a table, a cancel, or (when guessing) bytes that
// are no UTF-8.
struct Outcome {
    std::optional<ImportResult> result;
    bool notUtf8 = false;
};

Outcome ParseChunks(ChunkReader& reader, Reading reading, bool allValid,
                    const ImportOptions& options, const QString& name, qint64 totalBytes)
{
    ReadBuffer& buffer = reader.Buffer();
    if (buffer.View().find('\0') != std::string_view::npos) {
        throw NulBytesError(name);
    }
    const bool guessing = reading == Reading::Utf8OrCodePage;
    const FieldEncoding encoding =
        reading == Reading::CodePage ? FieldEncoding::CodePage : FieldEncoding::Utf8;
    TableBuilder builder(encoding, name);
    std::optional<RecordParser> parser;
    char separator = options.separator;
    while (true) {
        if (!parser) {
            const std::optional<char> chosen = ChooseSeparator(buffer.View(), reader.AtEnd());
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
            const std::size_t parsedUpTo =
                reader.AtEnd() ? view.size() : view.find_last_of("\r\n") + 1;
            const std::size_t clean =
                encoding == FieldEncoding::Utf8 ? ValidUtf8Prefix(view) : AsciiPrefix(view);
            if (guessing && clean < parsedUpTo) {
                return {std::nullopt, true};
            }
            builder.SetAllClean(allValid || clean >= parsedUpTo);
            const std::size_t consumed =
                parser->Parse(buffer.Bytes(), reader.AtEnd(),
                              [&builder](const Fields& fields) { builder.AddRecord(fields); });
            buffer.Consume(consumed);
        }
        if (reader.AtEnd()) {
            break;
        }
        if (options.progress &&
            !options.progress(static_cast<qint64>(reader.ReadSoFar()), totalBytes)) {
            return {};
        }
        const std::string_view added = reader.ReadNext();
        if (std::memchr(added.data(), 0, added.size()) != nullptr) {
            throw NulBytesError(name);
        }
    }
    if (options.progress && !options.progress(totalBytes, totalBytes)) {
        return {};
    }
    return {builder.Finish(separator)};
}

std::optional<ImportResult> Import(const ByteSource& source, const ImportOptions& options)
{
    const std::size_t chunk = std::max<std::size_t>(options.chunkBytes, 1);
    ReadAs readAs = options.readAs;
    while (true) {
        ChunkReader reader(source, chunk);
        bool allValid = false;
        const Reading reading = ChooseReading(reader, readAs, allValid);
        Outcome outcome =
            ParseChunks(reader, reading, allValid, options, source.name, source.totalBytes);
        if (!outcome.notUtf8) {
            return std::move(outcome.result);
        }
        // Not UTF-8 after all: the whole file is read again in the code page,
        // so that it never comes out half in one encoding and half in the other.
        source.rewind();
        readAs = ReadAs::Ansi;
    }
}

} // namespace

std::optional<ImportResult> ImportCsvFile(const QString& path, const ImportOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw CannotOpenFileError(path, FileErrorText(file));
    }
    ByteSource source;
    source.read = [&file, &path](ReadBuffer& buffer, std::size_t max) {
        const qint64 got = file.read(buffer.Reserve(max), static_cast<qint64>(max));
        if (got < 0) {
            throw CannotOpenFileError(path, FileErrorText(file));
        }
        buffer.Grow(static_cast<std::size_t>(got));
        return static_cast<std::size_t>(got);
    };
    source.rewind = [&file, &path] {
        if (!file.seek(0)) {
            throw CannotOpenFileError(path, FileErrorText(file));
        }
    };
    source.totalBytes = file.size();
    source.name = path;
    return Import(source, options);
}

std::optional<ImportResult> ImportCsvBytes(std::string_view bytes, const ImportOptions& options,
                                           const QString& name)
{
    std::size_t offset = 0;
    ByteSource source;
    source.read = [&bytes, &offset](ReadBuffer& buffer, std::size_t max) {
        const std::string_view piece = bytes.substr(offset, max);
        if (!piece.empty()) {
            std::memcpy(buffer.Reserve(piece.size()), piece.data(), piece.size());
            buffer.Grow(piece.size());
        }
        offset += piece.size();
        return piece.size();
    };
    source.rewind = [&offset] { offset = 0; };
    source.totalBytes = static_cast<qint64>(bytes.size());
    source.name = name;
    return Import(source, options);
}

} // namespace tabulon
