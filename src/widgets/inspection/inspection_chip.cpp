/*
 * A custom-painted pill-shaped button whose size follows `m_pixelSize` and the text, plus room for
 * an optional icon. Hover is tracked through enter and leave events, and theme changes trigger a
 * repaint. At paint time the checked state, `m_look`, checkability and hover pick the fill, border
 * and text colours. An optional icon is drawn before the text, and an optional glyph replaces the
 * text.
 */
#include "widgets/inspection/inspection_chip.h"

#include "widgets/decoration_painters.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QPainter>

#include <cmath>

namespace markora {

InspectionChip::InspectionChip(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // Repaints when the theme changes, since all colours are read from the active theme in
    // `paintEvent`.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

void InspectionChip::setPixelSize(qreal size)
{
    m_pixelSize = size;
    updateGeometry();
    update();
}

// Width is the text advance plus icon room plus 18 of padding; height is 2.3 times the pixel size.
// With pixel size 12, text 40 wide and no icon, this gives 58 by 28. An icon adds 12 + 4, making
// it 74.
QSize InspectionChip::sizeHint() const
{
    const QFontMetricsF metrics(AppFonts::inter(m_pixelSize, QFont::Bold));
    const qreal iconWidth = m_icon.isEmpty() ? 0 : m_pixelSize + 4;
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + iconWidth)) + 18,
        int(std::ceil(m_pixelSize * 2.3)));
}

QSize InspectionChip::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    // Lets a layout squeeze the chip by 12 of its 18 padding pixels, never its height.
    return QSize(hint.width() - 12, hint.height());
}

void InspectionChip::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void InspectionChip::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void InspectionChip::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by 0.75 keeps the antialiased border inside the widget. A 1.5-wide pen puts half
    // its width, 0.75, outside the path.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // A radius of half the height turns the ends into semicircles.
    const qreal radius = box.height() / 2.0;
    // A non-checkable chip never counts as on, whatever `isChecked` says.
    const bool on = isCheckable() && isChecked();
    const QColor grey = theme.isDark ? QColor::fromRgba(0xFF94A3B8) : QColor::fromRgba(0xFF64748B);
    QColor fill = Qt::transparent;
    QColor border = theme.isDark ? QColor::fromRgba(0xFF334155) : QColor::fromRgba(0xFFCBD5E1);
    QColor textColor = isCheckable() ? grey : theme.text;
    qreal borderWidth = 1.0;
    bool bold = false;
    // States are tested in order: checked filled, checked tinted, unchecked action chip, then
    // hovered checkable. Anything else keeps the transparent fill and neutral border.
    if (on && m_look == Look::filled) {
        fill = m_accent;
        border = m_accent;
        textColor = Qt::white;
        bold = true;
    } else if (on) {
        fill = m_accent;
        // The tint is the accent at `m_tint` opacity, e.g. 0.15 as the group edit chips set it.
        fill.setAlphaF(float(m_tint));
        border = m_accent;
        textColor = m_accent;
        borderWidth = m_borderWidth;
        bold = true;
    } else if (!isCheckable()) {
        // A plain action chip: a faint wash of its accent.
        fill = m_accent;
        fill.setAlphaF(m_hover ? 0.16f : 0.08f);
        border = m_accent;
        border.setAlphaF(0.45f);
        textColor = theme.isDark ? m_accent.lighter(135) : m_accent;
    } else if (m_hover) {
        fill = m_accent;
        fill.setAlphaF(0.08f);
    }
    // Disabling dims only the text; the fill and border keep their colours.
    if (!isEnabled())
        textColor.setAlphaF(0.4f);
    p.setPen(QPen(border, borderWidth));
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()), radius);
    QRectF content = box;
    const QFont font = AppFonts::inter(m_pixelSize, bold ? QFont::Bold : QFont::DemiBold);
    // Icon, a 4-pixel gap and text are centred as one block. `content` is then narrowed to the
    // text's own width after the icon.
    if (!m_icon.isEmpty()) {
        const QFontMetricsF metrics(font);
        const qreal total = m_pixelSize + 4 + metrics.horizontalAdvance(text());
        const qreal left = box.center().x() - total / 2.0;
        MaterialIcon::paint(p, m_icon,
            QRectF(left, box.center().y() - m_pixelSize / 2.0, m_pixelSize, m_pixelSize),
            textColor);
        content.setLeft(left + m_pixelSize + 4);
        content.setWidth(metrics.horizontalAdvance(text()) + 1);
    }
    // The glyph is drawn in a centred square 62% of the chip's height. Returning here skips the
    // text, but an icon set as well is still drawn.
    if (m_glyph) {
        const qreal side = box.height() * 0.62;
        m_glyph(p, QRectF(box.center().x() - side / 2.0, box.center().y() - side / 2.0, side, side),
            textColor);
        return;
    }
    p.setFont(font);
    p.setPen(textColor);
    p.drawText(content, Qt::AlignCenter | Qt::TextSingleLine, text());
}

} // namespace markora
