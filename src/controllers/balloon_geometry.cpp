/*
 * Works out where balloons sit and how they draw on the canvas, and which one a point hits.
 * Positions and region sizes are stored normalised and scaled by CanvasGeometry's canvas size.
 * With leader lines on, a balloon with a region draws that rectangle from its anchor and its
 * bubble at the leader-end offset. Dashed outlines split each edge into dash segments, which are
 * then turned into filled quads. Hit testing tries the selected balloon first, then the rest from
 * the end of the list.
 */
#include "controllers/balloon_geometry.h"

#include "controllers/canvas_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace markora {

QPointF BalloonGeometry::anchor(const Balloon &balloon)
{
    return {balloon.normalizedX * CanvasGeometry::canvasWidth,
        balloon.normalizedY * CanvasGeometry::canvasHeight};
}

bool BalloonGeometry::hasRegion(const Balloon &balloon)
{
    return balloon.rectWidth.has_value() && balloon.rectHeight.has_value();
}

bool BalloonGeometry::drawsAsRegion(const Balloon &balloon, bool leaderLines)
{
    return leaderLines && hasRegion(balloon);
}

QRectF BalloonGeometry::regionRect(const Balloon &balloon)
{
    // The anchor is the region's top-left corner, not its centre; a missing width or height counts
    // as 0.
    return {anchor(balloon),
        QSizeF(balloon.rectWidth.value_or(0.0) * CanvasGeometry::canvasWidth,
            balloon.rectHeight.value_or(0.0) * CanvasGeometry::canvasHeight)};
}

QPointF BalloonGeometry::bubbleCentre(const Balloon &balloon, bool leaderLines)
{
    const QPointF a = anchor(balloon);
    if (drawsAsRegion(balloon, leaderLines))
        return a + QPointF(balloon.leaderEndDx, balloon.leaderEndDy);
    return a;
}

std::array<QPointF, 4> BalloonGeometry::rotatedCorners(const QRectF &rect, double degrees)
{
    // The rotation is about the rectangle's centre; in Qt's y-down coordinates, positive degrees
    // turn clockwise on screen.
    const double theta = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const QPointF centre = rect.center();
    const auto turn = [&](const QPointF &p) {
        const double x = p.x() - centre.x();
        const double y = p.y() - centre.y();
        return QPointF(centre.x() + x * c - y * s, centre.y() + x * s + y * c);
    };
    // The corners come in the order top-left, top-right, bottom-left, bottom-right, not around the
    // outline.
    return {turn(rect.topLeft()), turn(rect.topRight()), turn(rect.bottomLeft()),
        turn(rect.bottomRight())};
}

QPointF BalloonGeometry::nearestCorner(const std::array<QPointF, 4> &corners, const QPointF &point)
{
    QPointF best = corners[0];
    double bestDistance = QLineF(point, best).length();
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const double d = QLineF(point, corners[i]).length();
        // Strictly nearer only: on equal distance the earlier corner keeps its place.
        if (d < bestDistance) {
            best = corners[i];
            bestDistance = d;
        }
    }
    return best;
}

QList<QLineF> BalloonGeometry::dashes(const QPointF &from, const QPointF &to)
{
    QList<QLineF> pieces;
    const QLineF line(from, to);
    const double length = line.length();
    // A zero-length line, or one with NaN or infinite ends, gives no pieces.
    if (!(length > 0.0) || !std::isfinite(length))
        return pieces;
    const QPointF unit = (to - from) / length;
    // A dash starts every dashLength + gapLength along the line; the last dash is cut at the end,
    // so a side shorter than one dash gives one piece of its own length.
    for (double at = 0.0; at < length; at += dashLength + gapLength) {
        const double end = std::min(at + dashLength, length);
        pieces.append(QLineF(from + unit * at, from + unit * end));
    }
    return pieces;
}

QList<QLineF> BalloonGeometry::dashedRect(const QRectF &rect)
{
    // The sides go around in turn, so every side's dashes start at a corner.
    QList<QLineF> pieces = dashes(rect.topLeft(), rect.topRight());
    pieces += dashes(rect.topRight(), rect.bottomRight());
    pieces += dashes(rect.bottomRight(), rect.bottomLeft());
    pieces += dashes(rect.bottomLeft(), rect.topLeft());
    return pieces;
}

QPainterPath BalloonGeometry::dashOutline(const QList<QLineF> &dashes, double width)
{
    QPainterPath path;
    // Dashes of two sides meet at a corner; winding keeps the overlap filled.
    path.setFillRule(Qt::WindingFill);
    for (const QLineF &dash : dashes) {
        const double length = dash.length();
        if (!(length > 0.0))
            continue;
        // n is a perpendicular of half the width, so each dash becomes a rectangle of the given
        // width centred on the dash.
        const QPointF n = QPointF(-dash.dy(), dash.dx()) * (width / 2.0 / length);
        path.addPolygon(QPolygonF {dash.p1() + n, dash.p2() + n, dash.p2() - n, dash.p1() - n});
        path.closeSubpath();
    }
    return path;
}

QList<Balloon> BalloonGeometry::visibleBalloons(const QList<Balloon> &balloons, int page)
{
    QList<Balloon> visible;
    visible.reserve(balloons.size());
    for (const Balloon &b : balloons) {
        if (b.pageIndex == page && b.isVisible)
            visible.append(b);
    }
    return visible;
}

std::optional<qsizetype> BalloonGeometry::hitTest(const QList<Balloon> &visible,
    const QPointF &point, const QString &selectedId, bool leaderLines)
{
    const auto distanceTo
        = [&](const Balloon &b) { return QLineF(point, bubbleCentre(b, leaderLines)).length(); };
    // Right and bottom edges are half-open, matching QRectF's right() and bottom().
    const auto inGrownRegion = [&](const Balloon &b, double margin) {
        if (!drawsAsRegion(b, leaderLines))
            return false;
        const QRectF r = regionRect(b);
        return point.x() >= r.left() - margin && point.x() < r.right() + margin
            && point.y() >= r.top() - margin && point.y() < r.bottom() + margin;
    };

    if (!selectedId.isEmpty()) {
        for (qsizetype i = 0; i < visible.size(); ++i) {
            const Balloon &b = visible.at(i);
            if (b.id != selectedId)
                continue;
            // The selected balloon is tried first with its own radius and margin. The radius
            // scales with the balloon but never drops below its minimum.
            const double reach = std::max(selectedHitRadius * b.scale, minSelectedHitRadius);
            if (distanceTo(b) <= reach || inGrownRegion(b, selectedRegionHitMargin))
                return i;
            // A miss on the selected balloon falls through to the normal pass, where it can still
            // be hit with the normal reach.
            break;
        }
    }
    // The search runs backwards, so where balloons overlap, the one later in the list wins.
    for (qsizetype i = visible.size() - 1; i >= 0; --i) {
        const Balloon &b = visible.at(i);
        const double reach = std::max(hitRadius * b.scale, minHitRadius);
        if (distanceTo(b) <= reach || inGrownRegion(b, regionHitMargin))
            return i;
    }
    return std::nullopt;
}

} // namespace markora
