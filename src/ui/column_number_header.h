#pragma once

#include <QHeaderView>

namespace tabulon {

// The header of a grid: above each header text, in a narrow strip like a
// spreadsheet's column letters, the number that the column fields read for
// that column now. The header texts keep the number the load gave them,
// which deleting columns does not change; the strip always counts from 0.
class ColumnNumberHeader final : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 14;
    // What the strip shows, from the model's ColumnNumberRole.
    static constexpr int ColumnNumberRole = Qt::UserRole + 1;

    explicit ColumnNumberHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

} // namespace tabulon
