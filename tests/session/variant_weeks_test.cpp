// Weeks of a supplier's feed of product groups ("Varianten" als-varianten)
// through "nur Änderungen" into the small shop (weekly_job.h): after each
// week the shop holds what a whole import of that week's feed would, and
// each variation gone is disabled. The shops are written by hand from the
// importer's rules (woo_shop.h): a new variation is made only when its
// parent is in the shop and variable.

#include "qt_print.h"
#include "weekly_job.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;
using namespace weekly;

namespace {

const QStringList kVariants = {u"--varianten"_s, u"als-varianten"_s};

// Each product's type, parent, status and attributes.
using Seen = std::map<QString, QStringList>;
Seen seen(const woo::Shop& shop)
{
    Seen products;
    for (const auto& [sku, product] : shop.products) {
        QStringList values = {product.fields.value(u"type"_s), product.fields.value(u"parent_id"_s),
                              product.status};
        for (const woo::Attribute& attribute : woo::Attributes(product.fields)) {
            values += attribute.name + u'=' + attribute.values.join(u',');
        }
        products[sku] = values;
    }
    return products;
}

// The sizes of a shoe as the variations of one product, week after week:
// a size the supplier no longer has is disabled (private), not left for
// sale; when it comes back it is sold again, and the product always offers
// the sizes the feed has.
TEST(VariantWeeks, AVariationGoneStopsBeingSold)
{
    const QByteArray header = "Artikelnummer;Produktname;Preis;Größe;item_group_id\r\n";
    const QByteArray w1 = header + "S-40;Schuh 40;59.90;40;S\r\n"
                                   "S-41;Schuh 41;59.90;41;S\r\n"
                                   "S-42;Schuh 42;59.90;42;S\r\n"
                                   "T-1;Tasche;20.00;;\r\n";
    const QByteArray w2 = header + "S-40;Schuh 40;59.90;40;S\r\n"
                                   "S-41;Schuh 41;54.90;41;S\r\n"
                                   "T-1;Tasche;20.00;;\r\n";
    // Every size of the shoe for sale, as a whole import of week 1 leaves it.
    const Seen everySize = Seen{{u"S"_s, {u"variable"_s, {}, u"publish"_s, u"Größe=40,41,42"_s}},
                                {u"S-40"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=40"_s}},
                                {u"S-41"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=41"_s}},
                                {u"S-42"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=42"_s}},
                                {u"T-1"_s, {{}, {}, u"publish"_s}}};
    Job job;
    ASSERT_EQ(job.Night(1, w1, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop), everySize);

    // One size of five products gone: within the limit.
    ASSERT_EQ(job.Night(2, w2, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop),
              (Seen{{u"S"_s, {u"variable"_s, {}, u"publish"_s, u"Größe=40,41"_s}},
                    {u"S-40"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=40"_s}},
                    {u"S-41"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=41"_s}},
                    {u"S-42"_s, {u"variation"_s, u"S"_s, u"private"_s, u"Größe=42"_s}},
                    {u"T-1"_s, {{}, {}, u"publish"_s}}}));
    EXPECT_EQ(job.shop.products.at(u"S-41"_s).fields.value(u"regular_price"_s), u"54.90"_s);

    ASSERT_EQ(job.Night(3, w1, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop), everySize);
}

// A simple product becomes variable (P7 gets sizes), then the supplier
// renames the attribute while a size is added, then a variable product
// turns simple: every new variation arrives after its parent became
// variable with its attributes, and the shop ends as a whole import would.
TEST(VariantWeeks, NewVariationsReachTheirParent)
{
    const QByteArray header = "Artikelnummer;Produktname;Preis;Größe;item_group_id\r\n";
    const QByteArray v1 = header + "P7;Shirt;19.90;;\r\n"
                                   "S-40;Schuh 40;59.90;40;S\r\n"
                                   "S-41;Schuh 41;59.90;41;S\r\n";
    const QByteArray v2 = header + "P7-M;Shirt M;19.90;M;P7\r\n"
                                   "P7-L;Shirt L;19.90;L;P7\r\n"
                                   "S-40;Schuh 40;59.90;40;S\r\n"
                                   "S-41;Schuh 41;59.90;41;S\r\n";
    const QByteArray v3 = "Artikelnummer;Produktname;Preis;Size;item_group_id\r\n"
                          "P7-M;Shirt M;19.90;M;P7\r\n"
                          "P7-L;Shirt L;19.90;L;P7\r\n"
                          "S-40;Schuh 40;59.90;40;S\r\n"
                          "S-41;Schuh 41;59.90;41;S\r\n"
                          "S-42;Schuh 42;59.90;42;S\r\n";
    const QByteArray v4 = "Artikelnummer;Produktname;Preis;Size;item_group_id\r\n"
                          "P7-M;Shirt M;19.90;M;P7\r\n"
                          "P7-L;Shirt L;19.90;L;P7\r\n"
                          "S;Schuh;59.90;;\r\n";
    Job job;
    ASSERT_EQ(job.Night(1, v1, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop),
              (Seen{{u"P7"_s, {{}, {}, u"publish"_s}},
                    {u"S"_s, {u"variable"_s, {}, u"publish"_s, u"Größe=40,41"_s}},
                    {u"S-40"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=40"_s}},
                    {u"S-41"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=41"_s}}}));

    ASSERT_EQ(job.Night(2, v2, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop),
              (Seen{{u"P7"_s, {u"variable"_s, {}, u"publish"_s, u"Größe=M,L"_s}},
                    {u"P7-L"_s, {u"variation"_s, u"P7"_s, u"publish"_s, u"Größe=L"_s}},
                    {u"P7-M"_s, {u"variation"_s, u"P7"_s, u"publish"_s, u"Größe=M"_s}},
                    {u"S"_s, {u"variable"_s, {}, u"publish"_s, u"Größe=40,41"_s}},
                    {u"S-40"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=40"_s}},
                    {u"S-41"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=41"_s}}}));

    ASSERT_EQ(job.Night(3, v3, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop),
              (Seen{{u"P7"_s, {u"variable"_s, {}, u"publish"_s, u"Size=M,L"_s}},
                    {u"P7-L"_s, {u"variation"_s, u"P7"_s, u"publish"_s, u"Size=L"_s}},
                    {u"P7-M"_s, {u"variation"_s, u"P7"_s, u"publish"_s, u"Size=M"_s}},
                    {u"S"_s, {u"variable"_s, {}, u"publish"_s, u"Size=40,41,42"_s}},
                    {u"S-40"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Size=40"_s}},
                    {u"S-41"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Size=41"_s}},
                    {u"S-42"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Size=42"_s}}}));

    // Three of seven products gone: allowed for the night.
    ASSERT_EQ(job.Night(4, v4, 100, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop),
              (Seen{{u"P7"_s, {u"variable"_s, {}, u"publish"_s, u"Size=M,L"_s}},
                    {u"P7-L"_s, {u"variation"_s, u"P7"_s, u"publish"_s, u"Size=L"_s}},
                    {u"P7-M"_s, {u"variation"_s, u"P7"_s, u"publish"_s, u"Size=M"_s}},
                    {u"S"_s, {{}, {}, u"publish"_s}},
                    {u"S-40"_s, {u"variation"_s, u"S"_s, u"private"_s, u"Size=40"_s}},
                    {u"S-41"_s, {u"variation"_s, u"S"_s, u"private"_s, u"Size=41"_s}},
                    {u"S-42"_s, {u"variation"_s, u"S"_s, u"private"_s, u"Size=42"_s}}}));
}

// Every colour of a group emptied (the supplier dropped them): the
// variations name no colour then, which their product no longer has, and
// the shop takes them as a whole import of that week would.
TEST(VariantWeeks, AGroupsColoursEmptied)
{
    const QByteArray header = "Artikelnummer;Produktname;Preis;Farbe;Größe;item_group_id\r\n";
    const QByteArray c1 = header + "S-1;Shirt M;19.90;Rot;M;S\r\n"
                                   "S-2;Shirt L;19.90;Blau;L;S\r\n"
                                   "S-3;Shirt XL;19.90;Rot;XL;S\r\n"
                                   "T-1;Tasche;5.00;Grün;;\r\n";
    const QByteArray c2 = header + "S-1;Shirt M;17.90;;M;S\r\n"
                                   "S-2;Shirt L;19.90;;L;S\r\n"
                                   "S-3;Shirt XL;19.90;;XL;S\r\n"
                                   "T-1;Tasche;5.00;Grün;;\r\n";
    Job job;
    ASSERT_EQ(job.Night(1, c1, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    ASSERT_EQ(job.Night(2, c2, kDefaultRemoveLimit, std::nullopt, kVariants), Ran::Done);
    EXPECT_EQ(seen(job.shop),
              (Seen{{u"S"_s, {u"variable"_s, {}, u"publish"_s, u"Größe=M,L,XL"_s}},
                    {u"S-1"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=M"_s}},
                    {u"S-2"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=L"_s}},
                    {u"S-3"_s, {u"variation"_s, u"S"_s, u"publish"_s, u"Größe=XL"_s}},
                    {u"T-1"_s, {{}, {}, u"publish"_s, u"Farbe=Grün"_s}}}));
    EXPECT_EQ(job.shop.products.at(u"S-1"_s).fields.value(u"regular_price"_s), u"17.90"_s);
}

} // namespace
