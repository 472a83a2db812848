#pragma once

#include "model/text_arena.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulon {

// The cells of one grid column, held as UTF-8 bytes.
//
// Rows are grouped in blocks of kBlockRows. A block keeps the texts of its
// rows back to back plus the end offset of every cell, so a cell costs its
// bytes and four more, and there is no object per cell. Rows past the last
// stored one of a block read as empty, which makes writing cells in row order
// an append.
//
// The column's text lies in its arena. Appends in row order write straight
// to the arena's growing piece (the growing block); when they move on to the
// next block, the finished one is sealed where it stands and its end offsets
// are sealed beside. A write into the middle of a block gives that block
// buffers of its own, which costs that block only. Sealed text is never
// written again, so a copy of whole blocks may share it with its source; a
// copy of the column shares all its sealed blocks and costs little.
class TextColumn {
public:
    static constexpr int kBlockRows = 1024;

    TextColumn() = default;
    TextColumn(const TextColumn& other);
    TextColumn& operator=(const TextColumn& other);
    TextColumn(TextColumn&&) noexcept = default;
    TextColumn& operator=(TextColumn&&) noexcept = default;
    ~TextColumn() = default;

    [[nodiscard]] std::string_view Get(int row) const noexcept
    {
        const auto block = static_cast<std::size_t>(row / kBlockRows);
        if (block >= m_blocks.size()) {
            return {};
        }
        const Block& b = m_blocks[block];
        const auto i = static_cast<std::uint32_t>(row % kBlockRows);
        if (i >= b.count) {
            return {};
        }
        const std::uint32_t start = i == 0 ? 0 : b.ends[i - 1];
        return {b.bytes + start, b.ends[i] - start};
    }

    // The stored cells of one block: their texts back to back and the end
    // offset of each; rows from `count` on are empty.
    struct BlockCells {
        const char* bytes = nullptr;
        const std::uint32_t* ends = nullptr;
        std::uint32_t count = 0;

        [[nodiscard]] std::string_view Get(std::uint32_t i) const noexcept
        {
            if (i >= count) {
                return {};
            }
            const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
            return {bytes + start, ends[i] - start};
        }
    };
    // The cells of the block that holds rows blockIndex * kBlockRows on.
    [[nodiscard]] BlockCells CellsOfBlock(std::size_t blockIndex) const noexcept
    {
        if (blockIndex >= m_blocks.size()) {
            return {};
        }
        const Block& b = m_blocks[blockIndex];
        return {b.bytes, b.ends, b.count};
    }

    // Calls `visit(row, text)` for the rows 0 to `rows` - 1 in order, empty
    // cells included, block by block; stops when it answers false.
    template <class Visit> void ForEach(int rows, Visit&& visit) const
    {
        int r = 0;
        for (std::size_t k = 0; k < m_blocks.size() && r < rows; ++k) {
            const Block& b = m_blocks[k];
            const int n = std::min(kBlockRows, rows - r);
            const int stored = std::min(n, static_cast<int>(b.count));
            std::uint32_t start = 0;
            for (int i = 0; i < stored; ++i, ++r) {
                const std::uint32_t end = b.ends[i];
                if (!visit(r, std::string_view(b.bytes + start, end - start))) {
                    return;
                }
                start = end;
            }
            for (int i = stored; i < n; ++i, ++r) {
                if (!visit(r, std::string_view())) {
                    return;
                }
            }
        }
        for (; r < rows; ++r) {
            if (!visit(r, std::string_view())) {
                return;
            }
        }
    }

    // Throws Error when one block would hold 4 GiB of text.
    void Set(int row, std::string_view text)
    {
        // Filling in row order appends to the growing block, most often
        // within the room it has already: that is done here, the rest there.
        const auto blockIndex = static_cast<std::size_t>(row / kBlockRows);
        const auto i = static_cast<std::size_t>(row % kBlockRows);
        // (A column moved from keeps its numbers but no offsets: it takes
        // the long way.)
        if (blockIndex == m_growing && i >= m_growingEnds.size() && !m_growingEnds.empty() &&
            text.size() <= m_growingRoom) {
            m_stamp.value = 0;
            if (text.empty()) {
                return; // an empty cell past the stored ones needs no storage
            }
            const std::uint32_t length = m_growingEnds.back();
            std::memcpy(m_growingText + length, text.data(), text.size());
            m_growingRoom -= text.size();
            m_growingEnds.resize(i, length);
            m_growingEnds.push_back(length + static_cast<std::uint32_t>(text.size()));
            Block& b = m_blocks[blockIndex];
            b.ends = m_growingEnds.data();
            b.count = static_cast<std::uint32_t>(m_growingEnds.size());
            return;
        }
        SetSlowly(row, text);
    }

    // Makes block `blockIndex`, which holds nothing yet, the first `count`
    // cells of its rows, whose text lies back to back at `bytes` with their
    // end offsets at `ends`; both lie in `memory`, which the column keeps and
    // never writes. For a load that writes whole blocks itself.
    void AdoptBlock(std::size_t blockIndex, const char* bytes, const std::uint32_t* ends,
                    std::uint32_t count, const std::shared_ptr<BigMemory>& memory);
    // Throws Error when `bytes` of text are more than one block can hold.
    static void CheckBlockBytes(std::size_t bytes);

    // Drops every cell at row `rows` and below.
    void Truncate(int rows);

    // Seals every block, so that no buffer with spare room is left.
    void Squeeze();

    // Makes block `blockIndex` (its kBlockRows rows) the same as block
    // `sourceBlock` of `source`, sharing the text rather than copying it, when
    // the source block is sealed and holds nothing past its first `rows` rows.
    // Returns false, changing nothing, when it cannot.
    bool ShareBlock(const TextColumn& source, std::size_t sourceBlock, std::size_t blockIndex,
                    int rows);
    // Makes the first `rows` rows (at most kBlockRows) of block `blockIndex`
    // those of `source` from `sourceRow` on, sharing their text, when the
    // source rows are sealed and their text lies back to back, and this
    // block holds nothing past them. Only the end offsets are new. Returns
    // false, changing nothing, when it cannot.
    bool ShareRows(const TextColumn& source, int sourceRow, std::size_t blockIndex, int rows);

    [[nodiscard]] std::size_t MemoryBytes() const noexcept;

    // A number that stays the same as long as the column's cells do, also in
    // a copy, and differs from that of any other content: what is worked out
    // from the cells (a width) can be kept under it. Any write, even one that
    // leaves the text as it was, makes a new one.
    [[nodiscard]] std::uint64_t ContentStamp() const;

private:
    // Zero until asked for after a change; a move takes it along.
    struct Stamp {
        std::uint64_t value = 0;
        Stamp() = default;
        Stamp(const Stamp&) = default;
        Stamp& operator=(const Stamp&) = default;
        Stamp(Stamp&& other) noexcept : value(std::exchange(other.value, 0)) {}
        Stamp& operator=(Stamp&& other) noexcept
        {
            value = std::exchange(other.value, 0);
            return *this;
        }
        ~Stamp() = default;
    };

    struct Owned {
        std::string bytes;
        std::vector<std::uint32_t> ends;
    };
    struct Block {
        const char* bytes = nullptr;
        const std::uint32_t* ends = nullptr;
        std::uint32_t count = 0;
        std::unique_ptr<Owned> owned; // a block written out of order
    };

    void SetSlowly(int row, std::string_view text);
    void AppendToGrowing(std::size_t blockIndex, std::size_t i, std::string_view text);
    void SealGrowing();
    // Block `blockIndex` stops growing without being sealed: it is about to
    // be replaced, and the room it took at the end of the arena is free again.
    void ReleaseGrowing(std::size_t blockIndex) noexcept;
    Owned& MakeOwned(std::size_t blockIndex);
    // Whether block `blockIndex` stores cells past its first `rows` rows.
    [[nodiscard]] bool HoldsRowsPast(std::size_t blockIndex, int rows) const noexcept;
    // Block `blockIndex`, made to exist and about to be set to shared text.
    Block& TakeOverBlock(std::size_t blockIndex);
    void SealOwned(Block& block);
    [[nodiscard]] bool IsSealed(std::size_t blockIndex) const noexcept;

    std::vector<Block> m_blocks;
    TextArena m_arena;
    // The growing block's text is the arena's growing piece; its end offsets
    // wait here until it is sealed.
    std::size_t m_growing = SIZE_MAX;
    std::vector<std::uint32_t> m_growingEnds;
    char* m_growingText = nullptr;
    // How many more bytes the growing block may take without asking the
    // arena; 0 when no block grows.
    std::size_t m_growingRoom = 0;
    mutable Stamp m_stamp; // drawn when first asked for
};

} // namespace tabulon
