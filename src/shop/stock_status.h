#pragma once

#include <optional>
#include <string_view>

namespace tabulon {

// What WooCommerce's "In stock?" is to hold for a stock status as feeds
// write it: "1", "0" or "backorder" (Google's in_stock, out_of_stock,
// preorder, backorder; ja/nein, lieferbar, verfügbar, true/false, 1/0; any
// case, spaces around), empty for an empty cell; nothing for a text it
// cannot read.
[[nodiscard]] std::optional<std::string_view> WooCommerceStockStatus(std::string_view cell);

} // namespace tabulon
