#pragma once

#include "models/enums.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace markora {

// Draws GD&T characteristic symbols as vector strokes at any size: the inspection table, the
// properties panel, the reference cards and the PDF report all use the same drawing.
class GdtSymbolPainter final
{
public:
    GdtSymbolPainter() = delete;

    // The symbol fills `rect`; coordinates scale with its width and height separately.
    static void paint(QPainter &painter, GdtSymbol symbol, const QRectF &rect, const QColor &color);
    // Stroke width for a symbol drawn `width` wide: 0.085 of it, kept within 1.5 and 4.0.
    static qreal strokeWidth(qreal width);
};

} // namespace markora
