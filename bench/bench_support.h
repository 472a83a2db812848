#pragma once

// What every benchmark measures the same way: wall time and the process's
// memory as the kernel counts it.

#include "csv/csv_import.h"
#include "model/grid.h"
#include "shop/importer.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace bench {

inline double SecondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// "name   min / median / max" of `seconds`, one line.
inline void PrintTimes(const char* name, std::vector<double> seconds)
{
    std::sort(seconds.begin(), seconds.end());
    std::printf("%-34s %7.3f / %7.3f / %7.3f\n", name, seconds.front(), seconds[seconds.size() / 2],
                seconds.back());
}

// A feed of gen_feed.py loaded as UTF-8, cut to its first `rows` data rows
// (0: all); nothing when it cannot be read.
inline std::optional<tabulon::Grid> LoadFeed(const char* path, int rows)
{
    tabulon::ImportOptions options;
    options.readAs = tabulon::ReadAs::Utf8;
    std::optional<tabulon::ImportResult> loaded =
        tabulon::ImportCsvFile(QString::fromLocal8Bit(path), options);
    if (!loaded) {
        return std::nullopt;
    }
    if (rows > 0) {
        loaded->table.SetRowCount(rows + 1);
    }
    return std::move(loaded->table);
}

template <class Work> double Seconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return SecondsSince(start);
}

// A line of /proc/self/status in KiB: "VmRSS:" (memory now), "VmHWM:" (its
// peak); -1 where there is none (not Linux).
inline long StatusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0) {
            return std::stol(line.substr(keyLength));
        }
    }
    return -1;
}

// The column of a feed of gen_feed.py whose header is `header` (with the
// number the load appended); ends the program when there is none.
inline int ColumnOf(const tabulon::Grid& table, const char* header)
{
    for (int c = 0; c < table.ColCount(); ++c) {
        if (table.Cells(c, 0).startsWith(QString::fromUtf8(header) + u" (")) {
            return c;
        }
    }
    std::fprintf(stderr, "no column %s: not a feed of gen_feed.py\n", header);
    std::exit(2);
}

// The roles of a feed of gen_feed.py's columns in its export: the product
// name, the category, the image and the price column, the EAN, and `sku`
// (a column's header) as the article number; none for the others.
inline std::vector<tabulon::Role> FeedRoles(const tabulon::Grid& table, const char* sku)
{
    using tabulon::Role;
    std::vector<Role> roles(static_cast<std::size_t>(table.ColCount()), Role::None);
    const auto give = [&](const char* header, Role role) {
        roles[static_cast<std::size_t>(ColumnOf(table, header))] = role;
    };
    give("product_name", Role::Name);
    give("merchant_category", Role::Categories);
    give("merchant_image_url", Role::Images);
    give("search_price", Role::RegularPrice);
    give("ean", Role::Gtin);
    give(sku, Role::Sku);
    return roles;
}

} // namespace bench
