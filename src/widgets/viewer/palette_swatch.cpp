/*
 * Paints a round colour button: a filled disc inset so its ring fits inside the widget. When
 * current, the disc gets a white ring and a centred check mark; otherwise it gets a faint ring
 * that brightens under the mouse. Each setter repaints only when its value actually changes. The
 * light-surface flag turns the faint ring black and adds a dark outer hairline to the current
 * swatch.
 */
#include "widgets/viewer/palette_swatch.h"

#include "widgets/material_icon.h"

#include <QPainter>

namespace markora {

PaletteSwatch::PaletteSwatch(QRgb color, int diameter, const QString &tooltip, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_diameter(diameter)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Hover tracking makes the swatch repaint on enter and leave, which the underMouse ring
    // colours rely on.
    setAttribute(Qt::WA_Hover);
    setFixedSize(diameter, diameter);
}

void PaletteSwatch::setColor(QRgb color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void PaletteSwatch::setCurrent(bool current)
{
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void PaletteSwatch::setOnLightSurface(bool light)
{
    if (m_onLight == light)
        return;
    m_onLight = light;
    update();
}

void PaletteSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = QColor::fromRgba(m_color);
    // The 1.5 px inset leaves room for the 2.5 px current ring, half of which falls outside the
    // disc's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setBrush(color);
    if (m_current) {
        p.setPen(QPen(Qt::white, 2.5));
    } else {
        // A faint ring keeps light swatches apart from a light background and dark ones from
        // the dark bars.
        QColor ring(underMouse() ? QColor(255, 255, 255, 150) : QColor(255, 255, 255, 40));
        if (m_onLight)
            ring = underMouse() ? QColor(0, 0, 0, 110) : QColor(0, 0, 0, 45);
        p.setPen(QPen(ring, 1.0));
    }
    p.drawEllipse(box);
    if (m_current && m_onLight) {
        p.setPen(QPen(QColor(0, 0, 0, 90), 1.0));
        p.setBrush(Qt::NoBrush);
        // This hairline sits at a 0.5 px inset, outside the white ring, so the ring still reads
        // against a light panel.
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (m_current) {
        // White on the light swatches would vanish.
        const QColor mark = color.lightnessF() > 0.7 ? QColor(0x1A, 0x1A, 0x2E) : QColor(Qt::white);
        // The mark takes 62% of the disc, e.g. a diameter of 24 gives a 21 px box and a 13 px
        // check.
        const qreal s = box.width() * 0.62;
        MaterialIcon::paint(p, QStringLiteral("check"),
            QRectF(box.center().x() - s / 2, box.center().y() - s / 2, s, s), mark);
    }
}

} // namespace markora
