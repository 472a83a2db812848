/*
 * Rewrites prices inside a text to dot-decimal form in one pass from left to right. CleanPriceText
 * first lets WithoutCurrency cut a cell that is just a number with a currency down to the number,
 * then copies ordinary characters and hands each run of digits and marks to AppendCleanRun, which
 * decides what the marks mean. No state is kept between calls: the helpers work on views into the
 * caller's text, and output is only appended.
 */
#include "columns/price_text.h"

#include <algorithm>

namespace tabulon {

namespace {

// Compares plain characters, so the locale plays no part and the bytes of multi-byte UTF-8
// characters never count as digits.
bool IsDigit(char ch) noexcept
{
    return ch >= '0' && ch <= '9';
}

bool IsPriceChar(char ch) noexcept
{
    return IsDigit(ch) || ch == '.' || ch == ',';
}

// One to three digits, then groups of a dot and three digits.
bool IsThousandsGrouping(std::string_view run) noexcept
{
    const std::size_t firstDot = run.find('.');
    // Without a dot, find gives npos, which is above 3 and so fails here too.
    if (firstDot == 0 || firstDot > 3) {
        return false;
    }
    for (std::size_t i = firstDot; i < run.size(); i += 4) {
        // The length test comes before the digits are read: in "12.50" the group would end at 6,
        // past the size of 5, so it is no grouping.
        if (run[i] != '.' || i + 4 > run.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= 3; ++k) {
            if (!IsDigit(run[i + k])) {
                return false;
            }
        }
    }
    return true;
}

void AppendCleanRun(std::string_view run, std::string& out)
{
    const std::size_t lastDot = run.rfind('.');
    const std::size_t lastComma = run.rfind(',');
    const bool dots = lastDot != std::string_view::npos;
    const bool commas = lastComma != std::string_view::npos;
    std::size_t decimal = std::string_view::npos; // the mark that becomes "."
    if (dots && commas) {
        // "1.299,90" and "1,299.90" both give "1299.90".
        decimal = std::max(lastDot, lastComma);
    } else if (commas) {
        if (std::count(run.begin(), run.end(), ',') == 1) {
            decimal = lastComma;
        }
    } else if (dots) {
        if (!IsThousandsGrouping(run)) {
            out.append(run);
            return;
        }
    } else {
        out.append(run);
        return;
    }
    // When no decimal mark was chosen, `decimal` is still npos, which no index equals, so every
    // mark is dropped: "12.345.678" gives "12345678".
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (i == decimal) {
            out.push_back('.');
        } else if (IsDigit(run[i])) {
            out.push_back(run[i]);
        }
    }
}

// The length of the currency `text` begins with (an ISO code of three
// capitals, or a sign), 0 for none.
std::size_t CurrencyAtStart(std::string_view text) noexcept
{
    // Any three capitals count; the caller must check that a number is left.
    if (text.size() >= 3 && std::all_of(text.begin(), text.begin() + 3,
                                        [](char ch) { return ch >= 'A' && ch <= 'Z'; })) {
        return 3;
    }
    for (const std::string_view sign : {"\xE2\x82\xAC", "$", "\xC2\xA3", "\xC2\xA5"}) {
        if (text.starts_with(sign)) {
            return sign.size();
        }
    }
    return 0;
}

// The same at the end of `text`.
std::size_t CurrencyAtEnd(std::string_view text) noexcept
{
    if (text.size() >= 3 &&
        std::all_of(text.end() - 3, text.end(), [](char ch) { return ch >= 'A' && ch <= 'Z'; })) {
        return 3;
    }
    for (const std::string_view sign : {"\xE2\x82\xAC", "$", "\xC2\xA3", "\xC2\xA5"}) {
        if (text.ends_with(sign)) {
            return sign.size();
        }
    }
    return 0;
}

// An optional minus, then digits, dots and commas, beginning and ending
// with a digit.
bool IsNumberRun(std::string_view text) noexcept
{
    // Only the local view loses the minus; the caller's number keeps it.
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    return !text.empty() && IsDigit(text.front()) && IsDigit(text.back()) &&
           std::all_of(text.begin(), text.end(), IsPriceChar);
}

std::string_view TrimSpaces(std::string_view text) noexcept
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

std::string_view WithoutCurrency(std::string_view text) noexcept
{
    // The result points into the caller's characters and lives no longer than they do.
    const std::string_view trimmed = TrimSpaces(text);
    if (const std::size_t before = CurrencyAtStart(trimmed); before > 0) {
        const std::string_view number = TrimSpaces(trimmed.substr(before));
        // Guards against words that merely begin with capitals: "EURO 5" leaves "O 5", which is no
        // number, so the text stays whole.
        if (IsNumberRun(number)) {
            return number;
        }
    }
    if (const std::size_t after = CurrencyAtEnd(trimmed); after > 0) {
        const std::string_view number = TrimSpaces(trimmed.substr(0, trimmed.size() - after));
        if (IsNumberRun(number)) {
            return number;
        }
    }
    // Returns the untrimmed text, so outer spaces survive when no currency was removed.
    return text;
}

// `text` must not point into `out`, whose growth may move its characters.
void CleanPriceText(std::string_view text, std::string& out)
{
    text = WithoutCurrency(text);
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            out.push_back(text[i]);
            ++i;
            continue;
        }
        // A run starts at a digit and ends at its last digit; marks after
        // that are ordinary text again.
        std::size_t end = i;
        std::size_t lastDigit = i;
        while (end < text.size() && IsPriceChar(text[end])) {
            if (IsDigit(text[end])) {
                lastDigit = end;
            }
            ++end;
        }
        AppendCleanRun(text.substr(i, lastDigit + 1 - i), out);
        // Resumes behind the last digit, not at `end`: in "19,99, neu" the second comma is then
        // copied as it stands.
        i = lastDigit + 1;
    }
}

} // namespace tabulon
