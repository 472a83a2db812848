/*
 * Checks how the file that maps a supplier's categories to the shop's is read and written, and how
 * the shop's own category list is read. The inputs are bytes spelled out in the tests, so
 * encoding, separator, quoting and line ends are under test along with the entries. Accepted
 * mappings go through Pairs to be compared, refused ones through RefusalOf, which turns the thrown
 * Error into its text. One test hands a large mapping on to MapCategories and looks at the cells
 * it rewrites.
 */
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "shop/category_mapping_file.h"
#include "table_builder.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Keeps the order of the entries, so a comparison also fails when the parser reorders them.
Entries Pairs(const CategoryMapping& mapping)
{
    Entries pairs;
    for (const CategoryMapping::Entry& entry : mapping.Entries()) {
        pairs.emplace_back(entry.supplier, entry.shop);
    }
    return pairs;
}

// Gives an empty text when the parser accepts the bytes, so a test that expects a message fails
// then. An exception of another type is not caught here and fails the test by itself.
QString RefusalOf(std::string_view bytes)
{
    try {
        (void)ParseCategoryMapping(bytes, u"zuordnung.csv"_s);
    } catch (const Error& e) {
        return e.Message();
    }
    return {};
}

} // namespace

TEST(CategoryMappingFile, TheProgramsOwnFormAsASpreadsheetOpensIt)
{
    const std::vector<CategoryMapping::Entry> entries = {
        {u"Herren > Schuhe"_s, u"Schuhe > Herren"_s},
        {u"Sport; Freizeit"_s, u"Sale \"50\""_s},
        {u"Trainers"_s, u"Schuhe > Sport"_s},
    };
    // Written by hand: byte-order mark, ";" between fields, CR LF, a field
    // with ";" or a quote in quotes with the quote doubled.
    const QByteArray expected = "\xEF\xBB\xBFLieferant;Shop\r\n"
                                "Herren > Schuhe;Schuhe > Herren\r\n"
                                "\"Sport; Freizeit\";\"Sale \"\"50\"\"\"\r\n"
                                "Trainers;Schuhe > Sport\r\n";
    EXPECT_EQ(CategoryMappingBytes(entries), expected);
    // Read back, the same bytes give the same entries: the mark and the header row yield none, and
    // a doubled quote becomes one.
    EXPECT_EQ(Pairs(ParseCategoryMapping(expected.toStdString(), u"zuordnung.csv"_s)),
              (Entries{{u"Herren > Schuhe"_s, u"Schuhe > Herren"_s},
                       {u"Sport; Freizeit"_s, u"Sale \"50\""_s},
                       {u"Trainers"_s, u"Schuhe > Sport"_s}}));
}

TEST(CategoryMappingFile, ReadsWhatASpreadsheetSaves)
{
    // A German spreadsheet's "CSV (Trennzeichen-getrennt)": ";", Windows-1252,
    // no byte-order mark, a column of notes, an empty line, a row not done.
    const std::string saved = "Lieferant;Shop;Notiz\r\n"
                              "Herren > Schuhe;Schuhe > M\xE4nner;erledigt\r\n"
                              ";;\r\n"
                              "Damen > Taschen;;noch offen\r\n"
                              "Gr\xF6\xDF"
                              "en;Gr\xF6\xDF"
                              "en > \xDC"
                              "bergr\xF6\xDF"
                              "en;\r\n";
    // Two of the four rows below the header become entries: ";;" is skipped, and so is "Damen >
    // Taschen", whose shop category is still empty. The literal above is broken after \xDF and
    // \xDC because a hex escape swallows the hex digits that follow, here the "e" of "en" and the
    // "b" of "bergr".
    EXPECT_EQ(Pairs(ParseCategoryMapping(saved, u"zuordnung.csv"_s)),
              (Entries{{u"Herren > Schuhe"_s, u"Schuhe > Männer"_s},
                       {u"Größen"_s, u"Größen > Übergrößen"_s}}));
    // Saved with "," and in UTF-8; a field in quotes holds a comma; headers
    // in another case, the columns the other way round.
    const std::string comma = "shop,LIEFERANT\n\"Sport, Freizeit\",Sport & Freizeit\n";
    // The columns are found by their headers: the shop's category stands first in the file but
    // second in the pair.
    EXPECT_EQ(Pairs(ParseCategoryMapping(comma, u"zuordnung.csv"_s)),
              (Entries{{u"Sport & Freizeit"_s, u"Sport, Freizeit"_s}}));
}

TEST(CategoryMappingFile, RefusesWhatIsNoMappingNamingTheLine)
{
    EXPECT_EQ(RefusalOf("Kategorie;Ziel\r\nA;B\r\n"),
              u"Die Zuordnung zuordnung.csv hat in der ersten Zeile keine Spalten \"Lieferant\" "
              "und \"Shop\"."_s);
    EXPECT_EQ(RefusalOf("Lieferant;Shop\r\nA;B\r\n;C\r\n"),
              u"Zuordnung zuordnung.csv, Zeile 3: Die Kategorie des Lieferanten ist leer."_s);
    EXPECT_EQ(RefusalOf("Lieferant;Shop\r\nHerren>Schuhe;A\r\nx;y\r\nherren > schuhe;B\r\n"),
              u"Die Kategorie \"herren > schuhe\" steht zweimal in der Zuordnung, mit zwei "
              "Shop-Kategorien: Zuordnung zuordnung.csv, Zeile 2 \"A\", Zuordnung "
              "zuordnung.csv, Zeile 4 \"B\"."_s);
    EXPECT_EQ(RefusalOf("Lieferant;Shop\r\nA;B|C\r\n"),
              u"Zuordnung zuordnung.csv, Zeile 2: Die Shop-Kategorie \"B|C\" enthält \"|\"; die "
              "Ebenen werden mit \">\" getrennt (\"Herren > Schuhe\")."_s);
    EXPECT_EQ(RefusalOf(""), u"Die Zuordnung zuordnung.csv hat in der ersten Zeile keine "
                             "Spalten \"Lieferant\" und \"Shop\"."_s);
}

TEST(CategoryMappingFile, AHundredThousandEntries)
{
    std::string bytes = "Lieferant;Shop\r\n";
    for (int i = 0; i < 100000; ++i) {
        bytes += "Lieferant " + std::to_string(i) + " > Ebene;Shop > " + std::to_string(i) + "\r\n";
    }
    const CategoryMapping mapping = ParseCategoryMapping(bytes, u"gross.csv"_s);
    ASSERT_EQ(mapping.Entries().size(), 100000U);
    Grid table = MakeTable(
        {{u"Kategorie (0)"_s}, {u"Lieferant 99999>Ebene>Unten"_s}, {u"lieferant 5 > ebene"_s}});
    ASSERT_TRUE(MapCategories(table, 0, mapping, nullptr));
    // The entry "Lieferant 99999 > Ebene" covers the first two levels of the cell; the level left
    // over, "Unten", is appended to the shop's path.
    EXPECT_EQ(table.Cells(0, 1), u"Shop > 99999 > Unten"_s);
    EXPECT_EQ(table.Cells(0, 2), u"Shop > 5"_s);
}

TEST(CategoryMappingFile, TheShopsOwnCategories)
{
    // A WooCommerce product export: "," between categories, "\," a comma
    // in a name, ">" between levels.
    const std::string woo = "\xEF\xBB\xBFID,Type,SKU,Name,Categories\n"
                            "1,simple,A,Schuh,\"Herren > Schuhe > Sneaker, Sale\"\n"
                            "2,simple,B,Pflege,\"Zubehör\\, Pflege\"\n"
                            "3,simple,C,Ohne,\n";
    // A path also yields its parents, so the first product gives three entries before "Sale". The
    // product without a category adds nothing.
    EXPECT_EQ(ParseShopCategories(woo, u"wc-product-export.csv"_s),
              (QStringList{u"Herren"_s, u"Herren > Schuhe"_s, u"Herren > Schuhe > Sneaker"_s,
                           u"Sale"_s, u"Zubehör, Pflege"_s}));
    // A text of one path a line, whatever stands in it.
    const std::string text = "Schuhe > Herren\r\n\r\nSport, Freizeit > Yoga\r\n";
    EXPECT_EQ(ParseShopCategories(text, u"shop.txt"_s),
              (QStringList{u"Schuhe"_s, u"Schuhe > Herren"_s, u"Sport, Freizeit"_s,
                           u"Sport, Freizeit > Yoga"_s}));
    // The column "Shop" of a mapping.
    EXPECT_EQ(ParseShopCategories("Lieferant;Shop\r\nA;Schuhe > Damen\r\n", u"z.csv"_s),
              (QStringList{u"Schuhe"_s, u"Schuhe > Damen"_s}));
}
