/*
 * Replaces text without regard to case and turns text into 32-bit integers and back.
 * ReplaceAllIgnoreCase searches an upper-cased UTF-16 copy and cuts from the original, while
 * Utf8Replacer prepares a pattern once and then works on UTF-8 cells, byte by byte where both
 * sides are ASCII and through ReplaceAllIgnoreCase otherwise. Both rely on upper-casing that keeps
 * the length, so that a position in the compared text is also one in the original.
 */
#include "model/text_ops.h"

#include "model/encodings.h"
#include "model/error.h"

#include <QChar>

#include <cstdint>
#include <cstring>
#include <optional>

namespace tabulon {

char16_t UpperUnit(char16_t unit) noexcept
{
    if (unit < 0x80) {
        return (unit >= u'a' && unit <= u'z') ? static_cast<char16_t>(unit - 0x20) : unit;
    }
    if (QChar::isSurrogate(unit)) {
        return unit;
    }
    const char32_t upper = QChar::toUpper(static_cast<char32_t>(unit));
    // An upper case beyond 0xFFFF would need two units and shift the later positions, so such a
    // unit stays as it is.
    return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

namespace {

QString UpperCopy(QStringView text)
{
    QString upper(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        out[i] = UpperUnit(text[i].unicode());
    }
    return upper;
}

std::optional<std::uint32_t> HexValue(QStringView digits)
{
    if (digits.isEmpty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const QChar ch : digits) {
        const char16_t u = ch.unicode();
        int digit = 0;
        if (u >= u'0' && u <= u'9') {
            digit = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            digit = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            digit = u - u'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        // Checked after each digit, so the 64 bits cannot overflow however many digits follow;
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

QString ReplaceAllIgnoreCase(QStringView text, QStringView pattern, QStringView replacement)
{
    if (pattern.isEmpty() || text.isEmpty()) {
        return text.toString();
    }
    const QString upperText = UpperCopy(text);
    const QString upperPattern = UpperCopy(pattern);
    qsizetype found = upperText.indexOf(upperPattern, 0, Qt::CaseSensitive);
    if (found < 0) {
        return text.toString();
    }
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    while (found >= 0) {
        result.append(text.mid(from, found - from));
        result.append(replacement);
        // The search goes on behind the match: "aa" in "aAa" is found at 0, from becomes 2, and
        // the last "a" is copied as the tail.
        from = found + pattern.size();
        found = upperText.indexOf(upperPattern, from, Qt::CaseSensitive);
    }
    result.append(text.mid(from));
    return result;
}

int ParseInteger(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    const QStringView rest = text.mid(i);

    qsizetype prefix = 0;
    if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        prefix = 2;
    } else if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
        prefix = 1;
    }
    if (prefix > 0) {
        // HexValue gives nothing when there are no digits, so a bare "$" or "0x" throws too.
        // "$FFFFFFFF" and "-$1" both give -1.
        const std::optional<std::uint32_t> value = HexValue(rest.mid(prefix));
        if (!value) {
            throw NotAnIntegerError(text.toString());
        }
        // The 32 bits are a signed number; a "-" negates it, wrapping as the
        // machine word does.
        const std::uint32_t bits = negative ? 0u - *value : *value;
        return static_cast<int>(bits);
    }

    if (rest.isEmpty()) {
        throw NotAnIntegerError(text.toString());
    }
    std::int64_t value = 0;
    for (const QChar ch : rest) {
        const char16_t u = ch.unicode();
        if (u < u'0' || u > u'9') {
            throw NotAnIntegerError(text.toString());
        }
        value = value * 10 + (u - u'0');
        // 2147483648 passes here because the sign is applied after the loop: with "-" it is the
        // smallest int, without it the check below throws.
        if (value > 2147483648LL) {
            throw NotAnIntegerError(text.toString());
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        throw NotAnIntegerError(text.toString());
    }
    return static_cast<int>(value);
}

bool IsAscii(std::string_view bytes) noexcept
{
    return AsciiPrefix(bytes) == bytes.size();
}

namespace {

char UpperAscii(char ch) noexcept
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 0x20) : ch;
}

} // namespace

Utf8Replacer::Utf8Replacer(const QString& pattern, const QString& replacement)
    : m_pattern(pattern), m_replacement(replacement), m_replacementUtf8(replacement.toStdString())
{
    const std::string utf8 = pattern.toStdString();
    // An empty m_upperAsciiPattern sends Apply through UTF-16. A pattern with other characters
    // needs that: "ı" has the upper case "I" and so matches an ASCII "i".
    if (!utf8.empty() && IsAscii(utf8)) {
        for (const char ch : utf8) {
            m_upperAsciiPattern.push_back(UpperAscii(ch));
        }
    }
}

// Appends to `out` and keeps what it already holds.
void Utf8Replacer::Apply(std::string_view cell, std::string& out) const
{
    if (m_pattern.isEmpty() || cell.empty()) {
        out.append(cell);
        return;
    }
    // A cell with other characters can match an ASCII pattern as well: "ſ" upper-cases to "S",
    // which comparing bytes would miss.
    if (m_upperAsciiPattern.empty() || !IsAscii(cell)) {
        const QString text = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        out.append(ReplaceAllIgnoreCase(text, m_pattern, m_replacement).toStdString());
        return;
    }
    const std::string_view pattern = m_upperAsciiPattern;
    const char first = pattern.front();
    const char firstLower =
        (first >= 'A' && first <= 'Z') ? static_cast<char>(first + 0x20) : first;
    std::size_t from = 0;
    std::size_t i = 0;
    // This bound keeps cell[i + k] inside the cell; a cell shorter than the pattern is copied
    // whole by the last append.
    while (i + pattern.size() <= cell.size()) {
        const char ch = cell[i];
        if (ch == first || ch == firstLower) {
            std::size_t k = 1;
            while (k < pattern.size() && UpperAscii(cell[i + k]) == pattern[k]) {
                ++k;
            }
            if (k == pattern.size()) {
                // `from` is the first byte not yet copied. For pattern "AB" and cell "xabAb", the
                // match at 1 writes "x" and the replacement and moves both positions to 3; the
                // match there writes the replacement alone.
                out.append(cell.substr(from, i - from));
                out.append(m_replacementUtf8);
                i += pattern.size();
                from = i;
                continue;
            }
        }
        ++i;
    }
    out.append(cell.substr(from));
}

QString FormatInteger(int value)
{
    return QString::number(value);
}

} // namespace tabulon
