#pragma once

#include <algorithm>
#include <string_view>

namespace tabulon {

// Small tests on UTF-8 text that only look at ASCII.

// `text` without spaces and tabs around it.
[[nodiscard]] inline std::string_view TrimmedSpaces(std::string_view text) noexcept
{
    const auto space = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// `text` without spaces, tabs and line breaks (CR, LF) around it.
[[nodiscard]] inline std::string_view TrimmedWhitespace(std::string_view text) noexcept
{
    const auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Whether `text` begins with `start`, which is lower-case ASCII, in any case.
[[nodiscard]] inline bool StartsWithNoCase(std::string_view text, std::string_view start) noexcept
{
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char lower, char ch) {
               return lower == (ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
           });
}

// Whether `text` is `lower`, which is lower-case ASCII, in any case.
[[nodiscard]] inline bool EqualsNoCase(std::string_view text, std::string_view lower) noexcept
{
    return text.size() == lower.size() && StartsWithNoCase(text, lower);
}

} // namespace tabulon
