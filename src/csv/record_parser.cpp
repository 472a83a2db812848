#include "csv/record_parser.h"

#include "model/byte_scan.h"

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

// A field's end: the separator, CR or LF.
struct FieldEndByte {
    char separator;

#if defined(__SSE2__)
    __m128i Sixteen(__m128i bytes) const noexcept
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(separator)),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
    }
#endif
    std::uint64_t Eight(std::uint64_t word) const noexcept
    {
        return BytesEqual(word, static_cast<unsigned char>(separator)) | BytesEqual(word, '\r') |
               BytesEqual(word, '\n');
    }
    bool One(char byte) const noexcept
    {
        return byte == separator || IsLineBreak(byte);
    }
};

// Where a field that starts at `pos` ends: at the separator, CR or LF, or at
// the end.
std::size_t FieldEnd(std::string_view text, std::size_t pos, char separator) noexcept
{
    return FindFirstByte(text.data(), pos, text.size(), FieldEndByte{separator});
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

// What follows the opening quote of a field: where the field's closing quote
// is (the first quote not followed by another), whether pairs of quotes
// stand in it, or that none closes it.
struct QuoteScan {
    enum Outcome {
        Closed,
        Unclosed,      // no closing quote before the end of the text
        NeedMoreInput, // the end of the buffer comes first, or right after a quote
    };
    Outcome outcome;
    std::size_t close = 0;
    bool paired = false;
};

QuoteScan ScanQuotedField(std::string_view text, std::size_t open, bool atEnd) noexcept
{
    const std::size_t n = text.size();
    const char* data = text.data();
    QuoteScan scan{QuoteScan::Unclosed};
    std::size_t q = open + 1;
    while (q < n) {
        const void* found = std::memchr(data + q, '"', n - q);
        if (found == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - data);
        if (at + 1 < n && data[at + 1] == '"') {
            scan.paired = true;
            q = at + 2;
            continue;
        }
        if (at + 1 == n && !atEnd) {
            scan.outcome = QuoteScan::NeedMoreInput; // the next byte decides
            return scan;
        }
        scan.outcome = QuoteScan::Closed;
        scan.close = at;
        return scan;
    }
    if (!atEnd) {
        scan.outcome = QuoteScan::NeedMoreInput;
    }
    return scan;
}

} // namespace

RecordParser::Read RecordParser::ReadRecord(std::span<char> text, std::size_t pos, bool atEnd)
{
    constexpr Read kNeedMore{Result::NeedMoreInput};
    m_fields.clear();
    m_pairedFields.clear();
    const std::size_t n = text.size();
    char* const data = text.data();
    const std::string_view view(data, n);
    const char sep = m_separator;

    if (pos >= n) {
        return atEnd ? Read{Result::EmptyLine, n} : kNeedMore;
    }
    if (IsLineBreak(data[pos])) {
        // A CR at the very end may still have its LF to come.
        if (data[pos] == '\r' && pos + 1 == n && !atEnd) {
            return kNeedMore;
        }
        return {Result::EmptyLine, SkipLineBreak(view, pos)};
    }
    // A field begins: quoted or not.
    const auto fieldStart = [&] {
        return data[pos] == '"' ? State::QuotedField : State::PlainField;
    };
    // After a field: the record ends at a line break or the end, or goes on
    // at a separator.
    const auto behindField = [&] {
        return pos == n || IsLineBreak(data[pos]) ? State::RecordEnd : State::Separator;
    };

    State state = fieldStart();
    while (state != State::RecordEnd) {
        switch (state) {
        case State::QuotedField: {
            const QuoteScan scan = ScanQuotedField(view, pos, atEnd);
            if (scan.outcome == QuoteScan::NeedMoreInput) {
                return kNeedMore;
            }
            if (scan.paired) {
                m_pairedFields.push_back(m_fields.size());
            }
            if (scan.outcome == QuoteScan::Unclosed) {
                // Never closed: the field is the rest of its line.
                const std::size_t end = LineEnd(view, pos + 1);
                m_fields.emplace_back(data + pos + 1, end - pos - 1);
                pos = end;
                state = State::RecordEnd;
                break;
            }
            m_fields.emplace_back(data + pos + 1, scan.close - pos - 1);
            pos = scan.close + 1;
            if (pos == n && !atEnd) {
                return kNeedMore;
            }
            state = behindField();
            if (state == State::Separator && data[pos] != sep) {
                state = State::PlainField; // text after the closing quote is a field of its own
            }
            break;
        }
        case State::PlainField: {
            const std::size_t end = FieldEnd(view, pos, sep);
            if (end == n && !atEnd) {
                return kNeedMore;
            }
            m_fields.emplace_back(data + pos, end - pos);
            pos = end;
            state = behindField();
            break;
        }
        case State::Separator:
            ++pos;
            if (pos == n && !atEnd) {
                return kNeedMore;
            }
            // A separator that ends the line leaves one empty field.
            if (pos == n || IsLineBreak(data[pos])) {
                m_fields.emplace_back();
                state = State::RecordEnd;
            } else {
                state = fieldStart();
            }
            break;
        case State::RecordEnd:
            break;
        }
    }

    // A CR that ends the buffer may still have its LF to come.
    if (pos + 1 == n && data[pos] == '\r' && !atEnd) {
        return kNeedMore;
    }
    for (const std::size_t f : m_pairedFields) {
        std::string_view& field = m_fields[f];
        const auto offset = static_cast<std::size_t>(field.data() - data);
        char* begin = data + offset;
        field = std::string_view(begin, CollapseQuotePairs(begin, field.size()));
    }
    return {Result::Record, SkipLineBreak(view, pos)};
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
            const QuoteScan scan = ScanQuotedField(text, pos, atEnd);
            if (scan.outcome == QuoteScan::NeedMoreInput) {
                return std::nullopt;
            }
            if (scan.outcome == QuoteScan::Unclosed) {
                break; // never closed: the field, and so the record, ends with its line
            }
            pos = scan.close + 1;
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
