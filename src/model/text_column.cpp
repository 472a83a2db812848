#include "model/text_column.h"

#include "model/error.h"

#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

void CheckBlockSize(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        throw Error(u"Zu viel Text für eine Tabellenspalte"_s);
    }
}

void SqueezeBlock(std::string& bytes, std::vector<std::uint32_t>& ends)
{
    bytes.shrink_to_fit();
    ends.shrink_to_fit();
}

} // namespace

void TextColumn::Set(int row, std::string_view text)
{
    const auto blockIndex = static_cast<std::size_t>(row / TextColumn::kBlockRows);
    const auto i = static_cast<std::size_t>(row % TextColumn::kBlockRows);
    if (blockIndex >= m_blocks.size()) {
        if (text.empty()) {
            return; // an empty cell past the stored ones needs no storage
        }
        m_blocks.resize(blockIndex + 1);
    }
    Block& b = m_blocks[blockIndex];

    if (i >= b.ends.size()) {
        if (text.empty()) {
            return;
        }
        CheckBlockSize(b.bytes.size() + text.size());
        if (m_growing != blockIndex) {
            if (m_growing < m_blocks.size()) {
                SqueezeBlock(m_blocks[m_growing].bytes, m_blocks[m_growing].ends);
            }
            m_growing = blockIndex;
        }
        const auto end = static_cast<std::uint32_t>(b.bytes.size());
        b.ends.resize(i, end);
        b.bytes.append(text);
        b.ends.push_back(static_cast<std::uint32_t>(b.bytes.size()));
        return;
    }

    const std::uint32_t start = i == 0 ? 0 : b.ends[i - 1];
    const std::uint32_t oldLength = b.ends[i] - start;
    CheckBlockSize(b.bytes.size() - oldLength + text.size());
    b.bytes.replace(start, oldLength, text);
    const auto delta = static_cast<std::uint32_t>(text.size() - oldLength); // wraps on shrink
    for (std::size_t j = i; j < b.ends.size(); ++j) {
        b.ends[j] += delta;
    }
    // Trailing empty cells are not stored, so the tail stays an append.
    while (!b.ends.empty() && b.ends.back() == (b.ends.size() == 1 ? 0 : b.ends[b.ends.size() - 2])) {
        b.ends.pop_back();
    }
}

void TextColumn::Truncate(int rows)
{
    if (rows <= 0) {
        m_blocks.clear();
        m_growing = SIZE_MAX;
        return;
    }
    const auto fullBlocks = static_cast<std::size_t>(rows / kBlockRows);
    const auto rest = static_cast<std::size_t>(rows % kBlockRows);
    const std::size_t keep = fullBlocks + (rest > 0 ? 1 : 0);
    if (m_blocks.size() > keep) {
        m_blocks.resize(keep);
    }
    if (rest > 0 && fullBlocks < m_blocks.size()) {
        Block& b = m_blocks[fullBlocks];
        if (b.ends.size() > rest) {
            b.ends.resize(rest);
            b.bytes.resize(b.ends.back());
            SqueezeBlock(b.bytes, b.ends);
        }
    }
    if (m_growing >= m_blocks.size()) {
        m_growing = SIZE_MAX;
    }
}

void TextColumn::Squeeze()
{
    for (Block& b : m_blocks) {
        SqueezeBlock(b.bytes, b.ends);
    }
    m_growing = SIZE_MAX;
}

std::size_t TextColumn::MemoryBytes() const noexcept
{
    std::size_t total = m_blocks.capacity() * sizeof(Block);
    for (const Block& b : m_blocks) {
        // std::string keeps short texts inside itself
        if (b.bytes.capacity() > 15) {
            total += b.bytes.capacity() + 1;
        }
        total += b.ends.capacity() * sizeof(std::uint32_t);
    }
    return total;
}

} // namespace tabulon
