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
    std::vector<int> rows;
};

// What a row of the new table is.
enum class Made : unsigned char { Header, Kept, Parent, Variation, Summary };

struct Row {
    Made made = Made::Kept;
    int source = 0; // the row of the table it comes from (a parent: the group's first)
    int group = -1;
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

void AppendGroupValues(std::string& out, std::string_view cell)
{
    ForEachAttributeValue(cell, [&out](std::string_view value) {
        // Already there: a whole value between "|" (or the ends).
        std::size_t from = 0;
        while (from <= out.size()) {
            const std::size_t bar = std::min(out.find('|', from), out.size());
            if (std::string_view(out).substr(from, bar - from) == value) {
                return;
            }
            from = bar + 1;
        }
        if (!out.empty()) {
            out.push_back('|');
        }
        out.append(value);
    });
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
    const auto columnOf = [&](Role role) {
        for (int c = 0; c < columns; ++c) {
            if (roleOf(c) == role) {
                return c;
            }
        }
        return -1;
    };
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
        const std::string_view cell = TrimmedSpaces(table.CellUtf8(type, r));
        if (EqualsNoCase(cell, "variation")) {
            throw Error(
                u"Varianten: die Tabelle hat schon Varianten (Zeile %1 ist eine)."_s.arg(r));
        }
        if (form == VariantForm::AsVariations && EqualsNoCase(cell, "external")) {
            throw Error(u"Varianten: Zeile %1 ist ein externes Produkt, und WooCommerce führt "
                        "externe Produkte nicht als Varianten; \"zusammenfassen\" ist die Form "
                        "für sie."_s.arg(r));
        }
    }

    // The groups in the order of their first rows.
    std::vector<Group> groups;
    std::vector<int> groupOfRow(static_cast<std::size_t>(table.RowCount()), -1);
    std::unordered_map<std::string_view, int> byValue;
    for (int r = 1; r < table.RowCount(); ++r) {
        const std::string_view value = TrimmedSpaces(table.CellUtf8(groupColumn, r));
        if (value.empty()) {
            continue;
        }
        const auto [at, added] = byValue.try_emplace(value, static_cast<int>(groups.size()));
        if (added) {
            groups.push_back({value, {}});
        }
        groups[static_cast<std::size_t>(at->second)].rows.push_back(r);
        groupOfRow[static_cast<std::size_t>(r)] = at->second;
    }

    VariantsMade made;
    std::vector<Row> rows = {{Made::Header, 0, -1}};
    rows.reserve(static_cast<std::size_t>(table.RowCount()) + groups.size());
    for (int r = 1; r < table.RowCount(); ++r) {
        const int g = groupOfRow[static_cast<std::size_t>(r)];
        const Group* group = g < 0 ? nullptr : &groups[static_cast<std::size_t>(g)];
        if (group == nullptr || group->rows.size() < 2) {
            rows.push_back({Made::Kept, r, -1});
            ++made.single;
            continue;
        }
        if (group->rows.front() != r) {
            continue; // with its group's first row
        }
        ++made.products;
        made.variants += static_cast<int>(group->rows.size());
        if (form == VariantForm::Summarised) {
            rows.push_back({Made::Summary, r, g});
            continue;
        }
        rows.push_back({Made::Parent, r, g});
        for (const int variant : group->rows) {
            rows.push_back({Made::Variation, variant, g});
        }
    }

    // The cheapest row of each group, for a summary's prices.
    const int regular = columnOf(Role::RegularPrice);
    const int sale = columnOf(Role::SalePrice);
    std::vector<int> cheapest(groups.size(), -1);
    if (form == VariantForm::Summarised) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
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
        }
    }
    const int name = columnOf(Role::Name);
    std::vector<std::string> sharedNames(groups.size());
    if (name >= 0) {
        for (std::size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].rows.size() >= 2) {
                sharedNames[g] = SharedName(table, name, groups[g]);
            }
        }
    }

    const int appended = form == VariantForm::AsVariations ? 2 : 0;
    Grid result(columns + appended, static_cast<int>(rows.size()));
    const bool complete = ParallelFor(
        columns + appended,
        [&](int c) {
            const Role role = c < columns ? roleOf(c) : Role::None;
            std::string values;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const Row& row = rows[i];
                const auto at = static_cast<int>(i);
                const Group* group =
                    row.group < 0 ? nullptr : &groups[static_cast<std::size_t>(row.group)];
                if (c >= columns) { // "Type", "Parent"
                    const bool typeColumn = c == columns;
                    std::string_view text;
                    if (row.made == Made::Header) {
                        text = typeColumn ? "Type" : "Parent";
                    } else if (row.made == Made::Parent) {
                        text = typeColumn ? "variable" : "";
                    } else if (row.made == Made::Variation) {
                        text = typeColumn ? std::string_view("variation") : group->value;
                    }
                    result.SetCellUtf8(c, at, text);
                    continue;
                }
                const std::string_view own = table.CellUtf8(c, row.source);
                if (row.made == Made::Header || row.made == Made::Kept ||
                    row.made == Made::Variation) {
                    result.SetCellUtf8(c, at, own);
                    continue;
                }
                if (c == sku || c == groupColumn) {
                    result.SetCellUtf8(c, at, group->value);
                } else if (role == Role::Attribute) {
                    values.clear();
                    for (const int r : group->rows) {
                        AppendGroupValues(values, table.CellUtf8(c, r));
                    }
                    result.SetCellUtf8(c, at, values);
                } else if (c == name) {
                    result.SetCellUtf8(c, at, sharedNames[static_cast<std::size_t>(row.group)]);
                } else if (row.made == Made::Summary) {
                    const int from = (c == regular || c == sale) &&
                                             cheapest[static_cast<std::size_t>(row.group)] >= 0
                                         ? cheapest[static_cast<std::size_t>(row.group)]
                                         : row.source;
                    result.SetCellUtf8(c, at, table.CellUtf8(c, from));
                } else if (TakenByParent(role)) {
                    result.SetCellUtf8(c, at, own);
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

} // namespace tabulon
