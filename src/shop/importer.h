#pragma once

#include "model/ascii_text.h"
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
    // A property of the product the shop's filters list ("Farbe", "Größe",
    // "Marke"): unlike every other role, many columns may have it, each
    // under a name of its own.
    Attribute,
    // The shop's own numbers: a column gets these only from the user.
    Id,
    Parent,
};

// The first column with `role` (one per role but Attribute); -1 for none.
[[nodiscard]] int ColumnWithRole(const std::vector<Role>& roles, Role role);

// Every role but None, in the order the roles dialog lists them.
[[nodiscard]] std::span<const Role> KnownRoles();
// The header WooCommerce's importer maps to the role ("Regular price"); empty
// for None.
[[nodiscard]] QString WooCommerceHeader(Role role);
// What the role is, in German, for the roles dialog ("Normalpreis").
[[nodiscard]] QString RoleCaption(Role role);
// The role as the roles dialog lists it and messages name it: "External
// URL – Produktlink (extern)"; "keine" for None.
[[nodiscard]] QString RoleEntryText(Role role);
// The role a name of the batch program's --rolle stands for: WooCommerce's
// header ("Regular price") or the German caption ("Normalpreis"), without
// regard to case; "keine" for None. Nothing for any other text.
[[nodiscard]] std::optional<Role> RoleOfName(const QString& name);
// How --rolle names the role: WooCommerce's header, "keine" for None;
// an attribute "Attribut", or "Attribut:NAME" with the name it is given.
[[nodiscard]] QString RoleOptionValue(Role role, const QString& attributeName = {});
// The name an option value of --rolle gives an attribute ("Attribut:Farbe":
// "Farbe"); empty when it gives none.
[[nodiscard]] QString AttributeNameOfOption(const QString& name);
// The name of the attribute a column with `header` (without the " (n)" of
// the load) is: the brand columns ("brand", "brand_name", "Marke",
// "Hersteller") are "Marke", every other its header trimmed.
[[nodiscard]] QString AttributeNameOfHeader(const QString& header);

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
// Whether `header` is one WooCommerce's importer maps to a field of the
// product: a role's header or one of the attribute columns the export
// writes ("Attribute 2 value(s)").
[[nodiscard]] bool IsWooCommerceFieldHeader(std::string_view header);

// Calls `visit(value)` for each value of an attribute's cell: the parts
// between "|" and ",", without the spaces around them; empty parts are
// none ("S, M, L" and "S|M|L" hold three values).
template <class Visit> void ForEachAttributeValue(std::string_view cell, Visit&& visit)
{
    std::size_t from = 0;
    while (from <= cell.size()) {
        std::size_t end = from;
        while (end < cell.size() && cell[end] != '|' && cell[end] != ',') {
            ++end;
        }
        const std::string_view value = TrimmedSpaces(cell.substr(from, end - from));
        if (!value.empty()) {
            visit(value);
        }
        from = end + 1;
    }
}

// Appends a data cell of a column with `role` as WooCommerce's importer reads
// it: the category column's "|" between path levels becomes " > " (in a
// cell with ">", where "|" parts its paths, ", " between categories), the
// image and tag columns' "|" becomes ","; inside one value a "," is written
// "\," (an image address "%2C", which every web server reads as ","). In a
// description a "\" before "n" is written "\\" (the importer reads "\n" as a
// line break). Other roles keep the text.
void AppendWooCommerceCell(Role role, std::string_view cell, std::string& out);

// The table as it is exported for WooCommerce: the headers of
// WooCommerceColumnHeader, the cells of AppendWooCommerceCell. Each column
// with the role Attribute is attribute N (AttributeNumbers) under its name
// in `attributeNames` (one per column): its cells become
// "Attribute N value(s)" (a "|" list as WooCommerce's list, ", " between
// two values, a comma inside one "\,"), and columns "Attribute N name",
// "Attribute N visible" 1 and "Attribute N global" 1 (a global attribute is
// what the shop's filters list) are appended; where a row is a variable
// product ("Type" variable) and its attribute has several values, "Attribute
// N default" gives the first, which makes the attribute one its variations
// are chosen by. Shares the text of every other column with `table`. The importer reads the first
// header after the byte-order mark, where a quote is no quote: the first
// column is one whose header holds no comma, quote or control character
// (the first such column moves to the front; WooCommerce maps by header,
// not by place), and the export writes it without quotes. Throws when no
// header qualifies. Nothing when cancelled.
// The number N of each column's attribute in WooCommerce's form ("Attribute
// N name"), 0 for a column that is none: the attributes counted in the order
// of their names (`attributeNames`, one per column; without regard to
// case), so that a supplier who moves the columns changes no number.
[[nodiscard]] std::vector<int> AttributeNumbers(const std::vector<Role>& roles,
                                                const std::vector<QString>& attributeNames);

[[nodiscard]] std::optional<Grid> WooCommerceTable(const Grid& table,
                                                   const std::vector<Role>& roles,
                                                   const std::vector<QString>& attributeNames,
                                                   const Progress& progress = {});

// Whether a cell of "Type" names `type` (lower case) among its types
// ("variable, virtual").
[[nodiscard]] bool HasProductType(std::string_view cell, std::string_view type);

// Every data row of `written` (a table in WooCommerceTable's form) gets
// "Published" 1 where it has no such column or an empty cell: WooCommerce
// makes a product with an empty cell a draft, and keeps the status of a
// product whose row has none, so that a product once sent as a draft is
// published again when it comes back.
void PublishEveryRow(Grid& written);

} // namespace tabulon
