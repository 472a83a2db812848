#include "csv/record_parser.h"

#include <gtest/gtest.h>

using tabulon::ChooseSeparator;
using tabulon::SplitDelimited;
using Strings = std::vector<std::string>;

TEST(SplitDelimited, FieldRules)
{
    struct Case {
        std::string line;
        Strings fields;
    };
    const Case cases[] = {
        {"1;\"Tisch; rund\";10", {"1", "Tisch; rund", "10"}},
        {"1;\"Tisch \"\"XL\"\"\";10", {"1", "Tisch \"XL\"", "10"}},
        {"1;\"abc", {"1", "abc"}},         // unclosed: the rest of the line
        {"1;\"a\"\"b;c", {"1", "a\"b;c"}}, // pairs still count when unclosed
        {"\"ab\"cd;e", {"ab", "cd", "e"}}, // text after a closing quote
        {"\"ab\" x\"y\";z", {"ab", " x\"y\"", "z"}},
        {" a ; b ", {" a ", " b "}}, // spaces belong to the field
        {"a;b;", {"a", "b", ""}},
        {";", {"", ""}},
        {"\"\"", {""}},
        {"\"a\";", {"a", ""}},
        {"a\"b;c", {"a\"b", "c"}}, // quotes inside a field are text
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitDelimited(c.line, ';'), c.fields) << c.line;
    }
    EXPECT_EQ(SplitDelimited("a|b;c|", '|'), (Strings{"a", "b;c", ""}));
}

TEST(SplitDelimited, AFieldEndsAtTheRightByteWhateverItsLength)
{
    // Fields are searched several bytes at a time: the end must be found at
    // every place within those bytes, behind text that holds other
    // separators, quotes and bytes above 0x7F.
    const std::string filler = "ab,c|\"\xC3\xB6:<d9";
    for (std::size_t length = 1; length <= 40; ++length) {
        std::string field;
        for (std::size_t i = 0; i < length; ++i) {
            field += filler[(i * 7 + length) % filler.size()];
        }
        if (!field.empty() && field[0] == '"') {
            field[0] = 'q'; // a quote at the start would open a quoted field
        }
        for (const std::string end : {";", "\r", "\n", "\r\n", ""}) {
            const Strings expected = end == ";" ? Strings{field, "z"} : Strings{field};
            EXPECT_EQ(SplitDelimited(field + end + (end.empty() ? "" : "z"), ';'), expected)
                << "length " << length << ", end " << static_cast<int>(end.empty() ? 0 : end[0]);
        }
    }
}

TEST(ChooseSeparator, PipeOverSemicolonOverCommaOutsideQuotes)
{
    struct Case {
        std::string text;
        char separator;
    };
    const Case cases[] = {
        {"a,b;c|d\r\n", '|'},
        {"a,b;c\r\nx|y", ';'}, // only the first record counts
        {"a,b\n", ','},
        {"abc\r\n1;2", '\0'}, // none: the caller keeps its own
        {"\"Kategorie|Pfad\";Name", ';'},
        {"\"Preis, netto\";Name", ';'},
        {"Name;\"a|b\"|c", '|'}, // a quote right after any of the three opens
        {"x\"a|b\"", '|'},       // not at a field start: plain text
        {"\"a\"\"|b\";c", ';'},
        {"\"Zeile\r\nzwei|x\";y\r\n", ';'}, // a quoted header field may hold a line break
        {"\r\n\r\na|b", '|'},               // empty lines before the header
        {"\"offen|x\r\na;b", '\0'},         // never closed: ends with its line
        {"", '\0'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseSeparator(c.text, true), c.separator) << c.text;
    }
    EXPECT_EQ(ChooseSeparator("a;b", false), std::nullopt); // the record may go on
    EXPECT_EQ(ChooseSeparator("a;b\r\n", false), ';');
}

// The load hands the parser a file in pieces. A record cut at any byte must
// wait for the rest (`atEnd` false takes whole records only) and come out as
// it does when the text comes in one piece.
TEST(RecordParser, ARecordCutAtEveryByteWaitsForTheRest)
{
    using Records = std::vector<Strings>;
    const std::string text = "Nr;Name;\"Preis\"\r\n"
                             "1;\"Tisch; rund\";10\r\n"
                             "2;\"Zeile\r\nzwei \"\"XL\"\"\";\r\n"
                             "\r\n"
                             "3;\"ab\"cd;e\n"
                             "4;x\r"
                             "5;;\r\n"
                             "6;\"offen";
    const auto parse = [](tabulon::RecordParser& parser, std::string& buffer, bool atEnd,
                          Records& records) {
        return parser.Parse(buffer, atEnd, [&records](const tabulon::RecordFields& fields) {
            records.emplace_back(fields.begin(), fields.end());
        });
    };
    Records whole;
    {
        tabulon::RecordParser parser(';');
        std::string buffer = text;
        parse(parser, buffer, true, whole);
    }
    ASSERT_EQ(whole.size(), 7U);
    EXPECT_EQ(whole[2], (Strings{"2", "Zeile\r\nzwei \"XL\"", ""}));
    EXPECT_EQ(whole[6], (Strings{"6", "offen"}));

    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        tabulon::RecordParser parser(';');
        Records records;
        std::string buffer = text.substr(0, cut);
        const std::size_t consumed = parse(parser, buffer, false, records);
        ASSERT_LE(consumed, cut);
        buffer = buffer.substr(consumed) + text.substr(cut);
        parse(parser, buffer, true, records);
        EXPECT_EQ(records, whole) << "cut at byte " << cut;
    }
}
