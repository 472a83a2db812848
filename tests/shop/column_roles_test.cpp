#include "commands/command_table.h"
#include "shop/column_roles.h"
#include "steps/table_roles.h"
#include "table_builder.h"

#include <gtest/gtest.h>

using namespace tabulon;
using namespace Qt::Literals::StringLiterals;

namespace {

// The sample's columns as the load numbers them.
Grid Sample()
{
    return MakeTable({
        {u"Artikelnummer (0)"_s, u"Produktname (1)"_s, u"Marke (2)"_s, u"Kategorie (3)"_s,
         u"Preis (4)"_s, u"Bilder (5)"_s, u"Beschreibung (6)"_s},
        {u"A-1"_s, u"Sneaker"_s, u"Lederwerk"_s, u"Herren>Schuhe"_s, u"19,90"_s, u"a.jpg"_s,
         u"Bequem"_s},
    });
}

// `command` run as the batch runs it, with `field` set to `value`.
void Ran(TableRoles& roles, CommandId command, FieldId field = FieldId::Start,
         const QString& value = {}, const QStringList& values = {})
{
    FieldTexts fields;
    fields.Set(field, value);
    FollowCommand(roles, CommandOf(command), fields, values);
}

TEST(FindRoles, TheUserThenTheCommandsThenTheHeaders)
{
    Grid table = Sample();
    TableRoles roles{GivenRoles(table.ColCount()), {}};
    // By header alone.
    EXPECT_EQ(FindRoles(table, roles.loaded).roles,
              (std::vector<Role>{Role::Sku, Role::Name, Role::Attribute, Role::Categories,
                                 Role::RegularPrice, Role::Images, Role::Description}));

    // "Clean Preisspalte" on the brand takes the price from "Preis", which
    // is told as lost; a later one on "Preis" gives it back.
    Ran(roles, CommandId::CleanPrices, FieldId::PriceColumn, u"2"_s);
    ColumnRoles found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles[2], Role::RegularPrice);
    EXPECT_EQ(found.roles[4], Role::None);
    EXPECT_EQ(found.lost, (std::vector<LostRole>{{4, Role::RegularPrice, 2}}));
    Ran(roles, CommandId::CleanPrices, FieldId::PriceColumn, u"4"_s);
    found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles[2], Role::Attribute); // by its header again
    EXPECT_EQ(found.roles[4], Role::RegularPrice);
    EXPECT_TRUE(found.lost.empty());

    // The user's choice beats both; "keine" keeps a column from any role.
    Ran(roles, CommandId::SetRole, FieldId::Start, {}, {u"6"_s, u"Kurzbeschreibung"_s});
    Ran(roles, CommandId::SetRole, FieldId::Start, {}, {u"4"_s, u"keine"_s});
    found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles[6], Role::ShortDescription);
    EXPECT_EQ(found.roles[4], Role::None);
    EXPECT_TRUE(found.lost.empty());
}

TEST(FindRoles, ARoleStaysWithItsColumn)
{
    Grid table = Sample();
    TableRoles roles{GivenRoles(table.ColCount()), {}};
    Ran(roles, CommandId::AddShopLinks);
    table.AppendColumn();
    table.SetCells(7, 0, u"external"_s);
    table.AppendColumn();
    table.SetCells(8, 0, u"Zum Shop"_s);
    Ran(roles, CommandId::CleanPrices, FieldId::PriceColumn, u"4"_s);
    Ran(roles, CommandId::DeleteColumns, FieldId::Start, {}, {u"2"_s});
    table.DeleteColumn(2);
    // The fields still say 4, but the price is at 3 now.
    const ColumnRoles found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles,
              (std::vector<Role>{Role::Sku, Role::Name, Role::Categories, Role::RegularPrice,
                                 Role::Images, Role::Description, Role::Type, Role::ButtonText}));

    // Deleting the price column takes its role along; no other column
    // gets it from a field's number.
    Ran(roles, CommandId::DeleteColumns, FieldId::Start, {}, {u"3"_s});
    table.DeleteColumn(3);
    EXPECT_EQ(std::ranges::count(FindRoles(table, roles.loaded).roles, Role::RegularPrice), 0);
}

TEST(FindRoles, OfTwoHeadersForOneRoleTheTablesOrderDecides)
{
    const Grid table = MakeTable({
        {u"merchant_deep_link (0)"_s, u"image_url (1)"_s, u"aw_deep_link (2)"_s,
         u"merchant_image_url (3)"_s},
        {u"a"_s, u"b"_s, u"c"_s, u"d"_s},
    });
    const ColumnRoles found = FindRoles(table, GivenRoles(table.ColCount()));
    EXPECT_EQ(found.roles,
              (std::vector<Role>{Role::None, Role::None, Role::ExternalUrl, Role::Images}));
    EXPECT_EQ(found.lost, (std::vector<LostRole>{{0, Role::ExternalUrl, 2}, {1, Role::Images, 3}}));
}

TEST(FindRoles, TaggingClaimsTheNameAndItsNewColumn)
{
    Grid table =
        MakeTable({{u"Tags (0)"_s, u"Titel (1)"_s, u"Name (2)"_s}, {u"a"_s, u"b"_s, u"c"_s}});
    TableRoles roles{GivenRoles(table.ColCount()), {}};
    Ran(roles, CommandId::Tag, FieldId::NameColumn, u"1"_s);
    table.AppendColumn();
    table.SetCells(3, 0, u"Tags"_s);
    const ColumnRoles found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles, (std::vector<Role>{Role::None, Role::Name, Role::None, Role::Tags}));
    EXPECT_EQ(found.lost, (std::vector<LostRole>{{0, Role::Tags, 3}, {2, Role::Name, 1}}));
}

// Many columns are attributes, each under its name: the header's (the
// brand's "Marke"), or the user's; one column for each name.
TEST(FindRoles, AttributesAreManyOneColumnForEachName)
{
    const Grid table = MakeTable({
        {u"colour (0)"_s, u"size (1)"_s, u"brand_name (2)"_s, u"Hersteller (3)"_s, u"Stoff (4)"_s,
         u"Preis (5)"_s},
        {u"Rot"_s, u"S, M"_s, u"Lederwerk"_s, u"Lederwerk GmbH"_s, u"Leinen"_s, u"9.90"_s},
    });
    TableRoles roles{GivenRoles(table.ColCount()), {}};
    ColumnRoles found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles, (std::vector<Role>{Role::Attribute, Role::Attribute, Role::Attribute,
                                              Role::None, Role::None, Role::RegularPrice}));
    EXPECT_EQ(found.attributes,
              (std::vector<QString>{u"colour"_s, u"size"_s, u"Marke"_s, {}, {}, {}}));
    EXPECT_EQ(found.lost, (std::vector<LostRole>{{3, Role::Attribute, 2}}));

    // The user names one, makes another one, and takes one away.
    Ran(roles, CommandId::SetRole, FieldId::Start, {}, {u"0"_s, u"Attribut:Farbe"_s});
    Ran(roles, CommandId::SetRole, FieldId::Start, {}, {u"4"_s, u"attribut"_s});
    Ran(roles, CommandId::SetRole, FieldId::Start, {}, {u"1"_s, u"keine"_s});
    found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles, (std::vector<Role>{Role::Attribute, Role::None, Role::Attribute,
                                              Role::None, Role::Attribute, Role::RegularPrice}));
    EXPECT_EQ(found.attributes,
              (std::vector<QString>{u"Farbe"_s, {}, u"Marke"_s, {}, u"Stoff"_s, {}}));

    // A name the user gives twice: the left column has it.
    Ran(roles, CommandId::SetRole, FieldId::Start, {}, {u"4"_s, u"Attribut: farbe"_s});
    found = FindRoles(table, roles.loaded);
    EXPECT_EQ(found.roles[4], Role::None);
    EXPECT_EQ(found.lost,
              (std::vector<LostRole>{{3, Role::Attribute, 2}, {4, Role::Attribute, 0}}));
}

TEST(FindRoles, AnAttributeIsNamedInTheOptionValue)
{
    EXPECT_EQ(RoleOfName(u"Attribut:Farbe"_s), Role::Attribute);
    EXPECT_EQ(RoleOfName(u" attribute "_s), Role::Attribute);
    EXPECT_EQ(AttributeNameOfOption(u"Attribut: Farbe "_s), u"Farbe"_s);
    EXPECT_EQ(AttributeNameOfOption(u"Attribut"_s), QString());
    EXPECT_EQ(RoleOptionValue(Role::Attribute, u"Farbe"_s), u"Attribut:Farbe"_s);
    EXPECT_EQ(RoleOptionValue(Role::Attribute), u"Attribut"_s);
    EXPECT_EQ(RoleOfName(u"Attributes"_s), std::nullopt);
}

} // namespace
