#pragma once

#include "model/progress.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

class FieldTexts;
class Grid;

// The shop importer an export is written for ("Export für:").
enum class Importer {
    // A configurable import plugin, set to "|" for lists and for the levels
    // of a category path: the table as it stands.
    Plugin,
    // WooCommerce's own product importer: its English headers, categories
    // "A > B", images and tags separated by ",".
    WooCommerce,
};

// "Import-Plugin (Listen mit |)", "WooCommerce-Importer".
[[nodiscard]] QString ImporterCaption(Importer importer);
// The value of the batch program's --export-fuer: "plugin", "woocommerce".
[[nodiscard]] QString ImporterOptionValue(Importer importer);
[[nodiscard]] std::optional<Importer> ImporterOfOptionValue(const QString& value);

// What a column means to the importer.
enum class Role {
    None,
    Name,
    Categories,
    Images,
    RegularPrice,
    SalePrice,
    Tags,
    Type,
    ButtonText,
    ExternalUrl,
    Sku,
    Gtin,
    Description,
    ShortDescription,
    Stock,
};

// Every role but None, in the order the roles dialog lists them.
[[nodiscard]] std::span<const Role> KnownRoles();
// The header WooCommerce's importer maps to the role ("Regular price"); empty
// for None.
[[nodiscard]] QString WooCommerceHeader(Role role);
// What the role is, in German, for the roles dialog ("Normalpreis").
[[nodiscard]] QString RoleCaption(Role role);

// The role of each column of `table`: first the columns the fields name
// (product name, category, image and price column), then the two columns
// "DB erweitern" appended (the one headed "external", "Type", and the one
// after it, "Button text"), then the columns whose header names a role in
// the common German or English way ("Artikelnummer", "EAN", "Deeplink",
// "Beschreibung", ...). A column has one role and a role one column: the
// first to claim it keeps it. A field that names no column of the table
// gives no role.
[[nodiscard]] std::vector<Role> FindRoles(const Grid& table, const FieldTexts& fields);

// The role a header names, without the " (n)" the load appended; None when
// it names none.
[[nodiscard]] Role RoleOfHeader(const QString& header);

// The header of column `column` in an export for WooCommerce: the role's
// header, or the table's header without the " (n)" the load appended.
[[nodiscard]] QString WooCommerceColumnHeader(const Grid& table, int column, Role role);

// Appends a data cell of a column with `role` as WooCommerce's importer reads
// it: the category column's "|" between path levels becomes " > ", the
// image and tag columns' "|" becomes ","; inside one value a "," is written
// "\," (an image address "%2C", which every web server reads as ","). Other
// roles keep the text.
void AppendWooCommerceCell(Role role, std::string_view cell, std::string& out);

// The table as it is exported for WooCommerce: the headers of
// WooCommerceColumnHeader, the lists of AppendWooCommerceCell. Shares the
// text of every other column with `table`. Nothing when cancelled.
[[nodiscard]] std::optional<Grid>
WooCommerceTable(const Grid& table, const std::vector<Role>& roles, const Progress& progress = {});

} // namespace tabulon
