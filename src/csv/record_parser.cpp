#include "csv/record_parser.h"

#include <cstdint>
#include <cstring>

namespace tabulon {

namespace {

bool IsLineBreak(char ch) noexcept
{
    return ch == '\r' || ch == '\n';
}

// Where the line that holds `pos` ends (its CR or LF, or the end).
std::size_t LineEnd(std::string_view text, std::size_t pos) noexcept
{
    while (pos < text.size() && !IsLineBreak(text[pos])) {
        ++pos;
    }
    return pos;
}

// Past the line break at `pos`: CR LF, CR or LF.
std::size_t SkipLineBreak(std::string_view text, std::size_t pos) noexcept
{
    if (pos < text.size() && text[pos] == '\r') {
        ++pos;
    }
    if (pos < text.size() && text[pos] == '\n') {
        ++pos;
    }
    return pos;
}

// Where a field that starts at `pos` ends: at the separator, CR or LF, or at
// the end. Eight bytes are looked at a time; most fields hold none of the three.
std::size_t FieldEnd(std::string_view text, std::size_t pos, char separator) noexcept
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t sepPattern = kOnes * static_cast<unsigned char>(separator);
    const std::uint64_t crPattern = kOnes * '\r';
    const std::uint64_t lfPattern = kOnes * '\n';
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    const char* data = text.data();
    const std::size_t n = text.size();
    while (pos + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, 8);
        if ((hasZeroByte(word ^ sepPattern) | hasZeroByte(word ^ crPattern) |
             hasZeroByte(word ^ lfPattern)) != 0) {
            break;
        }
        pos += 8;
    }
    while (pos < n && data[pos] != separator && !IsLineBreak(data[pos])) {
        ++pos;
    }
    return pos;
}

// Turns each pair of quotes in [begin, begin + length) into one, in place;
// returns the new length.
std::size_t CollapseQuotePairs(char* begin, std::size_t length) noexcept
{
    char* out = begin;
    const char* in = begin;
    const char* end = begin + length;
    while (in < end) {
        const char ch = *in++;
        *out++ = ch;
        if (ch == '"' && in < end && *in == '"') {
            ++in;
        }
    }
    return static_cast<std::size_t>(out - begin);
}

} // namespace

std::optional<std::size_t> RecordParser::ParseOne(std::span<char> text, std::size_t pos, bool atEnd)
{
    m_fields.clear();
    m_pairedFields.clear();
    const std::size_t n = text.size();
    char* const data = text.data();
    const std::string_view view(data, n);
    const char sep = m_separator;

    if (pos >= n) {
        return atEnd ? std::optional<std::size_t>(n) : std::nullopt;
    }
    if (IsLineBreak(data[pos])) {
        // An empty line: no record. A CR at the very end may still have its LF to come.
        if (data[pos] == '\r' && pos + 1 == n && !atEnd) {
            return std::nullopt;
        }
        return SkipLineBreak(view, pos);
    }

    while (true) {
        bool plainFieldNext = true;
        if (data[pos] == '"') {
            // A quoted field: find the closing quote, one not followed by another.
            std::size_t q = pos + 1;
            bool paired = false;
            std::size_t close = std::string::npos;
            while (true) {
                const void* found = q < n ? std::memchr(data + q, '"', n - q) : nullptr;
                if (found == nullptr) {
                    break;
                }
                const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
                if (at + 1 < n && data[at + 1] == '"') {
                    paired = true;
                    q = at + 2;
                    continue;
                }
                if (at + 1 == n && !atEnd) {
                    return std::nullopt; // the next byte decides
                }
                close = at;
                break;
            }
            if (close == std::string::npos) {
                if (!atEnd) {
                    return std::nullopt;
                }
                // Never closed: the field is the rest of its line.
                const std::size_t end = LineEnd(view, pos + 1);
                if (paired) {
                    m_pairedFields.push_back(m_fields.size());
                }
                m_fields.emplace_back(data + pos + 1, end - pos - 1);
                pos = end;
                break;
            }
            if (paired) {
                m_pairedFields.push_back(m_fields.size());
            }
            m_fields.emplace_back(data + pos + 1, close - pos - 1);
            pos = close + 1;
            if (pos == n && !atEnd) {
                return std::nullopt;
            }
            if (pos == n || IsLineBreak(data[pos])) {
                break;
            }
            // Text after the closing quote is a field of its own.
            plainFieldNext = data[pos] != sep;
        }
        if (plainFieldNext) {
            const std::size_t end = FieldEnd(view, pos, sep);
            if (end == n && !atEnd) {
                return std::nullopt;
            }
            m_fields.emplace_back(data + pos, end - pos);
            pos = end;
            if (pos == n || IsLineBreak(data[pos])) {
                break;
            }
        }
        // At a separator: past it, and a separator that ends the line leaves one empty field.
        ++pos;
        if (pos == n && !atEnd) {
            return std::nullopt;
        }
        if (pos == n || IsLineBreak(data[pos])) {
            m_fields.emplace_back();
            break;
        }
    }

    // A CR that ends the buffer may still have its LF to come.
    if (pos + 1 == n && data[pos] == '\r' && !atEnd) {
        return std::nullopt;
    }
    for (const std::size_t f : m_pairedFields) {
        std::string_view& field = m_fields[f];
        const auto offset = static_cast<std::size_t>(field.data() - data);
        char* begin = data + offset;
        field = std::string_view(begin, CollapseQuotePairs(begin, field.size()));
    }
    return SkipLineBreak(view, pos);
}

std::optional<char> ChooseSeparator(std::string_view text, bool atEnd)
{
    std::size_t pos = 0;
    while (pos < text.size() && IsLineBreak(text[pos])) {
        ++pos; // empty lines before the header are skipped like any other
    }
    bool comma = false;
    bool semicolon = false;
    bool pipe = false;
    bool fieldStart = true;
    while (pos < text.size()) {
        const char ch = text[pos];
        if (fieldStart && ch == '"') {
            std::size_t q = pos + 1;
            std::size_t close = std::string_view::npos;
            while (q < text.size()) {
                if (text[q] == '"') {
                    if (q + 1 < text.size() && text[q + 1] == '"') {
                        q += 2;
                        continue;
                    }
                    if (q + 1 == text.size() && !atEnd) {
                        return std::nullopt;
                    }
                    close = q;
                    break;
                }
                ++q;
            }
            if (close == std::string_view::npos) {
                if (!atEnd) {
                    return std::nullopt;
                }
                break; // never closed: the field, and so the record, ends with its line
            }
            pos = close + 1;
            fieldStart = false;
            continue;
        }
        if (IsLineBreak(ch)) {
            break;
        }
        fieldStart = ch == ',' || ch == ';' || ch == '|';
        comma = comma || ch == ',';
        semicolon = semicolon || ch == ';';
        pipe = pipe || ch == '|';
        ++pos;
    }
    if (pos == text.size() && !atEnd) {
        return std::nullopt;
    }
    return pipe ? '|' : semicolon ? ';' : comma ? ',' : '\0';
}

std::vector<std::string> SplitDelimited(std::string_view line, char separator)
{
    std::string text(line); // the parser unquotes in place
    RecordParser parser(separator);
    std::vector<std::string> result;
    parser.Parse(text, true, [&result](const Fields& fields) {
        if (result.empty()) {
            result.assign(fields.begin(), fields.end());
        }
    });
    return result;
}

} // namespace tabulon
