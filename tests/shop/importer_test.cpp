#include "commands/command_table.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "shop/column_roles.h"
#include "shop/importer.h"
#include "table_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tabulon;
using namespace Qt::Literals::StringLiterals;

namespace {

// One cell as the table holds it and as it has to stand in the export, both in UTF-8.
struct CellCase {
    Role role;
    std::string in;
    std::string out;
};

// Shows a failed case by the header of its role and the text that went in.
void PrintTo(const CellCase& c, std::ostream* os)
{
    *os << WooCommerceHeader(c.role).toStdString() << ": \"" << c.in << '"';
}

class WooCommerceCell : public testing::TestWithParam<CellCase> {};

TEST_P(WooCommerceCell, IsWrittenAsTheImporterReadsIt)
{
    // The function appends to a buffer that already holds text. The bar in "kept|" would turn into
    // " > " or "," if it rewrote more than its own cell.
    std::string out = "kept|";
    AppendWooCommerceCell(GetParam().role, GetParam().in, out);
    EXPECT_EQ(out, "kept|" + GetParam().out);
}

// A bar between values becomes " > " for categories and "," for images and tags. A comma inside a
// value is then escaped: as "\," in categories and tags, as "%2C" in an address. In the
// descriptions one backslash is added before "\n" written as two characters: "D:\neu\setup.exe"
// becomes "D:\\neu\setup.exe", where "\s" stays as it is. A real line break is kept.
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
        // The importer reads "\\n" in a description as a line break.
        CellCase{Role::Description, "D:\\neu\\setup.exe", "D:\\\\neu\\setup.exe"},
        CellCase{Role::ShortDescription, "a\\\\n\nb", "a\\\\\\n\nb"},
        CellCase{Role::None, "a|b,c", "a|b,c"}));

// The last three headers carry no number, like columns that commands append after the load. The
// path in "Kategorie" is already split with "|", the form the export expects.
Grid SampleLikeTable()
{
    return MakeTable({
        {u"Artikelnummer (0)"_s, u"Produktname (1)"_s, u"Marke (2)"_s, u"Kategorie (3)"_s,
         u"Preis (4)"_s, u"Bilder (5)"_s, u"external"_s, u"Zum Shop"_s, u"Tags"_s},
        {u"A-1"_s, u"Sneaker"_s, u"Lederwerk"_s, u"Herren|Schuhe"_s, u"19.90"_s, u"a.jpg"_s,
         u"external"_s, u"Zum Shop"_s, u"Sneaker"_s},
    });
}

TEST(FindRoles, CommonGermanAndEnglishHeaders)
{
    // Case and outer spaces do not matter (" Bestand "), but the header has to match as a whole:
    // "Farbcode" and "Preisgruppe" merely begin like known ones and get no role.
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
        {u"Title"_s, Role::Name},
        {u"Quantity"_s, Role::Stock},
        {u"post_content"_s, Role::Description},
        // The properties the shop's filters list.
        {u"Farbe"_s, Role::Attribute},
        {u"colour"_s, Role::Attribute},
        {u"Größe"_s, Role::Attribute},
        {u"age_group"_s, Role::Attribute},
        {u"brand_name"_s, Role::Attribute},
        {u"Hersteller"_s, Role::Attribute},
        {u"Farbcode"_s, Role::None},
        {u"Preisgruppe"_s, Role::None},
        // The shop's own numbers: only the user gives these.
        {u"ID"_s, Role::None},
        {u"post_id"_s, Role::None},
        {u"Parent"_s, Role::None},
        {u"Parent SKU"_s, Role::None},
        {u"post_parent"_s, Role::None},
    };
    for (const auto& [header, role] : cases) {
        EXPECT_EQ(RoleOfHeader(header), role) << header.toStdString();
    }
}

TEST(WooCommerceTable, RenamesTheHeadersAndRewritesTheListsOnly)
{
    const Grid table = SampleLikeTable();
    GivenRoles given(table.ColCount());
    // Type and button text are claimed for these columns as a command would do it; the other roles
    // follow from the headers.
    given.ByCommand(6, Role::Type);
    given.ByCommand(7, Role::ButtonText);
    const std::vector<Role> roles = FindRoles(table, given).roles;
    // No attribute names are passed, so the brand's name is taken from its header: "Marke (2)"
    // gives "Marke".
    const std::optional<Grid> written = WooCommerceTable(table, roles, {});
    ASSERT_TRUE(written);
    // Columns without a role keep their number, or get it: WooCommerce maps
    // no header that ends in one.
    // The brand is the attribute "Marke": its values where the column
    // stood, its name, visibility and "global" (what makes it one of the
    // shop's filters) in columns of their own at the end.
    const QStringList header = {u"SKU"_s,
                                u"Name"_s,
                                u"Attribute 1 value(s)"_s,
                                u"Categories"_s,
                                u"Regular price"_s,
                                u"Images"_s,
                                u"Type"_s,
                                u"Button text"_s,
                                u"Tags"_s,
                                u"Attribute 1 name"_s,
                                u"Attribute 1 visible"_s,
                                u"Attribute 1 global"_s};
    // Nine columns of the table and three added for the attribute. Stops the test here if the
    // count is off, because the loop indexes header by column.
    ASSERT_EQ(written->ColCount(), header.size());
    for (int c = 0; c < written->ColCount(); ++c) {
        EXPECT_EQ(written->Cells(c, 0), header[c]);
    }
    // The three added columns, from index 9 on: name, visible, global.
    EXPECT_EQ(RowTexts(*written, 1).mid(9), (QStringList{u"Marke"_s, u"1"_s, u"1"_s}));
    EXPECT_EQ(written->Cells(2, 1), u"Lederwerk"_s);
    EXPECT_EQ(written->Cells(3, 1), u"Herren > Schuhe"_s);
    EXPECT_EQ(table.Cells(3, 1), u"Herren|Schuhe"_s) << "the table itself stays";
}

TEST(WooCommerceTable, HeadersWithoutRoleMapToNothing)
{
    const Grid table = MakeTable({
        {u"Hersteller (0)"_s, u"Meta: farbe (1)"_s, u"Tags"_s, u"Download 1 URL (3)"_s,
         u"meta:x (4)"_s},
        {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s},
    });
    // In "Meta: farbe (1)" the colon and both spaces become "_", so the importer does not see its
    // "Meta:" prefix; the download header is broken up the same way. "Tags" would map by its name
    // and gets its column number, 2. "Hersteller (0)" can stay as it is.
    const QStringList expected = {u"Hersteller (0)"_s, u"Meta__farbe_(1)"_s, u"Tags (2)"_s,
                                  u"Download_1_URL_(3)"_s, u"meta_x_(4)"_s};
    for (int c = 0; c < table.ColCount(); ++c) {
        EXPECT_EQ(WooCommerceColumnHeader(table, c, Role::None), expected[c]);
    }
}

// The GTIN header contains commas, so a comma-separated file has to put it in quotes, and it may
// not be the first thing after the byte-order mark. The next suitable column is moved in front of
// it.
TEST(WooCommerceTable, PutsFirstAColumnWhoseHeaderReadsRightAfterTheMark)
{
    const Grid table = MakeTable({
        {u"EAN (0)"_s, u"Preis (1)"_s, u"Produktname (2)"_s},
        {u"4006381333931"_s, u"19.90"_s, u"Sneaker"_s},
    });
    const std::optional<Grid> written =
        WooCommerceTable(table, {Role::Gtin, Role::RegularPrice, Role::Name}, {});
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Cells(0, 0), u"Regular price"_s);
    EXPECT_EQ(written->Cells(1, 0), u"GTIN, UPC, EAN, or ISBN"_s);
    // The cells move along with their header, and the columns behind keep their order.
    EXPECT_EQ(written->Cells(1, 1), u"4006381333931"_s);
    EXPECT_EQ(written->Cells(2, 0), u"Name"_s);

    // No header can stand first: nothing is written.
    const Grid commas = MakeTable({{u"EAN (0)"_s}, {u"1"_s}});
    // The GTIN column is the only one here, so there is nothing to move forward. This is an
    // exception and not an empty result.
    EXPECT_THROW((void)WooCommerceTable(commas, {Role::Gtin}, {}), Error);
}

// Case is ignored, and an unknown name gives no importer instead of a default.
TEST(Importer, OptionValues)
{
    EXPECT_EQ(ImporterOfOptionValue(u"woocommerce"_s), Importer::WooCommerce);
    EXPECT_EQ(ImporterOfOptionValue(u"WooCommerce"_s), Importer::WooCommerce);
    EXPECT_EQ(ImporterOfOptionValue(u"plugin"_s), Importer::Plugin);
    EXPECT_FALSE(ImporterOfOptionValue(u"shopify"_s));
}

} // namespace

namespace {

// The attributes are numbered by their names: a supplier who moves the
// columns sends the same "Attribute N" columns, and no row looks changed.
TEST(WooCommerceTable, AnAttributeKeepsItsNumberWhenTheColumnsMove)
{
    // Exports a table and maps each header to the value in row 1. The map forgets the order of the
    // columns, so both tables can be held against the same expectation.
    const auto numbered = [](const Grid& table) {
        const ColumnRoles found = FindRoles(table, GivenRoles(table.ColCount()));
        const std::optional<Grid> written = WooCommerceTable(table, found.roles, found.attributes);
        std::map<QString, QString> byHeader;
        for (int c = 0; c < written->ColCount(); ++c) {
            byHeader[written->Cells(c, 0)] = written->Cells(c, 1);
        }
        return byHeader;
    };
    const Grid one = MakeTable({{u"SKU (0)"_s, u"size (1)"_s, u"colour (2)"_s, u"Marke (3)"_s},
                                {u"A-1"_s, u"40"_s, u"Rot"_s, u"Lauf & Co"_s}});
    // The same product with the columns in another order. Numbered from left to right, "size"
    // would be attribute 1 in the first table and 3 in this one.
    const Grid moved = MakeTable({{u"Marke (0)"_s, u"colour (1)"_s, u"SKU (2)"_s, u"size (3)"_s},
                                  {u"Lauf & Co"_s, u"Rot"_s, u"A-1"_s, u"40"_s}});
    // The names are sorted without regard to case: colour, Marke, size. Sorted by character code,
    // the capital "M" would put "Marke" first.
    const std::map<QString, QString> expected = {
        {u"SKU"_s, u"A-1"_s},
        {u"Attribute 1 name"_s, u"colour"_s},
        {u"Attribute 1 value(s)"_s, u"Rot"_s},
        {u"Attribute 1 visible"_s, u"1"_s},
        {u"Attribute 1 global"_s, u"1"_s},
        {u"Attribute 2 name"_s, u"Marke"_s},
        {u"Attribute 2 value(s)"_s, u"Lauf & Co"_s},
        {u"Attribute 2 visible"_s, u"1"_s},
        {u"Attribute 2 global"_s, u"1"_s},
        {u"Attribute 3 name"_s, u"size"_s},
        {u"Attribute 3 value(s)"_s, u"40"_s},
        {u"Attribute 3 visible"_s, u"1"_s},
        {u"Attribute 3 global"_s, u"1"_s},
    };
    EXPECT_EQ(numbered(one), expected);
    EXPECT_EQ(numbered(moved), expected);
}

} // namespace

namespace {

// WooCommerce's importer reads "In stock?" with parse_bool_field ("0" is
// false, "1" true, any other text stays text) and then stores "backorder"
// as on backorder, anything true as in stock and anything false as out of
// stock (class-wc-product-csv-importer.php, lines 1088 and 1250-1256): a
// text such as "out_of_stock" is true, so in stock.
std::string StoredStatus(const std::string& written)
{
    if (written == "backorder") {
        return "onbackorder";
    }
    const bool truth = written == "1" ? true : written == "0" ? false : !written.empty();
    return truth ? "instock" : "outofstock";
}

TEST(WooCommerceStock, TheStatusAsTheSupplierWroteItAsWooCommerceStoresIt)
{
    const std::pair<std::string, std::string> cases[] = {
        {"in_stock", "instock"},
        {"out_of_stock", "outofstock"},
        {"preorder", "onbackorder"},
        {"backorder", "onbackorder"},
        {"in stock", "instock"},
        {"out of stock", "outofstock"},
        {" Ja ", "instock"},
        {"nein", "outofstock"},
        {"lieferbar", "instock"},
        {"nicht lieferbar", "outofstock"},
        {"Verfügbar", "instock"},
        {"NICHT VERFÜGBAR", "outofstock"},
        {"true", "instock"},
        {"FALSE", "outofstock"},
        {"1", "instock"},
        {"0", "outofstock"},
    };
    for (const auto& [supplier, stored] : cases) {
        std::string written;
        AppendWooCommerceCell(Role::InStock, supplier, written);
        EXPECT_EQ(StoredStatus(written), stored) << supplier << " written as " << written;
    }
    // A text it cannot read stays for the check to name.
    std::string unknown;
    AppendWooCommerceCell(Role::InStock, "bald", unknown);
    EXPECT_EQ(unknown, "bald");
}

// The headers of feeds that hold a stock status.
TEST(WooCommerceStock, TheHeadersOfAStockStatus)
{
    for (const QString& header : {u"availability"_s, u"in_stock"_s, u"Verfügbarkeit"_s,
                                  u"Lagerstatus"_s, u"Lieferbar"_s, u"In stock?"_s}) {
        const Grid table = MakeTable({{u"SKU"_s, header}, {u"A-1"_s, u"1"_s}});
        EXPECT_EQ(FindRoles(table, GivenRoles(2)).roles,
                  (std::vector<Role>{Role::Sku, Role::InStock}))
            << header.toStdString();
    }
}

} // namespace
