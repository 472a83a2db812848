#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// The cells of one grid column, held as UTF-8 bytes.
//
// Rows are grouped in blocks of kBlockRows; a block keeps the texts of its
// rows back to back in one byte buffer plus the end offset of every cell, so
// a cell costs its bytes and four more, and there is no object per cell.
// Rows past the last stored one of a block read as empty, which makes
// writing cells in row order an append. A write in the middle of a block
// shifts that block only.
class TextColumn {
public:
    static constexpr int kBlockRows = 1024;

    [[nodiscard]] std::string_view Get(int row) const noexcept
    {
        const auto block = static_cast<std::size_t>(row / kBlockRows);
        if (block >= m_blocks.size()) {
            return {};
        }
        const Block& b = m_blocks[block];
        const auto i = static_cast<std::size_t>(row % kBlockRows);
        if (i >= b.ends.size()) {
            return {};
        }
        const std::uint32_t start = i == 0 ? 0 : b.ends[i - 1];
        return std::string_view(b.bytes).substr(start, b.ends[i] - start);
    }

    // Throws Error when one block would hold 4 GiB of text.
    void Set(int row, std::string_view text);

    // Drops every cell at row `rows` and below.
    void Truncate(int rows);

    // Gives back the spare capacity that appending left behind.
    void Squeeze();

    [[nodiscard]] std::size_t MemoryBytes() const noexcept;

private:
    struct Block {
        std::string bytes;
        std::vector<std::uint32_t> ends;
    };

    std::vector<Block> m_blocks;
    // The block that appends go to; it is squeezed once appends move on.
    std::size_t m_growing = SIZE_MAX;
};

} // namespace tabulon
