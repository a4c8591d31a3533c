#pragma once

#include "models/balloon.h"

#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

namespace markora {

// Where the parts of a balloon lie on the 1200 x 900 canvas, shared by the painter and the
// overlay's hit test so that what is hit is what is drawn.
class BalloonGeometry final
{
public:
    static constexpr double baseRadius = 20.0;
    static constexpr double dashLength = 8.0;
    static constexpr double gapLength = 4.0;
    // Hit radii: the scaled radius, never below the floor, so small balloons stay easy to hit;
    // the selected balloon is easier to grab again.
    static constexpr double hitRadius = 28.0;
    static constexpr double minHitRadius = 26.0;
    static constexpr double selectedHitRadius = 38.0;
    static constexpr double minSelectedHitRadius = 34.0;
    static constexpr double regionHitMargin = 4.0;
    static constexpr double selectedRegionHitMargin = 8.0;

    // The shape radius, 20 · scale.
    static double radius(const Balloon &balloon) { return baseRadius * balloon.scale; }
    // (normalizedX · 1200, normalizedY · 900): the balloon's centre, or its box's top-left
    // corner when it has a box.
    static QPointF anchor(const Balloon &balloon);
    static bool hasRegion(const Balloon &balloon);
    // A balloon with a box is drawn with its box and leader only while leader lines are on.
    static bool drawsAsRegion(const Balloon &balloon, bool leaderLines);
    // The box in canvas units, unrotated.
    static QRectF regionRect(const Balloon &balloon);
    // Where the callout is drawn and hit: the bubble of a region balloon (the leader offset is
    // in canvas units, not scaled), else the anchor.
    static QPointF bubbleCentre(const Balloon &balloon, bool leaderLines);

    // The corners top-left, top-right, bottom-left, bottom-right, turned about the centre.
    static std::array<QPointF, 4> rotatedCorners(const QRectF &rect, double degrees);
    // The corner nearest to point; on a tie the earlier corner of the order above.
    static QPointF nearestCorner(const std::array<QPointF, 4> &corners, const QPointF &point);

    // The drawn pieces of a dashed line: 8 units on, 4 off, starting with a dash, the last
    // piece cut at the end point.
    static QList<QLineF> dashes(const QPointF &from, const QPointF &to);
    // A dashed rectangle: top (left to right), right (downwards), bottom (right to left), left
    // (upwards), each side dashed on its own.
    static QList<QLineF> dashedRect(const QRectF &rect);

    // The dashes as filled quadrilaterals of the given width with flat ends, in one path:
    // filling it gives the same pixels as stroking the dashes, for a fraction of the cost.
    static QPainterPath dashOutline(const QList<QLineF> &dashes, double width);

    // The balloons drawn on a page: that page's, visible, in list order.
    static QList<Balloon> visibleBalloons(const QList<Balloon> &balloons, int page);
    // The balloon at a canvas point: the selected one first, then the topmost; the index into
    // visible.
    static std::optional<qsizetype> hitTest(const QList<Balloon> &visible, const QPointF &point,
        const QString &selectedId, bool leaderLines);
};

} // namespace markora
