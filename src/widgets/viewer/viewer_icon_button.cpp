/*
 * Paints a fixed-size square button by hand. Each setter stores one look property and repaints.
 * paintEvent layers a background, then the icon or a balloon-shape outline, then a focus ring. For
 * the background, a solid fill wins over the active accent tint, which wins over the white hover
 * or press wash.
 */
#include "widgets/viewer/viewer_icon_button.h"

#include "widgets/decoration_painters.h"
#include "widgets/material_icon.h"
#include "widgets/viewer/balloon_shape_style.h"

#include <QPainter>

namespace markora {

ViewerIconButton::ViewerIconButton(
    const QString &icon, const QString &tooltip, int size, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_size(size)
    , m_iconSize(size * 0.5)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedSize(size, size);
}

void ViewerIconButton::setIconName(const QString &icon)
{
    m_icon = icon;
    // A name clears any shape, because a set shape is painted in place of the named icon.
    m_shape.reset();
    update();
}

void ViewerIconButton::setShape(BalloonShape shape)
{
    m_shape = shape;
    update();
}

void ViewerIconButton::setIconSize(qreal size)
{
    m_iconSize = size;
    update();
}

void ViewerIconButton::setIconColor(const QColor &color)
{
    m_iconColor = color;
    update();
}

void ViewerIconButton::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

void ViewerIconButton::setActive(bool active)
{
    // Skips the repaint when the state does not change.
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void ViewerIconButton::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void ViewerIconButton::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ViewerIconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so antialiased edges are not clipped at the widget border.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool hovered = isEnabled() && underMouse();

    if (m_fill.isValid()) {
        QColor fill = m_fill;
        if (!isEnabled())
            fill.setAlphaF(0.35f);
        else if (isDown())
            fill = fill.darker(115);
        else if (hovered)
            fill = fill.lighter(112);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, m_radius, m_radius);
    } else if (m_active) {
        QColor fill = m_accent;
        fill.setAlphaF(0.25f);
        p.setBrush(fill);
        p.setPen(QPen(m_accent, 1.5));
        // The extra 0.75 inset is half the 1.5 pen width, keeping the whole stroke inside the box.
        p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), m_radius, m_radius);
    } else if (hovered || isDown()) {
        QColor fill(255, 255, 255);
        fill.setAlphaF(isDown() ? 0.14f : 0.08f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, m_radius, m_radius);
    }

    // A filled button keeps its icon colour even when active; only an unfilled active button draws
    // its icon in the accent.
    QColor color = m_fill.isValid() ? m_iconColor : (m_active ? m_accent : m_iconColor);
    if (!isEnabled())
        color.setAlphaF(0.28f);
    const QRectF iconRect(
        (width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize, m_iconSize);
    if (m_shape)
        BalloonShapeStyle::paintOutline(p, *m_shape, iconRect.adjusted(1, 1, -1, -1), color);
    else
        MaterialIcon::paint(p, m_icon, iconRect, color);
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()), m_radius);
}

} // namespace markora
