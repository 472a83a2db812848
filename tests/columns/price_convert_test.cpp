/*
 * Checks price conversion at two levels: a single cell's text, and a whole grid column. In the
 * cell tests the three text settings for divisor, mark-up and rounding go through
 * ParsePriceConversion, and the resulting PriceConversion is handed to ConvertPriceText with the
 * cell. The column test passes the same three texts straight to ConvertPriceColumn and compares
 * the complete table, so a change to the header or a neighbouring column shows too. Invalid
 * settings are expected to surface as an Error before any cell is altered.
 */
#include "columns/column_tools.h"
#include "columns/price_convert.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// The settings are UTF-16 literals that the loop turns into QString; cell and expected are narrow
// strings, the form ConvertPriceText works on.
struct Case {
    const char16_t* divisor;
    const char16_t* markup;
    const char16_t* rounding;
    std::string cell;
    std::string expected; // empty: no number, the cell stays
};

// Returns the message of the Error that parsing throws, or an empty string when the three fields
// are accepted. An exception of another type is not caught and fails the calling test.
QString FailureOf(const QString& divisor, const QString& markup, const QString& rounding)
{
    try {
        (void)ParsePriceConversion(divisor, markup, rounding);
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

} // namespace

// Each result worked out by hand: cell / divisor * (1 + markup / 100), half
// up to two places, then up to the next price with the ending.
TEST(PriceConvert, PricesAreConvertedInExactDecimals)
{
    // An ending never lowers a price: 19.99 plus 25 % is 24.99, and since 24.95 lies below that,
    // ending 95 gives 25.95. A price that already has the ending stays, as 25.99 does with 99. The
    // 18-digit cell has more digits than a double can hold exactly, so it also guards the exact
    // arithmetic.
    const Case cases[] = {
        // cent values
        {u"100", u"0", u"keine", "599", "5.99"},
        {u"100", u"0", u"keine", "1", "0.01"},
        {u"100", u"0", u"keine", "0", "0.00"},
        {u"100", u"0", u"keine", "12345", "123.45"},
        {u"100", u"0", u"keine", "599.5", "6.00"}, // 5.995
        {u"100", u"0", u"keine", " 599 ", "5.99"},
        // a mark-up that rounds: 24.9875, half up; binary floats give 24.98
        {u"1", u"25", u"keine", "19.99", "24.99"},
        {u"1", u"25", u"keine", "19,99", "24.99"},
        {u"1", u"25", u"keine", "1.299,90", "1624.88"}, // 1624.875
        {u"1", u"25", u"keine", "10", "12.50"},
        {u"1", u"19", u"keine", "0.10", "0.12"},  // 0.119
        {u"1", u"0,5", u"keine", "1.00", "1.01"}, // 1.005: 1.00499999... as a double
        {u"10", u"0", u"keine", "26.75", "2.68"}, // 2.675: 2.67499999... as a double
        {u"1", u"-10", u"keine", "10.00", "9.00"},
        {u"1", u"7,5", u"keine", "100", "107.50"},
        {u"1,19", u"0", u"keine", "119", "100.00"},
        {u"100", u"25", u"keine", "123456789012345678", "1543209862654320.98"},
        {u"1", u"0", u"keine", "-5,00", "-5.00"},
        // endings: up to the next price with it
        {u"1", u"25", u"99", "19.99", "24.99"},
        {u"1", u"25", u"95", "19.99", "25.95"},
        {u"1", u"25", u"90", "19.99", "25.90"},
        {u"1", u"25", u"ganz", "19.99", "25.00"},
        {u"1", u"10", u"99", "1.299,90", "1429.99"}, // 1429.89
        {u"1", u"0", u"99", "25.00", "25.99"},
        {u"1", u"0", u"99", "25.99", "25.99"},
        {u"1", u"0", u"95", "26.96", "27.95"},
        {u"1", u"0", u"99", "0.30", "0.99"},
        {u"1", u"0", u"ganz", "24.00", "24.00"},
        {u"1", u"0", u"ganz", "24.01", "25.00"},
        {u"1", u"0", u"GANZ", "0.20", "1.00"},
        {u"1", u"0", u"ganz", "0", "0.00"},
        // no number: stays
        {u"100", u"0", u"keine", "auf Anfrage", ""},
        {u"100", u"0", u"keine", "ab 9,99", ""},
        // a currency before or after the number goes: the cell is the number
        {u"100", u"0", u"keine", "5,99 €", "0.06"},
        {u"1", u"25", u"keine", "19.99 EUR", "24.99"},
        {u"1", u"0", u"keine", "EUR 1.299,90", "1299.90"},
        {u"100", u"0", u"keine", "", ""},
        {u"100", u"0", u"keine", "12.", ""},
        {u"100", u"0", u"keine", "1e5", ""},
        {u"100", u"0", u"keine", "1234567890123456789", ""}, // 19 digits
    };
    for (const Case& c : cases) {
        const PriceConversion conversion =
            ParsePriceConversion(QString::fromUtf16(c.divisor), QString::fromUtf16(c.markup),
                                 QString::fromUtf16(c.rounding));
        // Fresh for each case, because a refused cell is expected to leave it empty; text left
        // from the case before would fail the comparison.
        std::string out;
        const bool number = ConvertPriceText(c.cell, conversion, out);
        // An empty expected text stands for a false return, so the table needs no separate flag
        // for cells that are no number.
        EXPECT_EQ(number, !c.expected.empty()) << c.cell;
        EXPECT_EQ(out, c.expected) << c.cell << " / " << QString::fromUtf16(c.divisor).toStdString()
                                   << " + " << QString::fromUtf16(c.markup).toStdString() << " % "
                                   << QString::fromUtf16(c.rounding).toStdString();
    }
}

// Text that does not parse and a number out of range get different messages, the latter without
// quotes around the value. The limits themselves are excluded: a divisor of 0 and a mark-up of
// -100 are both refused.
TEST(PriceConvert, FieldsThatAreNoConversion)
{
    EXPECT_EQ(FailureOf(u"x"_s, u"0"_s, u"keine"_s),
              u"\"geteilt durch\": ''x'' ist keine gültige Zahl"_s);
    EXPECT_EQ(FailureOf(u""_s, u"0"_s, u"keine"_s),
              u"\"geteilt durch\": '''' ist keine gültige Zahl"_s);
    EXPECT_EQ(FailureOf(u"0"_s, u"0"_s, u"keine"_s),
              u"\"geteilt durch\" muss größer als 0 sein, nicht 0"_s);
    EXPECT_EQ(FailureOf(u"-2"_s, u"0"_s, u"keine"_s),
              u"\"geteilt durch\" muss größer als 0 sein, nicht -2"_s);
    EXPECT_EQ(FailureOf(u"1"_s, u"25 %"_s, u"keine"_s),
              u"\"Aufschlag %\": ''25 %'' ist keine gültige Zahl"_s);
    EXPECT_EQ(FailureOf(u"1"_s, u"-100"_s, u"keine"_s),
              u"\"Aufschlag %\" muss größer als -100 sein, nicht -100"_s);
    EXPECT_EQ(FailureOf(u"1"_s, u"0"_s, u"98"_s),
              u"\"runden auf\": ''98'' ist keine der Möglichkeiten keine, 99, 95, 90, ganz"_s);
    // Just inside the limit: a mark-up of -99.5 still leaves a factor of 0.005, so the fields are
    // accepted and no message comes back.
    EXPECT_EQ(FailureOf(u"1"_s, u"-99,5"_s, u"ganz"_s), QString());
}

TEST(PriceConvert, TheColumnCommandReportsCellsThatAreNoNumber)
{
    // The cell "1.299" has its dot read as grouping, so it is 1299 cents and becomes 12.99.
    Grid g = MakeTable({
        {u"SKU (0)"_s, u"Preis in ct (1)"_s},
        {u"A1"_s, u"599"_s},
        {u"A2"_s, u"auf Anfrage"_s},
        {u"A3"_s, u""_s},
        {u"A4"_s, u"1.299"_s},
        {u"A5"_s, u"ab 5"_s},
    });
    ColumnOutcome outcome;
    ASSERT_TRUE(ConvertPriceColumn(g, u"1"_s, u"100"_s, u"0"_s, u"keine"_s, &outcome));
    EXPECT_EQ(TableTexts(g), (std::vector<QStringList>{
                                 {u"SKU (0)"_s, u"Preis in ct (1)"_s},
                                 {u"A1"_s, u"5.99"_s},
                                 {u"A2"_s, u"auf Anfrage"_s},
                                 {u"A3"_s, u""_s},
                                 {u"A4"_s, u"12.99"_s},
                                 {u"A5"_s, u"ab 5"_s},
                             }));
    // These are grid rows, with the header as row 0. The empty cell in row 3 stays unchanged but
    // is not reported, although ConvertPriceText returns false for empty text.
    EXPECT_EQ(outcome.notNumbers, (std::vector<int>{2, 5}));

    // A field that is wrong changes nothing.
    const std::vector<QStringList> before = TableTexts(g);
    // The table already holds converted prices here, so the comparison below is with 5.99 and
    // 12.99, not with the cent values.
    EXPECT_THROW(ConvertPriceColumn(g, u"1"_s, u"0"_s, u"0"_s, u"keine"_s), Error);
    EXPECT_THROW(ConvertPriceColumn(g, u"1"_s, u"1"_s, u"0"_s, u"nah"_s), Error);
    EXPECT_EQ(TableTexts(g), before);
}
