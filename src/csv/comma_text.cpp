#include "csv/comma_text.h"

#include "model/byte_scan.h"
#include "model/grid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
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

void AppendQuoted(std::string_view cell, std::string& out)
{
    out.push_back('"');
    std::size_t from = 0;
    while (true) {
        const std::size_t quote = cell.find('"', from);
        if (quote == std::string_view::npos) {
            out.append(cell.substr(from));
            break;
        }
        out.append(cell.substr(from, quote + 1 - from));
        out.push_back('"');
        from = quote + 1;
    }
    out.push_back('"');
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

    void AppendRow(int row, std::string_view lineEnd, std::string& out) const
    {
        const auto i = static_cast<std::uint32_t>(row % TextColumn::kBlockRows);
        if (m_cells.size() == 1 && m_cells[0].Get(i).empty()) {
            out.append("\"\"");
            out.append(lineEnd);
            return;
        }
        for (std::size_t c = 0; c < m_cells.size(); ++c) {
            if (c > 0) {
                out.push_back(',');
            }
            const std::string_view cell = m_cells[c].Get(i);
            if (IsQuoted(c, i)) {
                AppendQuoted(cell, out);
            } else {
                out.append(cell);
            }
        }
        out.append(lineEnd);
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

void FormatCommaText(const Grid& table, int row, std::string& out)
{
    BlockFormatter(table, row, row + 1).AppendRow(row, {}, out);
}

void FormatCommaRows(const Grid& table, int first, int end, std::string& out,
                     std::vector<std::size_t>* rowEnds)
{
    end = std::min(end, table.RowCount());
    int row = first;
    while (row < end) {
        const int blockEnd =
            std::min(end, (row / TextColumn::kBlockRows + 1) * TextColumn::kBlockRows);
        const BlockFormatter formatter(table, row, blockEnd);
        for (; row < blockEnd; ++row) {
            formatter.AppendRow(row, "\r\n", out);
            if (rowEnds != nullptr) {
                rowEnds->push_back(out.size());
            }
        }
    }
}

} // namespace tabulon
