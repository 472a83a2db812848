#include "csv/comma_text.h"

#include "model/byte_scan.h"
#include "model/grid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

namespace tabulon {

namespace {

constexpr std::array<bool, 256> MakeNeedsQuotes()
{
    std::array<bool, 256> table{};
    for (int b = 0x01; b <= 0x20; ++b) {
        table[static_cast<std::size_t>(b)] = true;
    }
    table['"'] = true;
    table[','] = true;
    return table;
}

constexpr std::array<bool, 256> kNeedsQuotes = MakeNeedsQuotes();

// A byte that makes a cell need quotes.
struct ByteToQuote {
#if defined(__SSE2__)
    static __m128i Sixteen(__m128i bytes) noexcept
    {
        // Unsigned "at most 0x20": the minimum with 0x20 is the byte itself.
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x20)), bytes);
        return _mm_or_si128(low, _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))));
    }
#endif
    static std::uint64_t Eight(std::uint64_t word) noexcept
    {
        return BytesBelow(word, 0x21) | BytesEqual(word, '"') | BytesEqual(word, ',');
    }
    static bool One(char byte) noexcept
    {
        return kNeedsQuotes[static_cast<unsigned char>(byte)];
    }
};

// Copies `n` bytes, at least one Word and at most two, as the Word at the
// start and the Word at the end (they overlap unless `n` is two Words).
template <class Word> void CopyByEnds(const char* from, std::size_t n, char* to) noexcept
{
    Word head = 0;
    Word tail = 0;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + n - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + n - sizeof tail, &tail, sizeof tail);
}

// Copies `n` bytes; short ones, most cells of a product list, without a
// call. `to` has room.
char* PutBytes(const char* from, std::size_t n, char* to) noexcept
{
    if (n >= 8 && n <= 16) {
        CopyByEnds<std::uint64_t>(from, n, to);
    } else if (n >= 4 && n < 8) {
        CopyByEnds<std::uint32_t>(from, n, to);
    } else if (n < 4) {
        for (std::size_t k = 0; k < n; ++k) {
            to[k] = from[k];
        }
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}

// A cell in quotes, its quotes doubled. `to` has room for twice the cell
// and two.
char* PutQuoted(std::string_view cell, char* to) noexcept
{
    *to++ = '"';
    const char* at = cell.data();
    const char* end = at + cell.size();
    while (true) {
        const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
        if (quote == nullptr) {
            to = PutBytes(at, static_cast<std::size_t>(end - at), to);
            break;
        }
        const char* behind = static_cast<const char*>(quote) + 1;
        to = PutBytes(at, static_cast<std::size_t>(behind - at), to);
        *to++ = '"';
        at = behind;
    }
    *to++ = '"';
    return to;
}

// Formats the rows [first, end) of one storage block. Which cells need
// quotes is found column by column first: a column's cells lie back to back
// in the block, so one scan over their text finds them, and the rest of a
// cell is skipped once one byte tells.
class BlockFormatter {
public:
    BlockFormatter(const Grid& table, int first, int end)
        : m_cells(static_cast<std::size_t>(table.ColCount())),
          m_from(static_cast<std::uint32_t>(first % TextColumn::kBlockRows)),
          m_words((static_cast<std::size_t>(end - first) + 63) / 64),
          m_quoted(m_cells.size() * m_words)
    {
        const int block = first / TextColumn::kBlockRows;
        const auto to = static_cast<std::uint32_t>(end - block * TextColumn::kBlockRows);
        for (std::size_t c = 0; c < m_cells.size(); ++c) {
            m_cells[c] = table.CellsOfBlock(static_cast<int>(c), block);
            MarkCellsToQuote(c, std::min(to, m_cells[c].count));
        }
    }

    // Room enough for the rows [first, end) together: their cells' bytes
    // twice (all quotes doubled), two quotes and a comma for each cell, and
    // the line ends.
    [[nodiscard]] std::size_t Room(int first, int end) const noexcept
    {
        const auto from = static_cast<std::uint32_t>(first % TextColumn::kBlockRows);
        const auto to = from + static_cast<std::uint32_t>(end - first);
        std::size_t bytes = 0;
        for (const TextColumn::BlockCells& cells : m_cells) {
            const std::uint32_t a = std::min(from, cells.count);
            const std::uint32_t b = std::min(to, cells.count);
            bytes += (b == 0 ? 0 : cells.ends[b - 1]) - (a == 0 ? 0 : cells.ends[a - 1]);
        }
        return 2 * bytes + static_cast<std::size_t>(end - first) * (3 * m_cells.size() + 4);
    }

    // Writes the row into `to`, which has its room, followed by `lineEnd`
    // (at most two bytes); answers the end.
    char* PutRow(int row, std::string_view lineEnd, char* to) const noexcept
    {
        const auto i = static_cast<std::uint32_t>(row % TextColumn::kBlockRows);
        if (m_cells.size() == 1 && m_cells[0].Get(i).empty()) {
            *to++ = '"';
            *to++ = '"';
        } else if (!m_cells.empty()) {
            for (std::size_t c = 0; c < m_cells.size(); ++c) {
                const std::string_view cell = m_cells[c].Get(i);
                to = IsQuoted(c, i) ? PutQuoted(cell, to) : PutBytes(cell.data(), cell.size(), to);
                *to++ = ',';
            }
            --to; // no comma after the last cell
        }
        return PutBytes(lineEnd.data(), lineEnd.size(), to);
    }

private:
    // Marks the cells of column `c` from m_from to `to` - 1 that need quotes.
    void MarkCellsToQuote(std::size_t c, std::uint32_t to) noexcept
    {
        const TextColumn::BlockCells& cells = m_cells[c];
        if (m_from >= to) {
            return;
        }
        std::size_t pos = m_from == 0 ? 0 : cells.ends[m_from - 1];
        const std::size_t size = cells.ends[to - 1];
        std::uint32_t k = m_from; // the cell that holds `pos`
        while ((pos = FindFirstByte(cells.bytes, pos, size, ByteToQuote{})) < size) {
            while (cells.ends[k] <= pos) {
                ++k;
            }
            m_quoted[c * m_words + (k - m_from) / 64] |= std::uint64_t{1} << ((k - m_from) % 64);
            pos = cells.ends[k];
        }
    }

    [[nodiscard]] bool IsQuoted(std::size_t c, std::uint32_t i) const noexcept
    {
        return ((m_quoted[c * m_words + (i - m_from) / 64] >> ((i - m_from) % 64)) & 1) != 0;
    }

    std::vector<TextColumn::BlockCells> m_cells;
    std::uint32_t m_from; // the first row, within the block
    std::size_t m_words;  // of marks per column
    std::vector<std::uint64_t> m_quoted;
};

} // namespace

char* RowText::Reserve(std::size_t max)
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

void RowText::Append(std::string_view bytes)
{
    char* to = Reserve(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(to, bytes.data(), bytes.size());
    }
    Grow(bytes.size());
}

void RowText::Erase(std::size_t at, std::size_t count) noexcept
{
    std::memmove(m_data.get() + at, m_data.get() + at + count, m_size - at - count);
    m_size -= count;
}

void FormatCommaText(const Grid& table, int row, std::string& out)
{
    const BlockFormatter formatter(table, row, row + 1);
    RowText text;
    char* const start = text.Reserve(formatter.Room(row, row + 1));
    const char* end = formatter.PutRow(row, {}, start);
    out.append(start, static_cast<std::size_t>(end - start));
}

void FormatCommaRows(const Grid& table, int first, int end, RowText& out,
                     std::vector<std::size_t>* rowEnds)
{
    end = std::min(end, table.RowCount());
    int row = first;
    while (row < end) {
        const int blockEnd =
            std::min(end, (row / TextColumn::kBlockRows + 1) * TextColumn::kBlockRows);
        const BlockFormatter formatter(table, row, blockEnd);
        char* const start = out.Reserve(formatter.Room(row, blockEnd));
        char* to = start;
        for (; row < blockEnd; ++row) {
            to = formatter.PutRow(row, "\r\n", to);
            if (rowEnds != nullptr) {
                rowEnds->push_back(out.size() + static_cast<std::size_t>(to - start));
            }
        }
        out.Grow(static_cast<std::size_t>(to - start));
    }
}

} // namespace tabulon
