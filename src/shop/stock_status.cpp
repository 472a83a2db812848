#include "shop/stock_status.h"

#include "model/ascii_text.h"

#include <QString>

#include <algorithm>
#include <string>
#include <utility>

namespace tabulon {

std::optional<std::string_view> WooCommerceStockStatus(std::string_view cell)
{
    const std::string_view value = TrimmedSpaces(cell);
    if (value.empty()) {
        return value;
    }
    // Google Shopping's values (and its older ones with a space), German and
    // English words, and the importer's own.
    static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"1", "1"},
        {"0", "0"},
        {"backorder", "backorder"},
        {"in_stock", "1"},
        {"in stock", "1"},
        {"out_of_stock", "0"},
        {"out of stock", "0"},
        {"preorder", "backorder"},
        {"ja", "1"},
        {"nein", "0"},
        {"lieferbar", "1"},
        {"nicht lieferbar", "0"},
        {"verf\xC3\xBC"
         "gbar",
         "1"},
        {"nicht verf\xC3\xBC"
         "gbar",
         "0"},
        {"true", "1"},
        {"false", "0"},
    };
    // "VERFÜGBAR" is compared in lower case beyond ASCII too.
    std::string lower;
    std::string_view compared = value;
    if (std::ranges::any_of(value,
                            [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; })) {
        lower = QString::fromUtf8(value).toLower().toStdString();
        compared = lower;
    }
    for (const auto& [word, status] : kWords) {
        if (EqualsNoCase(compared, word)) {
            return status;
        }
    }
    return std::nullopt;
}

} // namespace tabulon
