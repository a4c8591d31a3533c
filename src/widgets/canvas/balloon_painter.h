#pragma once

#include "main/app_export.h"

#include "controllers/canvas_geometry.h"
#include "models/balloon.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace markora {

class BalloonSpriteCache;

// Draws the balloons of the shown page in canvas units with the painter's transform: each
// balloon's shape and number, its selection marks, its leader line and, for a balloon that
// marks a region, the region. It keeps nothing between paints; a layer that repaints often
// hands it a sprite cache of its own.
class MARKORA_APP_EXPORT BalloonPainter final
{
public:
    static constexpr QRgb selectionColor = 0xFF0284C7;
    static constexpr QRgb multiSelectionColor = 0xFFFF9800;
    // Balloons at least this opaque are drawn directly; fainter ones fade as one piece
    // through a layer.
    static constexpr double opaqueThreshold = 0.999;

    struct Inputs
    {
        // The visible balloons of the page, in list order: later ones are drawn on top.
        QList<Balloon> balloons {};
        QString selectedId {};
        QStringList selectedIds {};
        QSizeF canvasSize = CanvasGeometry::size();
        bool showLeaderLines = true;
    };

    // With a sprite cache, balloons are copied from their sprites where possible; without one
    // every balloon is drawn directly (reports, tests).
    static void paint(
        QPainter &painter, const Inputs &inputs, BalloonSpriteCache *sprites = nullptr);

    // Everything a balloon's drawing touches, in canvas units: a layer that repaints only what
    // changed asks for the bounds before and after the change.
    static QRectF bounds(
        const Balloon &balloon, bool selected, bool multiSelected, bool leaderLines);

    // The outline of a balloon shape centred on a point.
    static QPainterPath shapePath(BalloonShape shape, const QPointF &centre, double radius);
};

} // namespace markora
