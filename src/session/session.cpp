#include "session/session.h"

#include "shop/importer.h"

namespace tabulon {

bool ChooseRoles(Session& session, Table table, const std::vector<Role>& chosen,
                 const FieldTexts& fields)
{
    // A column that gives up its role may let another column take it by its
    // header, which the dialog did not show: so again, until every column
    // has the role chosen.
    bool changed = false;
    const int columns = session.TableOf(table).ColCount();
    for (int pass = 0; pass <= columns; ++pass) {
        const std::vector<Role> now = session.Roles(table).roles;
        bool same = true;
        for (int c = 0; c < columns && c < static_cast<int>(chosen.size()); ++c) {
            const Role role = chosen[static_cast<std::size_t>(c)];
            if (now[static_cast<std::size_t>(c)] != role) {
                session.steps.CommandDone(CommandOf(CommandId::SetRole), fields,
                                          {QString::number(c), RoleOptionValue(role)});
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
