#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tabulon {

// Finding the first byte of a kind in text, sixteen bytes at a time where
// the processor has SSE2, else eight (on little-endian machines), then one.
// A kind is a class with
//   __m128i Sixteen(__m128i bytes)    0xFF in each byte of the kind (SSE2 only),
//   std::uint64_t Eight(std::uint64_t word)
//                                     the high bit set in each byte of the kind;
//                                     the lowest one must be exact, those above
//                                     it may be wrong,
//   bool One(char byte).

constexpr std::uint64_t kByteOnes = 0x0101010101010101ull;
constexpr std::uint64_t kByteHighs = 0x8080808080808080ull;

// The bytes of `word` equal to `byte`, for Eight: the lowest flag is exact (a
// wrong one only follows the borrow of a right one below it).
constexpr std::uint64_t BytesEqual(std::uint64_t word, unsigned char byte) noexcept
{
    const std::uint64_t v = word ^ (kByteOnes * byte);
    return (v - kByteOnes) & ~v & kByteHighs;
}

// The bytes of `word` below `limit` (at most 0x80), for Eight, as BytesEqual.
constexpr std::uint64_t BytesBelow(std::uint64_t word, unsigned char limit) noexcept
{
    return (word - kByteOnes * limit) & ~word & kByteHighs;
}

// Where the first byte of the kind stands in [pos, size) of `text`, or `size`.
template <class Kind>
[[nodiscard]] std::size_t FindFirstByte(const char* text, std::size_t pos, std::size_t size,
                                        const Kind& kind) noexcept
{
#if defined(__SSE2__)
    for (; pos + 16 <= size; pos += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + pos));
        const auto mask = static_cast<unsigned>(_mm_movemask_epi8(kind.Sixteen(bytes)));
        if (mask != 0) {
            return pos + static_cast<std::size_t>(std::countr_zero(mask));
        }
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; pos + 8 <= size; pos += 8) {
            std::uint64_t word;
            std::memcpy(&word, text + pos, 8);
            const std::uint64_t found = kind.Eight(word);
            if (found != 0) {
                return pos + static_cast<std::size_t>(std::countr_zero(found) / 8);
            }
        }
    }
    while (pos < size && !kind.One(text[pos])) {
        ++pos;
    }
    return pos;
}

} // namespace tabulon
