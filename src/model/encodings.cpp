#include "model/encodings.h"

#include "model/byte_scan.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tabulon {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A byte above 0x7F.
struct HighByte {
#if defined(__SSE2__)
    // FindFirstByte takes just the top bit of each byte from the result, so the bytes can go back
    // unchanged instead of as 0xFF masks.
    static __m128i Sixteen(__m128i bytes) noexcept
    {
        return bytes;
    } // the high bits tell
#endif
    // Nothing is subtracted here, so no borrow can set a wrong flag: all eight flags are exact,
    // not just the lowest.
    static std::uint64_t Eight(std::uint64_t word) noexcept
    {
        return word & kByteHighs;
    }
    static bool One(char byte) noexcept
    {
        return static_cast<unsigned char>(byte) >= 0x80;
    }
};

// Where the first byte above 0x7F stands from `i` on, or `n`: product feeds
// are mostly ASCII.
std::size_t FirstHighByte(const unsigned char* p, std::size_t i, std::size_t n) noexcept
{
    return FindFirstByte(reinterpret_cast<const char*>(p), i, n, HighByte{});
}

} // namespace

// UTF-8 text without a mark also comes back as CodePage with length 0: the result tells which mark
// was found, not what the text is.
ByteOrderMark DetectByteOrderMark(std::string_view bytes) noexcept
{
    if (bytes.starts_with("\xFF\xFE")) {
        return {Encoding::Utf16LE, 2};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return {Encoding::Utf16BE, 2};
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return {Encoding::Utf8, 3};
    }
    return {Encoding::CodePage, 0};
}

char16_t Windows1252ToUnicode(unsigned char byte) noexcept
{
    // 0x80 becomes U+20AC through the table, while 0xE4 lies outside the range and stays U+00E4.
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

namespace {

// The UTF-8 bytes of bytes 0x80 to 0xFF of Windows-1252: two or three.
struct HighUtf8 {
    std::array<char, 3> bytes{};
    unsigned char size = 0;
};

constexpr std::array<HighUtf8, 128> HighUtf8Table()
{
    std::array<HighUtf8, 128> table{};
    // The counter is wider than a byte: an unsigned char could never pass 0xFF, and the loop would
    // not end.
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        const char16_t u = b < 0xA0 ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
        HighUtf8& entry = table[b - 0x80];
        // No character here lies below 0x80, so a one-byte form is not needed. 0xE4 gives C3 A4 by
        // this branch; 0x80, as U+20AC, gives E2 82 AC by the other.
        if (u < 0x800) {
            entry.bytes = {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F)),
                           0};
            entry.size = 2;
        } else {
            entry.bytes = {static_cast<char>(0xE0 | (u >> 12)),
                           static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (u & 0x3F))};
            entry.size = 3;
        }
    }
    return table;
}

constexpr std::array<HighUtf8, 128> kHighUtf8 = HighUtf8Table();

} // namespace

void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out)
{
    // The runs of ASCII go over whole; a text of a feed has a few letters
    // beyond them.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t at = out.size();
    // Resizing may move the text of `out`, so `bytes` must not point into it, and the write
    // pointer is taken afterwards.
    out.resize(at + n + 2 * n); // at most three bytes each
    char* to = out.data();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t high = FirstHighByte(p, i, n);
        std::memcpy(to + at, p + i, high - i);
        at += high - i;
        if (high == n) {
            break;
        }
        const HighUtf8& utf8 = kHighUtf8[p[high] - 0x80];
        // Three bytes are copied even for a two-byte character; the spare one is overwritten by
        // what follows or cut off by the last resize. It fits, as three bytes were reserved per
        // input byte. For 61 E4 the text grows by 6, receives 61 C3 A4 00 and is cut back to 3.
        std::memcpy(to + at, utf8.bytes.data(), 3);
        at += utf8.size;
        i = high + 1;
    }
    out.resize(at);
}

std::size_t AsciiPrefix(std::string_view bytes) noexcept
{
    return FirstHighByte(reinterpret_cast<const unsigned char*>(bytes.data()), 0, bytes.size());
}

namespace {

// The length of the valid UTF-8 sequence at `i` (a high byte), 0 when none
// begins there.
std::size_t SequenceAt(const unsigned char* p, std::size_t i, std::size_t n) noexcept
{
    const unsigned char lead = p[i];
    if (lead >= 0xC2 && lead <= 0xDF) {
        // Two bytes (the umlauts and most accents): the usual case.
        return i + 1 < n && (p[i + 1] & 0xC0) == 0x80 ? 2 : 0;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    if (i + length > n || p[i + 1] < low || p[i + 1] > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (p[i + k] < 0x80 || p[i + k] > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Walks `bytes`, counting its valid multi-byte sequences, and calls
// `onInvalid(i)` at every byte `i` that is no UTF-8; when it returns false the
// walk stops there. What it gives back: the sequences before that stop (all of
// them when the walk reached the end).
template <typename OnInvalid>
std::uint64_t WalkUtf8(std::string_view bytes, OnInvalid&& onInvalid) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::uint64_t sequences = 0;
    std::size_t i = 0;
    while (true) {
        i = FirstHighByte(p, i, n);
        if (i >= n) {
            return sequences;
        }
        const std::size_t length = SequenceAt(p, i, n);
        if (length == 0) {
            if (!onInvalid(i)) {
                return sequences;
            }
            ++i;
        } else {
            ++sequences;
            i += length;
        }
    }
}

} // namespace

std::size_t ValidUtf8Prefix(std::string_view bytes) noexcept
{
    std::size_t prefix = bytes.size();
    (void)WalkUtf8(bytes, [&](std::size_t i) {
        prefix = i;
        return false;
    });
    return prefix;
}

Utf8Tally TallyUtf8(std::string_view bytes) noexcept
{
    Utf8Tally tally{bytes.size(), 0, 0};
    tally.sequences = WalkUtf8(bytes, [&](std::size_t i) {
        tally.validPrefix = std::min(tally.validPrefix, i);
        ++tally.invalid;
        return true;
    });
    return tally;
}

std::uint64_t SequencesBeforeInvalid(std::string_view bytes, std::uint64_t nth) noexcept
{
    std::uint64_t invalid = 0;
    return WalkUtf8(bytes, [&](std::size_t) { return ++invalid != nth; });
}

void AppendRepairedUtf8(std::string_view bytes, std::string& out)
{
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t valid = ValidUtf8Prefix(bytes.substr(i));
        out.append(bytes.substr(i, valid));
        i += valid;
        if (i < n) {
            // A byte that is no UTF-8: the Windows-1252 letter it is (a stray
            // 0x96 of a Windows program in a UTF-8 feed is a dash).
            AppendWindows1252AsUtf8(bytes.substr(i, 1), out);
            ++i;
        }
    }
}

// Units are put together from single bytes, so the machine's own byte order does not matter: E4 00
// read as little-endian gives U+00E4. A mark left in `bytes` would become a U+FEFF in the text.
QString DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const qsizetype units = static_cast<qsizetype>(bytes.size() / 2);
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned hi = bigEndian ? in[2 * i] : in[2 * i + 1];
        const unsigned lo = bigEndian ? in[2 * i + 1] : in[2 * i];
        out[i] = static_cast<char16_t>((hi << 8) | lo);
    }
    return text;
}

} // namespace tabulon
