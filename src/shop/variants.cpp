#include "shop/variants.h"

#include "csv/header_numbers.h"
#include "model/ascii_text.h"
#include "model/error.h"
#include "model/grid.h"
#include "model/parallel.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// One group of rows with one value in the group column, in the order of
// its rows.
struct Group {
    std::string_view value;
    std::span<const int> rows;
};

// A price cell as a number: "19.90", "19,90"; nothing for no price.
std::optional<double> PriceOf(std::string_view cell)
{
    std::string text(TrimmedSpaces(cell));
    if (text.find('.') == std::string::npos) {
        std::ranges::replace(text, ',', '.');
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The words the names of a group begin with alike ("Laufschuh Pro" of
// "Laufschuh Pro Rot 40" and "Laufschuh Pro Blau 41"), without a dash or a
// comma they end in; the first name where they share none.
std::string SharedName(const Grid& table, int column, const Group& group)
{
    const std::string_view first = table.CellUtf8(column, group.rows.front());
    std::size_t shared = first.size();
    for (const int row : group.rows) {
        const std::string_view name = table.CellUtf8(column, row);
        std::size_t same = 0;
        while (same < shared && same < name.size() && name[same] == first[same]) {
            ++same;
        }
        // Whole words only: up to where both have a word end.
        const bool wordEnds = (same == first.size() || first[same] == ' ') &&
                              (same == name.size() || name[same] == ' ');
        if (!wordEnds) {
            const std::size_t space = first.substr(0, same).rfind(' ');
            same = space == std::string_view::npos ? 0 : space;
        }
        shared = std::min(shared, same);
    }
    std::string_view name = first.substr(0, shared);
    while (!name.empty() && (name.back() == ' ' || name.back() == '-' || name.back() == ',' ||
                             name.back() == '/' || name.back() == '(')) {
        name.remove_suffix(1);
    }
    if (name.size() >= 3 && name.substr(name.size() - 3) == "\xE2\x80\x93") { // "–"
        name.remove_suffix(3);
        name = TrimmedSpaces(name);
    }
    return std::string(name.empty() ? first : name);
}

// Whether the column with `role` takes the group's first row's cell in a
// parent row: what the product is (its categories, texts, pictures, tags,
// status), not what one variation of it costs or holds.
bool TakenByParent(Role role)
{
    return role == Role::Categories || role == Role::Description ||
           role == Role::ShortDescription || role == Role::Images || role == Role::Tags ||
           role == Role::Published;
}

// Appends the values of attribute column `c` of the rows of `group`: each
// value once, in the order the rows give them, "|" between two.
void AppendGroupValues(const Grid& table, int c, const Group& group, std::string& out)
{
    const std::size_t begin = out.size();
    thread_local std::vector<std::string_view> seen;
    seen.clear();
    std::string_view before;
    for (const int r : group.rows) {
        const std::string_view cell = table.CellUtf8(c, r);
        if (cell == before) {
            continue; // the brand of every size: once
        }
        before = cell;
        ForEachAttributeValue(cell, [&](std::string_view value) {
            if (std::ranges::find(seen, value) == seen.end()) {
                seen.push_back(value);
                if (out.size() > begin) {
                    out.push_back('|');
                }
                out.append(value);
            }
        });
    }
}

} // namespace

QString VariantFormOptionValue(VariantForm form)
{
    return form == VariantForm::AsVariations ? u"als-varianten"_s : u"zusammenfassen"_s;
}

std::optional<VariantForm> VariantFormOfOptionValue(const QString& value)
{
    for (const VariantForm form : {VariantForm::AsVariations, VariantForm::Summarised}) {
        if (value.trimmed().compare(VariantFormOptionValue(form), Qt::CaseInsensitive) == 0) {
            return form;
        }
    }
    return std::nullopt;
}

int GroupColumnByHeader(const Grid& table)
{
    const QStringList names = {u"item_group_id"_s, u"parent_sku"_s, u"group_id"_s, u"Gruppe"_s,
                               u"Stammartikel"_s};
    for (const QString& name : names) {
        for (int c = 0; c < table.ColCount(); ++c) {
            if (RecordedHeader(table, c).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                return c;
            }
        }
    }
    return -1;
}

std::optional<VariantsMade> MakeVariants(Grid& table, const ColumnRoles& roles, int groupColumn,
                                         VariantForm form, const Progress& progress)
{
    const int columns = table.ColCount();
    const auto roleOf = [&roles](int column) {
        return column < static_cast<int>(roles.roles.size())
                   ? roles.roles[static_cast<std::size_t>(column)]
                   : Role::None;
    };
    const auto columnOf = [&roles](Role role) { return ColumnWithRole(roles.roles, role); };
    if (groupColumn < 0 || groupColumn >= columns) {
        throw Error(u"Varianten: keine Gruppenspalte. Die Spalte, deren Wert die Zeilen eines "
                    "Produkts zusammenhält, in \"Gruppenspalte\" eintragen (von selbst gefunden "
                    "werden item_group_id, parent_sku, group_id, Gruppe und Stammartikel)."_s);
    }
    const int sku = columnOf(Role::Sku);
    if (sku < 0) {
        throw Error(u"Varianten: keine Spalte hat die Rolle SKU (Artikelnummer); jedes Produkt "
                    "und jede Variante braucht eine eigene."_s);
    }
    const int type = columnOf(Role::Type);
    for (int r = 1; type >= 0 && r < table.RowCount(); ++r) {
        const std::string_view cell = table.CellUtf8(type, r);
        if (HasProductType(cell, "variation")) {
            throw Error(
                u"Varianten: die Tabelle hat schon Varianten (Zeile %1 ist eine)."_s.arg(r));
        }
        if (form == VariantForm::AsVariations && HasProductType(cell, "external")) {
            throw Error(u"Varianten: Zeile %1 ist ein externes Produkt, und WooCommerce führt "
                        "externe Produkte nicht als Varianten; \"zusammenfassen\" ist die Form "
                        "für sie."_s.arg(r));
        }
    }

    // The runs of rows with one group value, found on all cores: feeds list
    // a group's rows together, so a run is most often a whole group.
    struct Run {
        int first = 0;
        int end = 0;
        std::string_view value;
    };
    const int dataRows = table.RowCount() - 1;
    const int parts = std::max(1, std::min(CoreCount() * 4, dataRows / 4096));
    std::vector<std::vector<Run>> runsOfPart(static_cast<std::size_t>(parts));
    (void)ParallelFor(parts, [&](int part) {
        const int from = 1 + static_cast<int>(static_cast<qint64>(dataRows) * part / parts);
        const int to = 1 + static_cast<int>(static_cast<qint64>(dataRows) * (part + 1) / parts);
        std::vector<Run>& runs = runsOfPart[static_cast<std::size_t>(part)];
        for (int r = from; r < to; ++r) {
            const std::string_view value = TrimmedSpaces(table.CellUtf8(groupColumn, r));
            if (value.empty()) {
                continue;
            }
            if (!runs.empty() && runs.back().end == r && runs.back().value == value) {
                runs.back().end = r + 1;
            } else {
                runs.push_back({r, r + 1, value});
            }
        }
    });
    // The groups in the order of their first rows.
    std::vector<Group> groups;
    std::vector<int> sizes; // the rows of each group
    std::vector<int> groupOfRow(static_cast<std::size_t>(table.RowCount()), -1);
    std::unordered_map<std::string_view, int> byValue;
    std::vector<std::pair<const Run*, int>> groupOfRun;
    for (const std::vector<Run>& runs : runsOfPart) {
        for (const Run& run : runs) {
            int g = groupOfRun.empty() || groupOfRun.back().first->value != run.value
                        ? -1
                        : groupOfRun.back().second;
            if (g < 0) {
                const auto [at, added] =
                    byValue.try_emplace(run.value, static_cast<int>(groups.size()));
                if (added) {
                    groups.push_back({run.value, {}});
                    sizes.push_back(0);
                }
                g = at->second;
            }
            sizes[static_cast<std::size_t>(g)] += run.end - run.first;
            groupOfRun.emplace_back(&run, g);
        }
    }
    (void)ParallelFor(
        static_cast<int>(groupOfRun.size()),
        [&](int i) {
            const auto [run, g] = groupOfRun[static_cast<std::size_t>(i)];
            std::fill(groupOfRow.begin() + run->first, groupOfRow.begin() + run->end, g);
        },
        {}, 4096);
    // Each group's rows side by side in one array.
    std::vector<int> rowsOfGroups(static_cast<std::size_t>(table.RowCount()));
    {
        std::vector<int> next(groups.size());
        int at = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            next[g] = at;
            at += sizes[g];
        }
        for (int r = 1; r < table.RowCount(); ++r) {
            const int g = groupOfRow[static_cast<std::size_t>(r)];
            if (g >= 0) {
                rowsOfGroups[static_cast<std::size_t>(next[static_cast<std::size_t>(g)]++)] = r;
            }
        }
        for (std::size_t g = 0; g < groups.size(); ++g) {
            groups[g].rows = std::span<const int>(rowsOfGroups.data() + next[g] - sizes[g],
                                                  static_cast<std::size_t>(sizes[g]));
        }
    }

    VariantsMade made;
    // The groups of two rows or more, in the order of their first rows.
    std::vector<int> multiple;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].rows.size() >= 2) {
            multiple.push_back(static_cast<int>(g));
            ++made.products;
            made.variants += static_cast<int>(groups[g].rows.size());
        }
    }
    made.single = table.RowCount() - 1 - made.variants;

    const int regular = columnOf(Role::RegularPrice);
    const int sale = columnOf(Role::SalePrice);
    const int name = columnOf(Role::Name);
    // The names the rows of each group share.
    std::vector<std::string> sharedNames(groups.size());
    if (name >= 0) {
        (void)ParallelFor(static_cast<int>(multiple.size()), [&](int i) {
            const auto g = static_cast<std::size_t>(multiple[static_cast<std::size_t>(i)]);
            sharedNames[g] = SharedName(table, name, groups[g]);
        });
    }
    // The values of each attribute of each product, made on all cores
    // (an attribute's column alone would be the longest job): for each
    // attribute column and run of products their texts side by side.
    std::vector<int> productOfGroup(groups.size(), -1);
    for (std::size_t i = 0; i < multiple.size(); ++i) {
        productOfGroup[static_cast<std::size_t>(multiple[i])] = static_cast<int>(i);
    }
    std::vector<int> attributeIndex(static_cast<std::size_t>(columns), -1);
    std::vector<int> attributeColumns;
    for (int c = 0; c < columns; ++c) {
        if (roleOf(c) == Role::Attribute && c != sku && c != groupColumn && c != name) {
            attributeIndex[static_cast<std::size_t>(c)] = static_cast<int>(attributeColumns.size());
            attributeColumns.push_back(c);
        }
    }
    constexpr int kRun = 2048;
    const int runs = (static_cast<int>(multiple.size()) + kRun - 1) / kRun;
    struct Texts {
        std::string text;
        std::vector<std::size_t> ends;
    };
    std::vector<Texts> attributeTexts(attributeColumns.size() * static_cast<std::size_t>(runs));
    (void)ParallelFor(static_cast<int>(attributeTexts.size()), [&](int t) {
        const int c = attributeColumns[static_cast<std::size_t>(t / runs)];
        const int from = (t % runs) * kRun;
        const int to = std::min(from + kRun, static_cast<int>(multiple.size()));
        Texts& texts = attributeTexts[static_cast<std::size_t>(t)];
        for (int i = from; i < to; ++i) {
            AppendGroupValues(
                table, c, groups[static_cast<std::size_t>(multiple[static_cast<std::size_t>(i)])],
                texts.text);
            texts.ends.push_back(texts.text.size());
        }
    });
    const auto AttributeValuesOf = [&](int c, int g) {
        const int i = productOfGroup[static_cast<std::size_t>(g)];
        const Texts& texts = attributeTexts[static_cast<std::size_t>(
            attributeIndex[static_cast<std::size_t>(c)] * runs + i / kRun)];
        const auto j = static_cast<std::size_t>(i % kRun);
        const std::size_t start = j == 0 ? 0 : texts.ends[j - 1];
        return std::string_view(texts.text).substr(start, texts.ends[j] - start);
    };
    // A product's cell of column `c` with `role` (a parent row, a summary):
    // the group's value as SKU, the shared name, the attributes' values of
    // all its rows; nothing for the other columns.
    const auto productCell = [&](int c, Role role, const Group& group,
                                 int g) -> std::optional<std::string_view> {
        if (c == sku || c == groupColumn) {
            return group.value;
        }
        if (c == name) {
            return sharedNames[static_cast<std::size_t>(g)];
        }
        if (role == Role::Attribute) {
            return AttributeValuesOf(c, g);
        }
        return std::nullopt;
    };

    if (form == VariantForm::Summarised) {
        // One row for each group, in the place of its first row.
        std::vector<int> kept = {0};
        std::vector<int> groupOfKept = {-1};
        for (int r = 1; r < table.RowCount(); ++r) {
            const int g = groupOfRow[static_cast<std::size_t>(r)];
            if (g < 0 || groups[static_cast<std::size_t>(g)].rows.size() < 2) {
                kept.push_back(r);
                groupOfKept.push_back(-1);
            } else if (groups[static_cast<std::size_t>(g)].rows.front() == r) {
                kept.push_back(r);
                groupOfKept.push_back(g);
            }
        }
        // The cheapest row of each group gives the summary its prices.
        std::vector<int> cheapest(groups.size(), -1);
        (void)ParallelFor(static_cast<int>(multiple.size()), [&](int i) {
            const auto g = static_cast<std::size_t>(multiple[static_cast<std::size_t>(i)]);
            double lowest = std::numeric_limits<double>::infinity();
            for (const int r : groups[g].rows) {
                std::optional<double> price =
                    sale >= 0 ? PriceOf(table.CellUtf8(sale, r)) : std::nullopt;
                if (!price && regular >= 0) {
                    price = PriceOf(table.CellUtf8(regular, r));
                }
                if (price && *price < lowest) {
                    lowest = *price;
                    cheapest[g] = r;
                }
            }
        });
        Grid result(columns, static_cast<int>(kept.size()));
        const bool complete = ParallelFor(
            columns,
            [&](int c) {
                const Role role = roleOf(c);
                for (std::size_t i = 0; i < kept.size(); ++i) {
                    const int g = groupOfKept[i];
                    const auto at = static_cast<int>(i);
                    if (g < 0) {
                        result.SetCellUtf8(c, at, table.CellUtf8(c, kept[i]));
                        continue;
                    }
                    const Group& group = groups[static_cast<std::size_t>(g)];
                    if (const auto cell = productCell(c, role, group, g)) {
                        result.SetCellUtf8(c, at, *cell);
                    } else {
                        const int low = cheapest[static_cast<std::size_t>(g)];
                        const int from = (c == regular || c == sale) && low >= 0 ? low : kept[i];
                        result.SetCellUtf8(c, at, table.CellUtf8(c, from));
                    }
                }
            },
            progress);
        if (!complete) {
            return std::nullopt;
        }
        table = std::move(result);
        return made;
    }

    // The variable products stand first, before every row of the table:
    // WooCommerce makes a variation only when its product is there already.
    // The table's rows follow as they are (their text shared, not copied),
    // each row of a group as a variation.
    const int products = static_cast<int>(multiple.size());
    Grid result(columns + 2, 1 + products + dataRows);
    const int typeColumn = columns;
    const int parentColumn = columns + 1;
    bool complete = ParallelFor(
        columns + 2,
        [&](int c) {
            const Role role = c < columns ? roleOf(c) : Role::None;
            if (c == typeColumn || c == parentColumn) {
                result.SetCellUtf8(c, 0, c == typeColumn ? "Type" : "Parent");
            } else {
                result.SetCellUtf8(c, 0, table.CellUtf8(c, 0));
            }
            for (int i = 0; i < products; ++i) {
                const int g = multiple[static_cast<std::size_t>(i)];
                const Group& group = groups[static_cast<std::size_t>(g)];
                if (c == typeColumn) {
                    result.SetCellUtf8(c, 1 + i, "variable");
                } else if (c == parentColumn) {
                    continue;
                } else if (const auto cell = productCell(c, role, group, g)) {
                    result.SetCellUtf8(c, 1 + i, *cell);
                } else if (TakenByParent(role)) {
                    result.SetCellUtf8(c, 1 + i, table.CellUtf8(c, group.rows.front()));
                }
            }
        },
        PartOf(progress, 0, 3));
    complete =
        complete && result.CopyRowsFrom(table, 1, 1 + products, dataRows, PartOf(progress, 1, 3));
    complete = complete &&
               ParallelFor(
                   2,
                   [&](int k) {
                       const int c = k == 0 ? typeColumn : parentColumn;
                       for (int r = 1; r <= dataRows; ++r) {
                           const int g = groupOfRow[static_cast<std::size_t>(r)];
                           if (g < 0 || groups[static_cast<std::size_t>(g)].rows.size() < 2) {
                               continue;
                           }
                           result.SetCellUtf8(c, products + r,
                                              k == 0 ? std::string_view("variation")
                                                     : groups[static_cast<std::size_t>(g)].value);
                       }
                   },
                   PartOf(progress, 2, 3));
    if (!complete) {
        return std::nullopt;
    }
    table = std::move(result);
    return made;
}

} // namespace tabulon
