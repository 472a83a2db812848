#pragma once

#include "shop/importer.h"

#include <QString>

#include <optional>
#include <vector>

namespace tabulon {

class Grid;

// The roles given to the columns of one table since its load: by the user
// (the roles dialog, --rolle) and by the commands that ran on it ("Clean
// Bildspalte" gives its column "Images"). A role stays with its column when
// columns are deleted or appended; a deleted column takes its role with it.
// A field's number gives no role by itself: only a command that read it.
class GivenRoles {
public:
    GivenRoles() = default;
    explicit GivenRoles(int columns);

    [[nodiscard]] int ColumnCount() const noexcept { return static_cast<int>(m_columns.size()); }

    // `count` columns were appended at the end.
    void Appended(int count);
    // The columns `left` to `right` were deleted, as the table deletes them:
    // it keeps its last column.
    void Deleted(int left, int right);
    // A command gave `column` `role`; the column that had it from an earlier
    // command loses it.
    void ByCommand(int column, Role role);
    // The user gave `column` `role` (None: no role at all); the column the
    // user had given it before loses it. An attribute takes `attributeName`
    // (empty: its header's) and no other column's role.
    void ByUser(int column, Role role, const QString& attributeName = {});

    // What the user chose for `column`, if anything.
    [[nodiscard]] std::optional<Role> UserRole(int column) const;
    // The name the user gave the attribute `column` is; empty: none.
    [[nodiscard]] QString UserAttributeName(int column) const;
    // The role the last command that gave one gave `column`; None when no
    // command gave one. No two columns have one role from commands.
    [[nodiscard]] Role CommandRole(int column) const;

    friend bool operator==(const GivenRoles&, const GivenRoles&) = default;

private:
    struct Given {
        std::optional<Role> user;
        QString attributeName; // of an attribute the user chose
        Role command = Role::None;
        friend bool operator==(const Given&, const Given&) = default;
    };
    std::vector<Given> m_columns;
};

// A column that would have had `role` but another column, `winner`, has it.
struct LostRole {
    int column = -1;
    Role role = Role::None;
    int winner = -1;
    friend bool operator==(const LostRole&, const LostRole&) = default;
};

// The role of each column and the columns that lost theirs.
struct ColumnRoles {
    std::vector<Role> roles;
    std::vector<LostRole> lost;
    // Of each column with the role Attribute the attribute's name; empty
    // for the others.
    std::vector<QString> attributes{};
};

// The role of each column of `table`, first claim wins: what the user
// chose, then what the commands gave, then what the
// header names (RoleOfHeaderRanked, the lower rank first, then the left
// column). A column has one role and a role one column; only attributes
// are many, one column for each name (the user's, or AttributeNameOfHeader
// of the column's header), compared without regard to case. A column left
// without a role that another column took is listed in `lost`.
[[nodiscard]] ColumnRoles FindRoles(const Grid& table, const GivenRoles& given);

} // namespace tabulon
