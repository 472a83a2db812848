#include "columns/category_mapping.h"
#include "grid_text.h"
#include "model/error.h"
#include "qt_print.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;
using namespace tabulon;

namespace {

// One column of categories under a header, as a load leaves it.
Grid Categories(const QStringList& cells)
{
    std::vector<QStringList> rows = {{u"Kategorie (0)"_s}};
    for (const QString& cell : cells) {
        rows.push_back({cell});
    }
    return MakeTable(rows);
}

QStringList Data(const Grid& g)
{
    QStringList texts;
    for (int r = 1; r < g.RowCount(); ++r) {
        texts.append(g.Cells(0, r));
    }
    return texts;
}

// A shop of a few entries: an exact one, a path with what lies below, a
// longer one below it, one path of one level, written in several ways.
CategoryMapping ShopMapping()
{
    return CategoryMapping::OfValues({
        u"Herren > Schuhe"_s,
        u"Schuhe > Herren"_s,
        u"Herren > Schuhe > Sneaker"_s,
        u"Sneaker"_s,
        u"Trainers"_s,
        u"Schuhe > Sport > Laufen"_s,
        u"Sport & Freizeit>Yoga"_s,
        u"Sport > Yoga & Pilates"_s,
    });
}

struct MappingCase {
    const char* what;
    QString cell;
    QString mapped;
};

} // namespace

TEST(CategoryMapping, MapsEachPathByItsLongestEntry)
{
    // The results written by hand from the rules: a cell with ">" is a "|"
    // list of paths, written back with " > "; one without is a path whose
    // levels "|" parts, as "Konvertiere" leaves it, written back so.
    const std::vector<MappingCase> cases = {
        {"exact", u"Herren>Schuhe"_s, u"Schuhe > Herren"_s},
        {"other case and spaces", u"  herren >SCHUHE  "_s, u"Schuhe > Herren"_s},
        {"below an entry, its levels kept", u"Herren>Schuhe>Stiefel>Winter"_s,
         u"Schuhe > Herren > Stiefel > Winter"_s},
        {"the longest entry wins", u"Herren>Schuhe>Sneaker>Low"_s, u"Sneaker > Low"_s},
        {"a path of one level", u"Trainers"_s, u"Schuhe|Sport|Laufen"_s},
        {"after Konvertiere", u"Herren|Schuhe|Sneaker"_s, u"Sneaker"_s},
        {"two paths, both mapped", u"Herren>Schuhe|Sport & Freizeit > Yoga"_s,
         u"Schuhe > Herren|Sport > Yoga & Pilates"_s},
        {"two paths, one without entry stays as written",
         u"Damen>Taschen|Herren > Schuhe > Sneaker"_s, u"Damen>Taschen|Sneaker"_s},
        {"without entry", u"Damen>Taschen"_s, u"Damen>Taschen"_s},
        {"above an entry is no match", u"Herren"_s, u"Herren"_s},
        {"an empty cell", u""_s, u""_s},
    };
    QStringList cells;
    QStringList expected;
    for (const MappingCase& c : cases) {
        cells += c.cell;
        expected += c.mapped;
    }
    Grid table = Categories(cells);
    UnmappedCategories unmapped;
    ASSERT_TRUE(MapCategories(table, 0, ShopMapping(), &unmapped));
    const QStringList got = Data(table);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[static_cast<qsizetype>(i)], expected[static_cast<qsizetype>(i)])
            << cases[i].what;
    }
    EXPECT_EQ(table.Cells(0, 0), u"Kategorie (0)"_s); // the header stays
    // The categories without an entry, as compared.
    EXPECT_EQ(unmapped.keys, (std::unordered_set<std::string>{"damen>taschen", "herren"}));
}

TEST(CategoryMapping, CountsTheProductsOfEachPathAndWhatHadNoEntry)
{
    Grid table = Categories({u"Herren>Schuhe>Sneaker"_s, u"herren > schuhe > sneaker"_s,
                             u"Damen>Taschen|Herren>Schuhe>Sneaker"_s, u"Garten"_s,
                             u"Damen > Taschen"_s, u""_s});
    const std::vector<CategoryCount> paths = CountCategories(table, 0);
    ASSERT_EQ(paths.size(), 3U);
    EXPECT_EQ(paths[0].path, u"Herren > Schuhe > Sneaker"_s); // the first spelling
    EXPECT_EQ(paths[0].rows, 3);
    EXPECT_EQ(paths[1].path, u"Damen > Taschen"_s);
    EXPECT_EQ(paths[1].rows, 2);
    EXPECT_EQ(paths[2].path, u"Garten"_s);
    EXPECT_EQ(paths[2].rows, 1);
    // With the paths above them, each row counted once.
    const std::vector<CategoryCount> tree = CountCategories(table, 0, true);
    ASSERT_EQ(tree.size(), 6U);
    EXPECT_EQ(tree[0].path, u"Herren"_s);
    EXPECT_EQ(tree[0].rows, 3);
    EXPECT_EQ(tree[3].path, u"Damen"_s);
    EXPECT_EQ(tree[3].rows, 2);

    UnmappedCategories unmapped;
    ASSERT_TRUE(
        MapCategories(table, 0, CategoryMapping::OfValues({u"Herren"_s, u"Männer"_s}), &unmapped));
    const UnmappedCount count = CountUnmapped(table, 0, unmapped);
    EXPECT_EQ(count.rows, 3); // rows 3, 4 and 5; row 3 holds a mapped path too
    EXPECT_EQ(
        UnmappedText(count),
        u"2 Kategorien ohne Zuordnung: \"Damen > Taschen\" (2 Produkte), \"Garten\" (1 Produkt)"_s);
    EXPECT_EQ(UnmappedText(count, 1),
              u"2 Kategorien ohne Zuordnung: \"Damen > Taschen\" (2 Produkte) und 1 weitere"_s);
    const std::vector<char> rows = RowsWithUnmapped(table, 0, unmapped);
    EXPECT_EQ(rows, (std::vector<char>{0, 0, 0, 1, 1, 1, 0}));
}

TEST(CategoryMapping, APathTheMappingWroteIsNoneWithoutEntry)
{
    // "Schuhe" is the shop's path of "Trainers"; the supplier's own "Schuhe"
    // then lands in the same category and is no new one.
    Grid table = Categories({u"Trainers"_s, u"Schuhe"_s, u"Neu"_s});
    UnmappedCategories unmapped;
    ASSERT_TRUE(MapCategories(table, 0, CategoryMapping::OfValues({u"Trainers"_s, u"Schuhe"_s}),
                              &unmapped));
    EXPECT_EQ(unmapped.keys, (std::unordered_set<std::string>{"neu"}));
    // A second mapping: "Schuhe", which the first wrote, has no entry in it
    // and is still no new category.
    UnmappedCategories second;
    ASSERT_TRUE(MapCategories(table, 0, CategoryMapping::OfValues({u"Neu"_s, u"Frisch"_s}), &second,
                              {}, nullptr, &unmapped));
    EXPECT_EQ(Data(table), (QStringList{u"Schuhe"_s, u"Schuhe"_s, u"Frisch"_s}));
    EXPECT_TRUE(second.keys.empty());
}

TEST(CategoryMapping, RefusesWrongEntriesNamingThem)
{
    const auto Refusal = [](const QStringList& values) {
        try {
            (void)CategoryMapping::OfValues(values);
        } catch (const Error& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(Refusal({u" > "_s, u"Schuhe"_s}),
              u"Eintrag 1 der Zuordnung: Die Kategorie des Lieferanten ist leer."_s);
    EXPECT_EQ(Refusal({u"Schuhe"_s, u"Herren|Schuhe"_s}),
              u"Eintrag 1 der Zuordnung: Die Shop-Kategorie \"Herren|Schuhe\" enthält \"|\"; die "
              "Ebenen werden mit \">\" getrennt (\"Herren > Schuhe\")."_s);
    EXPECT_EQ(Refusal({u"A>B|C>D"_s, u"X"_s}),
              u"Eintrag 1 der Zuordnung: \"A>B|C>D\" sind mehrere Kategorien (\"|\"); ein "
              "Eintrag ordnet eine zu."_s);
    EXPECT_EQ(Refusal({u"Herren>Schuhe"_s, u"A"_s, u"x"_s, u"y"_s, u"herren > schuhe"_s, u"B"_s}),
              u"Die Kategorie \"herren > schuhe\" steht zweimal in der Zuordnung, mit zwei "
              "Shop-Kategorien: Eintrag 1 der Zuordnung \"A\", Eintrag 3 der Zuordnung \"B\"."_s);
    // The same entry twice is one.
    EXPECT_EQ(CategoryMapping::OfValues({u"A"_s, u"B"_s, u"a"_s, u"B"_s}).Entries().size(), 1U);
}

TEST(CategoryMapping, ACancelLeavesTheColumn)
{
    Grid table = Categories({u"Trainers"_s, u"Trainers"_s});
    const std::vector<QStringList> before = TableTexts(table);
    EXPECT_FALSE(
        MapCategories(table, 0, ShopMapping(), nullptr, [](qint64, qint64) { return false; }));
    EXPECT_EQ(TableTexts(table), before);
}
