/*
 * Turns typed text into a 32-bit int and numbers back into text. The parser steps over leading
 * spaces and one sign, then the prefix decides the path: hex digits go through HexValue, anything
 * else is read as decimal. ParseInteger runs the same parse and turns a missing result into an
 * exception, so the accepted forms are settled in one place.
 */
#include "model/integer_text.h"

#include "model/error.h"

#include <cstdint>
#include <optional>

namespace tabulon {

namespace {

// No digits give nothing, so a bare "$" or "0x" is no number.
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
        // Tested after each digit, so the 64-bit value stays below 36 bits and cannot wrap,
        // however long the text is.
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<int> TryParseInteger(QStringView text)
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
        const std::optional<std::uint32_t> value = HexValue(rest.mid(prefix));
        if (!value) {
            return std::nullopt;
        }
        // The 32 bits are a signed number; a "-" negates it, wrapping as the
        // machine word does.
        const std::uint32_t bits = negative ? 0u - *value : *value;
        // "$FFFFFFFF" gives -1, and "-$FFFFFFFF" gives 1.
        return static_cast<int>(bits);
    }

    if (rest.isEmpty()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const QChar ch : rest) {
        const char16_t u = ch.unicode();
        if (u < u'0' || u > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (u - u'0');
        // One more than the largest int passes here, so that "-2147483648" can still be negated;
        // without the minus the check after the loop turns it down.
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

int ParseInteger(QStringView text)
{
    const std::optional<int> value = TryParseInteger(text);
    if (!value) {
        throw NotAnIntegerError(text.toString());
    }
    return *value;
}

QString FormatInteger(int value)
{
    return QString::number(value);
}

QString GroupedNumber(qint64 count)
{
    QString digits = QString::number(count);
    // Works from the right, so an inserted point shifts only digits already grouped. "123456" gets
    // its point at 3 and stops at 0, which keeps a point from the front.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u'.');
    }
    return digits;
}

} // namespace tabulon
