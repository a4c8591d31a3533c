/*
 * Paints a dragged rectangle as a faint fill, a dashed outline and four corner dots, in a colour
 * picked per tool.
 */
#include "widgets/canvas/rect_painter.h"

#include "controllers/balloon_geometry.h"

#include <QPainter>
#include <QRectF>

namespace markora {

QColor RectPainter::colorForTool(ToolMode tool)
{
    switch (tool) {
    case ToolMode::scanRegion:
        return QColor::fromRgba(scanColor);
    case ToolMode::addBalloon:
        return QColor::fromRgba(balloonColor);
    // Any tool other than scan region or add balloon gets the select colour.
    default:
        return QColor::fromRgba(selectColor);
    }
}

void RectPainter::paint(
    QPainter &painter, const QPointF &start, const QPointF &end, const QColor &color)
{
    // normalized() makes a drag up or to the left give the same rectangle as a drag down and to
    // the right.
    const QRectF rect = QRectF(start, end).normalized();
    // save and restore keep the antialiasing, pen and brush changes off the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    fill.setAlpha(31); // 12 %
    painter.fillRect(rect, fill);
    painter.fillPath(BalloonGeometry::dashOutline(BalloonGeometry::dashedRect(rect), 1.5), color);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF &corner :
        {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        painter.drawEllipse(corner, 3.0, 3.0);
    }
    painter.restore();
}

} // namespace markora
