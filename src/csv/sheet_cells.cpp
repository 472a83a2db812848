/*
 * Turns the stored texts of workbook cells into the texts to be shown. For serial numbers, a
 * DateShape is worked out first, from a format id or a format code, and SerialDateText then uses
 * it to write a date, a time or an elapsed time, falling back on NumberText where none fits. ISO
 * dates and durations need no shape, as their own text says what they hold. The converters share
 * the small digit-writing helpers and hand back input they cannot read as it stands. No state is
 * kept between calls.
 */
#include "csv/sheet_cells.h"

#include <QDate>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace tabulon {

namespace {

// One sign and then digits only; an empty text or a lone sign is no integer. NumberText relies on
// this to keep long integers away from double, which would round them.
bool IsIntegerLiteral(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole text must be a number: trailing characters, leading blanks and values out of range all
// give nullopt.
std::optional<double> ParseNumber(std::string_view text)
{
    // std::from_chars takes a minus sign but refuses a plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars also reads "inf" and "nan", which the isfinite test turns away.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Needs a value from 0 to 99: higher digits are cut off, so 123 would come out as "23".
void AppendTwoDigits(std::string& out, int value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

void AppendDate(std::string& out, int year, int month, int day)
{
    AppendTwoDigits(out, day);
    out += '.';
    AppendTwoDigits(out, month);
    out += '.';
    out += std::to_string(year);
}

// Hours are padded to two digits but not limited to them, since a duration can run past 99 hours;
// minutes and seconds must already be below 60.
void AppendTime(std::string& out, int hours, int minutes, int seconds, bool withSeconds)
{
    if (hours < 10) {
        out += '0';
    }
    out += std::to_string(hours);
    out += ':';
    AppendTwoDigits(out, minutes);
    if (withSeconds) {
        out += ':';
        AppendTwoDigits(out, seconds);
    }
}

// Reads `count` digits at `at`; -1 when they are not all there.
int Digits(std::string_view text, std::size_t at, std::size_t count)
{
    if (at + count > text.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return -1;
        }
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// Days as an elapsed time: the bracketed unit whole, the units after it
// within theirs; seconds rounded, as a spreadsheet shows them.
std::string ElapsedText(double days, DateShape shape)
{
    // Rounded once, before the units are split, so that a carry reaches all of them: 59.6 seconds
    // in "[mm]:ss" become 60 and give "01:00", not "00:60".
    const auto seconds = static_cast<qint64>(std::llround(days * 86400));
    std::string out;
    if (shape.elapsed == 's') {
        out = std::to_string(seconds);
        return out.size() < 2 ? '0' + out : out;
    }
    if (shape.elapsed == 'm') {
        out = std::to_string(seconds / 60);
        out = out.size() < 2 ? '0' + out : out;
        if (shape.seconds) {
            out += ':';
            AppendTwoDigits(out, static_cast<int>(seconds % 60));
        }
        return out;
    }
    // The hours take in whole days: 1.5 days are 129600 seconds and give "36:00".
    out = std::to_string(seconds / 3600);
    out = out.size() < 2 ? '0' + out : out;
    out += ':';
    AppendTwoDigits(out, static_cast<int>(seconds / 60 % 60));
    if (shape.seconds) {
        out += ':';
        AppendTwoDigits(out, static_cast<int>(seconds % 60));
    }
    return out;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

} // namespace

// Anything but an integer is rounded in scientific form and then laid out again by its exponent.
// "12.499999999999998" becomes 1.25000000000000e+01, so digits "125" with exponent 1, and two of
// the digits go before the dot: "12.5".
std::string NumberText(std::string_view stored)
{
    if (IsIntegerLiteral(stored)) {
        if (stored.front() == '+') {
            stored.remove_prefix(1);
        }
        return std::string(stored);
    }
    const std::optional<double> parsed = ParseNumber(stored);
    if (!parsed) {
        return std::string(stored);
    }
    const double value = *parsed;
    // Catches negative zero as well, so "-0.0" shows no sign.
    if (value == 0) {
        return "0";
    }
    // 15 significant digits: d.dddddddddddddde±x
    std::array<char, 40> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                            std::fabs(value), std::chars_format::scientific, 14);
    if (error != std::errc()) {
        return std::string(stored);
    }
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (const char c : scientific.substr(0, e)) {
        if (c != '.') {
            digits += c;
        }
    }
    int exponent = 0;
    // Skips the "e" and a plus sign, which std::from_chars would refuse; a minus is left for it to
    // read.
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1),
                    scientific.data() + scientific.size(), exponent);
    // One digit must stay, as the layouts below take digits.front() or expect something to write.
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = value < 0 ? "-" : "";
    if (exponent >= 21 || exponent < -20) {
        out += digits.front();
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += exponent < 0 ? "E-" : "E+";
        out += std::to_string(std::abs(exponent));
    } else if (exponent >= 0) {
        // Digits that belong before the dot: "1.5E3" has digits "15" and exponent 3, so 4 places,
        // filled up with two zeros to "1500".
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            out += digits;
            out.append(whole - digits.size(), '0');
        } else {
            out += digits.substr(0, whole);
            out += '.';
            out += digits.substr(whole);
        }
    } else {
        out += "0.";
        // The zeros between the dot and the first digit: exponent -3 needs two, so "1E-3" gives
        // "0.001".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    }
    return out;
}

// An id not listed gives an empty shape, whose any() is false, and SerialDateText then writes a
// plain number.
DateShape BuiltInDateShape(int formatId) noexcept
{
    if ((formatId >= 14 && formatId <= 17) || (formatId >= 27 && formatId <= 36) ||
        (formatId >= 50 && formatId <= 58)) {
        return {true, false, false};
    }
    switch (formatId) {
    case 18:
    case 20:
        return {false, true, false};
    case 19:
    case 21:
    case 45:
    case 47:
        return {false, true, true};
    case 46: // [h]:mm:ss
        return {false, true, true, 'h'};
    case 22:
        return {true, true, false};
    default:
        return {};
    }
}

// Walks the code letter by letter. The hard case is "m", a month or minutes: after an "h" it is
// minutes, otherwise it stays pending until an "s" makes it minutes or the end of the section
// makes it a month. Separators leave `previous` alone, so "h:mm" still sees the "h".
DateShape FormatCodeDateShape(QStringView code)
{
    DateShape shape;
    QChar previous; // the last date or time letter
    bool monthPending = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u';') {
            break; // only the section for positive numbers
        }
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            // A quote never closed swallows the rest of the code; the index then ends the loop.
            i = close < 0 ? code.size() : close;
            continue;
        }
        // The character after one of these is no format letter, so the "d" in "\d" must not make a
        // date.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            const QStringView inside = code.mid(i + 1, (close < 0 ? code.size() : close) - i - 1);
            // [h], [mm], [ss]: elapsed time; anything else (a colour, a
            // locale) shows nothing of the number.
            if (!inside.isEmpty() &&
                std::all_of(
                    inside.begin(), inside.end(),
                    [&inside](QChar k) { return k.toLower() == inside.front().toLower(); }) &&
                (inside.front().toLower() == u'h' || inside.front().toLower() == u'm' ||
                 inside.front().toLower() == u's')) {
                shape.time = true;
                shape.seconds = shape.seconds || inside.front().toLower() == u's';
                if (shape.elapsed == 0) {
                    shape.elapsed = static_cast<char>(inside.front().toLower().unicode());
                }
                // Lets the "mm" of "[h]:mm" count as minutes; without it the "m" would stay
                // pending and end up as a month.
                previous = inside.front().toLower();
            }
            i = close < 0 ? code.size() : close;
            continue;
        }
        // Passed over whole, or the letters "m" in "AM/PM" would be taken for months. The loop's
        // own ++i steps over the last character.
        if (c == u'a' && (code.mid(i).startsWith(u"am/pm", Qt::CaseInsensitive) ||
                          code.mid(i).startsWith(u"a/p", Qt::CaseInsensitive))) {
            i += code.mid(i).startsWith(u"a/p", Qt::CaseInsensitive) ? 2 : 4;
            continue;
        }
        if (c == u'd' || c == u'y') {
            shape.date = true;
            previous = c;
        } else if (c == u'h') {
            shape.time = true;
            previous = c;
        } else if (c == u's') {
            shape.time = true;
            shape.seconds = true;
            // "mm:ss": the m before was minutes
            monthPending = false;
            previous = c;
        } else if (c == u'm') {
            if (previous == u'h') {
                shape.time = true;
            } else if (previous != u'm') {
                if (monthPending) {
                    shape.date = true;
                }
                monthPending = true;
            }
            previous = c;
        }
    }
    // This also makes "TT.MM.JJJJ" a date: "T" and "J" are not looked at, so its "MM" alone
    // decides.
    if (monthPending) {
        shape.date = true;
    }
    return shape;
}

// The whole part of the serial counts days and the fraction is the time of day: 45352.4375 is
// 01.03.2024 and 37800 seconds, so "01.03.2024 10:30" with date and time asked for.
std::string SerialDateText(std::string_view stored, bool date1904, DateShape shape)
{
    const std::optional<double> serial = ParseNumber(stored);
    // 2958465 is 31.12.9999, the last day a spreadsheet shows.
    if (!serial || *serial < 0 || *serial >= 2958466 || !shape.any()) {
        return NumberText(stored);
    }
    // An elapsed unit goes before everything else: a date in the same shape is not written.
    if (shape.elapsed != 0) {
        return ElapsedText(*serial, shape);
    }
    auto days = static_cast<qint64>(std::floor(*serial));
    auto seconds = static_cast<qint64>(std::llround((*serial - static_cast<double>(days)) * 86400));
    // Rounding can fill the day: a fraction of 0.999999 gives 86400 seconds, which must become
    // 00:00 of the next day and not 24:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    std::string out;
    if (shape.date) {
        if (!date1904 && days == 60) {
            AppendDate(out, 1900, 2, 29); // the leap day Excel keeps from Lotus 1-2-3
        } else {
            // Day 60 exists only in the 1900 count, so the base moves back by one day after it: 59
            // is 28.02.1900 and 61 is 01.03.1900. In the 1904 count, day 0 is 01.01.1904.
            const QDate base = date1904    ? QDate(1904, 1, 1)
                               : days < 60 ? QDate(1899, 12, 31)
                                           : QDate(1899, 12, 30);
            const QDate date = base.addDays(days);
            AppendDate(out, date.year(), date.month(), date.day());
        }
    }
    if (shape.time) {
        if (!out.empty()) {
            out += ' ';
        }
        AppendTime(out, static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                   static_cast<int>(seconds % 60), shape.seconds);
    }
    return out;
}

std::string IsoDateText(std::string_view iso)
{
    const int year = Digits(iso, 0, 4);
    const int month = Digits(iso, 5, 2);
    const int day = Digits(iso, 8, 2);
    // The order matters: a day that was read proves at least 10 characters, so iso[4] and iso[7]
    // are only reached when they exist. QDate refuses days such as 30 February.
    if (year < 0 || month < 0 || day < 0 || iso[4] != '-' || iso[7] != '-' ||
        !QDate::isValid(year, month, day)) {
        return std::string(iso);
    }
    std::string out;
    AppendDate(out, year, month, day);
    if (iso.size() > 10 && iso[10] == 'T') {
        const int hours = Digits(iso, 11, 2);
        const int minutes = Digits(iso, 14, 2);
        const int seconds = iso.size() >= 19 ? Digits(iso, 17, 2) : 0;
        // Midnight counts as no time of day, so only the date is written. A part that cannot be
        // read (-1) also leaves the time out.
        if (hours >= 0 && minutes >= 0 && seconds >= 0 && (hours | minutes | seconds) != 0) {
            out += ' ';
            AppendTime(out, hours, minutes, seconds, seconds != 0);
        }
    }
    return out;
}

// Collects digits in `number` until a unit letter says where they go; a letter out of place, such
// as "M" before the "T", gives the text back unchanged.
std::string DurationText(std::string_view iso)
{
    // P[nD]T[nH][nM][n[.f]S]
    if (iso.size() < 3 || iso.front() != 'P') {
        return std::string(iso);
    }
    qint64 parts[3] = {0, 0, 0}; // hours, minutes, seconds
    qint64 number = 0;
    bool inTime = false;
    for (std::size_t i = 1; i < iso.size(); ++i) {
        const char c = iso[i];
        if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing.
            number = std::min<qint64>(number * 10 + (c - '0'), 1'000'000'000);
        } else if (c == 'T') {
            inTime = true;
        } else if (c == 'D' && !inTime) {
            // Days are counted as hours: "P1DT2H" gives "26:00".
            parts[0] += number * 24;
            number = 0;
        } else if (c == 'H' && inTime) {
            parts[0] += number;
            number = 0;
        } else if (c == 'M' && inTime) {
            parts[1] = number;
            number = 0;
        } else if (c == '.' && inTime) {
            parts[2] = number; // the fraction of a second is dropped
            while (i + 1 < iso.size() && iso[i + 1] >= '0' && iso[i + 1] <= '9') {
                ++i;
            }
            number = 0;
        } else if (c == 'S' && inTime) {
            // After a fraction `number` is 0 and the seconds are already stored, so the larger one
            // is kept: "2.5S" stays 2.
            parts[2] = std::max(parts[2], number);
            number = 0;
        } else {
            return std::string(iso);
        }
    }
    std::string out;
    // The limit makes the hours fit an int, which days times 24 might not.
    AppendTime(out, static_cast<int>(std::min<qint64>(parts[0], 1'000'000)),
               static_cast<int>(parts[1] % 60), static_cast<int>(parts[2] % 60), parts[2] != 0);
    return out;
}

// Adds to `out` and keeps what it holds. The text between escapes is copied in pieces, each escape
// as the one UTF-16 unit it names.
void AppendWorkbookText(QStringView text, std::string& out)
{
    // One encoder for all pieces, because it keeps its state between them: a surrogate pair
    // written as two escapes still becomes one character.
    QStringEncoder encoder(QStringEncoder::Utf8);
    const auto append = [&](QStringView piece) {
        const std::size_t at = out.size();
        // requiredSpace is an upper bound, so the string is grown to it and then cut back to what
        // was written.
        out.resize(at + static_cast<std::size_t>(encoder.requiredSpace(piece.size())));
        char* end = encoder.appendToBuffer(out.data() + at, piece);
        out.resize(static_cast<std::size_t>(end - out.data()));
    };
    qsizetype start = 0;
    qsizetype at = text.indexOf(u"_x");
    while (at >= 0) {
        // An escape is 7 characters long; the length is tested first so that the closing "_" can
        // be looked at.
        bool isEscape = at + 7 <= text.size() && text[at + 6] == u'_';
        char16_t code = 0;
        for (qsizetype k = at + 2; isEscape && k < at + 6; ++k) {
            const int digit = HexDigit(text[k].unicode());
            isEscape = digit >= 0;
            code = static_cast<char16_t>(code * 16 + std::max(digit, 0));
        }
        if (isEscape) {
            append(text.mid(start, at - start));
            const QChar decoded(code);
            append(QStringView(&decoded, 1));
            start = at + 7;
        }
        // Goes on after a decoded escape, so its result is not decoded again: "_x005F_x000D_"
        // gives the literal text "_x000D_". After a false start the search moves on by one
        // character.
        at = text.indexOf(u"_x", isEscape ? start : at + 1);
    }
    append(text.mid(start));
}

} // namespace tabulon
