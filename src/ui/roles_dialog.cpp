/*
 * Lets the user settle which role each table column has in an export and hands the choice back.
 * The dialog's own copies of the roles and attribute names are its state, and the list is redrawn
 * from them. A choice in the list goes to SetRole, which changes the state and calls ShowColumn;
 * that refreshes the column's widgets and sample values and, through ShowHeaders, the export
 * headers. The table is held by reference, so it must outlive the dialog.
 */
#include "ui/roles_dialog.h"

#include "csv/header_numbers.h"
#include "model/grid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace tabulon {

namespace {

constexpr int kShownValues = 3;
// A value wider than this is cut in the list (its text is whole in its tooltip).
constexpr int kMaxValueWidth = 240;

// The list's columns from left to right, in the order of the headings set in the constructor. The
// value columns are counted from kFirstValue, so it must stay last.
enum ListColumn { kColumn, kRole, kName, kHeader, kNote, kFirstValue };

QString RoleEntry(Role role)
{
    return RoleEntryText(role);
}

} // namespace

RolesDialog::RolesDialog(const Grid& table, const ColumnRoles& roles, QWidget* parent)
    : QDialog(parent), m_table(table), m_roles(roles.roles), m_attributes(roles.attributes)
{
    // The roles and names handed in may be shorter than the table. From here on both vectors have
    // one entry per column, which the indexing in the other methods relies on.
    m_roles.resize(static_cast<std::size_t>(table.ColCount()), Role::None);
    m_attributes.resize(m_roles.size());
    setObjectName(u"RolesDialog"_s);
    setWindowTitle(u"Export für den WooCommerce-Importer"_s);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        u"So liest der WooCommerce-Importer die Spalten, und nur so. Eine Rolle lässt sich in "
        "der Liste ändern; eine Spalte ohne Rolle behält ihre Nummer in der Überschrift, und "
        "der Importer übergeht sie."_s,
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_list = new QTableWidget(table.ColCount(), kFirstValue + kShownValues, this);
    m_list->setObjectName(u"Rollen"_s);
    QStringList headers = {u"Spalte"_s, u"Rolle"_s, u"Name des Attributs"_s,
                           u"Überschrift im Export"_s, u"Hinweis"_s};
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
        // The signal `activated` comes from the user's choice and not from setCurrentIndex, so
        // ShowColumn can set the box without ending up in SetRole again.
        connect(choice, &QComboBox::activated, this, [this, c, choice](int index) {
            SetRole(c, static_cast<Role>(choice->itemData(index).toInt()));
        });
        auto* name = new QLineEdit(m_list);
        name->setAccessibleName(u"Name des Attributs von %1"_s.arg(table.Cells(c, 0)));
        name->setPlaceholderText(AttributeNameOfHeader(RecordedHeader(table, c)));
        m_list->setCellWidget(c, kName, name);
        // ShowColumn is not called here: it would put the trimmed name back into the field at each
        // key, and a blank typed before a second word would vanish.
        connect(name, &QLineEdit::textEdited, this, [this, c](const QString& text) {
            m_attributes[static_cast<std::size_t>(c)] = text.trimmed();
            ShowHeaders(); // the attributes are numbered by their names
        });
        // Needs both widgets of this row in place. The headers it also writes for later rows need
        // none.
        ShowColumn(c);
    }
    // Runs after the rows are filled, and an entry that points past the table's last column is
    // skipped. The arg call with three texts fills its markers in one pass, so a "%1" inside a
    // cell's text stays as it is.
    for (const LostRole& loss : roles.lost) {
        if (loss.column < table.ColCount() && loss.winner < table.ColCount()) {
            m_list->setItem(loss.column, kNote,
                            new QTableWidgetItem(u"\"%1\" hat Spalte %2 (%3)"_s.arg(
                                WooCommerceHeader(loss.role), QString::number(loss.winner),
                                table.Cells(loss.winner, 0))));
        }
    }
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"Exportieren"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Abbrechen"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Comes last because it measures the filled list and the finished layout.
    FitToContent(parent);
}

// Gives the list its full size as a temporary minimum, resizes the dialog to the size hint that
// follows from it, and then drops the minimum again.
void RolesDialog::FitToContent(QWidget* parent)
{
    // Every column of the list as wide as its heading and its texts (a long
    // value cut at kMaxValueWidth), every row shown, up to the screen; what
    // does not fit there scrolls.
    m_list->resizeColumnsToContents();
    for (int k = kFirstValue; k < m_list->columnCount(); ++k) { // wider than their headings
        m_list->setColumnWidth(k, std::min(m_list->columnWidth(k), kMaxValueWidth));
    }
    const int frame = 2 * m_list->frameWidth();
    // Both scroll bars are counted in, so that one that appears does not cover cells.
    int width = frame + m_list->verticalScrollBar()->sizeHint().width();
    for (int k = 0; k < m_list->columnCount(); ++k) {
        width += m_list->columnWidth(k);
    }
    int height = frame + m_list->horizontalHeader()->sizeHint().height() +
                 m_list->horizontalScrollBar()->sizeHint().height();
    for (int r = 0; r < m_list->rowCount(); ++r) {
        height += m_list->rowHeight(r);
    }
    const QScreen* screen = parent != nullptr && parent->screen() != nullptr
                                ? parent->screen()
                                : QGuiApplication::primaryScreen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The list's room: the screen less the frame, the text and the buttons.
    m_list->setMinimumSize(0, 0);
    // What the layout needs around the list: the text, the buttons, margins and spacing.
    const QSize others = sizeHint() - m_list->sizeHint();
    const int frameMargin = 40; // the window's own frame and title
    // With a room of 1024 x 768 and 22 x 150 taken by the others, the list gets at most 962 x 538.
    m_list->setMinimumSize(std::min(width, room.width() - others.width() - frameMargin),
                           std::min(height, room.height() - others.height() - 2 * frameMargin));
    resize(sizeHint().boundedTo(room.size()));
    m_list->setMinimumSize(0, 0); // the user may make it smaller
}

void RolesDialog::SetRole(int column, Role role)
{
    if (column < 0 || column >= static_cast<int>(m_roles.size())) {
        return;
    }
    // The former holder loses the role before the new one gets it, and is redrawn so that its box
    // stops showing it. If column 2 has a role that is now chosen for column 5, column 2 falls
    // back to None.
    if (role != Role::None && role != Role::Attribute) {
        for (std::size_t c = 0; c < m_roles.size(); ++c) {
            if (m_roles[c] == role && static_cast<int>(c) != column) {
                m_roles[c] = Role::None;
                ShowColumn(static_cast<int>(c));
            }
        }
    }
    const auto at = static_cast<std::size_t>(column);
    m_roles[at] = role;
    // Only an empty name is filled in. A name typed earlier stays in m_attributes while the column
    // has another role, and returns when it becomes an attribute again.
    if (role == Role::Attribute && m_attributes[at].isEmpty()) {
        m_attributes[at] = AttributeNameOfHeader(RecordedHeader(m_table, column));
    }
    m_list->setItem(column, kNote, new QTableWidgetItem()); // the user decided
    ShowColumn(column); // and every column's header: attributes are numbered by name
}

void RolesDialog::ShowHeaders()
{
    // Worked out over all columns at once, since one changed role or name can renumber other
    // attributes.
    const std::vector<int> numbers = AttributeNumbers(m_roles, m_attributes);
    for (int c = 0; c < static_cast<int>(m_roles.size()); ++c) {
        const Role role = m_roles[static_cast<std::size_t>(c)];
        const QString header =
            role == Role::Attribute
                ? u"Attribute %1 value(s)"_s.arg(numbers[static_cast<std::size_t>(c)])
                : WooCommerceColumnHeader(m_table, c, role);
        // The first call creates the item; later calls reuse it and set only a text that has
        // changed.
        QTableWidgetItem* item = m_list->item(c, kHeader);
        if (item == nullptr) {
            m_list->setItem(c, kHeader, new QTableWidgetItem(header));
        } else if (item->text() != header) {
            item->setText(header);
        }
    }
}

ColumnRoles RolesDialog::Chosen() const
{
    ColumnRoles chosen{m_roles, {}, m_attributes};
    // m_attributes may still hold names of columns that are no longer attributes. They are cleared
    // in the answer only, so the dialog keeps them.
    for (std::size_t c = 0; c < m_roles.size(); ++c) {
        if (m_roles[c] != Role::Attribute) {
            chosen.attributes[c].clear();
        }
    }
    return chosen;
}

void RolesDialog::ShowColumn(int column)
{
    const Role role = m_roles[static_cast<std::size_t>(column)];
    auto* choice = static_cast<QComboBox*>(m_list->cellWidget(column, kRole));
    {
        // Setting the index here is a redraw and not a choice, so the box stays silent.
        const QSignalBlocker quiet(choice);
        choice->setCurrentIndex(choice->findData(static_cast<int>(role)));
    }
    auto* name = static_cast<QLineEdit*>(m_list->cellWidget(column, kName));
    const bool attribute = role == Role::Attribute;
    name->setEnabled(attribute);
    // An empty field shows the placeholder, the name taken from the header; the column's own name
    // remains in m_attributes.
    name->setText(attribute ? m_attributes[static_cast<std::size_t>(column)] : QString());
    ShowHeaders();
    // Row 0 is the header, so the samples come from rows 1 to 3. Their written form depends on the
    // role, which is why they are rebuilt here.
    for (int i = 0; i < kShownValues; ++i) {
        std::string written;
        AppendWooCommerceCell(role, m_table.CellUtf8(column, i + 1), written);
        auto* value = new QTableWidgetItem(QString::fromStdString(written));
        value->setToolTip(value->text());
        m_list->setItem(column, kFirstValue + i, value);
    }
}

std::optional<ColumnRoles> AskRoles(QWidget* parent, const Grid& table, const ColumnRoles& roles)
{
    RolesDialog dialog(table, roles, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Chosen();
}

} // namespace tabulon
