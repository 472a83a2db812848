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

// A CR that ends the buffer may still have its LF to come.
bool RecordParser::Cursor::CrMayGoOn() const noexcept
{
    return pos + 1 == size && data[pos] == '\r' && !atEnd;
}

RecordParser::State RecordParser::FieldStart(const Cursor& at) noexcept
{
    return at.data[at.pos] == '"' ? State::QuotedField : State::PlainField;
}

RecordParser::State RecordParser::BehindField(const Cursor& at) noexcept
{
    return at.pos == at.size || IsLineBreak(at.data[at.pos]) ? State::RecordEnd : State::Separator;
}

RecordParser::State RecordParser::ReadQuotedField(Cursor& at)
{
    const std::string_view view = at.View();
    const QuoteScan scan = ScanQuotedField(view, at.pos, at.atEnd);
    if (scan.outcome == QuoteScan::NeedMoreInput) {
        return State::NeedMoreInput;
    }
    if (scan.paired) {
        m_pairedFields.push_back(m_fields.size());
    }
    if (scan.outcome == QuoteScan::Unclosed) {
        // Never closed: the field is the rest of its line.
        const std::size_t end = LineEnd(view, at.pos + 1);
        m_unclosedField = static_cast<std::ptrdiff_t>(m_fields.size());
        m_fields.emplace_back(at.data + at.pos + 1, end - at.pos - 1);
        at.pos = end;
        return State::RecordEnd;
    }
    const std::size_t length = scan.close - at.pos - 1;
    if (std::memchr(at.data + at.pos + 1, '\n', length) != nullptr ||
        std::memchr(at.data + at.pos + 1, '\r', length) != nullptr) {
        m_brokenFields.push_back(m_fields.size());
    }
    m_fields.emplace_back(at.data + at.pos + 1, length);
    at.pos = scan.close + 1;
    if (at.pos == at.size && !at.atEnd) {
        return State::NeedMoreInput;
    }
    const State next = BehindField(at);
    if (next == State::Separator && at.data[at.pos] != m_separator) {
        return State::PlainField; // text after the closing quote is a field of its own
    }
    return next;
}

RecordParser::State RecordParser::ReadPlainField(Cursor& at)
{
    const std::size_t end = FieldEnd(at.View(), at.pos, m_separator);
    if (end == at.size && !at.atEnd) {
        return State::NeedMoreInput;
    }
    m_fields.emplace_back(at.data + at.pos, end - at.pos);
    at.pos = end;
    return BehindField(at);
}

RecordParser::State RecordParser::ReadSeparator(Cursor& at)
{
    ++at.pos;
    if (at.pos == at.size && !at.atEnd) {
        return State::NeedMoreInput;
    }
    // A separator that ends the line leaves one empty field.
    if (at.pos == at.size || IsLineBreak(at.data[at.pos])) {
        m_fields.emplace_back();
        return State::RecordEnd;
    }
    return FieldStart(at);
}

void RecordParser::UnquotePairs(char* data)
{
    for (const std::size_t f : m_pairedFields) {
        std::string_view& field = m_fields[f];
        char* begin = data + (field.data() - data);
        field = std::string_view(begin, CollapseQuotePairs(begin, field.size()));
    }
}

RecordParser::Read RecordParser::ReadRecord(std::span<char> text, std::size_t pos, bool atEnd)
{
    constexpr Read kNeedMore{Result::NeedMoreInput};
    m_fields.clear();
    m_pairedFields.clear();
    m_brokenFields.clear();
    m_unclosedField = -1;
    Cursor at{text.data(), text.size(), pos, atEnd};
    if (at.pos >= at.size) {
        return atEnd ? Read{Result::EmptyLine, at.size} : kNeedMore;
    }
    if (IsLineBreak(at.data[at.pos])) {
        if (at.CrMayGoOn()) {
            return kNeedMore;
        }
        return {Result::EmptyLine, SkipLineBreak(at.View(), at.pos)};
    }
    State state = FieldStart(at);
    while (state != State::RecordEnd) {
        switch (state) {
        case State::QuotedField:
            state = ReadQuotedField(at);
            break;
        case State::PlainField:
            state = ReadPlainField(at);
            break;
        case State::Separator:
            state = ReadSeparator(at);
            break;
        case State::NeedMoreInput:
            return kNeedMore;
        case State::RecordEnd:
            break;
        }
    }
    if (at.CrMayGoOn()) {
        return kNeedMore;
    }
    if (m_unquote) {
        UnquotePairs(at.data);
    }
    m_recordEnd = SkipLineBreak(at.View(), at.pos);
    return {Result::Record, m_recordEnd};
}

void AppendUnquoted(std::string_view field, std::string& out)
{
    const std::size_t before = out.size();
    out.append(field);
    out.resize(before + CollapseQuotePairs(out.data() + before, field.size()));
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
    bool tab = false;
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
        fieldStart = ch == ',' || ch == ';' || ch == '|' || ch == '\t';
        comma = comma || ch == ',';
        semicolon = semicolon || ch == ';';
        pipe = pipe || ch == '|';
        tab = tab || ch == '\t';
        ++pos;
    }
    if (pos == text.size() && !atEnd) {
        return std::nullopt;
    }
    // A tab only where none of the others is: a text feed (Google Shopping's).
    return pipe ? '|' : semicolon ? ';' : comma ? ',' : tab ? '\t' : '\0';
}

std::vector<std::string> SplitDelimited(std::string_view line, char separator)
{
    std::string text(line); // the parser unquotes in place
    RecordParser parser(separator);
    std::vector<std::string> result;
    parser.Parse(text, true, [&result](const RecordFields& fields) {
        if (result.empty()) {
            result.assign(fields.begin(), fields.end());
        }
    });
    return result;
}

} // namespace tabulon
