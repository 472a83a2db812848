#pragma once

#include "model/big_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tabulon {

// The memory of one column's text: slabs of text bytes, slabs of end
// offsets, and the slabs of other columns whose sealed text the column
// shares. Memory is taken at the end of the last slab and never written
// again once handed out (sealed), so it may be shared; it goes back to the
// system when the last column that refers to it goes.
//
// Besides sealed pieces, the arena keeps room for one growing piece of text
// at the end of its last text slab: appends write there in place, and when
// the piece is done it is sealed where it stands, so that the text of
// consecutive pieces lies back to back.
class TextArena {
public:
    // Sealed text bytes.
    [[nodiscard]] char* AllocateText(std::size_t bytes);
    // Sealed room for `count` end offsets.
    [[nodiscard]] std::uint32_t* AllocateEnds(std::size_t count);

    // Where the growing piece starts.
    [[nodiscard]] char* GrowingStart() const noexcept;
    // Makes room for a growing piece of `needed` bytes, of which the first
    // `length` are written already; moves them to a new slab when the last
    // one is too small. Returns where the piece starts now.
    char* MakeRoomForGrowing(std::size_t length, std::size_t needed);
    // How many bytes a growing piece of `length` bytes may grow by in place
    // before MakeRoomForGrowing must be asked again.
    [[nodiscard]] std::size_t GrowingRoom(std::size_t length) const noexcept;
    // Seals the first `length` bytes of the growing piece where they stand.
    void SealGrowing(std::size_t length) noexcept;

    // Keeps the memory of `other` (its own and what it shares) alive as long
    // as this arena.
    void Share(const TextArena& other);
    // Keeps `memory`, in which text of this arena's column was written
    // elsewhere, alive as long as this arena; `bytes` of it count as its own.
    void Keep(const std::shared_ptr<BigMemory>& memory, std::size_t bytes);
    // Gives the untouched room past the last sealed bytes back to the system.
    void GiveBackSpare() noexcept;

    // Bytes handed out, text and end offsets.
    [[nodiscard]] std::size_t UsedBytes() const noexcept { return m_usedBytes; }

private:
    // Slabs of one kind; memory is taken at the end of the last one.
    struct Slabs {
        std::vector<std::shared_ptr<BigMemory>> list;
        std::size_t used = 0;    // bytes of the last slab handed out
        std::size_t advised = 0; // how far the last slab was said to be used soon

        [[nodiscard]] bool Fits(std::size_t bytes) const noexcept
        {
            return !list.empty() && used + bytes <= list.back()->size();
        }
        [[nodiscard]] char* End() const noexcept
        {
            return list.empty() ? nullptr : list.back()->data() + used;
        }
        // A new last slab, of the next size and at least `atLeast` bytes.
        void Add(std::size_t atLeast);
        // `bytes` at the end of the last slab, which must fit them.
        char* Take(std::size_t bytes) noexcept;
        // The last slab is about to be written up to `end` (BigMemory::WillUse).
        void WillUse(std::size_t end) noexcept;
        // How many bytes past `end` may be written before WillUse is due again.
        [[nodiscard]] std::size_t RoomPast(std::size_t end) const noexcept;
    };

    Slabs m_text;
    // End offsets live apart from the text, so that text stays back to back.
    Slabs m_ends;
    std::vector<std::shared_ptr<BigMemory>> m_shared;
    std::size_t m_usedBytes = 0;
};

} // namespace tabulon
