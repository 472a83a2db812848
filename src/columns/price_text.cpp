/*
 * Rewrites prices inside free text to dot-decimal form in one pass from left to right.
 * CleanPriceText cuts out each run of digits and marks and hands it to AppendCleanRun, which
 * decides what the marks mean and appends the result. Both append to out and never clear it.
 */
#include "columns/price_text.h"

#include <algorithm>

namespace tabulon {

namespace {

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
    // npos is greater than 3, so a run without a dot fails here too.
    if (firstDot == 0 || firstDot > 3) {
        return false;
    }
    // Steps from dot to dot: 12.345.678 checks the groups at 2 and 6 and ends at 10, while 12.50
    // fails, since 2 + 4 exceeds its 5 characters.
    for (std::size_t i = firstDot; i < run.size(); i += 4) {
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
        decimal = std::max(lastDot, lastComma);
    } else if (commas) {
        // 1,234,567 has two commas, so decimal stays npos and the loop below drops both.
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
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (i == decimal) {
            out.push_back('.');
        } else if (IsDigit(run[i])) {
            out.push_back(run[i]);
        }
    }
}

} // namespace

void CleanPriceText(std::string_view text, std::string& out)
{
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
        // lastDigit is at least i, so the scan moves on; in "9,50, neu" the second comma comes
        // next and is copied as text.
        i = lastDigit + 1;
    }
}

} // namespace tabulon
