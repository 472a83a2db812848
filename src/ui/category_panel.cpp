/*
 * Builds the column of collapsible panels. A panel's header button holds the open state, and
 * SetOpen brings the client area and the fixed height in line with it and then emits Opened. The
 * group listens to that signal to scroll the panel into view, and watches its scroll bar to adjust
 * its own width.
 */
#include "ui/category_panel.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tabulon {

namespace {

constexpr int kHeaderHeight = 24;
constexpr int kClosedHeight = 30;
constexpr int kColumnWidth = 224;

} // namespace

CategoryPanel::CategoryPanel(const QString& caption, int expandedHeight, QWidget* parent)
    : QWidget(parent), m_header(new QPushButton(caption, this)), m_client(new QWidget(this)),
      m_expandedHeight(expandedHeight)
{
    m_header->setCheckable(true);
    m_header->setFixedHeight(kHeaderHeight);
    m_header->setStyleSheet(
        QStringLiteral("text-align: left; padding-left: 6px; font-weight: bold;"));
    // Header and client together make up the expanded height: a panel of 200 pixels leaves 176 for
    // the client.
    m_client->setFixedHeight(expandedHeight - kHeaderHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_client);
    layout->addStretch(1);
    // `clicked` comes only from the user, not from setChecked, so SetOpen can set the button
    // without being called again.
    connect(m_header, &QPushButton::clicked, this, [this](bool checked) { SetOpen(checked); });
    SetOpen(false);
}

bool CategoryPanel::IsOpen() const noexcept
{
    return m_header->isChecked();
}

void CategoryPanel::SetOpen(bool open)
{
    m_header->setChecked(open);
    m_client->setVisible(open);
    setFixedHeight(open ? m_expandedHeight : kClosedHeight);
    if (open) {
        Q_EMIT Opened(this);
    }
}

CategoryPanelGroup::CategoryPanelGroup(QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea(this))
{
    setFixedWidth(kColumnWidth);
    auto* content = new QWidget;
    m_panels = new QVBoxLayout(content);
    m_panels->setContentsMargins(0, 0, 0, 0);
    m_panels->setSpacing(0);
    // The stretch stays the last item and takes the spare height, which keeps the panels at the
    // top.
    m_panels->addStretch(1);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column scrolls to the control that gets the focus; it is no stop
    // of Tab itself.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->verticalScrollBar()->setTracking(true);
    // The column grows by the scroll bar while it shows, so that the bar
    // never covers a control of the panels.
    m_scroll->verticalScrollBar()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

bool CategoryPanelGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        // With a bar 16 pixels wide the column goes from 224 to 240, and back to 224 when the bar
        // hides.
        const int bar = event->type() == QEvent::Show ? m_scroll->verticalScrollBar()->width() : 0;
        setFixedWidth(kColumnWidth + bar);
    }
    return QWidget::eventFilter(watched, event);
}

CategoryPanel* CategoryPanelGroup::AddPanel(const QString& caption, int expandedHeight, bool open)
{
    auto* panel = new CategoryPanel(caption, expandedHeight);
    // Inserts before the closing stretch: the first panel goes to index 0, the second to index 1.
    m_panels->insertWidget(m_panels->count() - 1, panel);
    // Set before the signal is connected, so a panel that starts open does not scroll the column.
    panel->SetOpen(open);
    connect(panel, &CategoryPanel::Opened, this,
            [this](CategoryPanel* opened) { m_scroll->ensureWidgetVisible(opened, 0, 0); });
    return panel;
}

} // namespace tabulon
