#pragma once

#include "models/enums.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace markora {

// How a balloon shape is named and pictured in the viewer's controls, so the tool bar, the
// layers panel, the bulk bar and the shape toasts agree with each other and with the canvas.
class BalloonShapeStyle final
{
public:
    // "Circle", "Square", "Triangle", "Hexagon".
    static QString displayName(BalloonShape shape);
    // A Material icon for places that take an icon by name (toasts): an outlined circle, a
    // rounded square, an outlined triangle and a hexagon.
    static QString iconName(BalloonShape shape);
    // The shape's outline as the canvas draws it, fitted into a rectangle.
    static void paintOutline(QPainter &painter, BalloonShape shape, const QRectF &rect,
        const QColor &color, double strokeWidth = 1.8);
};

} // namespace markora
