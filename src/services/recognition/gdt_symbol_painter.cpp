/*
 * Draws each GD&T characteristic as strokes inside a caller's rectangle. paint saves the painter,
 * builds a Canvas that sets a round-capped pen sized by strokeWidth and no brush, draws the
 * symbol's shapes in fractions of the rectangle, then restores. Pen, brush and antialiasing
 * changes therefore end with each paint call. The same drawing serves as the matcher's templates.
 */
#include "services/recognition/gdt_symbol_painter.h"

#include <QFont>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Maps fractions of the symbol's box to painter coordinates.
class Canvas
{
public:
    // The pen's width follows only the rectangle's width, so a tall narrow box keeps thin strokes.
    Canvas(QPainter &painter, const QRectF &rect, const QColor &color)
        : m_painter(painter)
        , m_rect(rect)
        , m_color(color)
    {
        QPen pen(color, GdtSymbolPainter::strokeWidth(rect.width()));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        m_painter.setPen(pen);
        m_painter.setBrush(Qt::NoBrush);
        m_painter.setRenderHint(QPainter::Antialiasing, true);
    }

    qreal w() const { return m_rect.width(); }
    qreal h() const { return m_rect.height(); }
    qreal shorter() const { return std::min(w(), h()); }

    // fx and fy are fractions of the box: for the box (10, 20, 40 × 30), at(0.5, 0.5) is (30, 35).
    QPointF at(qreal fx, qreal fy) const
    {
        return {m_rect.left() + fx * w(), m_rect.top() + fy * h()};
    }

    void line(qreal x1, qreal y1, qreal x2, qreal y2)
    {
        m_painter.drawLine(at(x1, y1), at(x2, y2));
    }

    // The centre is a fraction but radius is in painter units; callers scale it by shorter() so
    // circles stay round in non-square boxes.
    void circle(qreal fx, qreal fy, qreal radius)
    {
        m_painter.drawEllipse(at(fx, fy), radius, radius);
    }

    void polygon(std::initializer_list<QPointF> fractions)
    {
        QPolygonF points;
        for (const QPointF &f : fractions)
            points << at(f.x(), f.y());
        m_painter.drawPolygon(points);
    }

    void polyline(const QPolygonF &points) { m_painter.drawPolyline(points); }

    // width and height are painter units, the full ellipse size, halved here into radii.
    void ellipse(qreal cx, qreal cy, qreal width, qreal height)
    {
        m_painter.drawEllipse(at(cx, cy), width / 2, height / 2);
    }

    // The upper half of an ellipse centred at (cx, cy): from its left end over the top.
    void upperHalfEllipse(qreal cx, qreal cy, qreal width, qreal height)
    {
        const QPointF centre = at(cx, cy);
        const QRectF box(centre.x() - width / 2, centre.y() - height / 2, width, height);
        QPainterPath path;
        path.arcMoveTo(box, 180);
        path.arcTo(box, 180, -180);
        m_painter.drawPath(path);
    }

    // A line from a to b with a filled head at b, `head` long and 0.76 × head wide.
    void arrow(qreal ax, qreal ay, qreal bx, qreal by, qreal head)
    {
        const QPointF a = at(ax, ay);
        const QPointF b = at(bx, by);
        m_painter.drawLine(a, b);
        const QPointF d = b - a;
        const qreal length = std::hypot(d.x(), d.y());
        // A zero-length arrow draws only its shaft, a round-capped dot, and no head, which also
        // avoids dividing by zero.
        if (length == 0)
            return;
        const QPointF u = d / length;
        const QPointF normal(-u.y(), u.x());
        const QPointF base = b - head * u;
        const qreal half = 0.38 * head;
        const QPolygonF triangle {b, base + half * normal, base - half * normal};
        // The brush is set only for the head and restored, so later shapes stay unfilled.
        m_painter.save();
        m_painter.setBrush(m_color);
        m_painter.drawPolygon(triangle);
        m_painter.restore();
    }

    // The circled M of the MMC and median modifiers.
    void circledM(qreal fx, qreal fy, qreal radiusFraction)
    {
        const QPointF centre = at(fx, fy);
        const qreal radius = radiusFraction * w();
        m_painter.drawEllipse(centre, radius, radius);

        // The letter is laid out at a fixed size and scaled, so that tiny icons keep the exact
        // proportion (pixel font sizes are whole numbers).
        constexpr qreal layoutSize = 100.0;
        // The painter's font family is kept; only size and weight change.
        QFont font = m_painter.font();
        font.setPixelSize(int(layoutSize));
        font.setWeight(QFont::Black);
        QPainterPath letter;
        letter.addText(0, 0, font, u"M"_s);
        // A 100 px layout scaled by 0.11 × w / 100 draws the letter at 0.11 of the box width per
        // 100 layout pixels; at w = 40 the scale is 0.044.
        const qreal scale = 0.11 * w() / layoutSize;
        const QRectF bounds = letter.boundingRect();
        // Applied last to first: the letter's centre moves to the origin, is scaled, then moves
        // onto the circle's centre.
        QTransform transform;
        transform.translate(centre.x(), centre.y());
        transform.scale(scale, scale);
        transform.translate(-bounds.center().x(), -bounds.center().y());
        m_painter.save();
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(m_color);
        m_painter.drawPath(transform.map(letter));
        m_painter.restore();
    }

private:
    QPainter &m_painter;
    QRectF m_rect;
    QColor m_color;
};

} // namespace

// A width of 20 gives 1.7, 10 gives 0.85, raised to 1.5, and 100 gives 8.5, cut to 4.0.
qreal GdtSymbolPainter::strokeWidth(qreal width)
{
    return std::clamp(0.085 * width, 1.5, 4.0);
}

void GdtSymbolPainter::paint(
    QPainter &painter, GdtSymbol symbol, const QRectF &rect, const QColor &color)
{
    // An empty rectangle draws nothing and leaves the painter untouched.
    if (rect.isEmpty())
        return;
    // The save pairs with the restore at the end, which undoes the pen, brush and render hint
    // Canvas sets.
    painter.save();
    Canvas c(painter, rect, color);
    // There is no default, so a symbol without a case here draws nothing.
    switch (symbol) {
    case GdtSymbol::straightnessSurface:
        c.line(0.1, 0.5, 0.9, 0.5);
        break;
    case GdtSymbol::straightnessDML:
        c.line(0.1, 0.5, 0.9, 0.5);
        c.circledM(0.82, 0.7, 0.12);
        break;
    case GdtSymbol::flatnessSurface:
        c.polygon({{0.24, 0.22}, {0.84, 0.22}, {0.76, 0.78}, {0.16, 0.78}});
        break;
    case GdtSymbol::flatnessDMP:
        c.polygon({{0.18, 0.2}, {0.7, 0.2}, {0.62, 0.65}, {0.1, 0.65}});
        c.circledM(0.82, 0.72, 0.12);
        break;
    case GdtSymbol::circularity:
        c.circle(0.5, 0.5, 0.36 * c.shorter());
        break;
    case GdtSymbol::cylindricity: {
        c.ellipse(0.5, 0.5, 0.82 * c.w(), 0.7 * c.h());
        QPolygonF wave;
        // 41 points across 0.14 to 0.86 of the width trace 1.5 sine periods, swinging 0.13 of the
        // height about the middle.
        for (int i = 0; i <= 40; ++i) {
            const qreal t = i / 40.0;
            wave << c.at(0.14 + 0.72 * t, 0.5 + 0.13 * std::sin(3 * std::numbers::pi * t));
        }
        c.polyline(wave);
        break;
    }
    case GdtSymbol::parallelism:
        c.line(0.2, 0.8, 0.62, 0.18);
        c.line(0.38, 0.8, 0.8, 0.18);
        break;
    case GdtSymbol::perpendicularityFeature:
        c.line(0.5, 0.15, 0.5, 0.82);
        c.line(0.14, 0.82, 0.86, 0.82);
        break;
    case GdtSymbol::perpendicularityFOS:
        c.line(0.36, 0.15, 0.36, 0.78);
        c.line(0.1, 0.78, 0.64, 0.78);
        c.circledM(0.8, 0.72, 0.13);
        break;
    case GdtSymbol::angularity:
        c.line(0.18, 0.18, 0.74, 0.56);
        c.line(0.18, 0.82, 0.74, 0.56);
        c.line(0.52, 0.56, 0.74, 0.56);
        break;
    case GdtSymbol::profileOfLine:
        // The arc's centre sits below the box middle; with a height of 0.78 its top lies at 0.64 −
        // 0.39 = 0.25 of the box.
        c.upperHalfEllipse(0.5, 0.64, 0.76 * c.w(), 0.78 * c.h());
        break;
    case GdtSymbol::profileOfSurface:
        c.upperHalfEllipse(0.5, 0.62, 0.76 * c.w(), 0.78 * c.h());
        // The base line runs through the arc's centre height, closing the half ellipse from end to
        // end.
        c.line(0.12, 0.62, 0.88, 0.62);
        break;
    case GdtSymbol::position:
        c.circle(0.5, 0.5, 0.3 * c.shorter());
        c.line(0.08, 0.5, 0.92, 0.5);
        c.line(0.5, 0.08, 0.5, 0.92);
        break;
    case GdtSymbol::positionMMC:
        c.circle(0.38, 0.42, 0.24 * c.shorter());
        c.line(0.08, 0.42, 0.68, 0.42);
        c.line(0.38, 0.12, 0.38, 0.72);
        c.circledM(0.78, 0.7, 0.13);
        break;
    case GdtSymbol::concentricity:
        c.circle(0.5, 0.5, 0.38 * c.shorter());
        c.circle(0.5, 0.5, 0.17 * c.shorter());
        break;
    case GdtSymbol::symmetry:
        c.line(0.14, 0.25, 0.86, 0.25);
        c.line(0.14, 0.5, 0.86, 0.5);
        c.line(0.14, 0.75, 0.86, 0.75);
        break;
    case GdtSymbol::runout:
        // Head sizes are painter units taken from the width, like the pen.
        c.arrow(0.18, 0.82, 0.82, 0.18, 0.2 * c.w());
        break;
    case GdtSymbol::totalRunout:
        c.arrow(0.06, 0.56, 0.5, 0.08, 0.17 * c.w());
        c.arrow(0.48, 0.94, 0.94, 0.46, 0.17 * c.w());
        break;
    }
    painter.restore();
}

} // namespace markora
