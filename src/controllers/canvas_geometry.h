#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

namespace markora {

// The fixed logical canvas every page is shown on: 1200 x 900 canvas units, origin top left.
// Stored positions are fractions of this canvas (not of the page image), so they do not
// depend on the window, the zoom or the page's own resolution.
class CanvasGeometry final
{
public:
    static constexpr double canvasWidth = 1200.0;
    static constexpr double canvasHeight = 900.0;

    static QSizeF size() { return {canvasWidth, canvasHeight}; }
    static QRectF rect() { return {0.0, 0.0, canvasWidth, canvasHeight}; }

    // Where a page image of the given pixel size lies on the canvas: scaled to fit with its
    // aspect kept, and centred. An empty size gives an empty rectangle.
    static QRectF fitRect(const QSizeF &imageSize);

    // Canvas units → normalised, each coordinate clamped to 0…1.
    static QPointF normalize(const QPointF &canvasPoint);
    static QPointF toCanvas(const QPointF &normalized);
    // A canvas rectangle as fractions of the canvas (not clamped).
    static QRectF normalizeRect(const QRectF &canvasRect);

    // 0…3, also for negative or larger counts.
    static int wrapTurns(int quarterTurns);
    // The canvas after the view turn: 900 x 1200 for an odd number of quarter turns.
    static QSizeF turnedSize(int quarterTurns);
    // Maps the unturned canvas onto the turned one (clockwise turns); its origin is the
    // top-left corner of the turned canvas.
    static QTransform turnTransform(int quarterTurns);
};

} // namespace markora
