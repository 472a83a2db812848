#include "ui/roles_dialog.h"

#include "model/grid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kShownValues = 3;

enum ListColumn { kColumn, kRole, kHeader, kNote, kFirstValue };

QString RoleEntry(Role role)
{
    return role == Role::None ? u"keine"_s : WooCommerceHeader(role) + u" – "_s + RoleCaption(role);
}

} // namespace

RolesDialog::RolesDialog(const Grid& table, const ColumnRoles& roles, QWidget* parent)
    : QDialog(parent), m_table(table), m_roles(roles.roles)
{
    m_roles.resize(static_cast<std::size_t>(table.ColCount()), Role::None);
    setObjectName(u"RolesDialog"_s);
    setWindowTitle(u"Export für den WooCommerce-Importer"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        u"So liest der WooCommerce-Importer die Spalten, und nur so. Eine Rolle lässt sich in "
        "der Liste ändern; eine Spalte ohne Rolle behält ihre Nummer in der Überschrift, und "
        "der Importer übergeht sie."_s,
        this));
    m_list = new QTableWidget(table.ColCount(), kFirstValue + kShownValues, this);
    m_list->setObjectName(u"Rollen"_s);
    QStringList headers = {u"Spalte"_s, u"Rolle"_s, u"Überschrift im Export"_s, u"Hinweis"_s};
    for (int i = 1; i <= kShownValues; ++i) {
        headers += u"%1. Wert"_s.arg(i);
    }
    m_list->setHorizontalHeaderLabels(headers);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < table.ColCount(); ++c) {
        m_list->setItem(c, kColumn, new QTableWidgetItem(table.Cells(c, 0)));
        auto* choice = new QComboBox(m_list);
        choice->setAccessibleName(u"Rolle von %1"_s.arg(table.Cells(c, 0)));
        choice->addItem(RoleEntry(Role::None), static_cast<int>(Role::None));
        for (const Role role : KnownRoles()) {
            choice->addItem(RoleEntry(role), static_cast<int>(role));
        }
        m_list->setCellWidget(c, kRole, choice);
        connect(choice, &QComboBox::activated, this, [this, c, choice](int index) {
            SetRole(c, static_cast<Role>(choice->itemData(index).toInt()));
        });
        ShowColumn(c);
    }
    for (const LostRole& loss : roles.lost) {
        if (loss.column < table.ColCount() && loss.winner < table.ColCount()) {
            m_list->setItem(loss.column, kNote,
                            new QTableWidgetItem(u"\"%1\" hat Spalte %2 (%3)"_s.arg(
                                WooCommerceHeader(loss.role), QString::number(loss.winner),
                                table.Cells(loss.winner, 0))));
        }
    }
    m_list->resizeColumnsToContents();
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Exportieren"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Abbrechen"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(860, 480);
}

void RolesDialog::SetRole(int column, Role role)
{
    if (column < 0 || column >= static_cast<int>(m_roles.size())) {
        return;
    }
    if (role != Role::None) {
        for (std::size_t c = 0; c < m_roles.size(); ++c) {
            if (m_roles[c] == role && static_cast<int>(c) != column) {
                m_roles[c] = Role::None;
                ShowColumn(static_cast<int>(c));
            }
        }
    }
    m_roles[static_cast<std::size_t>(column)] = role;
    m_list->setItem(column, kNote, new QTableWidgetItem()); // the user decided
    ShowColumn(column);
}

void RolesDialog::ShowColumn(int column)
{
    const Role role = m_roles[static_cast<std::size_t>(column)];
    auto* choice = static_cast<QComboBox*>(m_list->cellWidget(column, kRole));
    {
        const QSignalBlocker quiet(choice);
        choice->setCurrentIndex(choice->findData(static_cast<int>(role)));
    }
    m_list->setItem(column, kHeader,
                    new QTableWidgetItem(WooCommerceColumnHeader(m_table, column, role)));
    for (int i = 0; i < kShownValues; ++i) {
        std::string written;
        AppendWooCommerceCell(role, m_table.CellUtf8(column, i + 1), written);
        m_list->setItem(column, kFirstValue + i,
                        new QTableWidgetItem(QString::fromStdString(written)));
    }
}

std::optional<std::vector<Role>> AskRoles(QWidget* parent, const Grid& table,
                                          const ColumnRoles& roles)
{
    RolesDialog dialog(table, roles, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Roles();
}

} // namespace tabulon
