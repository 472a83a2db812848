#pragma once

#include "model/progress.h"

#include <QString>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon {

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
    Mpn,
    InStock,
    Published,
    Position,
    // The shop's own numbers: a column gets these only from the user.
    Id,
    Parent,
};

// Every role but None, in the order the roles dialog lists them.
[[nodiscard]] std::span<const Role> KnownRoles();
// The header WooCommerce's importer maps to the role ("Regular price"); empty
// for None.
[[nodiscard]] QString WooCommerceHeader(Role role);
// What the role is, in German, for the roles dialog ("Normalpreis").
[[nodiscard]] QString RoleCaption(Role role);
// The role a name of the batch program's --rolle stands for: WooCommerce's
// header ("Regular price") or the German caption ("Normalpreis"), without
// regard to case; "keine" for None. Nothing for any other text.
[[nodiscard]] std::optional<Role> RoleOfName(const QString& name);
// How --rolle names the role: WooCommerce's header, "keine" for None.
[[nodiscard]] QString RoleOptionValue(Role role);

// The role a header names, without the " (n)" the load appended, and its
// rank: of two columns whose headers name one role the lower rank wins
// ("aw_deep_link" before "merchant_deep_link"). None when it names none;
// "ID", "Parent" and the like never name one (they are the shop's own
// numbers).
struct HeaderRole {
    Role role = Role::None;
    int rank = 0;
};
[[nodiscard]] HeaderRole RoleOfHeaderRanked(const QString& header);
[[nodiscard]] Role RoleOfHeader(const QString& header);

// The header of column `column` in an export for WooCommerce: the role's
// header; for a column without a role the table's header with its column
// number (" (n)", as the load gave it), written so that WooCommerce's
// importer maps it to nothing.
[[nodiscard]] QString WooCommerceColumnHeader(const Grid& table, int column, Role role);

// Appends a data cell of a column with `role` as WooCommerce's importer reads
// it: the category column's "|" between path levels becomes " > ", the
// image and tag columns' "|" becomes ","; inside one value a "," is written
// "\," (an image address "%2C", which every web server reads as ","). In a
// description a "\" before "n" is written "\\" (the importer reads "\n" as a
// line break). Other roles keep the text.
void AppendWooCommerceCell(Role role, std::string_view cell, std::string& out);

// The table as it is exported for WooCommerce: the headers of
// WooCommerceColumnHeader, the cells of AppendWooCommerceCell. Shares the
// text of every other column with `table`. The importer reads the first
// header after the byte-order mark, where a quote is no quote: the first
// column is one whose header holds no comma, quote or control character
// (the first such column moves to the front; WooCommerce maps by header,
// not by place), and the export writes it without quotes. Throws when no
// header qualifies. Nothing when cancelled.
[[nodiscard]] std::optional<Grid>
WooCommerceTable(const Grid& table, const std::vector<Role>& roles, const Progress& progress = {});

// Every data row of `written` (a table in WooCommerceTable's form) gets
// "Published" 1 where it has no such column or an empty cell: WooCommerce
// makes a product with an empty cell a draft, and keeps the status of a
// product whose row has none, so that a product once sent as a draft is
// published again when it comes back.
void PublishEveryRow(Grid& written);

} // namespace tabulon
