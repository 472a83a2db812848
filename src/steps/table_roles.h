#pragma once

#include "commands/command_table.h"
#include "shop/column_roles.h"

#include <QStringList>

namespace tabulon {

// The roles given to the columns of both tables, as the commands that ran
// on them and the user's choices left them.
struct TableRoles {
    GivenRoles loaded;
    GivenRoles filtered;
    friend bool operator==(const TableRoles&, const TableRoles&) = default;
};

// Follows `command`, which ran with `fields` and its own `values` (columns
// by number), on the roles: the columns it deleted and appended; the role
// it gives the column it read or appended ("Konvertiere" the category
// column "Categories", "Clean Bildspalte" and "Bildadresse davor" the image
// column "Images", "Clean Preisspalte" and "Preis umrechnen" the price
// column "Regular price", "Tagge Daten" the
// product-name column "Name" and its new column "Tags", "DB erweitern" its
// columns "Type" and "Button text"); a filter's table gets the roles of the
// loaded data; --rolle gives its column the role in both tables.
void FollowCommand(TableRoles& roles, const Command& command, const FieldTexts& fields,
                   const QStringList& values);

} // namespace tabulon
