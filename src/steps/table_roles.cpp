/*
 * Carries the effect of a command that ran over to the roles of the columns. The switch handles
 * deleting, filtering and choosing a role completely and returns; for the other commands it gives
 * a role to the column that was read, then the new columns are appended and given theirs. The
 * numbers must be those the command ran with.
 */
#include "steps/table_roles.h"

#include <optional>

namespace tabulon {

namespace {

// The column `text` names; -1 when it is no number (the command then
// failed and follows nothing).
int ColumnOf(const QString& text)
{
    bool ok = false;
    const int column = text.trimmed().toInt(&ok);
    return ok ? column : -1;
}

} // namespace

void FollowCommand(TableRoles& roles, const Command& command, const FieldTexts& fields,
                   const QStringList& values)
{
    GivenRoles& loaded = roles.loaded;
    // Columns count from 0, so the old count is also the number of the first appended column: with
    // 9 columns the new ones are 9 and 10.
    const int before = loaded.ColumnCount();
    switch (command.id) {
    case CommandId::DeleteColumns: {
        const auto [left, right] = ParseColumnRange(values.value(0));
        loaded.Deleted(left, right);
        return;
    }
    case CommandId::FilterRows:
    case CommandId::FilterByValue:
        // A copy of this moment: roles that later commands give the loaded data do not reach the
        // filtered table until the next filter.
        roles.filtered = loaded;
        return;
    case CommandId::SetRole:
        // A name that is no role changes neither table.
        if (const std::optional<Role> role = RoleOfName(values.value(1))) {
            const QString name = AttributeNameOfOption(values.value(1));
            loaded.ByUser(ColumnOf(values.value(0)), *role, name);
            roles.filtered.ByUser(ColumnOf(values.value(0)), *role, name);
        }
        return;
    case CommandId::ConvertCategories:
    case CommandId::MapCategories:
        loaded.ByCommand(ColumnOf(fields[FieldId::CategoryColumn]), Role::Categories);
        break;
    case CommandId::CleanImages:
    case CommandId::AddImageAddress:
        loaded.ByCommand(ColumnOf(fields[FieldId::ImageColumn]), Role::Images);
        break;
    case CommandId::CleanPrices:
    case CommandId::ConvertPrices:
        loaded.ByCommand(ColumnOf(fields[FieldId::PriceColumn]), Role::RegularPrice);
        break;
    default:
        break;
    }
    // Must come before the roles below, which go to columns that exist only from here on.
    loaded.Appended(AppendedColumns(command, values));
    // The two roles are given only when the command appended exactly two columns; with another
    // number `before + 1` need not be the parent column.
    if (command.id == CommandId::Variants && AppendedColumns(command, values) == 2) {
        loaded.ByCommand(before, Role::Type);
        loaded.ByCommand(before + 1, Role::Parent);
    } else if (command.id == CommandId::Tag) {
        loaded.ByCommand(ColumnOf(fields[FieldId::NameColumn]), Role::Name);
        loaded.ByCommand(before, Role::Tags);
    } else if (command.id == CommandId::AddShopLinks) {
        loaded.ByCommand(before, Role::Type);
        loaded.ByCommand(before + 1, Role::ButtonText);
    }
}

} // namespace tabulon
