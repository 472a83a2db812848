#include "ui/grid_view.h"

#include "model/grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QMouseEvent>

namespace tabulon {

namespace {

// Draws a cell's text as the fitted widths expect it: 2 pixels in from the
// left, on one line, cut off at the cell's edge rather than shortened with
// an ellipsis.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString text = item.text;
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(item.font);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }
};

} // namespace

GridView::GridView(Grid& grid, QWidget* parent) : QTableView(parent), m_model(grid)
{
    setModel(&m_model);
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(Grid::kRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(Grid::kDefaultColWidth);
    horizontalHeader()->setFixedHeight(Grid::kRowHeight);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &GridView::ShowGridState);
    connect(&m_model, &QAbstractItemModel::columnsInserted, this, &GridView::ShowGridState);
    connect(&m_model, &QAbstractItemModel::columnsRemoved, this, &GridView::ShowGridState);
    ShowGridState();
}

void GridView::ShowGridState()
{
    const Grid& grid = m_model.grid();
    for (int c = 0; c < m_model.columnCount(); ++c) {
        setColumnWidth(c, grid.ColWidth(c));
    }
    if (grid.RowCount() > 1) {
        const QModelIndex current = m_model.index(grid.Row() - 1, grid.Col());
        if (current != currentIndex()) {
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        }
    }
}

QItemSelectionModel::SelectionFlags GridView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    if (event != nullptr) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return QItemSelectionModel::ClearAndSelect; // the mouse marks one cell, Shift or not
        case QEvent::KeyPress:
            m_extending = (static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier) != 0;
            break;
        default:
            break;
        }
    }
    return QTableView::selectionCommand(index, event);
}

void GridView::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging moves the current cell instead of widening the selection.
    if (event->buttons() & Qt::LeftButton) {
        const QModelIndex under = indexAt(event->position().toPoint());
        if (under.isValid() && under != currentIndex()) {
            selectionModel()->setCurrentIndex(under, QItemSelectionModel::ClearAndSelect);
        }
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid()) {
        m_model.grid().MoveCurrent(current.column(), current.row() + 1, m_extending);
    }
    m_extending = false;
}

} // namespace tabulon
