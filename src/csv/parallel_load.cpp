#include "csv/parallel_load.h"

#include "csv/chunk_reader.h"
#include "csv/encoding_choice.h"
#include "csv/field_converter.h"
#include "csv/header_numbers.h"
#include "csv/record_parser.h"
#include "csv/table_builder.h"
#include "model/byte_scan.h"
#include "model/grid.h"
#include "model/parallel.h"

#include <QDir>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kBlockRows = TextColumn::kBlockRows;
// How many blocks of rows one core stores at a time: one, so that the
// cores stay evenly busy when a batch holds few blocks for each.
constexpr int kBlocksAtATime = 1;
// A place where a record may begin is tried on this many bytes at most (and
// no more than a piece reads past its end), and this many places of a piece
// at most before the first one is taken.
constexpr std::size_t kTryBytes = std::size_t{64} << 10;
constexpr int kTries = 8;

// A field of a record: where it stands in the batch, and whether its pairs of
// quotes still stand for one (the top bit of `length`).
struct FieldSpan {
    static constexpr std::size_t kPaired = std::size_t{1} << (sizeof(std::size_t) * 8 - 1);

    std::size_t begin = 0;
    std::size_t length = 0;

    [[nodiscard]] bool Paired() const noexcept { return (length & kPaired) != 0; }
    [[nodiscard]] std::string_view In(const char* text) const noexcept
    {
        return {text + begin, length & ~kPaired};
    }
};

// A record whose quotes the warnings look at.
struct QuoteNote {
    std::size_t record = 0; // of its piece
    std::vector<std::size_t> broken;
    std::ptrdiff_t unclosed = -1;
};

// One piece of a batch: the records that begin in [from, to), as far as its
// reading found them.
struct Piece {
    std::size_t from = 0;
    std::size_t to = 0;
    std::size_t start = 0;     // where its reading began
    RecordParser::Stop stop{}; // and where it ended
    // Its reading stopped short of its last record's end, as a reading that
    // may have begun in the wrong place stops a little past the piece.
    bool spilled = false;
    bool counts = false; // it began where the piece before it ended
    std::vector<FieldSpan> fields;
    std::vector<std::size_t> recordEnds; // each record's end in `fields`
    std::vector<std::size_t> recordNext; // where the text behind each record begins
    std::vector<QuoteNote> notes;
    std::size_t widest = 0;
    bool clean = false; // its bytes need no conversion
    Utf8Tally tally;    // of a UTF-8 file's piece: what of it is UTF-8
    int firstRow = 0;   // the batch's row of its first record, once it counts

    [[nodiscard]] std::size_t Records() const noexcept { return recordEnds.size(); }
    [[nodiscard]] std::span<const FieldSpan> FieldsOf(std::size_t record) const noexcept
    {
        const std::size_t begin = record == 0 ? 0 : recordEnds[record - 1];
        return std::span<const FieldSpan>(fields).subspan(begin, recordEnds[record] - begin);
    }
};

// A line break: CR or LF.
struct LineBreakByte {
#if defined(__SSE2__)
    __m128i Sixteen(__m128i bytes) const noexcept
    {
        return _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    }
#endif
    std::uint64_t Eight(std::uint64_t word) const noexcept
    {
        return BytesEqual(word, '\r') | BytesEqual(word, '\n');
    }
    bool One(char byte) const noexcept
    {
        return byte == '\r' || byte == '\n';
    }
};

// The first place at or behind `pos` (which is above 0) where a line begins:
// behind an LF, or behind a CR that no LF follows. npos when there is none
// before the end of `text` (a CR at its end may have its LF to come).
std::size_t LineStart(std::string_view text, std::size_t pos) noexcept
{
    std::size_t i = pos - 1;
    while (true) {
        i = FindFirstByte(text.data(), i, text.size(), LineBreakByte{});
        if (i == text.size()) {
            return std::string_view::npos;
        }
        if (text[i] == '\n') {
            return i + 1;
        }
        if (i + 1 == text.size()) {
            return std::string_view::npos;
        }
        if (text[i + 1] != '\n') {
            return i + 1;
        }
        ++i; // the LF behind the CR ends the line
    }
}

// Tables are counted in ints; a file of more records than that is refused.
Error TooManyRowsError(const QString& name)
{
    return Error(u"Datei %1 hat mehr als %2 Zeilen; so lange Tabellen kann der Tabulonconverter "
                 "nicht laden."_s.arg(QDir::toNativeSeparators(name))
                     .arg(std::numeric_limits<int>::max() - kBlockRows));
}

// The fields of a run of records that the load made anew (quotes undone,
// converted to UTF-8, the header numbered), in their order: the ordinal of
// each among the run's fields, and their texts one after the other.
struct MadeFields {
    std::vector<std::size_t> at;
    std::vector<std::size_t> ends;
    std::string text;

    void Add(std::size_t ordinal, std::string_view field)
    {
        at.push_back(ordinal);
        text += field;
        ends.push_back(text.size());
    }
};

class ParallelLoader {
public:
    ParallelLoader(Encoding encoding, bool guessing, bool allValid, const QString& name,
                   char separator, int threads, std::size_t pieceBytes)
        : m_encoding(encoding), m_guessing(guessing), m_allValid(allValid), m_name(name),
          m_separator(separator), m_pieceBytes(pieceBytes),
          m_reach(std::max<std::size_t>(pieceBytes * 4, 256)), m_team(threads),
          m_parsers(static_cast<std::size_t>(m_team.Size()), RecordParser(separator, false))
    {
    }

    // How many fields the header has: a place where a record begins is
    // tried by the fields of its line.
    void SetHeaderFields(std::size_t fields) { m_headerFields = fields; }

    // Reads the records of `text`, which begins with a record, into the
    // table: all of them when `atEnd`, else those that end in it. Answers how
    // many bytes they took; nothing when guessing and the text is no UTF-8.
    std::optional<std::size_t> Batch(std::span<char> text, bool atEnd);

    ImportResult Finish();
    // A file read as UTF-8 until it proved otherwise is UTF-8 (Utf8Guess).
    [[nodiscard]] bool Utf8Holds() const noexcept { return m_guess.Holds(); }

    [[nodiscard]] WorkerTeam& Team() noexcept { return m_team; }

private:
    // Reads the records of `piece` from `start` on; unless `whole`, no
    // further than a little past the piece (`Piece::spilled`).
    void ReadPiece(Piece& piece, std::span<char> text, std::size_t start, bool atEnd, int worker,
                   bool whole);
    [[nodiscard]] std::size_t FindStart(std::span<char> text, const Piece& piece, bool atEnd,
                                        int worker);
    // Checks the pieces in order and reads again those that began elsewhere
    // than the one before them ended; answers where the last that counts
    // ended.
    std::size_t CheckPieces(std::span<char> text, int count, bool atEnd);
    // Calls `cell(row, column, text)` for the fields of the records from
    // batch row `row` to `end` as the table holds them. The fields that are
    // not their bytes as they stand (quotes undone, converted, the header
    // numbered) go into `made` as well, so that ForEachCellAgain gives the
    // same cells without making them again.
    template <class Cell>
    void ForEachCell(int row, int end, const char* text, MadeFields& made, Cell&& cell) const;
    // The piece that holds batch row `row` (pieces without records share
    // their first row with the one behind them).
    [[nodiscard]] std::vector<Piece*>::const_iterator PieceOf(int row) const;
    template <class Cell>
    void ForEachCellAgain(int row, int end, const char* text, const MadeFields& made,
                          Cell&& cell) const;
    void Store(const char* text, int rows);
    void WarnOfQuotes(const char* text, int rows);
    // The cells of the rows before `rows` whose bytes are no UTF-8.
    void WarnOfBytes(const char* text, int rows);

    const Encoding m_encoding;
    const bool m_guessing;
    const bool m_allValid;
    const QString& m_name;
    const char m_separator;
    const std::size_t m_pieceBytes;
    const std::size_t m_reach; // how far past its end a piece is read
    WorkerTeam m_team;
    std::vector<RecordParser> m_parsers; // one for each worker
    std::vector<Piece> m_pieces;
    std::vector<Piece*> m_counted; // of the current batch, in order
    Grid m_table{1, 1};
    int m_rows = 0;
    std::size_t m_headerFields = 0;
    int m_columnCount = 0; // the header's fields, once read
    QuoteWarnings m_quoteWarnings;
    ByteWarnings m_byteWarnings;
    Utf8Guess m_guess;
};

void ParallelLoader::ReadPiece(Piece& piece, std::span<char> text, std::size_t start, bool atEnd,
                               int worker, bool whole)
{
    RecordParser& parser = m_parsers[static_cast<std::size_t>(worker)];
    // A reading that began in the wrong place may take any quote for one
    // that opens a field and run to the end of the batch: each piece reads
    // only a little past its end, so that the pieces cost what the batch does.
    const std::size_t limit = whole ? text.size() : std::min(text.size(), piece.to + m_reach);
    piece.start = start;
    piece.fields.clear();
    piece.recordEnds.clear();
    piece.recordNext.clear();
    piece.notes.clear();
    piece.widest = 0;
    const char* base = text.data();
    piece.stop = parser.ParseRange(
        text.first(limit), start, piece.to, atEnd && limit == text.size(),
        [&](const RecordFields& fields) {
            const std::size_t first = piece.fields.size();
            for (const std::string_view field : fields) {
                piece.fields.push_back(
                    {field.empty() ? 0 : static_cast<std::size_t>(field.data() - base),
                     field.size()});
            }
            for (const std::size_t f : parser.PairedFields()) {
                piece.fields[first + f].length |= FieldSpan::kPaired;
            }
            if (QuoteWarnings::AnyToCheck(parser.BrokenFields(), parser.UnclosedField())) {
                piece.notes.push_back(
                    {piece.Records(), parser.BrokenFields(), parser.UnclosedField()});
            }
            piece.recordEnds.push_back(piece.fields.size());
            piece.recordNext.push_back(parser.RecordEnd());
            piece.widest = std::max(piece.widest, fields.size());
        });
    piece.spilled = piece.stop.cut && limit < text.size();
    const std::string_view read(base + start, piece.stop.next - start);
    if (m_allValid) {
        piece.clean = true;
    } else if (m_encoding == Encoding::Utf8) {
        piece.tally = TallyUtf8(read);
        piece.clean = piece.tally.validPrefix == read.size();
    } else {
        piece.clean = AsciiPrefix(read) == read.size();
    }
}

std::size_t ParallelLoader::FindStart(std::span<char> text, const Piece& piece, bool atEnd,
                                      int worker)
{
    RecordParser& parser = m_parsers[static_cast<std::size_t>(worker)];
    // Line breaks are looked for in the piece only.
    const std::string_view view(text.data(), std::min(text.size(), piece.to + 1));
    std::size_t first = std::string_view::npos;
    std::size_t at = piece.from;
    for (int tries = 0; tries < kTries; ++tries) {
        at = LineStart(view, at);
        if (at == std::string_view::npos || at >= piece.to) {
            break;
        }
        if (first == std::string_view::npos) {
            first = at;
        }
        // A record that begins here has the header's fields.
        const std::size_t end = std::min(text.size(), at + std::min(kTryBytes, m_reach));
        std::size_t fields = 0;
        const RecordParser::Stop stop =
            parser.ParseRange(text.first(end), at, at + 1, atEnd && end == text.size(),
                              [&fields](const RecordFields& record) { fields = record.size(); });
        if (!stop.cut && fields == m_headerFields) {
            return at;
        }
        ++at;
    }
    return first == std::string_view::npos ? piece.to : first;
}

std::size_t ParallelLoader::CheckPieces(std::span<char> text, int count, bool atEnd)
{
    m_counted.clear();
    std::size_t pos = 0;
    int k = 0;
    std::vector<std::pair<int, std::size_t>> again;
    while (true) {
        for (; k < count; ++k) {
            Piece& piece = m_pieces[static_cast<std::size_t>(k)];
            if (pos >= piece.to) {
                continue; // its records lie in the one before
            }
            if (piece.start != pos) {
                break;
            }
            if (piece.spilled) {
                ReadPiece(piece, text, pos, atEnd, 0, true);
            }
            m_counted.push_back(&piece);
            pos = piece.stop.next;
            if (piece.stop.cut) {
                return pos; // the record there runs past the batch
            }
        }
        if (k == count) {
            return pos;
        }
        // Piece k is read again from where the one before it ended, and side
        // by side every later piece that did not begin where the one before
        // it ended (unless that one is read again too).
        again.assign(1, {k, pos});
        for (int m = k + 1; m < count; ++m) {
            const Piece& before = m_pieces[static_cast<std::size_t>(m - 1)];
            const Piece& piece = m_pieces[static_cast<std::size_t>(m)];
            if (again.back().first == m - 1 || before.stop.cut || before.stop.next >= piece.to) {
                continue;
            }
            if (before.stop.next != piece.start) {
                again.emplace_back(m, before.stop.next);
            }
        }
        m_team.Run(static_cast<int>(again.size()), [&](int i, int worker) {
            const auto [m, start] = again[static_cast<std::size_t>(i)];
            ReadPiece(m_pieces[static_cast<std::size_t>(m)], text, start, atEnd, worker, i == 0);
        });
    }
}

std::vector<Piece*>::const_iterator ParallelLoader::PieceOf(int row) const
{
    return std::upper_bound(m_counted.begin(), m_counted.end(), row,
                            [](int r, const Piece* piece) { return r < piece->firstRow; }) -
           1;
}

template <class Cell>
void ParallelLoader::ForEachCell(int row, int end, const char* text, MadeFields& made,
                                 Cell&& cell) const
{
    auto at = PieceOf(row);
    std::string unquoted;
    std::string header;
    std::size_t ordinal = 0;
    while (row < end) {
        const Piece& piece = **at;
        FieldConverter convert(m_encoding, piece.clean);
        const int last = std::min(end, piece.firstRow + static_cast<int>(piece.Records()));
        for (; row < last; ++row) {
            const std::span<const FieldSpan> fields =
                piece.FieldsOf(static_cast<std::size_t>(row - piece.firstRow));
            for (std::size_t c = 0; c < fields.size(); ++c, ++ordinal) {
                const std::string_view raw = fields[c].In(text);
                std::string_view field = raw;
                if (fields[c].Paired()) {
                    unquoted.clear();
                    AppendUnquoted(field, unquoted);
                    field = unquoted;
                }
                field = convert(field);
                if (m_rows + row == 0) {
                    NumberHeader(field, static_cast<int>(c), header);
                    field = header;
                }
                if (field.data() != raw.data() || field.size() != raw.size()) {
                    made.Add(ordinal, field);
                }
                cell(row, c, field);
            }
        }
        ++at;
    }
}

template <class Cell>
void ParallelLoader::ForEachCellAgain(int row, int end, const char* text, const MadeFields& made,
                                      Cell&& cell) const
{
    auto at = PieceOf(row);
    std::size_t ordinal = 0;
    std::size_t next = 0; // of made
    while (row < end) {
        const Piece& piece = **at;
        const int last = std::min(end, piece.firstRow + static_cast<int>(piece.Records()));
        for (; row < last; ++row) {
            const std::span<const FieldSpan> fields =
                piece.FieldsOf(static_cast<std::size_t>(row - piece.firstRow));
            for (std::size_t c = 0; c < fields.size(); ++c, ++ordinal) {
                if (next < made.at.size() && made.at[next] == ordinal) {
                    const std::size_t from = next == 0 ? 0 : made.ends[next - 1];
                    cell(row, c, std::string_view(made.text).substr(from, made.ends[next] - from));
                    ++next;
                } else {
                    cell(row, c, fields[c].In(text));
                }
            }
        }
        ++at;
    }
}

namespace {

// The cells of one column in one block, as they are laid out in memory.
struct BlockCells {
    std::size_t text = 0;    // bytes of text
    std::uint32_t count = 0; // cells up to the last that is not empty
    // Where they are written, from the start of the memory: the end offsets
    // (4-byte words), then the text.
    std::size_t endsAt = 0;
    std::size_t textAt = 0;
};

// The whole blocks that one core stores, and their cells column by column:
// those of block b are cells[columnsOf[b]] to cells[columnsOf[b + 1]].
struct BlockRun {
    int firstRow = 0; // of the batch
    int rows = 0;
    std::vector<std::size_t> columnsOf;
    std::vector<BlockCells> cells;
    std::size_t ends = 0; // words
    std::size_t text = 0; // bytes
    MadeFields made;
};

} // namespace

void ParallelLoader::Store(const char* text, int rows)
{
    // The batch's rows in whole blocks (the last may be cut short at the end
    // of the file), a few blocks for each core. Each core first measures its
    // cells, then writes them into one piece of memory for the batch, laid
    // out as the table's blocks are: the columns take the blocks over.
    const int blocks = (rows + kBlockRows - 1) / kBlockRows;
    std::vector<BlockRun> runs(
        static_cast<std::size_t>((blocks + kBlocksAtATime - 1) / kBlocksAtATime));
    const int count = static_cast<int>(runs.size());
    m_team.Run(count, [&](int r, int) {
        BlockRun& run = runs[static_cast<std::size_t>(r)];
        run.firstRow = r * kBlocksAtATime * kBlockRows;
        run.rows = std::min(kBlocksAtATime * kBlockRows, rows - run.firstRow);
        int block = -1;
        std::size_t first = 0;
        ForEachCell(run.firstRow, run.firstRow + run.rows, text, run.made,
                    [&](int row, std::size_t c, std::string_view field) {
                        const int b = (row - run.firstRow) / kBlockRows;
                        while (block < b) {
                            run.columnsOf.push_back(run.cells.size());
                            first = run.cells.size();
                            ++block;
                        }
                        if (run.cells.size() <= first + c) {
                            run.cells.resize(first + c + 1);
                        }
                        if (!field.empty()) {
                            BlockCells& cells = run.cells[first + c];
                            cells.text += field.size();
                            cells.count = static_cast<std::uint32_t>(row % kBlockRows + 1);
                        }
                    });
        while (static_cast<int>(run.columnsOf.size()) <= (run.rows - 1) / kBlockRows + 1) {
            run.columnsOf.push_back(run.cells.size());
        }
        for (BlockCells& cells : run.cells) {
            TextColumn::CheckBlockBytes(cells.text);
            cells.endsAt = run.ends;
            cells.textAt = run.text;
            run.ends += cells.count;
            run.text += cells.text;
        }
    });
    std::size_t ends = 0;
    std::size_t bytes = 0;
    for (const BlockRun& run : runs) {
        ends += run.ends;
        bytes += run.text;
    }
    const auto memory =
        std::make_shared<BigMemory>(std::max<std::size_t>(ends * sizeof(std::uint32_t) + bytes, 1));
    {
        std::size_t endsBefore = 0;
        std::size_t textBefore = ends * sizeof(std::uint32_t);
        for (BlockRun& run : runs) {
            for (BlockCells& cells : run.cells) {
                cells.endsAt += endsBefore;
                cells.textAt += textBefore;
            }
            endsBefore += run.ends;
            textBefore += run.text;
        }
    }
    const auto endsOf = [&memory](const BlockCells& cells) {
        return reinterpret_cast<std::uint32_t*>(memory->data()) + cells.endsAt;
    };
    m_team.Run(count, [&](int r, int) {
        BlockRun& run = runs[static_cast<std::size_t>(r)];
        // How far each column of the current block is written.
        std::vector<std::uint32_t> written;
        std::vector<std::uint32_t> filled;
        int block = -1;
        std::size_t first = 0;
        ForEachCellAgain(
            run.firstRow, run.firstRow + run.rows, text, run.made,
            [&](int row, std::size_t c, std::string_view field) {
                const int b = (row - run.firstRow) / kBlockRows;
                if (b != block) {
                    block = b;
                    first = run.columnsOf[static_cast<std::size_t>(b)];
                    const std::size_t n = run.columnsOf[static_cast<std::size_t>(b) + 1] - first;
                    written.assign(n, 0);
                    filled.assign(n, 0);
                }
                if (field.empty()) {
                    return;
                }
                const BlockCells& cells = run.cells[first + c];
                std::memcpy(memory->data() + cells.textAt + written[c], field.data(), field.size());
                std::uint32_t* cellEnds = endsOf(cells);
                const auto i = static_cast<std::uint32_t>(row % kBlockRows);
                for (; filled[c] < i; ++filled[c]) {
                    cellEnds[filled[c]] = written[c]; // empty cells between
                }
                written[c] += static_cast<std::uint32_t>(field.size());
                cellEnds[i] = written[c];
                filled[c] = i + 1;
            });
    });
    // The columns take the blocks over, each column on one core; the blocks
    // are sorted by column first, so that a table of very many columns and
    // few cells costs what its cells do.
    struct Adopted {
        int block;
        const BlockCells* cells;
    };
    const int columns = m_table.ColCount();
    std::vector<std::size_t> byColumn(static_cast<std::size_t>(columns) + 1, 0);
    for (const BlockRun& run : runs) {
        for (std::size_t b = 0; b + 1 < run.columnsOf.size(); ++b) {
            for (std::size_t k = run.columnsOf[b]; k < run.columnsOf[b + 1]; ++k) {
                byColumn[k - run.columnsOf[b] + 1] += run.cells[k].count > 0 ? 1 : 0;
            }
        }
    }
    for (std::size_t c = 1; c < byColumn.size(); ++c) {
        byColumn[c] += byColumn[c - 1];
    }
    std::vector<Adopted> adopted(byColumn.back());
    {
        std::vector<std::size_t> next(byColumn.begin(), byColumn.end() - 1);
        const int firstBlock = m_rows / kBlockRows;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const BlockRun& run = runs[r];
            for (std::size_t b = 0; b + 1 < run.columnsOf.size(); ++b) {
                for (std::size_t k = run.columnsOf[b]; k < run.columnsOf[b + 1]; ++k) {
                    if (run.cells[k].count > 0) {
                        adopted[next[k - run.columnsOf[b]]++] = {
                            firstBlock + run.firstRow / kBlockRows + static_cast<int>(b),
                            &run.cells[k]};
                    }
                }
            }
        }
    }
    // A few runs of columns for each core (a table may have thousands).
    const int groups = std::min(columns, 4 * m_team.Size());
    m_team.Run(groups, [&](int g, int) {
        for (int c = columns * g / groups; c < columns * (g + 1) / groups; ++c) {
            for (std::size_t k = byColumn[static_cast<std::size_t>(c)];
                 k < byColumn[static_cast<std::size_t>(c) + 1]; ++k) {
                const BlockCells& cells = *adopted[k].cells;
                m_table.AdoptBlock(c, adopted[k].block, memory->data() + cells.textAt,
                                   endsOf(cells), cells.count, memory);
            }
        }
    });
}

void ParallelLoader::WarnOfQuotes(const char* text, int rows)
{
    RecordFields fields;
    for (const Piece* piece : m_counted) {
        for (const QuoteNote& note : piece->notes) {
            if (piece->firstRow + static_cast<int>(note.record) >= rows) {
                return; // read again with the next batch
            }
            fields.clear();
            for (const FieldSpan& field : piece->FieldsOf(note.record)) {
                fields.push_back(field.In(text));
            }
            m_quoteWarnings.Check(m_rows + piece->firstRow + static_cast<int>(note.record),
                                  note.broken, note.unclosed, fields, m_separator, m_columnCount);
        }
    }
}

void ParallelLoader::WarnOfBytes(const char* text, int rows)
{
    if (m_encoding != Encoding::Utf8) {
        return;
    }
    std::string unquoted;
    for (const Piece* piece : m_counted) {
        if (piece->clean) {
            continue;
        }
        const int last = std::min(rows, piece->firstRow + static_cast<int>(piece->Records()));
        for (int row = piece->firstRow; row < last; ++row) {
            const std::span<const FieldSpan> fields =
                piece->FieldsOf(static_cast<std::size_t>(row - piece->firstRow));
            for (std::size_t c = 0; c < fields.size(); ++c) {
                // The field as the cell takes it: its quotes undone.
                std::string_view field = fields[c].In(text);
                if (fields[c].Paired()) {
                    unquoted.clear();
                    AppendUnquoted(field, unquoted);
                    field = unquoted;
                }
                m_byteWarnings.Look(m_rows + row, c, field);
            }
        }
    }
}

std::optional<std::size_t> ParallelLoader::Batch(std::span<char> text, bool atEnd)
{
    const std::size_t n = text.size();
    const std::size_t count = std::clamp<std::size_t>(n / m_pieceBytes, 1, 1 << 20);
    if (m_pieces.size() < count) {
        m_pieces.resize(count);
    }
    const std::size_t share = n / count;
    const std::size_t over = n % count;
    for (std::size_t k = 0; k < count; ++k) {
        Piece& piece = m_pieces[k];
        piece.from = k * share + std::min(k, over);
        piece.to = piece.from + share + (k < over ? 1 : 0);
    }
    m_team.Run(static_cast<int>(count), [&](int k, int worker) {
        Piece& piece = m_pieces[static_cast<std::size_t>(k)];
        ReadPiece(piece, text, k == 0 ? 0 : FindStart(text, piece, atEnd, worker), atEnd, worker,
                  false);
    });
    const std::size_t read = CheckPieces(text, static_cast<int>(count), atEnd);

    std::size_t records = 0;
    std::size_t widest = 0;
    for (Piece* piece : m_counted) {
        widest = std::max(widest, piece->widest);
        records += piece->Records();
    }
    if (widest > static_cast<std::size_t>(kMaxColumns)) {
        throw TooManyColumnsError(m_name);
    }
    if (records > static_cast<std::size_t>(std::numeric_limits<int>::max() - kBlockRows - m_rows)) {
        throw TooManyRowsError(m_name);
    }
    if (records == 0) {
        return read;
    }
    // The table takes whole blocks of rows; the records behind the last one
    // are read again with the next batch, unless the file ends here.
    const int stored =
        atEnd ? static_cast<int>(records) : static_cast<int>(records) / kBlockRows * kBlockRows;
    if (stored == 0) {
        return 0; // too few records: the batch is read again with more behind it
    }
    int row = 0;
    std::size_t taken = read;
    for (Piece* piece : m_counted) {
        piece->firstRow = row;
        row += static_cast<int>(piece->Records());
        if (row >= stored && taken == read && stored < static_cast<int>(records)) {
            taken = piece->recordNext[static_cast<std::size_t>(stored - 1 - piece->firstRow)];
        }
    }
    // Each byte counted once: those behind the last row stored come again.
    if (m_guessing) {
        for (const Piece* piece : m_counted) {
            if (piece->start >= taken) {
                break;
            }
            const std::string_view part(text.data() + piece->start,
                                        std::min(piece->stop.next, taken) - piece->start);
            m_guess.Add(part, piece->stop.next <= taken ? piece->tally : TallyUtf8(part));
        }
        if (m_guess.GivesUp()) {
            return std::nullopt;
        }
    }
    if (m_rows == 0) {
        // The header: the first record (pieces of empty lines come before it).
        const auto first = std::find_if(m_counted.begin(), m_counted.end(),
                                        [](const Piece* piece) { return piece->Records() > 0; });
        m_columnCount = static_cast<int>((*first)->FieldsOf(0).size());
    }
    m_table.SetColCount(std::max(m_table.ColCount(), static_cast<int>(widest)));
    m_table.SetRowCount(m_rows + stored);
    Store(text.data(), stored);
    WarnOfQuotes(text.data(), stored);
    WarnOfBytes(text.data(), stored);
    m_rows += stored;
    return taken;
}

ImportResult ParallelLoader::Finish()
{
    std::string header;
    if (m_rows == 0) {
        NumberHeader({}, 0, header); // an empty file: one empty header cell
        m_table.SetCellUtf8(0, 0, header);
    }
    // Columns that only a data row opened get their number in the header.
    for (int c = m_columnCount; c < m_table.ColCount() && m_rows > 0; ++c) {
        NumberHeader({}, c, header);
        m_table.SetCellUtf8(c, 0, header);
    }
    m_table.SetRowCount(std::max(m_rows, 1));
    m_table.Squeeze();
    ImportResult result{std::move(m_table), m_separator, std::max(m_columnCount, 1)};
    m_quoteWarnings.MoveInto(result);
    m_byteWarnings.MoveInto(result);
    return result;
}

// Reads more of the file into the buffer, at least up to `size` bytes or its
// end; a plain file in parts side by side on `team`, if there is one (once
// it is read so, it is never read in order again).
void ReadUpTo(ChunkReader& reader, std::size_t size, std::size_t chunk, const QString& name,
              WorkerTeam* team)
{
    const auto checkNul = [&name](std::string_view added) {
        if (std::memchr(added.data(), 0, added.size()) != nullptr) {
            throw NulBytesError(name);
        }
    };
    while (!reader.AtEnd() && reader.Buffer().size() < size) {
        const std::size_t max = std::max(chunk, size - reader.Buffer().size());
        if (team != nullptr && reader.ReadsAnywhere()) {
            reader.ReadSideBySide(max, *team, checkNul);
        } else {
            checkNul(reader.Read(max));
        }
    }
}

} // namespace

std::size_t ParallelPieceBytes(std::size_t chunkBytes)
{
    return std::max<std::size_t>(chunkBytes / 8, 1);
}

std::size_t ParallelBatchBytes(std::size_t chunkBytes, int threads)
{
    // Four pieces for each core where the batch stays within four chunks,
    // two at least: the cores stay busy while a piece takes longer than the
    // others, and the few records each batch leaves for the next weigh
    // little; the memory a batch takes beside the table stays small.
    const std::size_t chunk = std::max<std::size_t>(chunkBytes, 1);
    const std::size_t pieces =
        ParallelPieceBytes(chunk) * static_cast<std::size_t>(std::max(threads, 1));
    return std::max({chunk, std::min(4 * pieces, 4 * chunk), 2 * pieces});
}

LoadOutcome LoadRecordsInParallel(ChunkReader& reader, Encoding encoding, bool guessing,
                                  bool allValid, const ImportOptions& options, const QString& name,
                                  qint64 totalBytes, int threads)
{
    ReadBuffer& buffer = reader.Buffer();
    if (buffer.View().find('\0') != std::string_view::npos) {
        throw NulBytesError(name);
    }
    const std::size_t chunk = std::max<std::size_t>(options.chunkBytes, 1);
    const std::size_t pieceBytes = ParallelPieceBytes(chunk);
    std::size_t batchBytes = ParallelBatchBytes(chunk, threads);

    // The separator, from the header record, which is read whole first.
    std::optional<char> chosen;
    while (!(chosen = ChooseSeparator(buffer.View(), reader.AtEnd()))) {
        ReadUpTo(reader, buffer.size() + std::max(chunk, buffer.size() / 2), chunk, name, nullptr);
    }
    const char separator = *chosen != '\0' ? *chosen : options.separator;
    ParallelLoader loader(encoding, guessing, allValid, name, separator, threads, pieceBytes);
    {
        const std::string_view view = buffer.View();
        const std::size_t begin = std::min(view.find_first_not_of("\r\n"), view.size());
        std::size_t fields = 0;
        RecordParser(separator, false)
            .ParseRange(buffer.Bytes(), begin, begin + 1, reader.AtEnd(),
                        [&fields](const RecordFields& header) { fields = header.size(); });
        loader.SetHeaderFields(fields);
    }

    std::size_t wanted = batchBytes;
    while (true) {
        ReadUpTo(reader, wanted, chunk, name, &loader.Team());
        const std::optional<std::size_t> read = loader.Batch(buffer.Bytes(), reader.AtEnd());
        if (!read) {
            return {std::nullopt, true};
        }
        buffer.Consume(*read);
        if (reader.AtEnd()) {
            break;
        }
        if (options.progress &&
            !options.progress(std::min(reader.Position(), totalBytes), totalBytes)) {
            return {};
        }
        // A record longer than the batch, or too few records for a block of
        // rows: the batch grows until they fit, and stays so big.
        if (*read == 0) {
            batchBytes = std::max(batchBytes, 2 * buffer.size());
        }
        wanted = batchBytes;
    }
    if (options.progress && !options.progress(totalBytes, totalBytes)) {
        return {};
    }
    if (guessing && !loader.Utf8Holds()) {
        return {std::nullopt, true};
    }
    ImportResult result = loader.Finish();
    result.readAs = encoding == Encoding::CodePage ? u"Windows-1252"_s : u"UTF-8"_s;
    return {std::move(result)};
}

} // namespace tabulon
