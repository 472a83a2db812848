/*
 * Checks the path from a table to a WooCommerce import table: a role is found for each column,
 * then headers are renamed and cells rewritten by that role. FindRoles yields one role per column,
 * in column order, and WooCommerceTable takes that vector together with the same grid. The
 * parameterized cases test the rewriting of single cells on their own, and the later tests use one
 * small sample grid for the roles and the whole table. The last test maps option texts to an
 * importer.
 */
#include "commands/command_table.h"
#include "importer/importer.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

#include <string>

using namespace tabulon;
using namespace Qt::Literals::StringLiterals;

namespace {

// One cell before and after rewriting; `out` is only the appended part, without what the target
// string held before.
struct CellCase {
    Role role;
    std::string in;
    std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CellCase. It shows the column header and the input when a case fails.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << WooCommerceHeader(c.role).toStdString() << ": \"" << c.in << '"';
}

class WooCommerceCell : public testing::TestWithParam<CellCase> {};

TEST_P(WooCommerceCell, IsWrittenAsTheImporterReadsIt)
{
    // Text already in the target must survive, since the function appends; an overwrite would lose
    // "kept|".
    std::string out = "kept|";
    AppendWooCommerceCell(GetParam().role, GetParam().in, out);
    EXPECT_EQ(out, "kept|" + GetParam().out);
}

// The role decides what a bar and a comma become. For Tags, "Salz, Pfeffer|Gewürz" gets a
// backslash before its own comma and a plain comma for the bar, so two values remain. In an image
// address the comma becomes %2C instead.
INSTANTIATE_TEST_SUITE_P(
    Roles, WooCommerceCell,
    testing::Values(
        // Path levels as "Konvertiere" left them: one hierarchy.
        CellCase{Role::Categories, "Herren|Schuhe|Sneaker", "Herren > Schuhe > Sneaker"},
        CellCase{Role::Categories, "Bücher|Schwank, Anekdote", "Bücher > Schwank\\, Anekdote"},
        CellCase{Role::Categories, "Garten", "Garten"}, CellCase{Role::Categories, "", ""},
        CellCase{Role::Categories, "Herren>Schuhe", "Herren>Schuhe"},
        // Image and tag lists with ","; a comma inside one value escaped.
        CellCase{Role::Images, "https://a.example/1.jpg|https://a.example/2.jpg",
                 "https://a.example/1.jpg,https://a.example/2.jpg"},
        CellCase{Role::Images, "https://cdn.example/w_200,h_200/a.jpg",
                 "https://cdn.example/w_200%2Ch_200/a.jpg"},
        CellCase{Role::Images, "", ""}, CellCase{Role::Tags, "Leder|Stiefel", "Leder,Stiefel"},
        CellCase{Role::Tags, "Salz, Pfeffer|Gewürz", "Salz\\, Pfeffer,Gewürz"},
        // Every other column as it stands, commas and bars too.
        CellCase{Role::Name, "Tasche, Leder|braun", "Tasche, Leder|braun"},
        CellCase{Role::RegularPrice, "1299.90", "1299.90"},
        CellCase{Role::None, "a|b,c", "a|b,c"}));

// Nine columns: six headers carry the " (n)" suffix, the last three don't. The expected role
// vectors below follow this column order.
Grid SampleLikeTable()
{
    return MakeTable({
        {u"Artikelnummer (0)"_s, u"Produktname (1)"_s, u"Marke (2)"_s, u"Kategorie (3)"_s,
         u"Preis (4)"_s, u"Bilder (5)"_s, u"external"_s, u"Zum Shop"_s, u"Tags"_s},
        {u"A-1"_s, u"Sneaker"_s, u"Lederwerk"_s, u"Herren|Schuhe"_s, u"19.90"_s, u"a.jpg"_s,
         u"external"_s, u"Zum Shop"_s, u"Sneaker"_s},
    });
}

TEST(FindRoles, FieldsFirstThenTheShopLinkColumnsThenHeaders)
{
    // Column 5 goes to Images, so RegularPrice falls back to the header "Preis (4)".
    FieldTexts fields; // name 1, category 3, image 5, price 5: the price is taken by the images
    const std::vector<Role> roles = FindRoles(SampleLikeTable(), fields);
    const std::vector<Role> expected = {Role::Sku,        Role::Name,         Role::None,
                                        Role::Categories, Role::RegularPrice, Role::Images,
                                        Role::Type,       Role::ButtonText,   Role::Tags};
    EXPECT_EQ(roles, expected);

    // A field beats a header, and a field beyond the table gives nothing.
    fields.Set(FieldId::PriceColumn, u"2"_s);
    // The columns run from 0 to 8, so 12 names none and Images comes from the header "Bilder (5)".
    fields.Set(FieldId::ImageColumn, u"12"_s);
    // Not a number, so Name comes from the header "Produktname (1)". With the price field on
    // column 2, "Preis (4)" ends up with no role: RegularPrice is given only once.
    fields.Set(FieldId::NameColumn, u"eins"_s);
    const std::vector<Role> moved = FindRoles(SampleLikeTable(), fields);
    const std::vector<Role> expectedMoved = {Role::Sku,        Role::Name,       Role::RegularPrice,
                                             Role::Categories, Role::None,       Role::Images,
                                             Role::Type,       Role::ButtonText, Role::Tags};
    EXPECT_EQ(moved, expectedMoved);
}

TEST(FindRoles, CommonGermanAndEnglishHeaders)
{
    // Case and outer spaces don't matter, but the whole header must match: "Preisgruppe" is not
    // taken for a price.
    const std::vector<std::pair<QString, Role>> cases = {
        {u"Artikelnummer"_s, Role::Sku},
        {u"Art.-Nr."_s, Role::Sku},
        {u"sku"_s, Role::Sku},
        {u"EAN"_s, Role::Gtin},
        {u"GTIN"_s, Role::Gtin},
        {u"Deeplink"_s, Role::ExternalUrl},
        {u"Produktlink"_s, Role::ExternalUrl},
        {u"URL"_s, Role::ExternalUrl},
        {u"Beschreibung"_s, Role::Description},
        {u"Kurzbeschreibung"_s, Role::ShortDescription},
        {u" Bestand "_s, Role::Stock},
        {u"Sale price"_s, Role::SalePrice},
        {u"Farbe"_s, Role::None},
        {u"Preisgruppe"_s, Role::None},
    };
    for (const auto& [header, role] : cases) {
        EXPECT_EQ(RoleOfHeader(header), role) << header.toStdString();
    }
}

TEST(WooCommerceTable, RenamesTheHeadersAndRewritesTheListsOnly)
{
    const Grid table = SampleLikeTable();
    const std::vector<Role> roles = FindRoles(table, FieldTexts());
    const std::optional<Grid> written = WooCommerceTable(table, roles);
    ASSERT_TRUE(written);
    // "Marke" has no role, yet it still loses its " (2)".
    const QStringList header = {u"SKU"_s,        u"Name"_s,          u"Marke"_s,
                                u"Categories"_s, u"Regular price"_s, u"Images"_s,
                                u"Type"_s,       u"Button text"_s,   u"Tags"_s};
    for (int c = 0; c < written->ColCount(); ++c) {
        EXPECT_EQ(written->Cells(c, 0), header[c]);
    }
    EXPECT_EQ(written->Cells(3, 1), u"Herren > Schuhe"_s);
    EXPECT_EQ(table.Cells(3, 1), u"Herren|Schuhe"_s) << "the table itself stays";
}

TEST(Importer, OptionValues)
{
    // The case of the option text is ignored; an unknown name gives an empty optional.
    EXPECT_EQ(ImporterOfOptionValue(u"woocommerce"_s), Importer::WooCommerce);
    EXPECT_EQ(ImporterOfOptionValue(u"WooCommerce"_s), Importer::WooCommerce);
    EXPECT_EQ(ImporterOfOptionValue(u"plugin"_s), Importer::Plugin);
    EXPECT_FALSE(ImporterOfOptionValue(u"shopify"_s));
}

} // namespace
