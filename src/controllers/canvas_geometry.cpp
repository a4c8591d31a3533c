/*
 * Converts between the fixed 1200 x 900 canvas, normalised fractions of it, and the view's quarter
 * turns. Every function is static and keeps no state. fitRect places a page image on the canvas,
 * normalize and toCanvas move between the two coordinate systems, and wrapTurns feeds turnedSize
 * and turnTransform so that any turn count works.
 */
#include "controllers/canvas_geometry.h"

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

double clamp01(double v)
{
    // A NaN coordinate would otherwise travel on into stored positions.
    if (std::isnan(v))
        return 0.0;
    // Values outside 0…1 are pinned to the nearest edge: 1.3 becomes 1 and −0.2 becomes 0.
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

QRectF CanvasGeometry::fitRect(const QSizeF &imageSize)
{
    if (imageSize.width() <= 0.0 || imageSize.height() <= 0.0)
        return {};
    // The smaller ratio makes the image fit both ways. A 1000 x 500 image gets s = min(1.2, 1.8) =
    // 1.2, giving 1200 x 600 placed at (0, 150).
    const double s = std::min(canvasWidth / imageSize.width(), canvasHeight / imageSize.height());
    const double w = imageSize.width() * s;
    const double h = imageSize.height() * s;
    return {(canvasWidth - w) / 2.0, (canvasHeight - h) / 2.0, w, h};
}

QPointF CanvasGeometry::normalize(const QPointF &canvasPoint)
{
    return {clamp01(canvasPoint.x() / canvasWidth), clamp01(canvasPoint.y() / canvasHeight)};
}

QPointF CanvasGeometry::toCanvas(const QPointF &normalized)
{
    return {normalized.x() * canvasWidth, normalized.y() * canvasHeight};
}

QRectF CanvasGeometry::normalizeRect(const QRectF &canvasRect)
{
    return {canvasRect.x() / canvasWidth, canvasRect.y() / canvasHeight,
        canvasRect.width() / canvasWidth, canvasRect.height() / canvasHeight};
}

int CanvasGeometry::wrapTurns(int quarterTurns)
{
    // C++ % keeps the sign of the dividend, so −1 % 4 is −1. Adding 4 and taking % 4 again gives
    // 3, and 5 gives 1.
    return ((quarterTurns % 4) + 4) % 4;
}

QSizeF CanvasGeometry::turnedSize(int quarterTurns)
{
    return wrapTurns(quarterTurns) % 2 == 0 ? size() : QSizeF(canvasHeight, canvasWidth);
}

QTransform CanvasGeometry::turnTransform(int quarterTurns)
{
    // Exact matrices rather than rotate(), so that no sine rounding creeps into positions.
    switch (wrapTurns(quarterTurns)) {
    case 1:
        // One clockwise turn sends (x, y) to (900 − y, x), so the top-left corner lands at (900,
        // 0) on the 900 x 1200 canvas.
        return {0.0, 1.0, -1.0, 0.0, canvasHeight, 0.0};
    case 2:
        return {-1.0, 0.0, 0.0, -1.0, canvasWidth, canvasHeight};
    case 3:
        return {0.0, -1.0, 1.0, 0.0, 0.0, canvasWidth};
    default:
        return {};
    }
}

} // namespace markora
