#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

// One field of a record as the parser found it: a view into the caller's
// buffer, already unquoted.
using RecordFields = std::vector<std::string_view>;

// Cuts CSV text (bytes of an ASCII-compatible encoding) into records and
// fields.
//
// A field that starts with a double quote runs to the first double quote not
// followed by another; inside it separators and line breaks are text and a
// pair of quotes stands for one. Text after the closing quote starts a field
// of its own, up to the next separator. Any other field runs to the next
// separator or line break, quotes in it being ordinary characters; spaces
// always belong to the field. n separators give n + 1 fields. A record ends
// at CR LF, a lone CR or a lone LF outside quotes; empty lines give no
// record. A quote still open at the end of the text ends its field at the end
// of its line, and reading goes on with the next line.
class RecordParser {
public:
    // A parser that leaves the text as it is (`unquote` false) hands over
    // fields that still hold their pairs of quotes and names them in
    // PairedFields(); one that reads text before it is known where its
    // records begin must not change it.
    explicit RecordParser(char separator, bool unquote = true)
        : m_separator(separator), m_unquote(unquote)
    {
    }

    // Of the record last handed to onRecord: the quoted fields that hold a
    // line break, and the field whose quote was never closed (-1: none).
    [[nodiscard]] const std::vector<std::size_t>& BrokenFields() const noexcept
    {
        return m_brokenFields;
    }
    [[nodiscard]] std::ptrdiff_t UnclosedField() const noexcept { return m_unclosedField; }
    // Of the record last handed to onRecord: where the next one may begin
    // (behind its line break).
    [[nodiscard]] std::size_t RecordEnd() const noexcept { return m_recordEnd; }
    [[nodiscard]] char Separator() const noexcept { return m_separator; }
    // Of the record last handed to onRecord, when the parser leaves the text
    // as it is: the fields whose pairs of quotes still stand for one.
    [[nodiscard]] const std::vector<std::size_t>& PairedFields() const noexcept
    {
        return m_pairedFields;
    }

    // Parses the complete records at the start of `text` (which it may
    // rewrite in place, to unquote fields) and calls onRecord(fields) for
    // each. Unless `atEnd`, the last record may be cut off by the end of the
    // buffer: it is left alone. Returns how many bytes were consumed; the
    // rest must be handed in again with more text behind it.
    template <class OnRecord>
    std::size_t Parse(std::span<char> text, bool atEnd, OnRecord&& onRecord)
    {
        return ParseRange(text, 0, text.size(), atEnd, onRecord).next;
    }

    // Where ParseRange stopped.
    struct Stop {
        std::size_t next = 0; // where the next record starts
        bool cut = false;     // the record there runs past the end of the text
    };
    // Parses the records that start at `pos` or behind it and before `stop`
    // (each read to its end, wherever that is). `pos` must be where a record
    // starts.
    template <class OnRecord>
    Stop ParseRange(std::span<char> text, std::size_t pos, std::size_t stop, bool atEnd,
                    OnRecord&& onRecord)
    {
        while (pos < stop && pos < text.size()) {
            const Read read = ReadRecord(text, pos, atEnd);
            switch (read.result) {
            case Result::NeedMoreInput:
                return {pos, true};
            case Result::Record:
                onRecord(const_cast<const RecordFields&>(m_fields));
                break;
            case Result::EmptyLine:
                break;
            }
            pos = read.next;
        }
        return {pos, false};
    }

private:
    enum class Result {
        Record,        // the fields are in m_fields
        EmptyLine,     // no record
        NeedMoreInput, // the buffer ends before the record does
    };
    struct Read {
        Result result;
        std::size_t next = 0; // where the next record starts
    };
    // Where the reader stands within a record.
    enum class State {
        QuotedField,   // at the opening quote of a field
        PlainField,    // at the first byte of an unquoted field
        Separator,     // at the separator behind a field
        RecordEnd,     // at the line break (or the end) behind the last field
        NeedMoreInput, // the buffer ends before the record does
    };
    // The text being read and the reader's place in it.
    struct Cursor {
        char* data;
        std::size_t size;
        std::size_t pos;
        bool atEnd; // no more text comes behind this buffer
        [[nodiscard]] std::string_view View() const noexcept { return {data, size}; }
        [[nodiscard]] bool CrMayGoOn() const noexcept;
    };

    // Reads the record at `pos` (or the empty line there) into m_fields.
    Read ReadRecord(std::span<char> text, std::size_t pos, bool atEnd);
    // One step of the record for each state: it reads what stands at the
    // cursor, moves past it and answers the state that follows.
    State ReadQuotedField(Cursor& at);
    State ReadPlainField(Cursor& at);
    State ReadSeparator(Cursor& at);
    [[nodiscard]] static State FieldStart(const Cursor& at) noexcept;
    [[nodiscard]] static State BehindField(const Cursor& at) noexcept;
    // Turns the pairs of quotes in the fields that hold them into one.
    void UnquotePairs(char* data);

    char m_separator;
    bool m_unquote;
    RecordFields m_fields;
    std::vector<std::size_t> m_pairedFields; // fields whose doubled quotes still stand
    std::vector<std::size_t> m_brokenFields; // quoted fields with a line break in them
    std::ptrdiff_t m_unclosedField = -1;
    std::size_t m_recordEnd = 0;
};

// A field that a parser left as it was, with each pair of quotes turned
// into one, appended to `out`.
void AppendUnquoted(std::string_view field, std::string& out);

// Picks the separator from the first record: "|" over ";" over ",", and a
// tab where it holds none of those three, looking only at characters outside
// quoted fields (a quote at the start of the line or right after one of the
// four opens one). Returns 0 when the record holds none of them, and nothing
// when the buffer ends before the record does and more text is to come.
[[nodiscard]] std::optional<char> ChooseSeparator(std::string_view text, bool atEnd);

// The fields of one line, by the rules above.
[[nodiscard]] std::vector<std::string> SplitDelimited(std::string_view line, char separator);

} // namespace tabulon
