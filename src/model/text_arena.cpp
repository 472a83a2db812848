#include "model/text_arena.h"

#include <algorithm>
#include <cstring>

namespace tabulon {

namespace {

// An arena starts small, so that a table of very many short columns stays
// small; its slabs, of text and of end offsets alike, grow fourfold up to
// 1 MiB of plain memory, then it moves on to big ones, which are backed by
// huge pages where the system has them (a column of a megabyte or two, or
// of some 300,000 rows' offsets, would leave most of a big slab empty).
constexpr std::size_t kFirstSlab = 256;
constexpr std::size_t kLastSmallSlab = std::size_t{1} << 20;
constexpr std::size_t kFirstBigSlab = std::size_t{4} << 20;
constexpr std::size_t kLargestSlab = std::size_t{16} << 20;

// A slab's pages are faulted in ahead of its filling by a quarter of the
// slab, at most 2 MiB (on Linux; for big slabs by another thread): enough to
// keep ahead, little enough that room a column never reaches stays out of
// the process's memory. They are faulted in again when the filling is
// halfway there.
constexpr std::size_t kMaxFaultAhead = std::size_t{2} << 20;

std::size_t FaultAhead(const BigMemory& slab) noexcept
{
    return std::min(kMaxFaultAhead, std::max<std::size_t>(slab.size() / 4, 4096));
}

std::size_t NextSlabSize(std::size_t last)
{
    return last == 0               ? kFirstSlab
           : last < kLastSmallSlab ? last * 4
           : last < kFirstBigSlab  ? kFirstBigSlab
                                   : std::min(last * 2, kLargestSlab);
}

} // namespace

void TextArena::Slabs::Add(std::size_t atLeast)
{
    const std::size_t size = NextSlabSize(list.empty() ? 0 : list.back()->size());
    list.push_back(std::make_shared<BigMemory>(std::max(size, atLeast)));
    used = 0;
    advised = 0;
}

char* TextArena::Slabs::Take(std::size_t bytes) noexcept
{
    char* taken = End();
    used += bytes;
    WillUse(used);
    return taken;
}

void TextArena::Slabs::WillUse(std::size_t end) noexcept
{
    const std::size_t ahead = FaultAhead(*list.back());
    if (end + ahead / 2 > advised) {
        advised = end + ahead;
        list.back()->WillUse(advised);
    }
}

std::size_t TextArena::Slabs::RoomPast(std::size_t end) const noexcept
{
    if (list.empty()) {
        return 0;
    }
    // Up to the end of the slab, and no further than the point where its
    // pages must be faulted in further ahead.
    const BigMemory& slab = *list.back();
    const std::size_t half = FaultAhead(slab) / 2;
    const std::size_t limit = advised > half ? std::min(slab.size(), advised - half) : 0;
    return limit > end ? limit - end : 0;
}

char* TextArena::AllocateText(std::size_t bytes)
{
    if (!m_text.Fits(bytes)) {
        m_text.Add(bytes);
    }
    m_usedBytes += bytes;
    return m_text.Take(bytes);
}

std::uint32_t* TextArena::AllocateEnds(std::size_t count)
{
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (!m_ends.Fits(bytes)) {
        m_ends.Add(bytes);
    }
    m_usedBytes += bytes;
    return reinterpret_cast<std::uint32_t*>(m_ends.Take(bytes));
}

char* TextArena::GrowingStart() const noexcept
{
    return m_text.End();
}

char* TextArena::MakeRoomForGrowing(std::size_t length, std::size_t needed)
{
    if (m_text.Fits(needed)) {
        m_text.WillUse(m_text.used + needed);
        return GrowingStart();
    }
    // Too little room left: the piece moves on to a new slab. A slab that
    // held nothing but this piece is given back.
    std::shared_ptr<BigMemory> previous;
    if (!m_text.list.empty() && m_text.used == 0) {
        previous = std::move(m_text.list.back());
        m_text.list.pop_back();
    }
    const char* old = previous ? previous->data() : GrowingStart();
    m_text.Add(needed * 2);
    m_text.WillUse(needed);
    if (length > 0) {
        std::memcpy(m_text.list.back()->data(), old, length);
    }
    return GrowingStart();
}

std::size_t TextArena::GrowingRoom(std::size_t length) const noexcept
{
    return m_text.RoomPast(m_text.used + length);
}

void TextArena::SealGrowing(std::size_t length) noexcept
{
    m_text.used += length;
    m_usedBytes += length;
}

void TextArena::Share(const TextArena& other)
{
    for (const auto* slabs : {&other.m_text.list, &other.m_ends.list, &other.m_shared}) {
        for (const std::shared_ptr<BigMemory>& slab : *slabs) {
            if (std::find(m_shared.begin(), m_shared.end(), slab) == m_shared.end()) {
                m_shared.push_back(slab);
            }
        }
    }
}

void TextArena::Keep(const std::shared_ptr<BigMemory>& memory, std::size_t bytes)
{
    // Blocks come in order, most often many from the same memory.
    if ((m_shared.empty() || m_shared.back() != memory) &&
        std::find(m_shared.begin(), m_shared.end(), memory) == m_shared.end()) {
        m_shared.push_back(memory);
    }
    m_usedBytes += bytes;
}

void TextArena::GiveBackSpare() noexcept
{
    // A later append gets fresh pages there.
    for (Slabs* slabs : {&m_text, &m_ends}) {
        if (!slabs->list.empty()) {
            slabs->list.back()->GiveBackPast(slabs->used);
        }
    }
}

} // namespace tabulon
