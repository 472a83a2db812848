/*
 * Tests three text helpers by comparing results with fixed expectations: replacing without regard
 * to case, reading an integer and writing one. No state passes from one case to the next, so rows
 * can be added or reordered freely.
 */
#include "model/error.h"
#include "model/text_ops.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

TEST(ReplaceAllIgnoreCase, Cases)
{
    struct Case {
        QString text, pattern, replacement, expected;
    };
    // The replacement goes in as written, without taking over the case of the match: "kategorien"
    // becomes "Neu". An empty pattern matches nowhere and leaves the text as it is, and an empty
    // replacement shortens it.
    const Case cases[] = {
        {u"Ab ab AB"_s, u"ab"_s, u"x"_s, u"x x x"_s},
        {u"aaa"_s, u"aa"_s, u"b"_s, u"ba"_s}, // no overlap
        {u"a,b"_s, u","_s, u""_s, u"ab"_s},   // empty replacement deletes
        {u"x"_s, u"x"_s, u"xx"_s, u"xx"_s},   // replacement not searched again
        {u"abc"_s, u""_s, u"x"_s, u"abc"_s},  // empty pattern
        {u""_s, u"a"_s, u"x"_s, u""_s},       // empty text
        {u"Herren>Schuhe>>Sneaker"_s, u">"_s, u"|"_s, u"Herren|Schuhe||Sneaker"_s},
        {u"KategorienX kategorien"_s, u"KATEGORIEN"_s, u"Neu"_s, u"NeuX Neu"_s}, // inside words
        {u"Größe GRÖSSE größe"_s, u"größe"_s, u"S"_s, u"S GRÖSSE S"_s},          // one unit each
        {u"ÄPFEL äpfel"_s, u"äpfel"_s, u"x"_s, u"x x"_s},
        {u"a-->b"_s, u"-->"_s, u"|"_s, u"a|b"_s},
        {u"kein Treffer"_s, u"xyz"_s, u"!"_s, u"kein Treffer"_s},
    };
    for (const Case& c : cases) {
        // A mismatch does not end the loop; the text and pattern printed with it tell which row
        // failed.
        EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.pattern, c.replacement), c.expected)
            << c.text.toStdString() << " / " << c.pattern.toStdString();
    }
}

TEST(ParseInteger, AcceptsAndRejects)
{
    struct Case {
        QString text;
        std::optional<int> value; // nullopt: must fail
    };
    // A sign comes before the hex prefix, so -$10 is -16, and only one sign is taken. The prefix
    // is $, x or 0x, the x in either case, and needs at least one digit after it. Size is judged
    // by value, not by length: $0000000000001 has 13 digits and is still 1.
    const Case cases[] = {
        {u"  42"_s, 42},
        {u"+42"_s, 42},
        {u"-0"_s, 0},
        {u"007"_s, 7},
        {u"$1A"_s, 26},
        {u"0x1a"_s, 26},
        {u"0X1A"_s, 26},
        {u"x1A"_s, 26},
        {u"X1a"_s, 26},
        {u"-$10"_s, -16},
        {u"$FFFFFFFF"_s, -1},
        {u"$0000000000001"_s, 1}, // leading zeros do not count
        {u"$80000000"_s, -2147483647 - 1},
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, -2147483647 - 1},
        {u""_s, std::nullopt},
        {u" "_s, std::nullopt},
        {u"42 "_s, std::nullopt},
        {u"4 2"_s, std::nullopt},
        {u"1.5"_s, std::nullopt},
        {u"1e3"_s, std::nullopt},
        {u"0x"_s, std::nullopt},
        {u"$"_s, std::nullopt},
        {u"-"_s, std::nullopt},
        {u"+-1"_s, std::nullopt},
        {u"2147483648"_s, std::nullopt},
        {u"-2147483649"_s, std::nullopt},
        {u"$100000000"_s, std::nullopt},
        {u"\t1"_s, std::nullopt},
        {u"１"_s, std::nullopt}, // a full-width digit is no digit
        {u"abc"_s, std::nullopt},
        {u"0x1g"_s, std::nullopt},
        {u"99999999999999999999"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        // All rows share the same check lines, so the input is attached to each failure reported
        // in this round.
        SCOPED_TRACE(c.text.toStdString());
        if (c.value) {
            EXPECT_EQ(ParseInteger(c.text), *c.value);
        } else {
            try {
                (void)ParseInteger(c.text);
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                // Comparing the message as well pins its wording and the doubled single quotes
                // around the input, which stay even when the input is empty.
                EXPECT_EQ(e.Message(), u"''%1'' ist kein gültiger Integer-Wert"_s.arg(c.text));
            }
        }
    }
}

TEST(FormatInteger, PlainDecimal)
{
    EXPECT_EQ(FormatInteger(0), u"0"_s);
    EXPECT_EQ(FormatInteger(1500), u"1500"_s);
    EXPECT_EQ(FormatInteger(-16), u"-16"_s);
    // The lower end of the range is written as a subtraction because 2147483648 alone does not fit
    // an int.
    EXPECT_EQ(FormatInteger(-2147483647 - 1), u"-2147483648"_s);
}
