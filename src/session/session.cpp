#include "session/session.h"

#include "csv/header_numbers.h"
#include "shop/importer.h"

namespace tabulon {

bool ChooseRoles(Session& session, Table table, const ColumnRoles& chosen, const FieldTexts& fields)
{
    // A column that gives up its role may let another column take it by its
    // header, which the dialog did not show: so again, until every column
    // has the role chosen.
    bool changed = false;
    const Grid& grid = session.TableOf(table);
    const int columns = grid.ColCount();
    std::vector<bool> recorded(static_cast<std::size_t>(columns), false);
    for (int pass = 0; pass <= columns; ++pass) {
        const ColumnRoles now = session.Roles(table);
        bool same = true;
        for (int c = 0; c < columns && c < static_cast<int>(chosen.roles.size()); ++c) {
            const auto at = static_cast<std::size_t>(c);
            const Role role = chosen.roles[at];
            const QString name = role == Role::Attribute && at < chosen.attributes.size()
                                     ? chosen.attributes[at]
                                     : QString();
            // A column whose choice still loses (two attributes of one
            // name) is recorded once.
            if (!recorded[at] &&
                (now.roles[at] != role ||
                 (role == Role::Attribute && name.compare(now.attributes[at]) != 0))) {
                recorded[at] = true;
                // An attribute named as its header names it is saved without
                // its name, so that it follows the header.
                const bool ownName =
                    !name.isEmpty() && name != AttributeNameOfHeader(RecordedHeader(grid, c));
                session.steps.CommandDone(
                    CommandOf(CommandId::SetRole), fields,
                    {QString::number(c), RoleOptionValue(role, ownName ? name : QString())});
                same = false;
                changed = true;
            }
        }
        if (same) {
            break;
        }
    }
    return changed;
}

} // namespace tabulon
