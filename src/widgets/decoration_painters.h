#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace markora {

// Four L-shaped brackets at the corners of rect; openness 0 draws them tight, 1 pushes them
// outwards by `spread`.
void paintCornerBrackets(QPainter &painter, const QRectF &rect, qreal openness, qreal spread,
    qreal armLength, const QColor &color, qreal width = 2.0);

// A horizontal glowing line across rect at the height fraction `position` (0 top, 1 bottom).
void paintScanLine(QPainter &painter, const QRectF &rect, qreal position, const QColor &color);

// The keyboard focus ring of a painted control: the theme's focus colour over a thin halo,
// just inside `box`, so it shows on every preset and never leaves the widget.
void paintFocusRing(QPainter &painter, const QRectF &box, qreal radius);

// Back-and-forth value of a repeating clock: 0 → 1 → 0 over two periods.
qreal pingPong(qint64 timeMs, qint64 periodMs);

// The progress of an interval [begin, end] of a timeline fraction t, clamped to 0…1.
qreal intervalProgress(qreal t, qreal begin, qreal end);

} // namespace markora
