#pragma once

#include "model/big_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
// The block that appends go to owns its buffers; once appends move on to
// the next block it is sealed: copied, exactly sized, into the column's
// slabs of big memory, and its buffers serve the next block. A write into a
// sealed block gives it its own buffers again, which costs that block only.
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

    // Throws Error when one block would hold 4 GiB of text.
    void Set(int row, std::string_view text);

    // Drops every cell at row `rows` and below.
    void Truncate(int rows);

    // Seals every block that still owns buffers, so no spare room is left.
    void Squeeze();

    [[nodiscard]] std::size_t MemoryBytes() const noexcept;

private:
    struct Owned {
        std::string bytes;
        std::vector<std::uint32_t> ends;
    };
    struct Block {
        const char* bytes = nullptr;
        const std::uint32_t* ends = nullptr;
        std::uint32_t count = 0;
        std::unique_ptr<Owned> owned; // null once sealed
    };

    Owned& MakeOwned(Block& block);
    static void PointAtOwned(Block& block) noexcept;
    void Seal(Block& block);
    void MoveGrowingTo(std::size_t blockIndex);
    char* SlabAllocate(std::size_t bytes, std::size_t align);

    std::vector<Block> m_blocks;
    std::vector<BigMemory> m_slabs;
    std::size_t m_slabUsed = 0; // bytes handed out of the last slab
    std::size_t m_slabBytes = 0; // bytes handed out of all slabs
    std::size_t m_growing = SIZE_MAX;
    std::unique_ptr<Owned> m_spare; // buffers of the last sealed block, for the next one
};

} // namespace tabulon
