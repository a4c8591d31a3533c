/*
 * Draws a small spinner: a timer started in the constructor turns the angle 12 degrees every 16 ms
 * and repaints, and paintEvent draws a faint full ring with a 100-degree arc starting at that
 * angle. The colour comes from setColor, or the theme's primary colour until it is called.
 */
#include "widgets/progress_ring.h"

#include "theme/active_theme.h"

#include <QPainter>

namespace markora {

ProgressRing::ProgressRing(int size, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
{
    setFixedSize(size, size);
    // The ring lets mouse events through, so a button it sits in still receives clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 12) % 360;
        update();
    });
    m_timer.start(16);
}

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(ActiveTheme::instance().theme().primary);
    // Pen width is one ninth of the size, at least 2: a 20 px ring gets 2.22; the rect is inset by
    // that width so the stroke stays inside the widget.
    const qreal w = qMax(2.0, m_size / 9.0);
    const QRectF r = QRectF(rect()).adjusted(w, w, -w, -w);
    QColor track = color;
    track.setAlphaF(0.2f);
    p.setPen(QPen(track, w));
    p.drawEllipse(r);
    p.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree; the negated start makes the arc move clockwise
    // as m_angle grows.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

} // namespace markora
