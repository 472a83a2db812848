#include "model/text_column.h"

#include "model/error.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr std::size_t kFirstSlab = std::size_t{64} << 10;
constexpr std::size_t kLargestSlab = std::size_t{16} << 20;

void CheckBlockSize(std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        throw Error(u"Zu viel Text für eine Tabellenspalte"_s);
    }
}

} // namespace

void TextColumn::PointAtOwned(Block& block) noexcept
{
    block.bytes = block.owned->bytes.data();
    block.ends = block.owned->ends.data();
    block.count = static_cast<std::uint32_t>(block.owned->ends.size());
}

TextColumn::TextColumn(const TextColumn& other)
{
    const int rows = static_cast<int>(other.m_blocks.size()) * kBlockRows;
    for (int r = 0; r < rows; ++r) {
        Set(r, other.Get(r));
    }
    Squeeze();
}

TextColumn& TextColumn::operator=(const TextColumn& other)
{
    if (this != &other) {
        TextColumn copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TextColumn::Owned& TextColumn::MakeOwned(Block& block)
{
    if (block.owned) {
        return *block.owned;
    }
    if (m_spare) {
        block.owned = std::move(m_spare);
    } else {
        block.owned = std::make_unique<Owned>();
    }
    Owned& owned = *block.owned;
    owned.bytes.clear();
    owned.ends.clear();
    if (block.count > 0) {
        owned.bytes.assign(block.bytes, block.ends[block.count - 1]);
        owned.ends.assign(block.ends, block.ends + block.count);
    }
    return owned;
}

char* TextColumn::SlabAllocate(std::size_t bytes, std::size_t align)
{
    std::size_t offset = (m_slabUsed + align - 1) / align * align;
    if (m_slabs.empty() || offset + bytes > m_slabs.back().size()) {
        std::size_t size = m_slabs.empty() ? kFirstSlab : std::min(m_slabs.back().size() * 2, kLargestSlab);
        m_slabs.emplace_back(std::max(size, bytes));
        offset = 0;
        m_slabUsed = 0;
    }
    m_slabBytes += offset + bytes - m_slabUsed;
    m_slabUsed = offset + bytes;
    return m_slabs.back().data() + offset;
}

void TextColumn::Seal(Block& block)
{
    if (!block.owned) {
        return;
    }
    Owned& owned = *block.owned;
    block.count = static_cast<std::uint32_t>(owned.ends.size());
    if (block.count == 0) {
        block.bytes = nullptr;
        block.ends = nullptr;
    } else {
        auto* ends = reinterpret_cast<std::uint32_t*>(
            SlabAllocate(block.count * sizeof(std::uint32_t), alignof(std::uint32_t)));
        std::memcpy(ends, owned.ends.data(), block.count * sizeof(std::uint32_t));
        char* bytes = SlabAllocate(owned.bytes.size(), 1);
        std::memcpy(bytes, owned.bytes.data(), owned.bytes.size());
        block.ends = ends;
        block.bytes = bytes;
    }
    owned.bytes.clear();
    owned.ends.clear();
    m_spare = std::move(block.owned);
}

void TextColumn::MoveGrowingTo(std::size_t blockIndex)
{
    if (m_growing < m_blocks.size()) {
        Seal(m_blocks[m_growing]);
    }
    m_growing = blockIndex;
}

void TextColumn::Set(int row, std::string_view text)
{
    const auto blockIndex = static_cast<std::size_t>(row / kBlockRows);
    const auto i = static_cast<std::size_t>(row % kBlockRows);
    if (blockIndex >= m_blocks.size()) {
        if (text.empty()) {
            return; // an empty cell past the stored ones needs no storage
        }
        m_blocks.resize(blockIndex + 1);
    }
    Block& b = m_blocks[blockIndex];

    if (i >= b.count) {
        if (text.empty()) {
            return;
        }
        if (m_growing != blockIndex) {
            MoveGrowingTo(blockIndex);
        }
        Owned& o = MakeOwned(b);
        CheckBlockSize(o.bytes.size() + text.size());
        if (o.ends.capacity() < static_cast<std::size_t>(kBlockRows)) {
            o.ends.reserve(static_cast<std::size_t>(kBlockRows));
        }
        o.ends.resize(i, static_cast<std::uint32_t>(o.bytes.size()));
        o.bytes.append(text);
        o.ends.push_back(static_cast<std::uint32_t>(o.bytes.size()));
        PointAtOwned(b);
        return;
    }

    Owned& o = MakeOwned(b);
    const std::uint32_t start = i == 0 ? 0 : o.ends[i - 1];
    const std::uint32_t oldLength = o.ends[i] - start;
    CheckBlockSize(o.bytes.size() - oldLength + text.size());
    o.bytes.replace(start, oldLength, text);
    const auto delta = static_cast<std::uint32_t>(text.size() - oldLength); // wraps on shrink
    for (std::size_t j = i; j < o.ends.size(); ++j) {
        o.ends[j] += delta;
    }
    // Trailing empty cells are not stored, so the tail stays an append.
    while (!o.ends.empty() &&
           o.ends.back() == (o.ends.size() == 1 ? 0 : o.ends[o.ends.size() - 2])) {
        o.ends.pop_back();
    }
    o.bytes.resize(o.ends.empty() ? 0 : o.ends.back());
    PointAtOwned(b);
}

void TextColumn::Truncate(int rows)
{
    if (rows <= 0) {
        *this = TextColumn();
        return;
    }
    const auto fullBlocks = static_cast<std::size_t>(rows / kBlockRows);
    const auto rest = static_cast<std::uint32_t>(rows % kBlockRows);
    const std::size_t keep = fullBlocks + (rest > 0 ? 1 : 0);
    if (m_blocks.size() > keep) {
        m_blocks.resize(keep);
    }
    if (rest > 0 && fullBlocks < m_blocks.size()) {
        Block& b = m_blocks[fullBlocks];
        if (b.count > rest) {
            Owned& o = MakeOwned(b);
            o.ends.resize(rest);
            o.bytes.resize(o.ends.back());
            PointAtOwned(b);
        }
    }
    if (m_growing >= m_blocks.size()) {
        m_growing = SIZE_MAX;
    }
}

void TextColumn::Squeeze()
{
    for (Block& b : m_blocks) {
        Seal(b);
    }
    m_growing = SIZE_MAX;
    m_spare.reset();
}

std::size_t TextColumn::MemoryBytes() const noexcept
{
    std::size_t total = m_blocks.capacity() * sizeof(Block) + m_slabBytes;
    const auto ownedBytes = [](const Owned& o) {
        return sizeof(Owned) + o.bytes.capacity() + o.ends.capacity() * sizeof(std::uint32_t);
    };
    for (const Block& b : m_blocks) {
        if (b.owned) {
            total += ownedBytes(*b.owned);
        }
    }
    if (m_spare) {
        total += ownedBytes(*m_spare);
    }
    return total;
}

} // namespace tabulon
