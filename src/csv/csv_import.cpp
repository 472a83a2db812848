/*
 * Loads delimited text from a file or from memory into a table and words the German messages about
 * a load. ImportCsvFile and ImportCsvBytes wrap their input as a ByteSource, whose functions work
 * on the locals of the caller, and pass it to ImportCsvSource. There ChooseReading settles how the
 * bytes are read, and the records go through ParseChunks on one thread or LoadRecordsInParallel on
 * several. An outcome marked notUtf8 sends the loop back to the start of the source for a second
 * reading as Ansi. Failures to open, seek or read the file are thrown as errors.
 */
#include "csv/csv_import.h"

#include "csv/chunk_reader.h"
#include "csv/encoding_choice.h"
#include "csv/parallel_load.h"
#include "csv/record_parser.h"
#include "csv/table_builder.h"
#include "model/encodings.h"
#include "model/error.h"
#include "model/integer_text.h"
#include "model/parallel.h"
#include "model/system_errors.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// The records one after the other on the calling thread.
LoadOutcome ParseChunks(ChunkReader& reader, ReadAs reading, bool allValid,
                        const ImportOptions& options, const QString& name, qint64 totalBytes)
{
    ReadBuffer& buffer = reader.Buffer();
    // Covers the bytes the reader already holds; those that come later are checked as ReadNext
    // adds them, so no byte is searched twice.
    if (buffer.View().find('\0') != std::string_view::npos) {
        throw NulBytesError(name);
    }
    const bool guessing = reading == ReadAs::Automatic;
    const Encoding encoding = reading == ReadAs::Ansi ? Encoding::CodePage : Encoding::Utf8;
    TableBuilder builder(encoding, name);
    std::optional<RecordParser> parser;
    Utf8Guess guess;
    std::size_t tallied = 0; // of the buffer's bytes, those the guess has counted
    char separator = options.separator;
    while (true) {
        if (!parser) {
            // No value means that the bytes so far don't settle the separator: the loop then reads
            // on without parsing, and the buffer keeps everything. A value of '\0' settles it in
            // favour of the separator from the options. Once the parser exists the separator stays
            // fixed for the whole input.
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
            // Without a line break find_last_of gives npos, and adding 1 wraps it to 0: nothing
            // counts as complete yet. For "a,b\r\nc,d" the last break is at 4, so the first 5
            // bytes count. At the end of the input the rest counts too, as the last record may
            // lack a line break.
            const std::size_t parsedUpTo =
                reader.AtEnd() ? view.size() : view.find_last_of("\r\n") + 1;
            // In the code page just ASCII is clean, because a byte above it has a different form
            // in UTF-8.
            const std::size_t clean =
                encoding == Encoding::Utf8 ? ValidUtf8Prefix(view) : AsciiPrefix(view);
            // Each byte is counted once: the record cut off at the end is
            // left as it is, and counted with the bytes that complete it.
            if (guessing && parsedUpTo > tallied) {
                const std::string_view part = view.substr(tallied, parsedUpTo - tallied);
                guess.Add(part, TallyUtf8(part));
                tallied = parsedUpTo;
                if (guess.GivesUp()) {
                    return {std::nullopt, true};
                }
            }
            // Compared with parsedUpTo rather than the buffer's size, so that a character cut in
            // two at the end doesn't make the complete lines before it count as unclean.
            builder.SetAllClean(allValid || clean >= parsedUpTo);
            const std::size_t consumed = parser->Parse(
                buffer.Bytes(), reader.AtEnd(), [&builder, &parser](const RecordFields& fields) {
                    builder.AddRecord(fields);
                    builder.CheckQuotes(*parser, fields);
                });
            buffer.Consume(consumed);
            // Consume drops bytes from the front, so the count moves with them: with 50 tallied
            // and 40 consumed, the 10 left over are not counted again. The min keeps the unsigned
            // value from wrapping below zero, as when nothing is guessed and tallied stays 0.
            tallied -= std::min(tallied, consumed);
        }
        if (reader.AtEnd()) {
            break;
        }
        if (options.progress &&
            !options.progress(std::min(reader.Position(), totalBytes), totalBytes)) {
            // Cancelled: there is no result, and notUtf8 is not set, so ImportCsvSource hands back
            // nothing instead of reading again.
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
    // A short input can end before GivesUp has had enough to go by, so the guess is judged once
    // more over all its bytes before the table is accepted.
    if (guessing && !guess.Holds()) {
        return {std::nullopt, true};
    }
    ImportResult result = builder.Finish(separator);
    result.readAs = encoding == Encoding::CodePage ? u"Windows-1252"_s : u"UTF-8"_s;
    return {std::move(result)};
}

} // namespace

QString LoadedStatus(const ImportResult& loaded, const QString& sheet)
{
    // The header is a row of the table but not counted: a RowCount of 3 is reported as 2 rows.
    const int rows = loaded.table.RowCount() - 1;
    const int columns = loaded.table.ColCount();
    QString how;
    // An empty readAs stands for a workbook, which has neither an encoding nor a separator to
    // name; ParseChunks sets it for every text it loads.
    if (loaded.readAs.isEmpty()) {
        how = sheet.isEmpty() ? u"Arbeitsmappe"_s : u"Arbeitsmappe, Blatt \"%1\""_s.arg(sheet);
    } else {
        how = u"%1, Trennzeichen %2"_s.arg(
            loaded.readAs,
            loaded.separator == '\t' ? u"Tab"_s : QString(QLatin1Char(loaded.separator)));
    }
    return u"%1 %2, %3 %4 geladen (%5)"_s.arg(
        GroupedNumber(rows), rows == 1 ? u"Zeile"_s : u"Zeilen"_s, GroupedNumber(columns),
        columns == 1 ? u"Spalte"_s : u"Spalten"_s, how);
}

QString ByteWarningsNotice(const QString& file)
{
    return u"Die Datei %1 ist als UTF-8 gelesen, aber Bytes darin sind kein UTF-8 (meist von "
           "einem Windows-Programm eingefügt); jedes ist als das Windows-1252-Zeichen gelesen, "
           "das es dort ist. Ist die ganze Datei Windows-1252, sie mit \"Ansi\" (--ansi) "
           "laden:"_s.arg(file);
}

QString QuoteWarningLine(const ImportResult::QuoteWarning& warning)
{
    // The text is put in last: each arg call replaces the lowest marker left, so a "%2" inside the
    // text would be overwritten if another call followed.
    QString line =
        u"Zeile %1, Spalte %2: %3"_s.arg(warning.row).arg(warning.column).arg(warning.text);
    if (warning.more > 0) {
        line += u" (Und %1 weitere Stellen dieser Art.)"_s.arg(warning.more);
    }
    return line;
}

std::optional<ImportResult> ImportCsvSource(const ByteSource& source, const ImportOptions& options)
{
    // At least 1, since a chunk of 0 bytes would ask the source for nothing.
    const std::size_t chunk = std::max<std::size_t>(options.chunkBytes, 1);
    ReadAs readAs = options.readAs;
    const int threads = options.threads > 0 ? options.threads : CoreCount();
    // A packed feed is unpacked on a thread of its own while the cores read
    // the records of what came before: a batch ahead.
    std::optional<ReadAhead> ahead;
    if (threads > 1 && source.unpacks) {
        ahead.emplace(source, ParallelPieceBytes(chunk), ParallelBatchBytes(chunk, threads));
    }
    // From here on both reading and rewinding go through this reference, so that a source being
    // read ahead is not also moved from outside. It points into `ahead`, which has to live as long
    // as the loop.
    const ByteSource& read = ahead ? ahead->Source() : source;
    while (true) {
        ChunkReader reader(read, chunk);
        bool allValid = false;
        const ReadAs reading = ChooseReading(reader, readAs, allValid);
        const Encoding encoding = reading == ReadAs::Ansi ? Encoding::CodePage : Encoding::Utf8;
        LoadOutcome outcome =
            threads == 1
                ? ParseChunks(reader, reading, allValid, options, read.name, read.totalBytes)
                : LoadRecordsInParallel(reader, encoding, reading == ReadAs::Automatic, allValid,
                                        options, read.name, read.totalBytes, threads);
        if (!outcome.notUtf8) {
            return std::move(outcome.result);
        }
        // Not UTF-8 after all: the whole file is read again in the code page,
        // so that it never comes out half in one encoding and half in the other.
        read.rewind();
        // ParseChunks answers notUtf8 just for an Automatic reading, so a second round that reads
        // as Ansi ends the loop there. The new ChunkReader of each round starts without the bytes
        // of the one before.
        readAs = ReadAs::Ansi;
    }
}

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
        // The negative answer has to be ruled out first: cast to size_t it would become a huge
        // length. Only the bytes really read are added, however many were reserved, and 0 tells
        // the end.
        buffer.Grow(static_cast<std::size_t>(got));
        return static_cast<std::size_t>(got);
    };
    source.rewind = [&file, &path] {
        if (!file.seek(0)) {
            throw CannotOpenFileError(path, FileErrorText(file));
        }
    };
    // Parts of the file read side by side each go through a file of their
    // own (a file has one position), kept for the next part. A pipe (a feed
    // handed over as `<(zcat feed.gz)`) is read in order.
    std::mutex spareMutex;
    std::vector<std::unique_ptr<QFile>> spare;
    // May run on several threads at once. The lock is held just while a file is taken from or
    // returned to `spare`, not while reading, so the reads don't wait for each other. A file whose
    // read failed is closed as the error leaves, not kept for the next part.
    const auto readAt = [&](std::uint64_t offset, char* to, std::size_t max) {
        std::unique_ptr<QFile> part;
        {
            const std::lock_guard lock(spareMutex);
            if (!spare.empty()) {
                part = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!part) {
            part = std::make_unique<QFile>(path);
            if (!part->open(QIODevice::ReadOnly)) {
                throw CannotOpenFileError(path, FileErrorText(*part));
            }
        }
        std::size_t done = 0;
        if (!part->seek(static_cast<qint64>(offset))) {
            throw CannotOpenFileError(path, FileErrorText(*part));
        }
        // One read may bring less than asked for, so it is repeated until `max` bytes are there or
        // the file ends; a count below `max` therefore means the end was reached.
        while (done < max) {
            const qint64 got = part->read(to + done, static_cast<qint64>(max - done));
            if (got < 0) {
                throw CannotOpenFileError(path, FileErrorText(*part));
            }
            if (got == 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        const std::lock_guard lock(spareMutex);
        spare.push_back(std::move(part));
        return done;
    };
    if (!file.isSequential()) {
        source.readAt = readAt;
    }
    source.totalBytes = file.size();
    source.name = path;
    return ImportCsvSource(source, options);
}

std::optional<ImportResult> ImportCsvBytes(std::string_view bytes, const ImportOptions& options,
                                           const QString& name)
{
    std::size_t offset = 0;
    ByteSource source;
    source.read = [&bytes, &offset](ReadBuffer& buffer, std::size_t max) {
        // The offset grows by what was handed out and so never passes the size, which substr would
        // answer with an exception. Ten bytes asked for in fours come as 4, 4 and 2, then 0 for
        // the end.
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
    return ImportCsvSource(source, options);
}

} // namespace tabulon
