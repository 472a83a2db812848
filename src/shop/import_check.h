#pragma once

#include "model/progress.h"
#include "shop/column_roles.h"
#include "shop/finding.h"
#include "shop/importer.h"
#include "shop/repeated_keys.h"

#include <QString>

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace tabulon {

class Grid;
struct UnmappedCategories;

// Reads `table` as `importer` will read its export, with `roles` the role of
// each column, and answers what it finds: the errors, then the warnings,
// each by row and column (the whole columns, then the counting findings
// after them):
//
// errors: a price that is no dot decimal ("1.299,90", "12,5", "ab 9,99"),
// an image that is no http(s) address or holds a space, an empty product
// name, an article number (SKU) that stood in a row before, an external
// product (Type "external") without an External URL;
// warnings: a data row equal to the header row, a category level longer
// than 200 characters, a line break in a column the importer reads as one
// line (name, price, categories, images, tags), a text that begins with "=",
// "+", "-" or "@" and is no number (a spreadsheet runs it as a formula), an
// image equal to the row's External URL, a column that lost its role to
// another column, a column with values but no header and no role (no
// importer maps it), the categories of the column with the role Categories
// that `unmapped` names (the last "Kategorien zuordnen" had no entry for
// them; one finding that names them, counting each).
//
// Of each kind in each column the first kKeptFindings are listed one by one
// and the rest in one finding that counts them. A table with an empty header
// row (nothing loaded) has nothing to check. Runs on all cores; nothing when
// cancelled.
[[nodiscard]] std::optional<std::vector<Finding>>
CheckTable(const Grid& table, const ColumnRoles& roles, Importer importer,
           const Progress& progress = {}, const UnmappedCategories* unmapped = nullptr);

// The warning of the categories `unmapped` names in the column with the
// role Categories, as CheckTable gives it; nothing when it holds none.
[[nodiscard]] std::optional<Finding> UnmappedFinding(const Grid& table, const ColumnRoles& roles,
                                                     const UnmappedCategories& unmapped);

} // namespace tabulon
