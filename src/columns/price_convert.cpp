/*
 * Converts price texts in whole-number arithmetic, so that no binary fraction can shift a cent.
 * ParsePriceConversion checks the three fields once and packs them into a PriceConversion;
 * ConvertPriceText then applies that to one cell after another. Fields and cells pass through the
 * same ReadNumber, which normalises the spelling before a strict parse, and differ only in their
 * digit limits. Those limits keep the 128-bit products from overflowing, so they must be changed
 * together with the formula.
 */
#include "columns/price_convert.h"

#include "columns/price_text.h"
#include "model/ascii_text.h"
#include "model/error.h"

#include <algorithm>
#include <iterator>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// `__extension__` keeps GCC and Clang from warning about the non-standard 128-bit type in pedantic
// builds.
__extension__ typedef unsigned __int128 Wide;

// A cell number of more digits than this is no price; it keeps every
// product below in 128 bits.
constexpr int kMaxCellDigits = 18;
// The fields: at most this many digits, this many after the mark.
constexpr int kMaxFieldDigits = 12;
// At the limits the numerator stays near 10^36 and the denominator below it, so doubling and
// adding them for the rounding still fits below 2^128, about 3.4 * 10^38.
constexpr int kMaxFieldScale = 6;

// "-12.345", "7": an optional minus, digits, at most one "." with digits
// after it.
std::optional<CellNumber> ReadPlainNumber(std::string_view text, int maxDigits)
{
    CellNumber number;
    if (!text.empty() && text.front() == '-') {
        number.negative = true;
        text.remove_prefix(1);
    }
    // The first character after the minus must be a digit, which turns away an empty text, a lone
    // "-" and ".5".
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    bool mark = false;
    int count = 0;
    for (const char ch : text) {
        if (ch == '.' && !mark) {
            mark = true;
            continue;
        }
        // A second "." also ends up here and fails. Leading zeros count towards `maxDigits`, and
        // the limit is checked before the digit is added, so `digits` cannot overflow.
        if (ch < '0' || ch > '9' || ++count > maxDigits) {
            return std::nullopt;
        }
        number.digits = number.digits * 10 + static_cast<unsigned>(ch - '0');
        // Only digits after the mark raise the scale: "-12.345" gives negative, digits 12345 and
        // scale 3.
        number.scale += mark ? 1 : 0;
    }
    if (mark && number.scale == 0) {
        return std::nullopt; // "12."
    }
    return number;
}

std::optional<CellNumber> ReadNumber(std::string_view text, int maxDigits)
{
    std::string clean;
    CleanPriceText(TrimmedSpaces(text), clean);
    // The strict parse decides what is a number; text that is still something else after cleaning
    // yields nothing.
    return ReadPlainNumber(clean, maxDigits);
}

Wide PowerOfTen(int exponent)
{
    Wide power = 1;
    for (int i = 0; i < exponent; ++i) {
        power *= 10;
    }
    return power;
}

long long Signed(const CellNumber& number)
{
    // Fits because signed values come from fields, which have at most 12 digits.
    const auto value = static_cast<long long>(number.digits);
    return number.negative ? -value : value;
}

CellNumber ReadField(const QString& text, const QString& name)
{
    const std::optional<CellNumber> number = ReadNumber(text.toStdString(), kMaxFieldDigits);
    // The scale has its own limit: "1.1234567" has only 8 digits but 7 after the mark, so it is
    // refused.
    if (!number || number->scale > kMaxFieldScale) {
        throw Error(u"\"%1\": ''%2'' ist keine gültige Zahl"_s.arg(name, text));
    }
    return *number;
}

void AppendWide(Wide value, std::string& out)
{
    char digits[40];
    int count = 0;
    // Digits come out lowest first and are written back in reverse; do-while makes 0 produce "0"
    // rather than nothing.
    do {
        digits[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        out.push_back(digits[--count]);
    }
}

// The price in hundredths rounded up to the next amount with the ending
// `ending` (hundredths past a whole amount): a mark-up is never rounded
// away.
Wide RoundUpToEnding(Wide cents, unsigned ending)
{
    // Also keeps the unsigned subtraction below from wrapping around. With ending 99, 1999 stays
    // 1999 and 2000 becomes 2099.
    if (cents <= ending) {
        return ending;
    }
    return (cents - ending + 99) / 100 * 100 + ending;
}

} // namespace

PriceConversion ParsePriceConversion(const QString& divisor, const QString& markup,
                                     const QString& rounding)
{
    PriceConversion conversion;
    const CellNumber by = ReadField(divisor, u"geteilt durch"_s);
    if (by.negative || by.digits == 0) {
        throw Error(u"\"geteilt durch\" muss größer als 0 sein, nicht %1"_s.arg(divisor));
    }
    conversion.divisor = Signed(by);
    conversion.divisorScale = by.scale;
    const CellNumber up = ReadField(markup, u"Aufschlag %"_s);
    // At most -100 % would make every price 0 or less.
    if (up.negative && Wide(up.digits) >= 100 * PowerOfTen(up.scale)) {
        // -100 is refused (100 >= 100), while -99.5 passes (995 < 1000).
        throw Error(u"\"Aufschlag %\" muss größer als -100 sein, nicht %1"_s.arg(markup));
    }
    conversion.markup = Signed(up);
    conversion.markupScale = up.scale;
    const QString ending = rounding.trimmed();
    const auto found = std::find_if(
        std::begin(kRoundingValues), std::end(kRoundingValues), [&ending](const char16_t* value) {
            return ending.compare(QStringView(value), Qt::CaseInsensitive) == 0;
        });
    if (found == std::end(kRoundingValues)) {
        throw Error(
            u"\"runden auf\": ''%1'' ist keine der Möglichkeiten keine, 99, 95, 90, ganz"_s.arg(
                rounding));
    }
    // The position in kRoundingValues becomes the enumerator, so both lists must keep the same
    // order: "95" is at index 2, which is To95.
    conversion.rounding = static_cast<PriceRounding>(found - std::begin(kRoundingValues));
    return conversion;
}

std::optional<CellNumber> ReadCellNumber(std::string_view cell)
{
    return ReadNumber(cell, kMaxCellDigits);
}

bool ConvertPriceText(std::string_view cell, const PriceConversion& conversion, std::string& out)
{
    const std::optional<CellNumber> number = ReadCellNumber(cell);
    if (!number) {
        return false;
    }
    // value = n / 10^s / (d / 10^ds) * (100 * 10^ms + m) / (100 * 10^ms);
    // in hundredths: n * (100 * 10^ms + m) * 10^ds / (d * 10^(s + ms)).
    const Wide hundred = 100 * PowerOfTen(conversion.markupScale);
    const auto markup = static_cast<unsigned long long>(conversion.markup < 0 ? -conversion.markup
                                                                              : conversion.markup);
    // Stays above 0 for a negative mark-up because ParsePriceConversion refuses -100 % and less.
    const Wide factor = conversion.markup < 0 ? hundred - markup : hundred + markup;
    const Wide numerator = Wide(number->digits) * factor * PowerOfTen(conversion.divisorScale);
    const Wide denominator = Wide(static_cast<unsigned long long>(conversion.divisor)) *
                             PowerOfTen(number->scale + conversion.markupScale);
    // Adding half the denominator, with both sides doubled to stay whole, rounds half up. 19.99
    // with 25 % and divisor 1: numerator 1999 * 125 = 249875, denominator 100, (499750 + 100) /
    // 200 = 2499, so 24.99.
    Wide cents = (2 * numerator + denominator) / (2 * denominator);
    // A negative amount that rounds to nothing loses its sign: -0.004 is written "0.00" when no
    // ending is chosen.
    const bool negative = number->negative && cents != 0;
    // The hundredths each ending of "runden auf" stands for, in its order.
    constexpr unsigned kEndings[] = {0, 99, 95, 90, 0};
    // Negative prices are rounded to two places by magnitude and get no ending.
    if (negative) {
        out.push_back('-');
    } else if (conversion.rounding != PriceRounding::None) {
        cents = RoundUpToEnding(cents, kEndings[static_cast<int>(conversion.rounding)]);
    }
    const auto hundredths = static_cast<unsigned>(cents % 100);
    AppendWide(cents / 100, out);
    out.push_back('.');
    // Both places are written separately so that a leading zero is kept: 2405 gives "24.05".
    out.push_back(static_cast<char>('0' + hundredths / 10));
    out.push_back(static_cast<char>('0' + hundredths % 10));
    return true;
}

} // namespace tabulon
