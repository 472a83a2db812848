// libFuzzer target over the files of "Kategorien zuordnen" that users hand
// in: a mapping (two columns "Lieferant" and "Shop") and the shop's list of
// its categories. The first byte picks the reader: 0 the mapping, 1 the
// shop's list as a CSV file, 2 as a text of one path a line. Checks, not
// just "no crash": a mapping read gives the same entries when written and
// read again, and maps a column of its own supplier paths to exactly its
// shop paths, leaving no category without an entry; a shop's list is
// sorted, each path once, with every path above one in it too.

#include "columns/category_mapping.h"
#include "model/error.h"
#include "model/grid.h"
#include "shop/category_mapping_file.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using namespace tabulon;
using namespace Qt::Literals::StringLiterals;

namespace {

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "mapping fuzzer: %s\n", what);
    std::abort();
}

void CheckMapping(const std::string& bytes)
{
    std::optional<CategoryMapping> mapping;
    try {
        mapping = ParseCategoryMapping(bytes, u"zuordnung.csv"_s);
    } catch (const Error&) {
        return;
    }
    const std::vector<CategoryMapping::Entry>& entries = mapping->Entries();
    const QByteArray written = CategoryMappingBytes(entries);
    const CategoryMapping again = ParseCategoryMapping(written.toStdString(), u"wieder.csv"_s);
    if (again.Entries().size() != entries.size()) {
        Fail("a mapping written and read again has other entries");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (again.Entries()[i].supplier != entries[i].supplier ||
            again.Entries()[i].shop != entries[i].shop) {
            Fail("a mapping written and read again has other entries");
        }
    }
    Grid table(1, static_cast<int>(entries.size()) + 1);
    table.SetCells(0, 0, u"Kategorie"_s);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        table.SetCells(0, static_cast<int>(i) + 1, entries[i].supplier);
    }
    UnmappedCategories unmapped;
    if (!MapCategories(table, 0, *mapping, &unmapped)) {
        Fail("a mapping without progress was cancelled");
    }
    if (!unmapped.keys.empty()) {
        Fail("a supplier path of the mapping has no entry");
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The shop's levels as written, byte for byte (a level may begin
        // with a byte-order mark, which QString::fromUtf8 would drop).
        const std::string shop = entries[i].shop.toStdString();
        const bool arrows = entries[i].supplier.contains(u'>');
        std::string expected;
        for (const std::string_view level : CategoryLevels(shop, '>')) {
            if (!expected.empty()) {
                expected += arrows ? " > " : "|";
            }
            expected += level;
        }
        if (table.CellUtf8(0, static_cast<int>(i) + 1) != expected) {
            Fail("a supplier path of the mapping does not become its shop path");
        }
    }
}

void CheckShopList(const std::string& bytes, const QString& name)
{
    QStringList paths;
    try {
        paths = ParseShopCategories(bytes, name);
    } catch (const Error&) {
        return;
    }
    const std::set<QString> known(paths.begin(), paths.end());
    if (known.size() != static_cast<std::size_t>(paths.size()) ||
        !std::is_sorted(paths.begin(), paths.end())) {
        Fail("the shop's list is not sorted with each path once");
    }
    for (const QString& path : paths) {
        const qsizetype last = path.lastIndexOf(u" > "_s);
        if (last > 0 && !known.contains(path.left(last))) {
            Fail("a path of the shop's list lacks the path above it");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        CheckMapping(bytes);
        break;
    case 1:
        CheckShopList(bytes, u"shop.csv"_s);
        break;
    default:
        CheckShopList(bytes, u"shop.txt"_s);
        break;
    }
    return 0;
}
