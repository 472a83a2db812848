#pragma once

#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tabulon {

// One panel of the column on the left: a header of 24 pixels that opens and
// closes it, and a client area whose controls sit at fixed places. Closed,
// the panel is 30 pixels high; open, it has its expanded height.
class CategoryPanel final : public QWidget {
    Q_OBJECT
public:
    CategoryPanel(const QString& caption, int expandedHeight, QWidget* parent = nullptr);

    // The area below the header; controls are placed on it by position.
    [[nodiscard]] QWidget* Client() const noexcept { return m_client; }
    [[nodiscard]] QPushButton* Header() const noexcept { return m_header; }
    [[nodiscard]] bool IsOpen() const noexcept;
    void SetOpen(bool open);

Q_SIGNALS:
    void Opened(tabulon::CategoryPanel* panel);

private:
    QPushButton* m_header;
    QWidget* m_client;
    int m_expandedHeight;
};

// The column of panels, 224 pixels wide (and the scroll bar's width more
// while it shows); it scrolls when the panels are taller than it, and an
// opened panel is scrolled into view.
class CategoryPanelGroup final : public QWidget {
    Q_OBJECT
public:
    explicit CategoryPanelGroup(QWidget* parent = nullptr);

    CategoryPanel* AddPanel(const QString& caption, int expandedHeight, bool open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* m_scroll;
    QVBoxLayout* m_panels;
};

} // namespace tabulon
