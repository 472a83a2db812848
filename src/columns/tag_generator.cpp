#include "columns/tag_generator.h"

#include <chrono>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace tabulon {

namespace {

// The length of UTF-8 text in UTF-16 units: a unit for every character, two
// for one outside the Basic Multilingual Plane (four UTF-8 bytes).
qint64 Utf16Length(std::string_view utf8) noexcept
{
    qint64 units = 0;
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b & 0xC0) != 0x80) {
            units += b >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

bool IsStripped(char ch) noexcept
{
    switch (ch) {
    case ',':
    case '.':
    case '(':
    case ')':
    case '!':
    case '-':
    case '/':
    case '?':
    case ';':
    case ':':
    case '#':
    case '}':
    case '{':
        return true;
    default:
        return false;
    }
}

} // namespace

TickSource SystemTicks()
{
    return [] {
        return static_cast<quint32>(std::chrono::steady_clock::now().time_since_epoch().count());
    };
}

// The tag lengths come from a linear congruential generator: state =
// state * a + c modulo 2^32, and a draw below N is the top 32 bits of
// N * state. a and c are the multiplier and increment of Borland's
// Random(N); saved steps (--zufall) rely on them: a seed always gives the
// same tags.
constexpr quint32 kRandomMultiplier = 134775813u; // 0x08088405
constexpr quint32 kRandomIncrement = 1u;

qint32 TagRandom::Draw(qint32 n) noexcept
{
    m_state = m_state * kRandomMultiplier + kRandomIncrement;
    const quint64 product = static_cast<quint64>(static_cast<quint32>(n)) * m_state;
    return static_cast<qint32>(static_cast<quint32>(product >> 32));
}

quint32 ProductTagSeed(quint32 source, std::string_view name) noexcept
{
    return static_cast<quint32>(XXH3_64bits_withSeed(name.data(), name.size(), source));
}

qint32 TargetLength(TagRandom& random, qint32 min, qint32 max)
{
    random.Reseed();
    qint32 d = random.Draw(max);
    if (d < min) {
        d = static_cast<qint32>(static_cast<quint32>(d) + static_cast<quint32>(min));
    }
    if (d > max) {
        d = max;
    }
    return d;
}

void PickTagWords(std::string_view name, qint32 min, qint32 max, TagRandom& random,
                  std::string& out)
{
    bool listEmpty = true;
    std::size_t from = 0;
    while (true) {
        // A line break parts words as a space does (a product name may hold
        // one, as records may span lines): CR LF, a lone CR and a lone LF
        // each part words, so no tag ever holds one.
        const std::size_t space = name.find_first_of(" \r\n", from);
        const std::string_view word = name.substr(
            from, space == std::string_view::npos ? std::string_view::npos : space - from);
        if (Utf16Length(word) == TargetLength(random, min, max)) {
            if (!listEmpty) {
                out.push_back('|');
            }
            for (const char ch : word) {
                if (!IsStripped(ch)) {
                    out.push_back(ch);
                }
            }
            // The list counts as empty until a word with text was added, also
            // when that word's characters are all stripped later.
            listEmpty = listEmpty && word.empty();
        }
        if (space == std::string_view::npos) {
            break;
        }
        from = space + (name.substr(space, 2) == "\r\n" ? 2 : 1);
    }
}

} // namespace tabulon
