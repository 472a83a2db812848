/*
 * Draws a grid as a table and keeps Qt's current cell and selection in step with the view's own
 * state. User moves pass through selectionCommand, which notes whether Shift is held, to
 * currentChanged, which writes them into the state. In the other direction ShowGridState pushes
 * widths, current cell and selection from the state into Qt. While the model changes,
 * m_modelChanging cuts the first path, so that Qt's own moves of the current cell do not overwrite
 * the state. State rows count the header as 0, model rows do not, hence the steps of 1 between
 * them.
 */
#include "ui/grid_view.h"

#include "model/grid.h"
#include "ui/column_number_header.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>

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
        // With the text taken out, the style draws just the background, the selection and the
        // focus; the text follows below. In a cell 40 pixels wide starting at x = 100, it begins
        // at 102 and is cut off at 140.
        item.text.clear();
        const QWidget* widget = item.widget;
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        // Save and restore keep the clip, font and pen of this cell from reaching the next one
        // drawn.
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

GridView::GridView(const Grid& grid, QWidget* parent) : QTableView(parent), m_model(&grid)
{
    setHorizontalHeader(new ColumnNumberHeader(this));
    setModel(&m_model);
    setItemDelegate(new CellDelegate(this));
    verticalHeader()->setObjectName(QStringLiteral("Zeilennummern"));
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(GridViewState::kRowHeight);
    verticalHeader()->setMinimumSectionSize(1);
    // Fixed stops dragging by the user; setColumnWidth in ShowGridState still takes effect.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    // Tab and Umschalt+Tab go on to the next control, as on Windows; the
    // cursor keys move inside the table.
    setTabKeyNavigation(false);
    // A minimum of 1 lets narrow widths from the state through, which the style's own minimum
    // could widen.
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setDefaultSectionSize(GridViewState::kDefaultColWidth);
    horizontalHeader()->setFixedHeight(GridViewState::kRowHeight +
                                       ColumnNumberHeader::kStripHeight);
    setWordWrap(false);
    // One rectangle at most, as the state holds its selection as a single GridRect.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    KeepSelectionColours();
    // Connected after setModel, so that the view and its headers have taken in the change before
    // ShowGridState sets widths and selection on the new columns.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &GridView::ShowGridState);
    connect(&m_model, &QAbstractItemModel::columnsInserted, this, &GridView::ShowGridState);
    connect(&m_model, &QAbstractItemModel::columnsRemoved, this, &GridView::ShowGridState);
    ShowGridState();
}

void GridView::ShowNew(GridViewState state, const std::function<void()>& make)
{
    m_modelChanging = true;
    const auto done = qScopeGuard([this] { m_modelChanging = false; });
    // The state is replaced inside the reset, after make(): modelReset then calls ShowGridState
    // with the new grid and the new state together. If make() throws, the old state stays and is
    // made to follow whatever the grid holds.
    m_model.ResetWith([&] {
        make();
        m_state = std::move(state);
    });
}

void GridView::ShowChanged(const Grid& changed, GridViewState state,
                           const std::function<void()>& make)
{
    m_modelChanging = true;
    const auto done = qScopeGuard([this] { m_modelChanging = false; });
    // A change of size reaches ShowGridState, which makes the state follow.
    m_state = std::move(state);
    // Replacing the state first matters, as the insert, remove and reset signals sent from here
    // already show it. A change that keeps the size sends none of these, so ShowGridState does not
    // run from here.
    m_model.TakeChanged(changed, make);
}

void GridView::KeepSelectionColours()
{
    // The marked cells keep the system's highlight without the focus too
    // (some styles make them white on light grey then, which nobody reads).
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    }
    setPalette(colours);
}

void GridView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange) {
        // This sends a PaletteChange, not another ApplicationPaletteChange, so the handler does
        // not call itself again.
        setPalette(QPalette()); // the system's colours anew
        KeepSelectionColours();
    }
}

void GridView::ShowGridState()
{
    m_state.Follow(m_model.Table());
    // The row numbers as wide as the last one needs.
    const QString widest = QString(QString::number(std::max(1, m_model.rowCount())).size(), u'0');
    // As many zeros as the row count has digits, plus 10 pixels: 1234 rows are measured as "0000".
    verticalHeader()->setFixedWidth(verticalHeader()->fontMetrics().horizontalAdvance(widest) + 10);
    for (int c = 0; c < m_model.columnCount(); ++c) {
        setColumnWidth(c, m_state.ColWidth(c));
    }
    // With the header row alone there is no cell to be current or marked.
    if (m_model.Table().RowCount() > 1) {
        const QModelIndex current = m_model.index(m_state.Row() - 1, m_state.Col());
        // Read before setCurrentIndex below, which can reach MoveCurrent through currentChanged.
        const GridRect marked = m_state.Selection();
        if (current != currentIndex()) {
            // Set only when the index differs: currentChanged clears the flag again, and without a
            // move it would stay set for the user's next one.
            m_extending = true; // the grid's anchor stays where it is
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        }
        selectionModel()->select(QItemSelection(m_model.index(marked.Top - 1, marked.Left),
                                                m_model.index(marked.Bottom - 1, marked.Right)),
                                 QItemSelectionModel::ClearAndSelect);
    }
}

void GridView::mousePressEvent(QMouseEvent* event)
{
    // A right click inside the marked cells keeps them marked, so that the
    // popup menu works on all of them; elsewhere it marks the cell under it.
    if (event->button() == Qt::RightButton) {
        const QModelIndex under = indexAt(event->position().toPoint());
        const GridRect marked = m_state.Selection();
        // Marked rows are grid rows: a selection with Top 3 starts at view row 2. Returning
        // without the base class leaves both Qt's selection and the state alone.
        if (under.isValid() && under.column() >= marked.Left && under.column() <= marked.Right &&
            under.row() + 1 >= marked.Top && under.row() + 1 <= marked.Bottom) {
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

QPoint GridView::CurrentCellCenter() const
{
    const QRect cell = visualRect(currentIndex());
    // Without a current cell the rectangle is invalid, and the menu opens at the viewport's top
    // left corner.
    return viewport()->mapToGlobal(cell.isValid() ? cell.center() : QPoint(0, 0));
}

void GridView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Menu ||
        (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        event->accept();
        Q_EMIT MenuRequested(CurrentCellCenter());
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    Q_EMIT MenuRequested(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                     : CurrentCellCenter());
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
            // Qt asks for the command before it moves the current cell, so currentChanged finds
            // the flag ready. It is mutable because this method is const.
            m_extending =
                (static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier) != 0;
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
        // The base class is left out while the left button is held, as it would widen the
        // selection. Off the cells, the current cell stays where it was.
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (current.isValid() && !m_modelChanging) {
        // With Shift noted, the state widens its selection; otherwise the move marks the new cell
        // alone.
        m_state.MoveCurrent(current.column(), current.row() + 1, m_extending);
    }
    // Cleared even when the move was not recorded, so that the flag holds for one move and a later
    // click does not widen the selection.
    m_extending = false;
}

} // namespace tabulon
