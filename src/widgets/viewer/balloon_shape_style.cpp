/*
 * Maps each balloon shape to the label and Material icon name that the viewer's controls use. It
 * also draws a shape's outline through BalloonPainter::shapePath, the same path the canvas uses,
 * scaled to fit a given rectangle.
 */
#include "widgets/viewer/balloon_shape_style.h"

#include "widgets/canvas/balloon_painter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace markora {

QString BalloonShapeStyle::displayName(BalloonShape shape)
{
    switch (shape) {
    case BalloonShape::circle:
        return u"Circle"_s;
    case BalloonShape::square:
        return u"Square"_s;
    case BalloonShape::triangle:
        return u"Triangle"_s;
    case BalloonShape::hexagon:
        return u"Hexagon"_s;
    }
    // Reached only for a value outside the four enumerators; callers then get an empty string.
    return {};
}

QString BalloonShapeStyle::iconName(BalloonShape shape)
{
    switch (shape) {
    case BalloonShape::circle:
        return u"radio_button_unchecked"_s;
    case BalloonShape::square:
        return u"crop_square"_s;
    case BalloonShape::triangle:
        return u"change_history"_s;
    case BalloonShape::hexagon:
        return u"hexagon"_s;
    }
    return {};
}

void BalloonShapeStyle::paintOutline(QPainter &painter, BalloonShape shape, const QRectF &rect,
    const QColor &color, double strokeWidth)
{
    // Half the stroke is taken off so the stroke stays inside the rectangle. For a 20×16 rect and
    // a stroke of 2, the radius is 16/2 − 1 = 7.
    const double radius = std::min(rect.width(), rect.height()) / 2.0 - strokeWidth / 2.0;
    QPointF centre = rect.center();
    // The triangle spans 1.5 radii in height; lower its centre so it sits in the middle.
    if (shape == BalloonShape::triangle)
        centre.ry() += radius / 4.0;
    // save/restore keeps the pen, brush and antialiasing from leaking into the caller's later
    // drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, strokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(BalloonPainter::shapePath(shape, centre, radius));
    painter.restore();
}

} // namespace markora
