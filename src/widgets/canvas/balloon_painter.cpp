/*
 * Paints each balloon of a page with QPainter in canvas units. For each balloon it skips it when
 * its bounds miss the visible area, works out one byte of marks (selected, multi-selected, leader
 * lines), and draws one of two forms: a plain bubble with its leader, or a turned region with a
 * leader to its nearest corner and a bubble. With a sprite cache, each piece is rendered once into
 * a device-pixel image keyed by all that sets its look, then copied; where the cache declines, the
 * same draw functions paint directly. Balloons fainter than the opaque threshold go through a
 * layer composited with their alpha. The bounds functions mirror the draw functions' reach, so a
 * change to a drawing must be matched there.
 */
#include "widgets/canvas/balloon_painter.h"

#include "controllers/balloon_geometry.h"
#include "widgets/app_fonts.h"
#include "widgets/canvas/balloon_sprite_cache.h"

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

// Font size of the balloon number in canvas units, before the balloon's scale is applied; the
// baseline below is worked out for this size.
constexpr double numberSize = 11.0;

// Stored in the sprite key's kind, so a plain balloon, a region's bubble and a region with
// otherwise equal fields never share a sprite.
enum SpriteKind : quint8 { plainSprite, bubbleSprite, regionSprite };
// Bit flags OR'd into one byte that steers drawing and is also part of the sprite key, so a change
// of marks yields a different sprite.
enum MarkBits : quint8 { selectedMark = 1, multiMark = 2, leaderMark = 4 };

// Replaces the alpha rather than multiplying it: opacity 0.5 gives alpha lround(127.5) = 128
// whatever alpha rgb carried.
QColor withOpacity(QRgb rgb, double opacity)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlpha(int(std::lround(opacity * 255.0)));
    return c;
}

// Mitre joins keep the corners of triangles and hexagons sharp, which is why reachOf adds extra
// reach for those shapes.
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
    BalloonSpriteCache *sprites;
    QSet<QString> multiSelected;
    QFont numberFont;
    QFontMetricsF numberMetrics;
    double baseline; // from the centre, for a font of numberSize
    QTransform world; // canvas units → the painter's logical coordinates
    QTransform device; // canvas units → device pixels
    qreal dpr = 1.0;
    QRectF visible; // the painter's logical area

    // Built once per paint, and again for each faded layer with that layer's painter, so world,
    // device, dpr and visible always describe the painter it was built on.
    PaintContext(const BalloonPainter::Inputs &in, BalloonSpriteCache *cache, const QPainter &p)
        : inputs(in)
        , sprites(cache)
        , numberFont(AppFonts::canvasInter(numberSize, QFont::Bold))
        , numberMetrics(numberFont)
    {
        // A set, so marksOf finds each balloon's multi-selection in constant time.
        for (const QString &id : in.selectedIds)
            multiSelected.insert(id);
        // A line height of 1.0: the line box is as tall as the font size, ascent and descent
        // shrunk in proportion, and that box is centred on the balloon.
        const double ascent = numberMetrics.ascent();
        const double descent = numberMetrics.descent();
        // Worked example with ascent 9 and descent 3: -5.5 + 11 × 9 / 12 = 2.75, so the baseline
        // sits 2.75 units below the centre.
        baseline = -numberSize / 2.0 + numberSize * ascent / (ascent + descent);
        world = p.worldTransform();
        const QPaintDevice *dev = p.device();
        dpr = dev ? dev->devicePixelRatioF() : 1.0;
        // World first, then device pixels: with a dpr of 2, a canvas point the world maps to
        // logical (10, 5) lands on device pixel (20, 10).
        device = world * QTransform::fromScale(dpr, dpr);
        // Logical size of a widget; an image with a pixel ratio above 1 reports more, which
        // only culls less.
        visible = dev ? QRectF(0.0, 0.0, dev->width(), dev->height()) : QRectF();
        if (p.hasClipping())
            visible &= p.clipBoundingRect();
    }
};

void drawShape(QPainter &painter, BalloonShape shape, const QPointF &centre, double radius)
{
    if (shape == BalloonShape::circle)
        painter.drawEllipse(centre, radius, radius);
    else
        painter.drawPath(BalloonPainter::shapePath(shape, centre, radius));
}

void drawDot(QPainter &painter, const QPointF &at, double radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(at, radius, radius);
}

// Ring, fill, outline, glow and number, centred on a point.
void drawBubble(QPainter &painter, const PaintContext &context, const Balloon &balloon,
    const QPointF &centre, quint8 marks, bool region)
{
    const bool selected = marks & selectedMark;
    const bool multi = marks & multiMark;
    const double c = balloon.scale;
    const double r = BalloonGeometry::radius(balloon);
    // The ring is drawn before the fill so the bubble covers its inner half. Offsets such as +5
    // and +3 are added to the radius unscaled, while pen widths are multiplied by the scale;
    // reachOf follows the same rule.
    if (multi) {
        painter.setPen(strokePen(withOpacity(BalloonPainter::multiSelectionColor, 0.5), 4.0 * c));
        painter.setBrush(Qt::NoBrush);
        drawShape(painter, balloon.shape, centre, r + 5.0);
    }
    // Selected outranks multi-selected, which outranks the balloon's own colour.
    const QRgb outline = selected ? BalloonPainter::selectionColor
        : multi                   ? BalloonPainter::multiSelectionColor
                                  : balloon.color;
    painter.setPen(strokePen(QColor::fromRgba(outline), (selected || multi ? 3.0 : 2.0) * c));
    // A region's bubble gets a slightly less opaque white fill than a plain one; the sprite key's
    // a field keeps the two apart.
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
    // Scales about the balloon centre, so the number's font and the baseline, both set for
    // numberSize, work at any balloon scale; at scale 2 the digits are drawn 22 units tall.
    painter.setWorldTransform(
        QTransform::fromScale(c, c) * QTransform::fromTranslate(centre.x(), centre.y()) * before);
    painter.setFont(context.numberFont);
    painter.setPen(QColor::fromRgba(balloon.color));
    painter.drawText(QPointF(-width / 2.0, context.baseline), number);
    painter.setWorldTransform(before);
}

// A plain balloon's leader and its end dot.
void drawLeader(QPainter &painter, const Balloon &balloon, const QPointF &p)
{
    const double c = balloon.scale;
    const QColor color = QColor::fromRgba(balloon.color);
    // The leader offset is scaled too: dx 20 at scale 1.5 puts the end 30 units right of the
    // anchor.
    const QPointF e = p + QPointF(balloon.leaderEndDx * c, balloon.leaderEndDy * c);
    painter.setPen(strokePen(color, 2.0 * c, Qt::RoundCap));
    painter.drawLine(p, e);
    drawDot(painter, e, 2.5 * c, color);
}

// A plain balloon: its leader (when leader lines are on), then its bubble on the anchor.
void drawPlain(QPainter &painter, const PaintContext &context, const Balloon &balloon,
    const QPointF &p, quint8 marks)
{
    if (marks & leaderMark)
        drawLeader(painter, balloon, p);
    // The bubble comes after the leader so it covers the leader's start.
    drawBubble(painter, context, balloon, p, marks, false);
}

// The region, turned about its centre, filled and dashed.
void drawRegion(QPainter &painter, const Balloon &balloon, const QRectF &region, bool selected)
{
    // Turns about the region centre: move the centre to the origin, rotate, move back, then apply
    // the painter's own transform.
    const double degrees = balloon.rotation.value_or(0.0);
    const QTransform before = painter.worldTransform();
    if (degrees != 0.0) {
        const QPointF centre = region.center();
        painter.setWorldTransform(QTransform::fromTranslate(-centre.x(), -centre.y())
            * QTransform().rotate(degrees) * QTransform::fromTranslate(centre.x(), centre.y())
            * before);
    }
    // A faint 5% tint, then the dash outline filled as a path, 2 × scale wide when selected and
    // 1.5 × scale otherwise.
    painter.fillRect(region, withOpacity(balloon.color, 0.05));
    painter.fillPath(BalloonGeometry::dashOutline(BalloonGeometry::dashedRect(region),
                         (selected ? 2.0 : 1.5) * balloon.scale),
        selected ? QColor::fromRgba(BalloonPainter::selectionColor)
                 : QColor::fromRgba(balloon.color));
    painter.setWorldTransform(before);
}

// drawBalloon calls this before the bubble, so the bubble hides the leader's start.
void drawRegionLeader(
    QPainter &painter, const Balloon &balloon, const QPointF &bubble, const QPointF &corner)
{
    const QColor color = QColor::fromRgba(balloon.color);
    painter.setPen(strokePen(color, 1.5 * balloon.scale, Qt::RoundCap));
    painter.drawLine(bubble, corner);
    drawDot(painter, corner, 3.0 * balloon.scale, color);
}

// How far a bubble's marks reach from its centre: the outline, or the glow or the ring when
// drawn, and a pixel for anti-aliasing.
double reachOf(const Balloon &balloon, quint8 marks)
{
    // Absolute values keep the reach positive for a negative scale. Each term is the shape offset
    // plus half the pen width. Worked with r 10, scale 1, selected, triangle: max(11.5, 16) = 16,
    // plus 3 is 19, plus 1 gives 20.
    const double c = std::abs(balloon.scale);
    const double r = std::abs(BalloonGeometry::radius(balloon));
    double reach = r + 1.5 * c;
    if (marks & selectedMark)
        reach = std::max(reach, r + 3.0 + 3.0 * c);
    if (marks & multiMark)
        reach = std::max(reach, r + 5.0 + 2.0 * c);
    // A triangle's and a hexagon's mitred corners stick out beyond the radius.
    if (balloon.shape == BalloonShape::triangle)
        reach += 3.0 * c;
    else if (balloon.shape == BalloonShape::hexagon)
        reach += 1.5 * c;
    return reach + 1.0;
}

QRectF around(const QPointF &p, double reach)
{
    return {p - QPointF(reach, reach), p + QPointF(reach, reach)};
}

// What a plain balloon at the origin touches.
QRectF plainBounds(const Balloon &balloon, quint8 marks)
{
    // Bounds are relative to the anchor at the origin; callers translate them. The leader end's
    // box of 3c + 1 covers the 2.5c dot, the round cap and a pixel.
    QRectF box = around(QPointF(), reachOf(balloon, marks));
    if (marks & leaderMark) {
        const double c = balloon.scale;
        box |= around(
            QPointF(balloon.leaderEndDx * c, balloon.leaderEndDy * c), 3.0 * std::abs(c) + 1.0);
    }
    return box;
}

// What a region touches, relative to its centre.
QRectF regionBounds(const Balloon &balloon, const QRectF &region)
{
    // Centred on the region, since the region's sprite is placed by its centre; grow covers the
    // widest dash (2 × scale when selected) plus a pixel.
    const QRectF centred(
        -region.width() / 2.0, -region.height() / 2.0, region.width(), region.height());
    const double grow = 2.0 * std::abs(balloon.scale) + 1.0;
    QRectF box;
    for (const QPointF &corner :
        BalloonGeometry::rotatedCorners(centred, balloon.rotation.value_or(0.0))) {
        box |= around(corner, grow);
    }
    return box;
}

// Everything a balloon touches, in canvas units.
QRectF balloonBounds(const Balloon &balloon, quint8 marks)
{
    const bool leaderLines = marks & leaderMark;
    if (!BalloonGeometry::drawsAsRegion(balloon, leaderLines))
        return plainBounds(balloon, marks).translated(BalloonGeometry::anchor(balloon));
    const QRectF region = BalloonGeometry::regionRect(balloon);
    return regionBounds(balloon, region).translated(region.center())
        | around(BalloonGeometry::bubbleCentre(balloon, leaderLines), reachOf(balloon, marks));
}

// Returns false, so the caller draws directly, when there is no cache, when the cache is stale and
// cannot create, or when a new sprite would be empty or larger than maxSide. A new sprite is the
// relative bounds mapped into device pixels, snapped outward and padded by a pixel.
template<typename Draw>
bool drawSprite(QPainter &painter, const PaintContext &context, const BalloonSpriteCache::Key &key,
    const QPointF &reference, const QRectF &relativeBounds, Draw draw)
{
    constexpr int maxSide = BalloonSpriteCache::maxSide;
    BalloonSpriteCache *cache = context.sprites;
    if (!cache)
        return false;
    const BalloonSpriteCache::Sprite *sprite = cache->find(key);
    if (!sprite) {
        if (!cache->canCreate())
            return false;
        const QRectF area = cache->linear().mapRect(relativeBounds);
        // Worked example: an area from -12.3 to 12.3 gives corners -14 and 14, a 28-pixel side and
        // an anchor of (14, 14).
        const QPoint topLeft(int(std::floor(area.left())) - 1, int(std::floor(area.top())) - 1);
        const QPoint bottomRight(
            int(std::ceil(area.right())) + 1, int(std::ceil(area.bottom())) + 1);
        const QSize size(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y());
        if (size.width() > maxSide || size.height() > maxSide || size.isEmpty()) {
            return false;
        }
        BalloonSpriteCache::Sprite made;
        made.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        made.image.fill(Qt::transparent);
        made.anchor = -topLeft;
        {
            QPainter sp(&made.image);
            sp.setRenderHint(QPainter::Antialiasing);
            sp.setRenderHint(QPainter::TextAntialiasing);
            // Linear part then the anchor shift, so the draw callback paints its piece at the
            // origin and it lands on the anchor pixel.
            sp.setWorldTransform(
                cache->linear() * QTransform::fromTranslate(made.anchor.x(), made.anchor.y()));
            draw(sp);
        }
        // The ratio is set only after painting, so the sprite painter worked in raw device pixels;
        // with it set, drawImage treats the image's size as logical units.
        made.image.setDevicePixelRatio(context.dpr);
        sprite = cache->insert(key, std::move(made));
    }
    // Identity world transform: the position is given in logical units, that is device pixels over
    // dpr.
    const QPointF at = context.device.map(reference);
    painter.setWorldTransform(QTransform());
    if (!cache->isStale()) {
        // Whole device pixels: the copy lands on the pixel grid unresampled.
        const QPointF topLeft(
            std::round(at.x()) - sprite->anchor.x(), std::round(at.y()) - sprite->anchor.y());
        painter.drawImage(topLeft / context.dpr, sprite->image);
    } else {
        // The view is zooming: stretch the copy until the view rests and it is redrawn.
        const double r = cache->staleRatio();
        // Stretched about the reference point: at ratio 1.25 a 28-pixel sprite with anchor (14,
        // 14) covers 35 device pixels, starting 17.5 up and left of the point.
        const QRectF target((at - QPointF(sprite->anchor) * r) / context.dpr,
            QSizeF(sprite->image.size()) * r / context.dpr);
        painter.drawImage(target, sprite->image);
    }
    // Puts the canvas transform back for the balloons drawn next.
    painter.setWorldTransform(context.world);
    return true;
}

quint8 marksOf(const PaintContext &context, const Balloon &balloon)
{
    quint8 marks = 0;
    // Checking for an empty id keeps a balloon with an empty id from passing as selected when
    // nothing is.
    if (!context.inputs.selectedId.isEmpty() && balloon.id == context.inputs.selectedId)
        marks |= selectedMark;
    if (context.multiSelected.contains(balloon.id))
        marks |= multiMark;
    // Set on every balloon while leader lines are on, regions included.
    if (context.inputs.showLeaderLines)
        marks |= leaderMark;
    return marks;
}

// Leaves a, b and rotation at zero; callers fill the ones their piece depends on.
BalloonSpriteCache::Key keyOf(SpriteKind kind, const Balloon &balloon, quint8 marks)
{
    BalloonSpriteCache::Key key;
    key.kind = kind;
    key.shape = quint8(balloon.shape);
    key.marks = marks;
    key.color = balloon.color;
    key.number = balloon.number;
    key.scale = balloon.scale;
    return key;
}

// A plain balloon whole from one sprite: leader, dot and bubble. Stroking the leader costs
// more than copying the larger sprite.
bool drawPlainSprite(
    QPainter &painter, const PaintContext &context, const Balloon &balloon, quint8 marks)
{
    BalloonSpriteCache::Key key = keyOf(plainSprite, balloon, marks);
    // Leader offsets enter the key only when a leader is drawn, so balloons that differ only in a
    // hidden leader share a sprite.
    if (marks & leaderMark) {
        key.a = balloon.leaderEndDx;
        key.b = balloon.leaderEndDy;
    }
    return drawSprite(painter, context, key, BalloonGeometry::anchor(balloon),
        plainBounds(balloon, marks),
        [&](QPainter &sp) { drawPlain(sp, context, balloon, QPointF(), marks); });
}

void drawBubbleFromSprite(QPainter &painter, const PaintContext &context, const Balloon &balloon,
    const QPointF &centre, quint8 marks, bool region)
{
    // The bubble looks the same with or without leaders, so the leader bit is dropped from its
    // key.
    BalloonSpriteCache::Key key = keyOf(bubbleSprite, balloon, marks & ~quint8(leaderMark));
    key.a = region ? 1.0 : 0.0;
    if (!drawSprite(painter, context, key, centre, around(QPointF(), reachOf(balloon, marks)),
            [&](QPainter &sp) { drawBubble(sp, context, balloon, QPointF(), marks, region); })) {
        drawBubble(painter, context, balloon, centre, marks, region);
    }
}

// Draws a balloon, from sprites where the cache has them.
void drawBalloon(QPainter &painter, const PaintContext &context, const Balloon &balloon)
{
    const quint8 marks = marksOf(context, balloon);
    const bool leaderLines = context.inputs.showLeaderLines;

    // Whole-sprite copy first; if that fails (too large, stale), the leader is stroked directly
    // and the smaller bubble may still come from its own sprite.
    if (!BalloonGeometry::drawsAsRegion(balloon, leaderLines)) {
        if (drawPlainSprite(painter, context, balloon, marks))
            return;
        const QPointF p = BalloonGeometry::anchor(balloon);
        if (marks & leaderMark)
            drawLeader(painter, balloon, p);
        drawBubbleFromSprite(painter, context, balloon, p, marks, false);
        return;
    }

    const QRectF region = BalloonGeometry::regionRect(balloon);
    const QPointF bubble = BalloonGeometry::bubbleCentre(balloon, leaderLines);
    const bool selected = marks & selectedMark;

    // Only the selected bit changes a region's look. Number and shape are zeroed because
    // drawRegion does not use them, so same-sized regions of one colour and scale share a sprite.
    BalloonSpriteCache::Key regionKey = keyOf(regionSprite, balloon, marks & selectedMark);
    regionKey.number = 0;
    regionKey.shape = 0;
    regionKey.a = region.width();
    regionKey.b = region.height();
    regionKey.rotation = balloon.rotation.value_or(0.0);
    // The sprite is drawn about the region's centre, so the callback draws a centred copy; the
    // direct fallback draws the region in place.
    const QRectF centred(
        -region.width() / 2.0, -region.height() / 2.0, region.width(), region.height());
    if (!drawSprite(painter, context, regionKey, region.center(), regionBounds(balloon, region),
            [&](QPainter &sp) { drawRegion(sp, balloon, centred, selected); })) {
        drawRegion(painter, balloon, region, selected);
    }

    // The leader goes to whichever rotated corner is nearest the bubble, and is drawn before the
    // bubble so the bubble covers it.
    const QPointF corner = BalloonGeometry::nearestCorner(
        BalloonGeometry::rotatedCorners(region, balloon.rotation.value_or(0.0)), bubble);
    drawRegionLeader(painter, balloon, bubble, corner);
    drawBubbleFromSprite(painter, context, balloon, bubble, marks, true);
}

// Draws a balloon into a layer of its own and composites the layer with the balloon's
// opacity, so overlapping parts (leader under bubble) do not show through one another.
void drawFaded(QPainter &painter, const PaintContext &context, const Balloon &balloon, int alpha)
{
    const bool leaderLines = context.inputs.showLeaderLines;
    // A plain balloon's whole sprite already is such a layer.
    if (!BalloonGeometry::drawsAsRegion(balloon, leaderLines) && context.sprites) {
        // The whole sprite is already one image, so painter opacity fades it as a unit. Opacity is
        // reset whether or not the copy worked; on failure the layer path below runs.
        painter.setOpacity(alpha / 255.0);
        const bool copied = drawPlainSprite(painter, context, balloon, marksOf(context, balloon));
        painter.setOpacity(1.0);
        if (copied)
            return;
    }

    // Logical area the balloon covers, cut to what is visible; an empty result means nothing to
    // draw.
    QRectF area = context.world.mapRect(balloonBounds(balloon, marksOf(context, balloon)))
        & context.visible;
    if (area.isEmpty())
        return;
    const qreal dpr = context.dpr;
    // Whole device pixels, so the layer lands on the pixel grid unresampled.
    const QRect pixels(
        QPoint(int(std::floor(area.left() * dpr)), int(std::floor(area.top() * dpr))),
        QPoint(int(std::ceil(area.right() * dpr)) - 1, int(std::ceil(area.bottom() * dpr)) - 1));
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    layer.setDevicePixelRatio(dpr);
    {
        QPainter lp(&layer);
        lp.setRenderHints(painter.renderHints());
        // The canvas transform shifted by the layer's top-left in logical units, so the balloon
        // sits in the layer just where it would in the view.
        lp.setWorldTransform(
            context.world * QTransform::fromTranslate(-pixels.left() / dpr, -pixels.top() / dpr));
        // The layer's pixels line up with the view's, so the sprites serve here too.
        const PaintContext inLayer(context.inputs, context.sprites, lp);
        drawBalloon(lp, inLayer, balloon);
    }
    // Identity transform with the layer's own pixel ratio, so the layer is copied pixel for pixel
    // at its top-left.
    painter.setWorldTransform(QTransform());
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(QPointF(pixels.topLeft()) / dpr, layer);
    painter.setOpacity(1.0);
    painter.setWorldTransform(context.world);
}

} // namespace

// Square corners are rounded by 15% of r. The triangle runs from r above the centre to r/2 below.
// The hexagon's corners step 60° from -30°, putting points at 90° and 270°, so it is pointed at
// top and bottom.
QPainterPath BalloonPainter::shapePath(BalloonShape shape, const QPointF &centre, double radius)
{
    QPainterPath path;
    const double r = radius;
    switch (shape) {
    case BalloonShape::circle:
        path.addEllipse(centre, r, r);
        break;
    case BalloonShape::square:
        path.addRoundedRect(
            QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0.15 * r, 0.15 * r);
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

QRectF BalloonPainter::bounds(
    const Balloon &balloon, bool selected, bool multiSelected, bool leaderLines)
{
    // Builds the same mark byte marksOf does, so the bounds match what paint draws.
    const quint8 marks = (selected ? selectedMark : 0) | (multiSelected ? multiMark : 0)
        | (leaderLines ? leaderMark : 0);
    return balloonBounds(balloon, marks);
}

void BalloonPainter::paint(QPainter &painter, const Inputs &inputs, BalloonSpriteCache *sprites)
{
    if (inputs.balloons.isEmpty())
        return;
    // save/restore keep the render hints and any transform or opacity changes from leaking to the
    // caller.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PaintContext context(inputs, sprites, painter);
    for (const Balloon &balloon : inputs.balloons) {
        // Off-screen balloons cost nothing.
        if (!context.visible.isEmpty()
            && !context.world.mapRect(balloonBounds(balloon, marksOf(context, balloon)))
                    .intersects(context.visible)) {
            continue;
        }
        if (balloon.opacity >= opaqueThreshold) {
            drawBalloon(painter, context, balloon);
            continue;
        }
        // NaN counts as fully transparent; opacity 0.5 becomes alpha 128, and any opacity under
        // about 0.002 rounds to 0 and is skipped.
        const double opacity = std::isnan(balloon.opacity) ? 0.0 : balloon.opacity;
        const int alpha = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
        if (alpha > 0)
            drawFaded(painter, context, balloon, alpha);
    }
    painter.restore();
}

} // namespace markora
