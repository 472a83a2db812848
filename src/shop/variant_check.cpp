/*
 * Checks the rows of a table that form variable products with variations and reports what it finds
 * to a tally, leaving the table as it is. A first pass over the data rows records where each
 * variable product stands by its SKU; a second looks up each variation's product there and
 * compares the variation with those before it. The first pass has to finish before the second
 * starts, because a product may stand below its variations. Without a column for the type there is
 * nothing to check.
 */
#include "shop/variant_check.h"

#include "model/ascii_text.h"
#include "model/grid.h"
#include "shop/finding.h"
#include "shop/importer.h"

#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

int CountValues(std::string_view cell)
{
    int count = 0;
    ForEachAttributeValue(cell, [&count](std::string_view) { ++count; });
    return count;
}

// Empty when the cell holds no value. The result is a view into the cell's text, so "M, L" gives
// "M" without a copy.
std::string_view FirstValue(std::string_view cell)
{
    std::string_view first;
    bool seen = false;
    ForEachAttributeValue(cell, [&](std::string_view value) {
        if (!seen) {
            first = value;
            seen = true;
        }
    });
    return first;
}

} // namespace

void CheckVariants(const Grid& table, const ColumnRoles& roles, FindingTally& found)
{
    const int columns = table.ColCount();
    const auto columnOf = [&roles](Role role) { return ColumnWithRole(roles.roles, role); };
    const int type = columnOf(Role::Type);
    if (type < 0) {
        return;
    }
    const int parentColumn = columnOf(Role::Parent);
    const int sku = columnOf(Role::Sku);
    const int button = columnOf(Role::ButtonText);
    std::vector<int> attributes;
    // The roles may be fewer than the table's columns; a column beyond them counts as having none.
    for (int c = 0; c < columns && c < static_cast<int>(roles.roles.size()); ++c) {
        if (roles.roles[static_cast<std::size_t>(c)] == Role::Attribute) {
            attributes.push_back(c);
        }
    }

    // The variable products by SKU.
    std::unordered_map<std::string_view, int> products;
    for (int r = 1; r < table.RowCount(); ++r) {
        const std::string_view types = table.CellUtf8(type, r);
        const bool variable = HasProductType(types, "variable");
        if (variable && sku >= 0) {
            // Of several variable products with one SKU the first row stays, and its cells decide
            // which attributes count for the variations.
            products.try_emplace(TrimmedSpaces(table.CellUtf8(sku, r)), r);
        }
        if ((variable || HasProductType(types, "variation")) && button >= 0 &&
            !TrimmedSpaces(table.CellUtf8(button, r)).empty()) {
            found.Add(FindingKind::ExternalVariation, r, button, [] {
                return u"externes Produkt (Kaufbutton-Text) als variables Produkt oder Variante: "
                       "WooCommerce führt externe Produkte nicht als Varianten; "
                       "\"zusammenfassen\" ist die Form für sie"_s;
            });
        }
    }

    // Each variation under its product, told apart by the values of the
    // attributes the product is chosen by.
    std::unordered_map<std::string, int> seen;
    for (int r = 1; r < table.RowCount(); ++r) {
        if (!HasProductType(table.CellUtf8(type, r), "variation")) {
            continue;
        }
        const std::string_view parent =
            parentColumn >= 0 ? TrimmedSpaces(table.CellUtf8(parentColumn, r)) : "";
        const auto product = products.find(parent);
        if (product == products.end()) {
            // The finding is placed on the type cell when the table has no parent column to point
            // at.
            found.Add(FindingKind::VariationWithoutParent, r,
                      parentColumn >= 0 ? parentColumn : type, [&] {
                          return parent.empty()
                                     ? u"Variante ohne \"Parent\": WooCommerce legt sie nicht an"_s
                                     : u"Variante von \"%1\", das in keiner Zeile der Datei ein "
                                       "variables Produkt ist: WooCommerce legt sie nicht an"_s.arg(
                                           QString::fromUtf8(parent));
                      });
            continue;
        }
        std::string key(parent);
        QStringList values;
        for (const int c : attributes) {
            // The product's own row decides: with "S|M" the attribute tells variations apart, with
            // a single "Nike" it is skipped.
            if (CountValues(table.CellUtf8(c, product->second)) < 2) {
                continue; // not one the product is chosen by
            }
            const std::string_view value = FirstValue(table.CellUtf8(c, r));
            if (value.empty()) {
                found.Add(FindingKind::VariationWithoutValue, r, c, [&] {
                    return u"Variante ohne Wert für das Attribut \"%1\", nach dem ihr Produkt "
                           "gewählt wird: WooCommerce nähme sie für jeden Wert"_s.arg(
                               roles.attributes[static_cast<std::size_t>(c)]);
                });
            }
            // The separator keeps "a", "bc" apart from "ab", "c". A missing value is entered as an
            // empty one, so later values keep their place.
            key += '\x1f';
            key += value;
            values += QString::fromUtf8(value);
        }
        // An existing entry is left alone, so a third equal variation also names the first row.
        const auto entered = seen.try_emplace(std::move(key), r);
        const int earlier = entered.first->second;
        // Where the product has no attribute of several values, the key is the parent alone and
        // would match for all its variations; the empty list keeps these from being reported.
        if (!entered.second && !values.isEmpty()) {
            found.Add(FindingKind::SameVariation, r, type, [&] {
                return u"Variante mit denselben Werten (%1) wie Zeile %2: der Shop kann sie nicht "
                       "unterscheiden"_s.arg(values.join(u", "_s))
                           .arg(earlier);
            });
        }
    }
}

} // namespace tabulon
