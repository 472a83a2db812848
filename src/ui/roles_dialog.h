#pragma once

#include "shop/column_roles.h"
#include "shop/importer.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QTableWidget;

namespace tabulon {

class Grid;

// Before an export for WooCommerce: each column of the table with its role
// (a list to change it), its header in the export, its first three values
// as they will be written, and for a column that lost its role to another
// column which one has it; an attribute's name, which the user may change.
// A role chosen for one column is taken from the column that had it, but
// for an attribute, which many columns may be. "Exportieren" accepts,
// "Abbrechen" rejects.
class RolesDialog final : public QDialog {
    Q_OBJECT
public:
    RolesDialog(const Grid& table, const ColumnRoles& roles, QWidget* parent = nullptr);

    [[nodiscard]] const std::vector<Role>& Roles() const noexcept { return m_roles; }
    // The roles with the attributes' names, as the dialog answers them.
    [[nodiscard]] ColumnRoles Chosen() const;
    // Gives column `column` the role `role`, as choosing it in the list does.
    void SetRole(int column, Role role);

private:
    void ShowColumn(int column);
    // The header in the export of every column (attributes are numbered by
    // their names).
    void ShowHeaders();
    // Sizes the dialog to its list, up to the screen `parent` is on.
    void FitToContent(QWidget* parent);

    const Grid& m_table;
    std::vector<Role> m_roles;
    std::vector<QString> m_attributes; // the name of each attribute
    QTableWidget* m_list = nullptr;
};

// Answers the roles to export with (and the attributes' names), or nothing
// when the user cancelled.
using ConfirmRoles = std::function<std::optional<ColumnRoles>(QWidget* parent, const Grid& table,
                                                              const ColumnRoles& roles)>;
// The real dialog, modal.
[[nodiscard]] std::optional<ColumnRoles> AskRoles(QWidget* parent, const Grid& table,
                                                  const ColumnRoles& roles);

} // namespace tabulon
