/*
 * Stores, shares and seals a column's text cells, with each block in one of three states: sealed,
 * growing or owning its buffers. Appends go to the one growing block, whose text stands unsealed
 * at the end of the arena; writes that cannot be appended there go to buffers the block owns.
 * Reads use a block's bytes, ends and count whatever its state, so code that moves a buffer must
 * set these again. The growing block has to be sealed before the arena hands out other text, since
 * both would take the same place.
 */
#include "model/text_column.h"

#include "model/error.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

void TextColumn::CheckBlockBytes(std::size_t bytes)
{
    // End offsets are 32 bits wide, so 4294967295 bytes still pass and one more throws.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) {
        throw Error(u"Zu viel Text für eine Tabellenspalte"_s);
    }
}

TextColumn::TextColumn(const TextColumn& other)
{
    // Sealed text is never written again, so the copy shares it; only a block
    // that is still growing or was written out of order is copied.
    m_blocks.resize(other.m_blocks.size());
    bool shares = false;
    for (std::size_t k = 0; k < other.m_blocks.size(); ++k) {
        const Block& from = other.m_blocks[k];
        if (other.IsSealed(k) && from.count > 0) {
            Block& to = m_blocks[k];
            to.bytes = from.bytes;
            to.ends = from.ends;
            to.count = from.count;
            shares = true;
        }
    }
    // The target block is still empty and its rows come in ascending order, so each non-empty cell
    // is an append. A block that owns buffers in the source thus becomes a growing one here, which
    // Squeeze seals below.
    for (std::size_t k = 0; k < other.m_blocks.size(); ++k) {
        if (!other.IsSealed(k)) {
            const int first = static_cast<int>(k) * kBlockRows;
            for (int i = 0; i < static_cast<int>(other.m_blocks[k].count); ++i) {
                Set(first + i, other.Get(first + i));
            }
        }
    }
    if (shares) {
        m_arena.Share(other.m_arena);
    }
    Squeeze();
    m_stamp = other.m_stamp; // the same cells
}

TextColumn& TextColumn::operator=(const TextColumn& other)
{
    if (this != &other) {
        // The copy is finished before anything here changes, so a throw while copying leaves this
        // column as it was.
        TextColumn copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool TextColumn::IsSealed(std::size_t blockIndex) const noexcept
{
    // A block past the end stores nothing and counts as sealed; ShareRows relies on this for rows
    // beyond the source's last block.
    return blockIndex >= m_blocks.size() ||
           (!m_blocks[blockIndex].owned && m_growing != blockIndex);
}

void TextColumn::SealGrowing()
{
    m_growingRoom = 0;
    // A column moved from keeps its m_growing but has lost its blocks, so the index can lie past
    // the end.
    if (m_growing >= m_blocks.size()) {
        m_growing = SIZE_MAX;
        return;
    }
    Block& b = m_blocks[m_growing];
    m_growing = SIZE_MAX;
    // AppendToGrowing marks the block as growing before it checks the size, so a throw there can
    // leave a growing block without cells.
    if (b.count == 0) {
        b.bytes = nullptr;
        b.ends = nullptr;
        return;
    }
    // The text stays where it was written, so the next block's text follows
    // it directly; the ends go to their own slabs.
    m_arena.SealGrowing(b.ends[b.count - 1]);
    // b.ends still points into m_growingEnds, so the offsets must be copied before that list is
    // cleared.
    std::uint32_t* ends = m_arena.AllocateEnds(b.count);
    std::memcpy(ends, m_growingEnds.data(), b.count * sizeof(std::uint32_t));
    b.ends = ends;
    m_growingEnds.clear();
}

void TextColumn::ReleaseGrowing(std::size_t blockIndex) noexcept
{
    // The arena is not told, so its next text overwrites this piece; MakeOwned therefore copies
    // the text before it calls this.
    if (m_growing == blockIndex) {
        m_growing = SIZE_MAX;
        m_growingEnds.clear();
        m_growingRoom = 0;
    }
}

void TextColumn::AppendToGrowing(std::size_t blockIndex, std::size_t i, std::string_view text)
{
    // Only one block grows at a time. Sealing the old one also empties m_growingEnds, so the
    // length below starts at 0 for the new block.
    if (m_growing != blockIndex) {
        SealGrowing();
        m_growing = blockIndex;
    }
    const std::size_t length = m_growingEnds.empty() ? 0 : m_growingEnds.back();
    const std::size_t needed = length + text.size();
    CheckBlockBytes(needed);
    // The piece may move to a new slab here, which is why m_growingText and the block's bytes are
    // set again below.
    char* start = m_arena.MakeRoomForGrowing(length, needed);
    std::memcpy(start + length, text.data(), text.size());
    m_growingText = start;
    // Capping the room by what 32-bit offsets can still count lets Set append within it without
    // calling CheckBlockBytes.
    m_growingRoom = std::min(m_arena.GrowingRoom(needed),
                             std::size_t{std::numeric_limits<std::uint32_t>::max()} - needed);
    // Skipped rows get the previous end and so read as empty. With ends 3 and 5, writing three
    // bytes at i = 4 gives 3, 5, 5, 5, 8. This needs i to be at least the number of stored ends,
    // which SetSlowly has checked.
    m_growingEnds.resize(i, static_cast<std::uint32_t>(length));
    m_growingEnds.push_back(static_cast<std::uint32_t>(needed));

    Block& b = m_blocks[blockIndex];
    b.bytes = start;
    b.ends = m_growingEnds.data();
    b.count = static_cast<std::uint32_t>(m_growingEnds.size());
}

TextColumn::Owned& TextColumn::MakeOwned(std::size_t blockIndex)
{
    Block& b = m_blocks[blockIndex];
    if (!b.owned) {
        // The block's bytes, ends and count still describe the old text on return; the caller sets
        // them after changing the buffers. Owned lies on the heap, so pointers into it stay valid
        // when m_blocks reallocates, even for a short text held inside the string object.
        auto owned = std::make_unique<Owned>();
        if (b.count > 0) {
            owned->bytes.assign(b.bytes, b.ends[b.count - 1]);
            owned->ends.assign(b.ends, b.ends + b.count);
        }
        b.owned = std::move(owned);
        ReleaseGrowing(blockIndex);
    }
    return *b.owned;
}

void TextColumn::SetSlowly(int row, std::string_view text)
{
    m_stamp.value = 0;
    const auto blockIndex = static_cast<std::size_t>(row / kBlockRows);
    const auto i = static_cast<std::size_t>(row % kBlockRows);
    if (blockIndex >= m_blocks.size()) {
        if (text.empty()) {
            return; // an empty cell past the stored ones needs no storage
        }
        m_blocks.resize(blockIndex + 1);
    }
    Block& b = m_blocks[blockIndex];
    if (i >= b.count && text.empty()) {
        return;
    }
    // A sealed block that has cells cannot be extended in place, as other text may follow it in
    // the arena; it gets its own buffers below even for an append.
    if (i >= b.count && !b.owned && (b.count == 0 || m_growing == blockIndex)) {
        AppendToGrowing(blockIndex, i, text);
        return;
    }

    Owned& o = MakeOwned(blockIndex);
    if (i >= o.ends.size()) {
        CheckBlockBytes(o.bytes.size() + text.size());
        o.ends.resize(i, static_cast<std::uint32_t>(o.bytes.size()));
        o.bytes.append(text);
        o.ends.push_back(static_cast<std::uint32_t>(o.bytes.size()));
    } else {
        const std::uint32_t start = i == 0 ? 0 : o.ends[i - 1];
        const std::uint32_t oldLength = o.ends[i] - start;
        CheckBlockBytes(o.bytes.size() - oldLength + text.size());
        o.bytes.replace(start, oldLength, text);
        // With ends 2, 5, 9 and a one-byte text for i = 1, delta is 1 - 3, which wraps to 2^32 -
        // 2; adding it wraps back and gives 2, 3, 7.
        const auto delta = static_cast<std::uint32_t>(text.size() - oldLength); // wraps on shrink
        for (std::size_t j = i; j < o.ends.size(); ++j) {
            o.ends[j] += delta;
        }
        // Trailing empty cells are not stored, so the tail stays an append.
        while (!o.ends.empty() &&
               o.ends.back() == (o.ends.size() == 1 ? 0 : o.ends[o.ends.size() - 2])) {
            // An end equal to the one before it marks an empty cell. Emptying the last cell of 3,
            // 3, 5 gives 3, 3, 3, and two entries are dropped.
            o.ends.pop_back();
        }
        o.bytes.resize(o.ends.empty() ? 0 : o.ends.back());
    }
    // Either buffer may have been reallocated by the change.
    b.bytes = o.bytes.data();
    b.ends = o.ends.data();
    b.count = static_cast<std::uint32_t>(o.ends.size());
}

void TextColumn::Truncate(int rows)
{
    m_stamp.value = 0;
    if (rows <= 0) {
        *this = TextColumn();
        return;
    }
    // Sealing first ensures that m_growing cannot name a block that is dropped or cut below.
    SealGrowing();
    const auto fullBlocks = static_cast<std::size_t>(rows / kBlockRows);
    const auto rest = static_cast<std::uint32_t>(rows % kBlockRows);
    // For 2500 rows, fullBlocks is 2 and rest is 452, so three blocks stay and the third is cut to
    // 452 cells.
    const std::size_t keep = fullBlocks + (rest > 0 ? 1 : 0);
    if (m_blocks.size() > keep) {
        m_blocks.resize(keep);
    }
    if (rest > 0 && fullBlocks < m_blocks.size() && m_blocks[fullBlocks].count > rest) {
        Owned& o = MakeOwned(fullBlocks);
        o.ends.resize(rest);
        // rest is above 0 here, so there is a last end to read.
        o.bytes.resize(o.ends.back());
        Block& b = m_blocks[fullBlocks];
        b.bytes = o.bytes.data();
        b.ends = o.ends.data();
        b.count = rest;
    }
}

bool TextColumn::HoldsRowsPast(std::size_t blockIndex, int rows) const noexcept
{
    return blockIndex < m_blocks.size() &&
           m_blocks[blockIndex].count > static_cast<std::uint32_t>(rows);
}

TextColumn::Block& TextColumn::TakeOverBlock(std::size_t blockIndex)
{
    if (m_blocks.size() <= blockIndex) {
        m_blocks.resize(blockIndex + 1);
    }
    ReleaseGrowing(blockIndex);
    m_stamp.value = 0;
    Block& block = m_blocks[blockIndex];
    // The block may now point into freed buffers, so the caller must set bytes, ends and count at
    // once.
    block.owned.reset();
    return block;
}

void TextColumn::AdoptBlock(std::size_t blockIndex, const char* bytes, const std::uint32_t* ends,
                            std::uint32_t count, const std::shared_ptr<BigMemory>& memory)
{
    Block& to = TakeOverBlock(blockIndex);
    to.bytes = bytes;
    to.ends = ends;
    to.count = count;
    if (count > 0) {
        // The last end is the length of the whole text: ends 2, 5, 9 count as 9 bytes of text and
        // 12 of offsets.
        m_arena.Keep(memory, ends[count - 1] + count * sizeof(std::uint32_t));
    }
}

bool TextColumn::ShareBlock(const TextColumn& source, std::size_t sourceBlock,
                            std::size_t blockIndex, int rows)
{
    if (sourceBlock >= source.m_blocks.size()) {
        return false;
    }
    const Block& from = source.m_blocks[sourceBlock];
    // Only sealed text is never written again; the rows past the range must
    // hold nothing.
    if (from.owned || source.m_growing == sourceBlock ||
        from.count > static_cast<std::uint32_t>(rows)) {
        return false;
    }
    if (HoldsRowsPast(blockIndex, rows)) {
        return false; // they would be lost
    }
    Block& to = TakeOverBlock(blockIndex);
    to.bytes = from.bytes;
    to.ends = from.ends;
    to.count = from.count;
    m_arena.Share(source.m_arena); // the source's text lives on as long as this column needs it
    return true;
}

bool TextColumn::ShareRows(const TextColumn& source, int sourceRow, std::size_t blockIndex,
                           int rows)
{
    const auto firstBlock = static_cast<std::size_t>(sourceRow / kBlockRows);
    // At most kBlockRows rows touch at most two blocks, so checking the first and the last covers
    // them all.
    const auto lastBlock = static_cast<std::size_t>((sourceRow + rows - 1) / kBlockRows);
    if (!source.IsSealed(firstBlock) || !source.IsSealed(lastBlock)) {
        return false;
    }
    if (HoldsRowsPast(blockIndex, rows)) {
        return false; // they would be lost
    }
    // The rows' text must lie back to back: within a block it does, across
    // the border of two blocks when the second was written right after the first.
    const char* base = nullptr;
    const char* previousEnd = nullptr;
    std::uint32_t count = 0;
    std::vector<std::uint32_t> ends(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const std::string_view cell = source.Get(sourceRow + i);
        // Empty cells are left out of the check, since one that is not stored has no address to
        // compare.
        if (!cell.empty()) {
            if (base == nullptr) {
                base = cell.data();
            } else if (cell.data() != previousEnd) {
                return false;
            }
            previousEnd = cell.data() + cell.size();
            if (static_cast<std::size_t>(previousEnd - base) >
                std::numeric_limits<std::uint32_t>::max()) {
                return false;
            }
            count = static_cast<std::uint32_t>(i + 1);
        }
        // Offsets are counted anew from base: an empty cell, "ab", an empty cell and "cd" give 0,
        // 2, 2, 4. Empty cells at the end stay outside count.
        ends[static_cast<std::size_t>(i)] =
            base == nullptr ? 0 : static_cast<std::uint32_t>(previousEnd - base);
    }

    // Every refusal lies above this line, so a false answer leaves the block untouched.
    Block& to = TakeOverBlock(blockIndex);
    to.count = count;
    to.bytes = base;
    to.ends = nullptr;
    if (count > 0) {
        std::uint32_t* stored = m_arena.AllocateEnds(count);
        std::memcpy(stored, ends.data(), count * sizeof(std::uint32_t));
        to.ends = stored;
    }
    m_arena.Share(source.m_arena);
    return true;
}

void TextColumn::SealOwned(Block& block)
{
    if (!block.owned) {
        return;
    }
    const Owned& owned = *block.owned;
    block.count = static_cast<std::uint32_t>(owned.ends.size());
    if (block.count == 0) {
        block.bytes = nullptr;
        block.ends = nullptr;
    } else {
        // AllocateText takes the place where a growing piece would stand, so no block may be
        // growing when this is called.
        char* bytes = m_arena.AllocateText(owned.bytes.size());
        std::memcpy(bytes, owned.bytes.data(), owned.bytes.size());
        std::uint32_t* ends = m_arena.AllocateEnds(block.count);
        std::memcpy(ends, owned.ends.data(), block.count * sizeof(std::uint32_t));
        block.bytes = bytes;
        block.ends = ends;
    }
    block.owned.reset();
}

void TextColumn::Squeeze()
{
    // This must come before SealOwned, which would otherwise write over the growing text.
    SealGrowing();
    for (Block& b : m_blocks) {
        SealOwned(b);
    }
    // `= {}` would keep the buffer (it assigns an empty list); the swap
    // gives it back.
    std::vector<std::uint32_t>().swap(m_growingEnds);
    m_arena.GiveBackSpare();
}

std::uint64_t TextColumn::ContentStamp() const
{
    static std::atomic<std::uint64_t> last{0};
    // Zero means that no number is drawn yet, so the counter hands out 1 first. All columns draw
    // from it, which keeps their numbers apart.
    if (m_stamp.value == 0) {
        m_stamp.value = ++last;
    }
    return m_stamp.value;
}

std::size_t TextColumn::MemoryBytes() const noexcept
{
    std::size_t total = m_blocks.capacity() * sizeof(Block) + m_arena.UsedBytes() +
                        m_growingEnds.capacity() * sizeof(std::uint32_t);
    // The arena counts the growing text only once it is sealed, so it is added here. Text shared
    // from another column through Share is not counted.
    if (m_growing < m_blocks.size() && m_blocks[m_growing].count > 0) {
        const Block& b = m_blocks[m_growing];
        total += b.ends[b.count - 1];
    }
    for (const Block& b : m_blocks) {
        if (b.owned) {
            total += sizeof(Owned) + b.owned->bytes.capacity() +
                     b.owned->ends.capacity() * sizeof(std::uint32_t);
        }
    }
    return total;
}

} // namespace tabulon
