/*
 * Runs a table of strings through ParseInteger, comparing either the returned value or the German
 * message of the thrown Error, and then checks that FormatInteger writes plain decimal digits
 * without thousands separators.
 */
#include "model/error.h"
#include "model/integer_text.h"
#include "qt_print.h"

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

TEST(ParseInteger, AcceptsAndRejects)
{
    struct Case {
        QString text;
        std::optional<int> value; // nullopt: must fail
    };
    // Hex digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 the smallest int,
    // while $100000000 needs a 33rd bit and fails. Decimals must fit the signed range. Leading
    // spaces pass; a trailing space or a leading tab does not.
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
        SCOPED_TRACE(c.text.toStdString());
        if (c.value) {
            EXPECT_EQ(ParseInteger(c.text), *c.value);
        } else {
            try {
                (void)ParseInteger(c.text);
                // Reached only when no exception came; it records the failure and lets the
                // remaining cases run.
                ADD_FAILURE() << "accepted";
            } catch (const Error& e) {
                // The message quotes the input untrimmed, so "42 " keeps its space.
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
    // The smallest int has no positive counterpart, so a formatter that negates first would
    // overflow here.
    EXPECT_EQ(FormatInteger(-2147483647 - 1), u"-2147483648"_s);
}
