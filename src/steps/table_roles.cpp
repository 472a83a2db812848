#include "steps/table_roles.h"

#include <optional>

namespace tabulon {

namespace {

// The column a field names; -1 when its text is no number (the command
// then failed and follows nothing).
int FieldColumn(const FieldTexts& fields, FieldId id)
{
    bool ok = false;
    const int column = fields[id].trimmed().toInt(&ok);
    return ok ? column : -1;
}

} // namespace

void FollowCommand(TableRoles& roles, const Command& command, const FieldTexts& fields,
                   const QStringList& values)
{
    GivenRoles& loaded = roles.loaded;
    const int before = loaded.ColumnCount();
    switch (command.id) {
    case CommandId::DeleteColumns: {
        const auto [left, right] = ParseColumnRange(values.value(0));
        loaded.Deleted(left, right);
        return;
    }
    case CommandId::FilterRows:
    case CommandId::FilterByValue:
        roles.filtered = loaded;
        return;
    case CommandId::SetRole: {
        bool ok = false;
        const int column = values.value(0).trimmed().toInt(&ok);
        if (const std::optional<Role> role = RoleOfName(values.value(1)); ok && role) {
            loaded.ByUser(column, *role);
            roles.filtered.ByUser(column, *role);
        }
        return;
    }
    case CommandId::ConvertCategories:
        loaded.ByCommand(FieldColumn(fields, FieldId::CategoryColumn), Role::Categories);
        break;
    case CommandId::CleanImages:
        loaded.ByCommand(FieldColumn(fields, FieldId::ImageColumn), Role::Images);
        break;
    case CommandId::CleanPrices:
        loaded.ByCommand(FieldColumn(fields, FieldId::PriceColumn), Role::RegularPrice);
        break;
    default:
        break;
    }
    loaded.Appended(command.appends);
    if (command.id == CommandId::Tag) {
        loaded.ByCommand(FieldColumn(fields, FieldId::NameColumn), Role::Name);
        loaded.ByCommand(before, Role::Tags);
    } else if (command.id == CommandId::AddShopLinks) {
        loaded.ByCommand(before, Role::Type);
        loaded.ByCommand(before + 1, Role::ButtonText);
    }
}

} // namespace tabulon
