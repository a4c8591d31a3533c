#pragma once

#include "providers/viewer_state.h"

#include <QColor>
#include <QPointF>
#include <QRgb>

class QPainter;

namespace markora {

// The rubber band of a rectangle being dragged out, in the colour of the tool that drags it.
class RectPainter final
{
public:
    static constexpr QRgb scanColor = 0xFF9C27B0;
    static constexpr QRgb balloonColor = 0xFFFF9800;
    static constexpr QRgb selectColor = 0xFF2196F3;

    static QColor colorForTool(ToolMode tool);
    static void paint(
        QPainter &painter, const QPointF &start, const QPointF &end, const QColor &color);
};

} // namespace markora
