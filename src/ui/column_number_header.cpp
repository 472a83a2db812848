/*
 * Paints each header section in two parts: a strip with the column's current number on top, and
 * the ordinary header below it, drawn by QHeaderView.
 */
#include "ui/column_number_header.h"

#include <QPainter>

namespace tabulon {

ColumnNumberHeader::ColumnNumberHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

void ColumnNumberHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QRect strip(rect.left(), rect.top(), rect.width(), kStripHeight);
    painter->save();
    painter->fillRect(strip, palette().color(QPalette::AlternateBase));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(strip.bottomLeft(), strip.bottomRight());
    painter->drawLine(strip.topRight(), strip.bottomRight());
    QFont small = font();
    small.setPixelSize(9);
    painter->setFont(small);
    painter->setPen(palette().color(QPalette::WindowText));
    painter->drawText(
        strip, Qt::AlignCenter,
        model()->headerData(logicalIndex, Qt::Horizontal, ColumnNumberRole).toString());
    painter->restore();
    // The base class gets the rest of the section with the painter restored: of 40 pixels in
    // height, the lower 26.
    QHeaderView::paintSection(painter, rect.adjusted(0, kStripHeight, 0, 0), logicalIndex);
}

} // namespace tabulon
