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

void Advise(BigMemory& slab, std::size_t end, std::size_t& advised) noexcept
{
    const std::size_t ahead = FaultAhead(slab);
    if (end + ahead / 2 > advised) {
        advised = end + ahead;
        slab.WillUse(advised);
    }
}

std::size_t NextSlabSize(std::size_t last)
{
    return last == 0               ? kFirstSlab
           : last < kLastSmallSlab ? last * 4
           : last < kFirstBigSlab  ? kFirstBigSlab
                                   : std::min(last * 2, kLargestSlab);
}

} // namespace

void TextArena::AddTextSlab(std::size_t atLeast)
{
    const std::size_t last = m_textSlabs.empty() ? 0 : m_textSlabs.back()->size();
    const std::size_t size = NextSlabSize(last);
    m_textSlabs.push_back(std::make_shared<BigMemory>(std::max(size, atLeast)));
    m_textUsed = 0;
    m_textAdvised = 0;
}

char* TextArena::AllocateText(std::size_t bytes)
{
    if (m_textSlabs.empty() || m_textUsed + bytes > m_textSlabs.back()->size()) {
        AddTextSlab(bytes);
    }
    char* text = m_textSlabs.back()->data() + m_textUsed;
    m_textUsed += bytes;
    Advise(*m_textSlabs.back(), m_textUsed, m_textAdvised);
    m_usedBytes += bytes;
    return text;
}

std::uint32_t* TextArena::AllocateEnds(std::size_t count)
{
    const std::size_t bytes = count * sizeof(std::uint32_t);
    if (m_endSlabs.empty() || m_endsUsed + bytes > m_endSlabs.back()->size()) {
        const std::size_t last = m_endSlabs.empty() ? 0 : m_endSlabs.back()->size();
        const std::size_t size = NextSlabSize(last);
        m_endSlabs.push_back(std::make_shared<BigMemory>(std::max(size, bytes)));
        m_endsUsed = 0;
        m_endsAdvised = 0;
    }
    auto* ends = reinterpret_cast<std::uint32_t*>(m_endSlabs.back()->data() + m_endsUsed);
    m_endsUsed += bytes;
    m_usedBytes += bytes;
    Advise(*m_endSlabs.back(), m_endsUsed, m_endsAdvised);
    return ends;
}

char* TextArena::GrowingStart() const noexcept
{
    return m_textSlabs.empty() ? nullptr : m_textSlabs.back()->data() + m_textUsed;
}

char* TextArena::MakeRoomForGrowing(std::size_t length, std::size_t needed)
{
    if (!m_textSlabs.empty() && m_textUsed + needed <= m_textSlabs.back()->size()) {
        Advise(*m_textSlabs.back(), m_textUsed + needed, m_textAdvised);
        return GrowingStart();
    }
    // Too little room left: the piece moves on to a new slab. A slab that
    // held nothing but this piece is given back.
    std::shared_ptr<BigMemory> previous;
    if (!m_textSlabs.empty() && m_textUsed == 0) {
        previous = std::move(m_textSlabs.back());
        m_textSlabs.pop_back();
    }
    const char* old = previous ? previous->data() : GrowingStart();
    AddTextSlab(needed * 2);
    Advise(*m_textSlabs.back(), needed, m_textAdvised);
    if (length > 0) {
        std::memcpy(m_textSlabs.back()->data(), old, length);
    }
    return GrowingStart();
}

std::size_t TextArena::GrowingRoom(std::size_t length) const noexcept
{
    if (m_textSlabs.empty()) {
        return 0;
    }
    // Up to the end of the slab, and no further than the point where its
    // pages must be faulted in further ahead.
    const BigMemory& slab = *m_textSlabs.back();
    const std::size_t half = FaultAhead(slab) / 2;
    const std::size_t limit =
        m_textAdvised > half ? std::min(slab.size(), m_textAdvised - half) : 0;
    const std::size_t end = m_textUsed + length;
    return limit > end ? limit - end : 0;
}

void TextArena::SealGrowing(std::size_t length) noexcept
{
    m_textUsed += length;
    m_usedBytes += length;
}

void TextArena::Share(const TextArena& other)
{
    for (const auto* slabs : {&other.m_textSlabs, &other.m_endSlabs, &other.m_shared}) {
        for (const std::shared_ptr<BigMemory>& slab : *slabs) {
            if (std::find(m_shared.begin(), m_shared.end(), slab) == m_shared.end()) {
                m_shared.push_back(slab);
            }
        }
    }
}

void TextArena::GiveBackSpare() noexcept
{
    // A later append gets fresh pages there.
    if (!m_textSlabs.empty()) {
        m_textSlabs.back()->GiveBackPast(m_textUsed);
    }
    if (!m_endSlabs.empty()) {
        m_endSlabs.back()->GiveBackPast(m_endsUsed);
    }
}

} // namespace tabulon
