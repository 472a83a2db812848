#pragma once

#include "model/progress.h"
#include "shop/column_roles.h"

#include <QString>

#include <optional>

namespace tabulon {

class Grid;

// How "Varianten" makes one product of the rows of a product group.
enum class VariantForm {
    // For products the shop sells itself: a variable product (a row of its
    // own before the group's rows) with the group's rows as its variations.
    AsVariations,
    // For external (affiliate) products, which WooCommerce cannot have as
    // variations: the group's rows as one row.
    Summarised,
};

// The batch's value of --varianten: "als-varianten", "zusammenfassen".
[[nodiscard]] QString VariantFormOptionValue(VariantForm form);
[[nodiscard]] std::optional<VariantForm> VariantFormOfOptionValue(const QString& value);

// The column that holds a product group together by its header ("Gruppenspalte"
// left empty): item_group_id, parent_sku, group_id, Gruppe, Stammartikel
// (without regard to case, without the " (n)" of the load); -1 for none.
[[nodiscard]] int GroupColumnByHeader(const Grid& table);

// What "Varianten" made: products with variants (groups of two rows or
// more), the variants (their rows), and the products that stay as they
// were (a group of one, a row without a group).
struct VariantsMade {
    int products = 0;
    int variants = 0;
    int single = 0;
};

// "Varianten": the rows whose cells in `groupColumn` share a value (the
// group's value) become one product; `roles` are the table's (the columns
// of the SKU, the name, the prices, the attributes ...). A row without a
// group value and a group of one row stay as they are.
//
// AsVariations appends the columns "Type" and "Parent" and puts before
// every row of the table a parent row for each group (in the order of their
// first rows; WooCommerce makes a variation only when its product is there
// already): "Type" variable,
// the SKU the group's value, the name the group's rows share (the words
// they begin with alike, else the first row's), the first row's categories,
// descriptions, images, tags and "Published", and each attribute with the
// values of all the group's rows; its other cells stay empty. The table's
// rows follow in their order, their text shared; a group's rows are its
// variations: "Type" variation, "Parent" the group's value.
//
// Summarised makes the group's rows one row in the place of the first: its
// cells, each attribute with the values of all the group's rows, the SKU
// the group's value, the name the rows share, and the regular and sale
// price of the row with the lowest price (its sale price where it has one).
//
// Throws the message when the table has no SKU column, already holds
// variations, or (AsVariations) holds external products. Nothing when
// cancelled.
[[nodiscard]] std::optional<VariantsMade> MakeVariants(Grid& table, const ColumnRoles& roles,
                                                       int groupColumn, VariantForm form,
                                                       const Progress& progress = {});

} // namespace tabulon
