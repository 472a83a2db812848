/*
 * Shows a grid in Qt's table views, its first row as the header, and announces the changes its
 * owner makes. Views are told a remembered size, renewed along with the column stamps between the
 * begin and end calls of a change of size. Edits go out through setData to the owner's handler;
 * changes come in through TakeChanged, which compares stamps to narrow the announcement and falls
 * back on ResetWith.
 */
#include "ui/grid_table_model.h"

#include "model/grid.h"
#include "ui/column_number_header.h"

#include <QScopeGuard>

namespace tabulon {

namespace {

// A cell is drawn on one line, whatever breaks its text holds.
QString OneLine(QString text)
{
    for (QChar& ch : text) {
        if (ch == u'\r' || ch == u'\n') {
            ch = u' ';
        }
    }
    return text;
}

std::vector<std::uint64_t> StampsOf(const Grid& grid)
{
    std::vector<std::uint64_t> stamps(static_cast<std::size_t>(grid.ColCount()));
    for (int c = 0; c < grid.ColCount(); ++c) {
        stamps[static_cast<std::size_t>(c)] = grid.ColumnStamp(c);
    }
    return stamps;
}

} // namespace

// The header row is not counted: a grid of 5 rows and 3 columns shows as 4 rows by 3.
GridTableModel::GridTableModel(const Grid* grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_rows(grid->RowCount() - 1),
      m_cols(grid->ColCount()), m_stamps(StampsOf(*grid))
{
}

int GridTableModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, hence 0 for a valid parent. The size is the announced one, which can
    // differ from the grid's while a change runs.
    return parent.isValid() ? 0 : m_rows;
}

int GridTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        // Model row 0 is grid row 1. Breaks become spaces here only; EditRole gives the text as
        // the grid holds it.
        return OneLine(m_grid->Cells(index.column(), index.row() + 1));
    case Qt::EditRole:
        return m_grid->Cells(index.column(), index.row() + 1);
    default:
        return {};
    }
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() ||
        !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return false;
    }
    const QString text = value.toString();
    // Compared with the stored text, not the one-line display. This comes before the handler
    // check, so unchanged text succeeds even without a handler.
    if (text == m_grid->Cells(index.column(), index.row() + 1)) {
        return true; // nothing changes
    }
    if (!m_edit) {
        return false;
    }
    // The owner makes the edit a change of its grid and announces it
    // (TakeChanged), as every change.
    m_edit(index.column(), index.row() + 1, text);
    return true;
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        // Each row by the number "Filter", "Prüfen" and the findings use:
        // the header row is 0, the first data row 1.
        if (section < 0 || section >= m_rows) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return QString::number(section + 1);
        }
        if (role == Qt::TextAlignmentRole) {
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        }
        return {};
    }
    if (section < 0 || section >= m_cols) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return OneLine(m_grid->Cells(section, 0));
    }
    if (role == ColumnNumberHeader::ColumnNumberRole) {
        return QString::number(section); // the number the column fields read now
    }
    return {};
}

void GridTableModel::ResetWith(const std::function<void()>& change)
{
    beginResetModel();
    // Set up before change() so that it runs even if that throws. Size and stamps must be renewed
    // before endResetModel, when the views read the model anew.
    const auto end = qScopeGuard([this] {
        // A failing change still ends the reset, with whatever the grid holds.
        m_rows = m_grid->RowCount() - 1;
        m_cols = m_grid->ColCount();
        m_stamps = StampsOf(*m_grid);
        endResetModel();
    });
    change();
}

void GridTableModel::TakeChanged(const Grid& changed, const std::function<void()>& make)
{
    // Taken before make() runs; nothing is read from `changed` after that.
    std::vector<std::uint64_t> stamps = StampsOf(changed);
    const int cols = changed.ColCount();
    if (changed.RowCount() - 1 != m_rows) {
        ResetWith(make);
        return;
    }
    const auto same = [&](int oldColumn, int newColumn) {
        return m_stamps[static_cast<std::size_t>(oldColumn)] ==
               stamps[static_cast<std::size_t>(newColumn)];
    };
    if (cols < m_cols) {
        // One run of columns removed, the others as they were.
        const int removed = m_cols - cols;
        // The first differing stamp marks the start of the gap; the columns from there on must
        // match the old ones shifted by its width. Old stamps A B C D and new A D: removed is 2,
        // first stops at 1, old column 3 matches new column 1, so columns 1 to 2 go.
        int first = 0;
        while (first < cols && same(first, first)) {
            ++first;
        }
        for (int c = first; c < cols; ++c) {
            if (!same(c + removed, c)) {
                ResetWith(make);
                return;
            }
        }
        beginRemoveColumns({}, first, first + removed - 1);
        make();
        m_cols = cols;
        m_stamps = std::move(stamps);
        endRemoveColumns();
        return;
    }
    const int before = m_cols;
    // Worked out while m_stamps still holds the old stamps, which both branches below replace.
    std::vector<bool> changedColumns(static_cast<std::size_t>(before));
    for (int c = 0; c < before; ++c) {
        changedColumns[static_cast<std::size_t>(c)] = !same(c, c);
    }
    if (cols > before) {
        // Growth is announced at the end: 3 columns becoming 5 inserts 3 to 4. A column put in
        // further left shows up as changed columns instead.
        beginInsertColumns({}, before, cols - 1);
        make();
        m_cols = cols;
        m_stamps = std::move(stamps);
        endInsertColumns();
    } else {
        make();
        m_stamps = std::move(stamps);
    }
    // Each run of changed columns is one announcement.
    for (int c = 0; c < before; ++c) {
        if (!changedColumns[static_cast<std::size_t>(c)]) {
            continue;
        }
        const int first = c;
        while (c + 1 < before && changedColumns[static_cast<std::size_t>(c + 1)]) {
            ++c;
        }
        ColumnsChanged(first, c);
    }
}

void GridTableModel::ColumnsChanged(int first, int last)
{
    // Without data rows there is no valid index to announce, but the header texts may still have
    // changed.
    if (m_rows > 0) {
        Q_EMIT dataChanged(index(0, first), index(m_rows - 1, last),
                           {Qt::DisplayRole, Qt::EditRole});
    }
    Q_EMIT headerDataChanged(Qt::Horizontal, first, last);
}

} // namespace tabulon
