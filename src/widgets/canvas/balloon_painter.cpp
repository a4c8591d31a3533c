#include "widgets/canvas/balloon_painter.h"

#include "controllers/balloon_geometry.h"
#include "widgets/app_fonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QSet>

#include <cmath>
#include <numbers>

namespace markora {

namespace {

constexpr double numberSize = 11.0;

QColor withOpacity(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlpha(int(std::lround(opacity * 255.0)));
    return c;
}

QPen strokePen(const QColor &color, double width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(color, width);
    pen.setCapStyle(cap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// What stays the same for every balloon of one paint.
struct PaintContext
{
    const BalloonPainter::Inputs &inputs;
    QSet<QString> multiSelected;
    QFont numberFont;
    QFontMetricsF numberMetrics;
    double baseline; // from the centre, for a font of numberSize

    explicit PaintContext(const BalloonPainter::Inputs &in)
        : inputs(in)
        , numberFont(AppFonts::inter(numberSize, QFont::Bold))
        , numberMetrics(numberFont)
    {
        for (const QString &id : in.selectedIds)
            multiSelected.insert(id);
        // A line height of 1.0: the line box is as tall as the font size, ascent and descent
        // shrunk in proportion, and that box is centred on the balloon.
        const double ascent = numberMetrics.ascent();
        const double descent = numberMetrics.descent();
        baseline = -numberSize / 2.0 + numberSize * ascent / (ascent + descent);
    }
};

void drawShape(QPainter &painter, BalloonShape shape, const QPointF &centre, double radius)
{
    if (shape == BalloonShape::circle)
        painter.drawEllipse(centre, radius, radius);
    else
        painter.drawPath(BalloonPainter::shapePath(shape, centre, radius));
}

void drawBubble(QPainter &painter, const PaintContext &context, const Balloon &balloon,
                const QPointF &centre, bool selected, bool multi, bool region)
{
    const double c = balloon.scale;
    const double r = BalloonGeometry::radius(balloon);
    if (multi) {
        painter.setPen(strokePen(withOpacity(BalloonPainter::multiSelectionColor, 0.5), 4.0 * c));
        painter.setBrush(Qt::NoBrush);
        drawShape(painter, balloon.shape, centre, r + 5.0);
    }
    const QRgb outline = selected ? BalloonPainter::selectionColor
                         : multi  ? BalloonPainter::multiSelectionColor
                                  : balloon.color;
    painter.setPen(strokePen(QColor::fromRgba(outline), (selected || multi ? 3.0 : 2.0) * c));
    painter.setBrush(withOpacity(0xFFFFFFFF, region ? 0.90 : 0.95));
    drawShape(painter, balloon.shape, centre, r);
    if (selected) {
        painter.setPen(strokePen(withOpacity(BalloonPainter::selectionColor, 0.3), 6.0 * c));
        painter.setBrush(Qt::NoBrush);
        drawShape(painter, balloon.shape, centre, r + 3.0);
    }

    const QString number = QString::number(balloon.number);
    const double width = context.numberMetrics.horizontalAdvance(number);
    const QTransform before = painter.worldTransform();
    painter.setWorldTransform(QTransform::fromScale(c, c)
                                  * QTransform::fromTranslate(centre.x(), centre.y()) * before);
    painter.setFont(context.numberFont);
    painter.setPen(QColor::fromRgba(balloon.color));
    painter.drawText(QPointF(-width / 2.0, context.baseline), number);
    painter.setWorldTransform(before);
}

void drawDot(QPainter &painter, const QPointF &at, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(at, radius, radius);
}

void drawBalloon(QPainter &painter, const PaintContext &context, const Balloon &balloon)
{
    const bool leaderLines = context.inputs.showLeaderLines;
    const bool selected = !context.inputs.selectedId.isEmpty()
                          && balloon.id == context.inputs.selectedId;
    const bool multi = context.multiSelected.contains(balloon.id);
    const double c = balloon.scale;
    const QColor color = QColor::fromRgba(balloon.color);

    if (!BalloonGeometry::drawsAsRegion(balloon, leaderLines)) {
        const QPointF p = BalloonGeometry::anchor(balloon);
        if (leaderLines) {
            const QPointF e = p + QPointF(balloon.leaderEndDx * c, balloon.leaderEndDy * c);
            painter.setPen(strokePen(color, 2.0 * c, Qt::RoundCap));
            painter.drawLine(p, e);
            drawDot(painter, e, 2.5 * c, color);
        }
        drawBubble(painter, context, balloon, p, selected, multi, false);
        return;
    }

    const QRectF region = BalloonGeometry::regionRect(balloon);
    const double degrees = balloon.rotation.value_or(0.0);
    const QPointF bubble = BalloonGeometry::bubbleCentre(balloon, leaderLines);

    const QTransform before = painter.worldTransform();
    if (degrees != 0.0) {
        const QPointF centre = region.center();
        painter.setWorldTransform(QTransform::fromTranslate(-centre.x(), -centre.y())
                                  * QTransform().rotate(degrees)
                                  * QTransform::fromTranslate(centre.x(), centre.y()) * before);
    }
    painter.fillRect(region, withOpacity(balloon.color, 0.05));
    painter.setPen(strokePen(selected ? QColor::fromRgba(BalloonPainter::selectionColor) : color,
                             (selected ? 2.0 : 1.5) * c));
    painter.drawLines(BalloonGeometry::dashedRect(region));
    painter.setWorldTransform(before);

    const QPointF corner = BalloonGeometry::nearestCorner(
        BalloonGeometry::rotatedCorners(region, degrees), bubble);
    painter.setPen(strokePen(color, 1.5 * c, Qt::RoundCap));
    painter.drawLine(bubble, corner);
    drawDot(painter, corner, 3.0 * c, color);

    drawBubble(painter, context, balloon, bubble, selected, multi, true);
}

// Everything a balloon may touch, in canvas units.
QRectF balloonBounds(const Balloon &balloon, bool leaderLines)
{
    const double c = std::abs(balloon.scale);
    const double reach = BalloonGeometry::radius(balloon) + 5.0 + 4.0 * c + 2.0;
    const QPointF centre = BalloonGeometry::bubbleCentre(balloon, leaderLines);
    QRectF box(centre - QPointF(reach, reach), centre + QPointF(reach, reach));
    const double dot = 3.0 * c + 2.0 * c + 1.0;
    if (BalloonGeometry::drawsAsRegion(balloon, leaderLines)) {
        const auto corners = BalloonGeometry::rotatedCorners(BalloonGeometry::regionRect(balloon),
                                                             balloon.rotation.value_or(0.0));
        for (const QPointF &corner : corners)
            box |= QRectF(corner - QPointF(dot, dot), corner + QPointF(dot, dot));
    } else if (leaderLines) {
        const QPointF e = centre + QPointF(balloon.leaderEndDx * c, balloon.leaderEndDy * c);
        box |= QRectF(e - QPointF(dot, dot), e + QPointF(dot, dot));
    }
    return box;
}

// Draws a balloon into a layer of its own and composites the layer with the balloon's
// opacity, so overlapping parts (leader under bubble) do not show through one another.
void drawFaded(QPainter &painter, const PaintContext &context, const Balloon &balloon,
               int alpha)
{
    const QTransform world = painter.worldTransform();
    const QPaintDevice *device = painter.device();
    const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
    QRectF area = world.mapRect(balloonBounds(balloon, context.inputs.showLeaderLines));
    if (device)
        area &= QRectF(0.0, 0.0, device->width(), device->height());
    if (area.isEmpty())
        return;
    // Whole device pixels, so the layer lands on the pixel grid unresampled.
    const QRect pixels(QPoint(int(std::floor(area.left() * dpr)), int(std::floor(area.top() * dpr))),
                       QPoint(int(std::ceil(area.right() * dpr)) - 1,
                              int(std::ceil(area.bottom() * dpr)) - 1));
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    const QPointF origin = QPointF(pixels.topLeft()) / dpr;
    {
        QPainter lp(&layer);
        lp.setRenderHints(painter.renderHints());
        lp.setWorldTransform(world * QTransform::fromTranslate(-origin.x(), -origin.y()));
        drawBalloon(lp, context, balloon);
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(origin, layer);
    painter.restore();
}

} // namespace

QPainterPath BalloonPainter::shapePath(BalloonShape shape, const QPointF &centre, double radius)
{
    QPainterPath path;
    const double r = radius;
    switch (shape) {
    case BalloonShape::circle:
        path.addEllipse(centre, r, r);
        break;
    case BalloonShape::square:
        path.addRoundedRect(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0.15 * r,
                            0.15 * r);
        break;
    case BalloonShape::triangle:
        path.moveTo(centre.x(), centre.y() - r);
        path.lineTo(centre.x() + r, centre.y() + r / 2.0);
        path.lineTo(centre.x() - r, centre.y() + r / 2.0);
        path.closeSubpath();
        break;
    case BalloonShape::hexagon:
        for (int i = 0; i < 6; ++i) {
            const double a = (i * 60.0 - 30.0) * std::numbers::pi / 180.0;
            const QPointF corner(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
            if (i == 0)
                path.moveTo(corner);
            else
                path.lineTo(corner);
        }
        path.closeSubpath();
        break;
    }
    return path;
}

void BalloonPainter::paint(QPainter &painter, const Inputs &inputs)
{
    if (inputs.balloons.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PaintContext context(inputs);
    for (const Balloon &balloon : inputs.balloons) {
        if (balloon.opacity >= opaqueThreshold) {
            drawBalloon(painter, context, balloon);
            continue;
        }
        const double opacity = std::isnan(balloon.opacity) ? 0.0 : balloon.opacity;
        const int alpha = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
        if (alpha > 0)
            drawFaded(painter, context, balloon, alpha);
    }
    painter.restore();
}

} // namespace markora
