/*
 * Settles which column of a table has which role. GivenRoles remembers by position what the user
 * and the commands chose, so it must hear of appended and deleted columns or its entries slip to
 * the wrong ones. FindRoles lets the user's choices, the commands' and the header names claim
 * roles in that order through one shared function. A claim that comes too late is noted and
 * reported if its column ends without a role.
 */
#include "shop/column_roles.h"

#include "csv/header_numbers.h"
#include "model/grid.h"

#include <algorithm>
#include <limits>
#include <tuple>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

// A feed in Google Shopping's own columns: "title", "link" and "image_link".
bool IsGoogleShoppingFeed(const Grid& table)
{
    int found = 0;
    for (const QString& name : {u"title"_s, u"link"_s, u"image_link"_s}) {
        for (int c = 0; c < table.ColCount(); ++c) {
            if (RecordedHeader(table, c).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                ++found;
                // Each name counts once, so two "title" columns cannot make up for a missing
                // "link".
                break;
            }
        }
    }
    return found == 3;
}

} // namespace

GivenRoles::GivenRoles(int columns) : m_columns(static_cast<std::size_t>(std::max(columns, 0))) {}

void GivenRoles::Appended(int count)
{
    m_columns.resize(m_columns.size() + static_cast<std::size_t>(std::max(count, 0)));
}

void GivenRoles::Deleted(int left, int right)
{
    // The ends may come in either order and are cut to the columns there are. With 4 columns,
    // deleting 2 to 9 removes columns 2 and 3. Deleting 0 to 3 removes three entries, and the last
    // column's entry moves to position 0, as the table keeps that column.
    const int from = std::max(std::min(left, right), 0);
    const int to = std::min(std::max(left, right), ColumnCount() - 1);
    const int count = std::min(to - from + 1, ColumnCount() - 1);
    if (count > 0) {
        m_columns.erase(m_columns.begin() + from, m_columns.begin() + from + count);
    }
}

void GivenRoles::ByCommand(int column, Role role)
{
    // None is ignored: a command can give a role but not take one away without giving it
    // elsewhere.
    if (column < 0 || column >= ColumnCount() || role == Role::None) {
        return;
    }
    for (Given& given : m_columns) {
        if (given.command == role) {
            given.command = Role::None;
        }
    }
    m_columns[static_cast<std::size_t>(column)].command = role;
}

void GivenRoles::ByUser(int column, Role role, const QString& attributeName)
{
    if (column < 0 || column >= ColumnCount()) {
        return;
    }
    // None and Attribute may stand at many columns, so they take nothing from others. Any other
    // role leaves its former column, whose choice is reset rather than set to None, so that
    // commands and the header may give that column a role again.
    if (role != Role::None && role != Role::Attribute) {
        for (Given& given : m_columns) {
            if (given.user == role) {
                given.user.reset();
            }
        }
    }
    Given& given = m_columns[static_cast<std::size_t>(column)];
    given.user = role;
    given.attributeName = role == Role::Attribute ? attributeName : QString();
}

QString GivenRoles::UserAttributeName(int column) const
{
    return column >= 0 && column < ColumnCount()
               ? m_columns[static_cast<std::size_t>(column)].attributeName
               : QString();
}

// No value means the user chose nothing; Role::None means the user wants no role here. FindRoles
// treats the two differently.
std::optional<Role> GivenRoles::UserRole(int column) const
{
    return column >= 0 && column < ColumnCount() ? m_columns[static_cast<std::size_t>(column)].user
                                                 : std::nullopt;
}

Role GivenRoles::CommandRole(int column) const
{
    return column >= 0 && column < ColumnCount()
               ? m_columns[static_cast<std::size_t>(column)].command
               : Role::None;
}

ColumnRoles FindRoles(const Grid& table, const GivenRoles& given)
{
    const int columns = table.ColCount();
    ColumnRoles found;
    found.roles.assign(static_cast<std::size_t>(columns), Role::None);
    found.attributes.assign(static_cast<std::size_t>(columns), QString());
    // A column the user left without a role claims nothing.
    std::vector<bool> decided(static_cast<std::size_t>(columns), false);
    std::vector<LostRole> lost;
    // Claims `role` for `column`. A decided column takes no further role. If the role is taken,
    // the loss is noted and the column stays undecided, so a later claim can still succeed.
    const auto give = [&](int column, Role role, const QString& attribute = {}) {
        const auto at = static_cast<std::size_t>(column);
        if (role == Role::None || decided[at]) {
            return;
        }
        const QString name = role != Role::Attribute ? QString()
                             : attribute.isEmpty()
                                 ? AttributeNameOfHeader(RecordedHeader(table, column))
                                 : attribute;
        for (int other = 0; other < columns; ++other) {
            const auto there = static_cast<std::size_t>(other);
            // Attributes clash only by name: "Farbe" and "farbe" are one attribute, "Farbe" and
            // "Material" are two.
            if (found.roles[there] == role &&
                (role != Role::Attribute ||
                 found.attributes[there].compare(name, Qt::CaseInsensitive) == 0)) {
                lost.push_back({column, role, other});
                return;
            }
        }
        found.roles[at] = role;
        found.attributes[at] = name;
        decided[at] = true;
    };

    for (int c = 0; c < columns; ++c) {
        if (const std::optional<Role> chosen = given.UserRole(c)) {
            give(c, *chosen, given.UserAttributeName(c));
            // Set even if the claim failed or the choice was None, so that neither a command nor
            // the header overrules the user.
            decided[static_cast<std::size_t>(c)] = true;
        }
    }

    for (int c = 0; c < columns; ++c) {
        give(c, given.CommandRole(c));
    }

    std::vector<std::tuple<int, int, Role>> byHeader; // rank, column, role
    for (int c = 0; c < columns; ++c) {
        const HeaderRole named = RoleOfHeaderRanked(RecordedHeader(table, c));
        if (named.role != Role::None) {
            byHeader.emplace_back(named.rank, c, named.role);
        }
    }
    // In a Google Shopping feed "id" is the merchant's own item number: its
    // SKU. Elsewhere an "ID" is the shop's own number and gets no role.
    if (IsGoogleShoppingFeed(table)) {
        for (int c = 0; c < columns; ++c) {
            if (RecordedHeader(table, c).trimmed().compare(u"id"_s, Qt::CaseInsensitive) == 0) {
                // The largest rank sorts this claim last, so a column whose header names the SKU
                // with a smaller rank gets the role first.
                byHeader.emplace_back(std::numeric_limits<int>::max(), c, Role::Sku);
                break;
            }
        }
    }
    // Tuples compare by rank first, then column: rank 1 in column 5 claims before rank 2 in column
    // 0.
    std::ranges::sort(byHeader);
    for (const auto& [rank, c, role] : byHeader) {
        give(c, role);
    }

    // A column that found a role after all lost nothing; of a column that
    // lost several claims the first is told.
    for (const LostRole& loss : lost) {
        // `lost` is in the order of the claims, so the first loss kept for a column comes from its
        // strongest claim.
        if (found.roles[static_cast<std::size_t>(loss.column)] == Role::None &&
            std::ranges::find(found.lost, loss.column, &LostRole::column) == found.lost.end()) {
            found.lost.push_back(loss);
        }
    }
    std::ranges::sort(found.lost, {}, &LostRole::column);
    return found;
}

} // namespace tabulon
