/*
 * Painting helpers for widget decorations: corner brackets that spread as openness grows, a scan
 * line with a glow above it, two timing functions for animations, and a focus ring in theme
 * colours. The drawing helpers save and restore the painter, so their pen and brush do not leak.
 */
#include "widgets/decoration_painters.h"

#include "theme/active_theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace markora {

void paintCornerBrackets(QPainter &p, const QRectF &rect, qreal openness, qreal spread, qreal arm,
    const QColor &color, qreal width)
{
    // Each side moves out by spread × openness: openness 0 draws on the rect, while openness 1
    // with spread 6 draws 6 px outside it.
    const QRectF r = rect.adjusted(
        -spread * openness, -spread * openness, spread * openness, spread * openness);
    p.save();
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    // dx and dy point the arms inward along the edges, e.g. the top-right arms go left and down.
    const auto corner = [&](QPointF c, qreal dx, qreal dy) {
        p.drawLine(c, c + QPointF(dx * arm, 0));
        p.drawLine(c, c + QPointF(0, dy * arm));
    };
    corner(r.topLeft(), 1, 1);
    corner(r.topRight(), -1, 1);
    corner(r.bottomLeft(), 1, -1);
    corner(r.bottomRight(), -1, -1);
    p.restore();
}

void paintScanLine(QPainter &p, const QRectF &rect, qreal position, const QColor &color)
{
    const qreal y = rect.top() + rect.height() * qBound(0.0, position, 1.0);
    p.save();
    QColor glow = color;
    glow.setAlphaF(0.0f);
    // A 16 px band, from 14 above to 2 below the line, fades from clear to 35 % of the colour's
    // alpha.
    QLinearGradient band(QPointF(0, y - 14), QPointF(0, y + 2));
    band.setColorAt(0.0, glow);
    glow.setAlphaF(float(color.alphaF() * 0.35));
    band.setColorAt(1.0, glow);
    p.fillRect(QRectF(rect.left(), y - 14, rect.width(), 16), band);
    QLinearGradient line(rect.topLeft(), rect.topRight());
    QColor edge = color;
    edge.setAlphaF(0.0f);
    line.setColorAt(0.0, edge);
    line.setColorAt(0.5, color);
    line.setColorAt(1.0, edge);
    p.setPen(QPen(QBrush(line), 2.0));
    p.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
    p.restore();
}

qreal pingPong(qint64 t, qint64 period)
{
    // Rises over one period and falls back over the next: period 100 and t 130 give cycle 130 and
    // v 0.3, which is the falling half, so 0.7.
    const qint64 cycle = t % (2 * period);
    const qreal v = qreal(cycle % period) / period;
    return cycle < period ? v : 1.0 - v;
}

qreal intervalProgress(qreal t, qreal begin, qreal end)
{
    // A zero or reversed interval acts as a step at end.
    if (end <= begin)
        return t >= end ? 1.0 : 0.0;
    return qBound(0.0, (t - begin) / (end - begin), 1.0);
}

void paintFocusRing(QPainter &painter, const QRectF &box, qreal radius)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.focusRingHalo(), 3.5));
    painter.drawRoundedRect(box.adjusted(1.75, 1.75, -1.75, -1.75), radius, radius);
    painter.setPen(QPen(theme.focusRing(), 2.0));
    painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), radius, radius);
    painter.restore();
}

} // namespace markora
