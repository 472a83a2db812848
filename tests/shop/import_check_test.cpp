/*
 * Runs CheckTable over small tables built by hand and compares its findings, rendered as German
 * text by FindingLine, with texts written out here. One header, one faultless row and one list of
 * roles serve the first tests: they change a cell or a row and expect the findings of that change
 * alone. Tests of links, variations, empty headers and stock status bring a table and roles of
 * their own. Since whole lists are compared, an extra finding or another order fails as surely as
 * a missing one, and a reworded message must be changed here too.
 */
#include "model/grid.h"
#include "qt_print.h"
#include "shop/import_check.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace tabulon;
using namespace Qt::Literals::StringLiterals;

namespace {

// The number in brackets is the column's index, which FindingLine shows apart from the name:
// "Preis (3)" becomes "Spalte 3 (Preis)". kHeader, kClean and kRoles belong together by position,
// so a column added or moved must change in all three, and in the column numbers of the expected
// texts.
const QStringList kHeader = {u"Artikelnummer (0)"_s, u"Produktname (1)"_s, u"Kategorie (2)"_s,
                             u"Preis (3)"_s,         u"Bilder (4)"_s,      u"Tags (5)"_s,
                             u"Hinweis (6)"_s};
// The row must give no finding for either importer, or the cases built on it fail as well. Its
// "-5" starts with a formula character on purpose: a negative number is not taken for a formula.
const QStringList kClean = {u"A-1"_s,
                            u"Sneaker Classic"_s,
                            u"Herren|Schuhe|Sneaker"_s,
                            u"1299.90"_s,
                            u"https://bilder.example/1.jpg|https://bilder.example/2.jpg"_s,
                            u"Leder|Sneaker"_s,
                            u"-5"_s};
// "Hinweis" has no role, so what is found there comes from checks that look at a column whatever
// its role, such as the one for formulas.
const std::vector<Role> kRoles = {Role::Sku,    Role::Name, Role::Categories, Role::RegularPrice,
                                  Role::Images, Role::Tags, Role::None};

// Fits tables with kHeader's columns, since kRoles is given whatever the table is. The lines keep
// the order of the findings, so the callers test that order too.
QStringList Lines(const Grid& table, Importer importer = Importer::WooCommerce)
{
    // No attribute names and no lost roles are passed, and no callback that could cancel; a result
    // is therefore expected.
    const std::optional<std::vector<Finding>> findings =
        CheckTable(table, ColumnRoles{kRoles, {}}, importer);
    EXPECT_TRUE(findings);
    QStringList lines;
    for (const Finding& finding : *findings) {
        lines += FindingLine(table, finding);
    }
    return lines;
}

// A second product that differs from the clean one in column `column`.
struct CheckCase {
    // Index into kHeader, and the number after "Spalte" in the expected text.
    int column;
    QString cell;
    // Empty where the cell must pass without a finding.
    QStringList expected;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of CheckCase. The
// cell is cut to 30 characters because some cases hold more than 200.
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << "column " << c.column << ": \"" << c.cell.left(30).toStdString() << '"';
}

class CheckFinds : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckFinds, TheOneThingWrongInASecondRow)
{
    QStringList second = kClean;
    // The second row gets its own SKU before the case's cell is set. In the other order the case
    // for column 0 could not put "A-1" back to make the duplicate.
    second[0] = u"A-2"_s;
    second[GetParam().column] = GetParam().cell;
    // The clean row stays as row 1, so the finding expected of a case is at row 2.
    EXPECT_EQ(Lines(MakeTable({kHeader, kClean, second})), GetParam().expected);
}

// %1 is the cell as it stands. Row 2 and column 3 are fixed in the text, so it fits only a wrong
// price in the second product.
const QString kPrice = u"Fehler: Zeile 2, Spalte 3 (Preis): Preis \"%1\" ist keine Zahl mit "
                       "Dezimalpunkt (der Importer verwirft ihn)"_s;
// %1 is the whole cell, %2 its first character. Both are passed to one arg() call, which fills
// them in a single pass, so a "%" in the cell would not be taken for a place marker.
const QString kFormula = u"Warnung: Zeile 2, Spalte 6 (Hinweis): \"%1\" beginnt mit \"%2\": eine "
                         "Tabellenkalkulation liest es als Formel"_s;

// Limits are tested from both sides: a category level of 200 characters passes and one of 201 is
// warned of, with its first 60 quoted. "Bücher" before the "|" is a level of its own and does not
// count towards them. Likewise "-Rabatt" is a formula, while "-1.299,90" and a lone "-" are not.
INSTANTIATE_TEST_SUITE_P(
    Findings, CheckFinds,
    testing::Values(
        // Errors.
        CheckCase{3, u"1.299,90"_s, {kPrice.arg(u"1.299,90"_s)}},
        CheckCase{3, u"12,5"_s, {kPrice.arg(u"12,5"_s)}},
        // with its currency (Google Shopping's form): "Clean" takes it away
        CheckCase{3,
                  u"19.99 EUR"_s,
                  {u"Fehler: Zeile 2, Spalte 3 (Preis): Preis \"19.99 EUR\" ist keine Zahl mit "
                   "Dezimalpunkt (der Importer verwirft ihn; \"Clean\" unter \"Preisspalte\" "
                   "lässt die Währung weg)"_s}},
        CheckCase{3, u"ab 9,99"_s, {kPrice.arg(u"ab 9,99"_s)}},
        CheckCase{3, u" "_s, {}}, // no price is no wrong price
        CheckCase{4,
                  u"https://bilder.example/1.jpg|2.jpg"_s,
                  {u"Fehler: Zeile 2, Spalte 4 (Bilder): Bild \"2.jpg\" ist keine Adresse mit "
                   "http:// oder https://"_s}},
        CheckCase{4,
                  u"https://bilder.example/mein bild.jpg"_s,
                  {u"Fehler: Zeile 2, Spalte 4 (Bilder): Bild "
                   "\"https://bilder.example/mein bild.jpg\" enthält ein Leerzeichen"_s}},
        // The export writes a comma of an image as %2C: one address that is
        // none. A comma inside one address is no list.
        CheckCase{4,
                  u"https://bilder.example/1.jpg,https://bilder.example/2.jpg"_s,
                  {u"Fehler: Zeile 2, Spalte 4 (Bilder): Bild \"https://bilder.example/1.jpg,"
                   "https://bilder.example/2.jpg\" sind mehrere Adressen, durch Komma getrennt: "
                   "der Importer nähme sie als eine (\"Clean\" unter \"Bildspalte\" trennt sie "
                   "mit \"|\")"_s}},
        CheckCase{4, u"https://bilder.example/w_200,h_100/1.jpg"_s, {}}, CheckCase{4, u""_s, {}},
        CheckCase{1, u" "_s, {u"Fehler: Zeile 2, Spalte 1 (Produktname): Produktname ist leer"_s}},
        CheckCase{0,
                  u"A-1"_s,
                  {u"Fehler: Zeile 2, Spalte 0 (Artikelnummer): Artikelnummer \"A-1\" steht schon "
                   "in Zeile 1 (der Importer weist die zweite ab)"_s}},
        // Warnings.
        CheckCase{2,
                  u"Bücher|"_s + QString(201, u'ä'),
                  {u"Warnung: Zeile 2, Spalte 2 (Kategorie): Kategorie-Ebene mit 201 Zeichen (mehr "
                   "als 200): \""_s +
                   QString(60, u'ä') + u"…\""_s}},
        CheckCase{2, u"Bücher|"_s + QString(200, u'ä'), {}},
        CheckCase{1,
                  u"Sneaker\r\nClassic"_s,
                  {u"Warnung: Zeile 2, Spalte 1 (Produktname): Zeilenumbruch in einer Spalte, die "
                   "der Importer einzeilig liest"_s}},
        CheckCase{6, u"Zeile eins\nZeile zwei"_s, {}}, // a description may hold lines
        CheckCase{6, u"=HYPERLINK(\"x\")"_s, {kFormula.arg(u"=HYPERLINK(\"x\")"_s, u"="_s)}},
        CheckCase{6, u"+49 30 1234"_s, {kFormula.arg(u"+49 30 1234"_s, u"+"_s)}},
        CheckCase{6, u"-Rabatt"_s, {kFormula.arg(u"-Rabatt"_s, u"-"_s)}},
        CheckCase{6, u"@home"_s, {kFormula.arg(u"@home"_s, u"@"_s)}},
        CheckCase{6, u"-1.299,90"_s, {}}, CheckCase{6, u"-"_s, {}}));

// The cases of CheckFinds rest on this: two rows that differ in their SKU alone give nothing, for
// both importers.
TEST(Check, ACleanTableGivesNoFinding)
{
    QStringList second = kClean;
    second[0] = u"A-2"_s;
    EXPECT_EQ(Lines(MakeTable({kHeader, kClean, second})), QStringList());
    EXPECT_EQ(Lines(MakeTable({kHeader, kClean, second}), Importer::Plugin), QStringList());
}

TEST(Check, AHeaderRowCopiedAsAProductAndErrorsBeforeWarnings)
{
    QStringList copied; // as a row range from row 0 copies it: without the numbers
    // Cuts "Preis (3)" to "Preis". The check must therefore leave out the number when it compares
    // a row with the header.
    for (const QString& header : kHeader) {
        copied += header.left(header.lastIndexOf(u" ("_s));
    }
    QStringList wrongPrice = kClean;
    wrongPrice[0] = u"A-3"_s;
    wrongPrice[3] = u"9,99"_s;
    // The warning for row 1 comes after the error for row 2: severity orders the list before the
    // row does. The copied header also fails as data, since "Preis" is no price and "Bilder" no
    // address. kPrice fits because the wrong price is again in row 2.
    EXPECT_EQ(Lines(MakeTable({kHeader, copied, wrongPrice})),
              QStringList({u"Fehler: Zeile 1, Spalte 3 (Preis): Preis \"Preis\" ist keine Zahl mit "
                           "Dezimalpunkt (der Importer verwirft ihn)"_s,
                           u"Fehler: Zeile 1, Spalte 4 (Bilder): Bild \"Bilder\" ist keine Adresse "
                           "mit http:// oder https://"_s,
                           kPrice.arg(u"9,99"_s),
                           u"Warnung: Zeile 1: Zeile gleicht der Überschriftenzeile (der Importer "
                           "legte sie als Produkt an)"_s}));
}

TEST(Check, ManyOfAKindAreCountedAfterTheFirstHundred)
{
    std::vector<QStringList> rows = {kHeader};
    // Each row has its own SKU, so the comma in the price is the one fault and a single kind of
    // finding is counted.
    for (int r = 1; r <= kKeptFindings + 1234; ++r) {
        QStringList row = kClean;
        row[0] = u"A-%1"_s.arg(r);
        row[3] = u"1,50"_s;
        rows.push_back(row);
    }
    const QStringList lines = Lines(MakeTable(rows));
    // The kept findings and one line that sums up the rest.
    ASSERT_EQ(lines.size(), kKeptFindings + 1);
    // The comma after 100 matters: without it, row 1000 would match too.
    EXPECT_TRUE(lines[kKeptFindings - 1].startsWith(u"Fehler: Zeile 100, "_s));
    // The sum counts only what was left out: 1334 wrong prices less the 100 listed give 1234,
    // written with the German thousands point.
    EXPECT_EQ(lines.back(),
              u"Fehler: Spalte 3 (Preis): und 1.234 weitere Preise ohne Dezimalpunkt"_s);
}

TEST(Check, ACategoryLevelIsSplitAtWhatTheImporterSplitsAt)
{
    // WooCommerce reads ">" as a level too; the plugin reads "|" only.
    QStringList row = kClean;
    // Split at ">" these are two levels of 150 characters, both under the limit of 200. Unsplit it
    // is one level of 301, which the plugin's check warns of.
    row[2] = QString(150, u'x') + u'>' + QString(150, u'y');
    const Grid table = MakeTable({kHeader, row});
    EXPECT_EQ(Lines(table, Importer::WooCommerce), QStringList());
    EXPECT_EQ(Lines(table, Importer::Plugin).size(), 1);
}

TEST(Check, AnExternalProductNeedsItsLinkAndTakesNoLinkForAPicture)
{
    // Row 1 has its product link as its picture too; row 2 has a proper picture but no link.
    // "Link" stands for a second column that would have had the link's role.
    const Grid table = MakeTable({
        {u"Produktname (0)"_s, u"Bilder (1)"_s, u"Deeplink (2)"_s, u"external"_s, u"Link (4)"_s},
        {u"Sneaker"_s, u"https://shop.example/p/1"_s, u"https://shop.example/p/1"_s, u"external"_s,
         u"x"_s},
        {u"Stiefel"_s, u"https://bilder.example/2.jpg"_s, QString(), u"external"_s, u"y"_s},
    });
    // Lines() always passes kRoles, which does not fit these columns, so the roles are a parameter
    // here.
    const auto lines = [&table](const ColumnRoles& roles) {
        QStringList found;
        const std::optional<std::vector<Finding>> findings =
            CheckTable(table, roles, Importer::WooCommerce);
        for (const Finding& finding : *findings) {
            found += FindingLine(table, finding);
        }
        return found;
    };
    // {4, ExternalUrl, 2} says that column 4 lost the role to column 2, which gives the last
    // warning. That one concerns a whole column and has no row; it comes after the warning for row
    // 1.
    EXPECT_EQ(lines({{Role::Name, Role::Images, Role::ExternalUrl, Role::Type, Role::None},
                     {{4, Role::ExternalUrl, 2}}}),
              QStringList({u"Fehler: Zeile 2, Spalte 3 (external): externes Produkt ohne "
                           "Produktlink (External URL): sein Kaufbutton führte ins Leere"_s,
                           u"Warnung: Zeile 1, Spalte 1 (Bilder): Bild "
                           "\"https://shop.example/p/1\" ist der Produktlink der Zeile (sind die "
                           "Rollen vertauscht?)"_s,
                           u"Warnung: Spalte 4 (Link): bekommt keine Rolle: \"External URL – "
                           "Produktlink (extern)\" hat schon Spalte 2 (Deeplink)"_s}));
    // No column with the link at all: every external product is told.
    const QString none = u"externes Produkt, aber keine Spalte hat die Rolle \"External URL – "
                         "Produktlink (extern)\": sein Kaufbutton führte ins Leere (\"DB "
                         "erweitern\" nur mit einer Spalte der Produktlinks)"_s;
    // Without a link column row 1 is an error as well, and its picture is no longer warned of, as
    // there is no link to compare it with.
    EXPECT_EQ(lines({{Role::Name, Role::Images, Role::None, Role::Type, Role::None}, {}}),
              QStringList({u"Fehler: Zeile 1, Spalte 3 (external): "_s + none,
                           u"Fehler: Zeile 2, Spalte 3 (external): "_s + none}));
}

// No importer maps a column whose header is empty: with values and no
// role, they would be lost; an empty column or one with a role is no loss.
TEST(Check, AColumnWithValuesButNoHeaderIsWarnedOf)
{
    // " (1)" is an empty header with its number. Column 1 has a value in one row only, which is
    // enough for the warning; column 2 has none, and column 3 has a role.
    const Grid table = MakeTable({
        {u"Artikelnummer (0)"_s, u" (1)"_s, u" (2)"_s, u" (3)"_s, u"Produktname (4)"_s},
        {u"A-1"_s, u"rot"_s, QString(), u"9.99"_s, u"Sneaker"_s},
        {u"A-2"_s, QString(), QString(), u"19.99"_s, u"Stiefel"_s},
    });
    const std::optional<std::vector<Finding>> findings = CheckTable(
        table, ColumnRoles{{Role::Sku, Role::None, Role::None, Role::RegularPrice, Role::Name}, {}},
        Importer::WooCommerce);
    ASSERT_TRUE(findings);
    QStringList lines;
    for (const Finding& finding : *findings) {
        lines += FindingLine(table, finding);
    }
    // With no header to name, the brackets after the column number are left out.
    EXPECT_EQ(lines, QStringList({u"Warnung: Spalte 1: hat keine Überschrift: kein Importer "
                                  "ordnet die Spalte zu, ihre Werte gingen verloren"_s}));
}

TEST(Check, NothingLoadedIsNothingToCheck)
{
    // The name column of this grid is blank too, yet no empty name is reported.
    EXPECT_EQ(Lines(Grid(5, 5)), QStringList());
}

TEST(Check, ACancelGivesNothing)
{
    // A callback that returns false cancels, even on a table this small. The result is then no
    // list at all, not an empty one, so a caller can tell a cancelled check from one that found
    // nothing.
    EXPECT_FALSE(CheckTable(MakeTable({kHeader, kClean}), ColumnRoles{kRoles, {}},
                            Importer::WooCommerce, [](qint64, qint64) { return false; }));
}

} // namespace

namespace {

// Variable products and their variations as WooCommerce's importer takes
// them: a variation belongs to the variable product whose SKU its "Parent"
// names, and is chosen by the values of the attributes its product lists
// several values of.
TEST(Check, VariationsNeedTheirProductAndValuesOfTheirOwn)
{
    const std::vector<Role> roles = {Role::Sku,  Role::Name,   Role::RegularPrice, Role::Attribute,
                                     Role::Type, Role::Parent, Role::ButtonText};
    // The third list holds the attribute names, parallel to the roles: column 3 is the attribute
    // "Größe" though its header is "size". Messages use the header for the column and this name
    // for the attribute.
    const ColumnRoles given{roles, {}, {{}, {}, {}, u"Größe"_s, {}, {}, {}}};
    // Puts the header on top, so the first row passed is row 1 in the messages.
    const auto lines = [&given](const std::vector<QStringList>& rows) {
        std::vector<QStringList> all = {
            {u"SKU"_s, u"Name"_s, u"Preis"_s, u"size"_s, u"Type"_s, u"Parent"_s, u"Button"_s}};
        all.insert(all.end(), rows.begin(), rows.end());
        const Grid table = MakeTable(all);
        const std::optional<std::vector<Finding>> findings =
            CheckTable(table, given, Importer::WooCommerce);
        QStringList found;
        for (const Finding& finding : *findings) {
            found += FindingLine(table, finding);
        }
        return found;
    };
    // "40|41" lists two values, which makes "Größe" an attribute that variations are chosen by.
    // The missing price of a variable product is no finding.
    const QStringList parent = {u"S-1"_s, u"Schuh"_s, {}, u"40|41"_s, u"variable"_s, {}, {}};
    const QStringList v40 = {u"S-1-40"_s,    u"Schuh 40"_s, u"9.90"_s, u"40"_s,
                             u"variation"_s, u"S-1"_s,      {}};
    const QStringList v41 = {u"S-1-41"_s,    u"Schuh 41"_s, u"9.90"_s, u"41"_s,
                             u"variation"_s, u"S-1"_s,      {}};
    EXPECT_EQ(lines({parent, v40, v41}), QStringList());

    // No row has the SKU "S-9". The product "S-1" is left with one variation, which is not
    // reported.
    QStringList orphan = v41;
    orphan[5] = u"S-9"_s;
    EXPECT_EQ(lines({parent, v40, orphan}),
              QStringList{u"Fehler: Zeile 3, Spalte 5 (Parent): Variante von \"S-9\", das in "
                          "keiner Zeile der Datei ein variables Produkt ist: WooCommerce legt sie "
                          "nicht an"_s});
    // SKU and name still differ from v40; the equal attribute value alone makes the two the same
    // to the shop.
    QStringList twin = v41;
    twin[3] = u"40"_s;
    EXPECT_EQ(lines({parent, v40, twin}),
              QStringList{u"Fehler: Zeile 3, Spalte 4 (Type): Variante mit denselben Werten (40) "
                          "wie Zeile 2: der Shop kann sie nicht unterscheiden"_s});
    // The type stays "variation"; a filled button text is enough for the row to count as external.
    QStringList external = v41;
    external[6] = u"Zum Shop"_s;
    EXPECT_EQ(lines({parent, v40, external}),
              QStringList{u"Fehler: Zeile 3, Spalte 6 (Button): externes Produkt "
                          "(Kaufbutton-Text) als variables Produkt oder Variante: WooCommerce "
                          "führt externe Produkte nicht als Varianten; \"zusammenfassen\" ist die "
                          "Form für sie"_s});
    // The finding names the attribute's column, where the value is missing, not the type's as for
    // the twin.
    QStringList any = v41;
    any[3].clear();
    EXPECT_EQ(lines({parent, v40, any}),
              QStringList{u"Fehler: Zeile 3, Spalte 3 (size): Variante ohne Wert für das "
                          "Attribut \"Größe\", nach dem ihr Produkt gewählt wird: WooCommerce "
                          "nähme sie für jeden Wert"_s});
    // For the import plugin the rows are rows.
    const Grid table =
        MakeTable({{u"SKU"_s, u"Type"_s, u"Parent"_s}, {u"S-1-40"_s, u"variation"_s, u"S-9"_s}});
    // The same kind of orphan is an error for WooCommerce, as shown above.
    EXPECT_TRUE(
        CheckTable(table, {{Role::Sku, Role::Type, Role::Parent}, {}}, Importer::Plugin)->empty());
}

} // namespace

namespace {

// A stock status WooCommerce cannot read would be in stock to it.
TEST(Check, AStockStatusTheImporterCannotRead)
{
    // Row 1 holds a status that the export rewrites into one WooCommerce reads, so only row 2 may
    // be reported.
    const Grid table = MakeTable(
        {{u"SKU"_s, u"Verfügbarkeit"_s}, {u"A-1"_s, u"in_stock"_s}, {u"A-2"_s, u"bald wieder"_s}});
    const std::optional<std::vector<Finding>> findings =
        CheckTable(table, {{Role::Sku, Role::InStock}, {}}, Importer::WooCommerce);
    ASSERT_EQ(findings->size(), std::size_t{1});
    EXPECT_EQ(FindingLine(table, findings->front()),
              u"Fehler: Zeile 2, Spalte 1 (Verfügbarkeit): Lagerstatus \"bald wieder\" liest "
              "WooCommerce nicht: es nähme das Produkt als vorrätig (es liest 1, 0 und backorder; "
              "in_stock, out_of_stock, preorder, ja, nein, lieferbar, verfügbar, true und false "
              "schreibt der Export so)"_s);
    // The same table gives nothing for the plugin: the rule is WooCommerce's alone.
    EXPECT_TRUE(CheckTable(table, {{Role::Sku, Role::InStock}, {}}, Importer::Plugin)->empty());
}

} // namespace
