#include "columns/price_text.h"

#include <gtest/gtest.h>

using tabulon::CleanPriceText;

namespace {

std::string Clean(std::string_view text)
{
    std::string out;
    CleanPriceText(text, out);
    return out;
}

} // namespace

TEST(PriceText, GermanPricesBecomeDotDecimal)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1.299,90", "1299.90"},
        {"19,99", "19.99"},
        // a currency before or after the number goes (Google Shopping's
        // "15.00 EUR", a shop's "€19.99")
        {"19,99 EUR", "19.99"},
        {"19.99 EUR", "19.99"},
        {"EUR 19,99", "19.99"},
        {"19,99 \xE2\x82\xAC", "19.99"},
        {"\xE2\x82\xAC"
         "19.99",
         "19.99"},
        {"19.99USD", "19.99"},
        {"$ 1,299.90", "1299.90"},
        {"-5,00 EUR", "-5.00"},
        {"ab 9,99 EUR", "ab 9.99 EUR"}, // more than a price: its number alone is cleaned
        {"EUR", "EUR"},
        {"EUR EUR", "EUR EUR"},
        {"12.50", "12.50"}, // already dot-decimal
        {"1.000", "1000"},
        {"12.345.678", "12345678"},
        {"1.000.00", "1.000.00"}, // no grouping: stays
        {"1234.567", "1234.567"},
        {"1,299.90", "1299.90"},
        {"1.234.567,89 €", "1234567.89"},
        {"1,000,000", "1000000"}, // several commas go
        {"Preis (inkl. MwSt.) (5)", "Preis (inkl. MwSt.) (5)"},
        {"ab 9,95, sonst 12,50.", "ab 9.95, sonst 12.50."},
        {".", "."},
        {"", ""},
        {"EUR", "EUR"},
        {"3 x 1,5 kg", "3 x 1.5 kg"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Clean(text), expected) << text;
        EXPECT_EQ(Clean(Clean(text)), Clean(text)) << "twice: " << text;
    }
}
