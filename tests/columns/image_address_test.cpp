/*
 * Checks how a server address is put in front of image names, from the single cell up to the
 * column command. ImageAddressOf turns the typed field into an address without a closing "/", or
 * throws Error with a message for the user. PrefixImageAddress takes that form and writes the new
 * cell text into a string the caller supplies. AddImageAddress is given both fields as texts and
 * applies the change to the rows below the header.
 */
#include "columns/column_tools.h"
#include "columns/image_address.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

std::string Prefixed(std::string_view cell, std::string_view address)
{
    std::string out;
    PrefixImageAddress(cell, address, out);
    return out;
}

// Gives the message of the Error, or an empty string if the field was accepted, so an address
// wrongly let through fails the comparison.
QString FailureOf(const QString& field)
{
    try {
        (void)ImageAddressOf(field);
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(ImageAddress, EveryImageWithoutAnAddressGetsIt)
{
    // Without a closing "/", the form ImageAddressOf returns; the "/" before the name is added
    // when the parts are joined.
    const std::string_view a = "https://bilder.lieferant.de";
    const std::pair<std::string, std::string> cases[] = {
        {"sneaker-0-0.jpg", "https://bilder.lieferant.de/sneaker-0-0.jpg"},
        {"a.jpg|b.jpg|c.jpg", "https://bilder.lieferant.de/a.jpg|https://bilder.lieferant.de/b.jpg|"
                              "https://bilder.lieferant.de/c.jpg"},
        // A list as it came, with commas, leaves as the shop's list, with "|".
        {"a.jpg,b.jpg", "https://bilder.lieferant.de/a.jpg|https://bilder.lieferant.de/b.jpg"},
        {"https://cdn.shop.de/1.jpg, https://cdn.shop.de/2.jpg",
         "https://cdn.shop.de/1.jpg| https://cdn.shop.de/2.jpg"},
        // One address with a comma in it is one image.
        {"https://cdn.shop.de/a,b.jpg", "https://cdn.shop.de/a,b.jpg"},
        {"https://cdn.shop.de/a.jpg", "https://cdn.shop.de/a.jpg"},
        {"HTTP://CDN.SHOP.DE/A.JPG", "HTTP://CDN.SHOP.DE/A.JPG"},
        {"http://cdn.shop.de/a.jpg|b.jpg",
         "http://cdn.shop.de/a.jpg|https://bilder.lieferant.de/b.jpg"},
        // A comma inside an address of a "|" list is part of it.
        {"https://cdn.shop.de/a,b.jpg|c.jpg",
         "https://cdn.shop.de/a,b.jpg|https://bilder.lieferant.de/c.jpg"},
        {"/bilder/a.jpg", "https://bilder.lieferant.de/bilder/a.jpg"},
        {"mein bild.jpg", "https://bilder.lieferant.de/mein%20bild.jpg"},
        {" a.jpg | b.jpg ", "https://bilder.lieferant.de/a.jpg|https://bilder.lieferant.de/b.jpg"},
        {"a.jpg||b.jpg", "https://bilder.lieferant.de/a.jpg||https://bilder.lieferant.de/b.jpg"},
        {"httpsbild.jpg", "https://bilder.lieferant.de/httpsbild.jpg"},
        {"", ""},
        {" ", " "},
    };
    for (const auto& [cell, expected] : cases) {
        EXPECT_EQ(Prefixed(cell, a), expected) << cell;
    }
}

TEST(ImageAddress, TheAddressFieldIsAWebAddress)
{
    // One "/" between address and name, however the address ends.
    for (const QString& field :
         {u"https://bilder.lieferant.de"_s, u"https://bilder.lieferant.de/"_s,
          u" https://bilder.lieferant.de// "_s}) {
        // Spaces around the field and one or more closing slashes are dropped, so the three
        // spellings give one result.
        EXPECT_EQ(ImageAddressOf(field), "https://bilder.lieferant.de") << field.toStdString();
    }
    // Only the slash at the end goes; the path "/bilder" stays part of the address.
    EXPECT_EQ(ImageAddressOf(u"http://10.0.0.5/bilder/"_s), "http://10.0.0.5/bilder");
    // %1 takes the field as typed. The same message serves an empty field, a missing scheme, a
    // scheme without a host and a scheme other than http or https.
    const QString wrong =
        u"\"Adresse\": ''%1'' ist keine Adresse eines Bildservers; sie beginnt mit http:// oder "
        "https://, z. B. https://bilder.lieferant.de/"_s;
    for (const QString& field :
         {u""_s, u"bilder.lieferant.de/"_s, u"https://"_s, u"ftp://x.de"_s}) {
        EXPECT_EQ(FailureOf(field), wrong.arg(field));
    }
    // Spaces around an address are trimmed, but one inside it is an error with its own message.
    EXPECT_EQ(FailureOf(u"https://bilder lieferant.de"_s),
              u"\"Adresse\": ''https://bilder lieferant.de'' enthält ein Leerzeichen"_s);
    // What parts a list of images: the list would grow by its pieces with
    // every "Bildadresse davor".
    EXPECT_EQ(FailureOf(u"https://a.example/|x|y|"_s),
              u"\"Adresse\": ''https://a.example/|x|y|'' enthält \"|\", das Bilder einer Liste "
              "trennt; in der Adresse steht es nicht"_s);
    // A comma is refused for the same reason as "|": cells may arrive as comma lists.
    EXPECT_EQ(FailureOf(u"https://a.example/x,y"_s),
              u"\"Adresse\": ''https://a.example/x,y'' enthält \",\", das Bilder einer Liste "
              "trennt; in der Adresse steht es nicht"_s);
    EXPECT_EQ(FailureOf(u"https://a.example/\u0001x"_s),
              u"\"Adresse\": ''https://a.example/\u0001x'' enthält ein Steuerzeichen"_s);
}

TEST(ImageAddress, TheColumnCommandLeavesTheHeader)
{
    Grid g = MakeTable({
        {u"SKU (0)"_s, u"Bilder (1)"_s},
        {u"A1"_s, u"a.jpg,b.jpg"_s},
        {u"A2"_s, u""_s},
        {u"A3"_s, u"https://cdn.shop.de/c.jpg"_s},
    });
    // The address is given with its closing "/", and the cells still show one slash before each
    // name. The empty cell gets no address, and the image that has one keeps it.
    ASSERT_TRUE(AddImageAddress(g, u"1"_s, u"https://bilder.lieferant.de/"_s));
    EXPECT_EQ(
        TableTexts(g),
        (std::vector<QStringList>{
            {u"SKU (0)"_s, u"Bilder (1)"_s},
            {u"A1"_s, u"https://bilder.lieferant.de/a.jpg|https://bilder.lieferant.de/b.jpg"_s},
            {u"A2"_s, u""_s},
            {u"A3"_s, u"https://cdn.shop.de/c.jpg"_s},
        }));
    // A wrong address or column changes nothing.
    const std::vector<QStringList> before = TableTexts(g);
    EXPECT_THROW(AddImageAddress(g, u"1"_s, u""_s), Error);
    // The table has columns 0 and 1, so 2 is the first number out of range; the address itself is
    // valid here, which leaves the column as the cause.
    EXPECT_THROW(AddImageAddress(g, u"2"_s, u"https://x.de"_s), Error);
    EXPECT_EQ(TableTexts(g), before);
}
