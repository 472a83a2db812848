#pragma once

#include "shop/column_roles.h"
#include "shop/finding_tally.h"

namespace tabulon {

class Grid;

// What "Prüfen" finds in the variable products and variations of a table
// for WooCommerce (the rows whose "Type" is variable or variation): a
// variation whose "Parent" is no variable product of the file (the importer
// refuses to make it), two variations of one product with the same values
// of the attributes it is chosen by (the shop could not tell them apart),
// an external product ("Button text") as a variable product or a variation
// (WooCommerce has no such thing: "zusammenfassen" is the form for them),
// and as a warning a variation without a value for an attribute its
// product is chosen by (WooCommerce takes it for every value). The
// attributes a variable product is chosen by are those with several values
// in its row, as the export marks them.
void CheckVariants(const Grid& table, const ColumnRoles& roles, FindingTally& found);

} // namespace tabulon
