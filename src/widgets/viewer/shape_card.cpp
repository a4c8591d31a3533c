/*
 * Draws a clickable card for one balloon shape: a rounded frame, the shape's outline, its display
 * name, an elided description, and a check icon when selected. Fill and edge come from the active
 * theme; the fill brightens on hover and switches to the highlight colour when the card is
 * selected. setSelected repaints only when the state really changes. Height is fixed to the size
 * hint, while width expands.
 */
#include "widgets/viewer/shape_card.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/viewer/balloon_shape_style.h"

#include <QPainter>

namespace markora {

ShapeCard::ShapeCard(BalloonShape shape, const QString &description, QWidget *parent)
    : QAbstractButton(parent)
    , m_shape(shape)
    , m_description(description)
{
    const QString name = BalloonShapeStyle::displayName(shape);
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Pinning the height to the 50 of sizeHint keeps every card the same height however far the
    // layout stretches it.
    setFixedHeight(sizeHint().height());
}

void ShapeCard::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void ShapeCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor accent = QColor::fromRgba(highlight);
    // The rectangle is inset by half of the 1.5 selected pen width, so the stroke is not clipped
    // at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);

    QColor fill = theme.text;
    fill.setAlphaF(underMouse() ? 0.07f : 0.03f);
    QColor edge = theme.border;
    qreal edgeWidth = 1.0;
    if (m_selected) {
        fill = accent;
        fill.setAlphaF(theme.isDark ? 0.12f : 0.10f);
        edge = accent;
        edgeWidth = 1.5;
    }
    p.setBrush(fill);
    p.setPen(QPen(edge, edgeWidth));
    p.drawRoundedRect(card, 10, 10);

    // On the light presets the cyan is too pale for line work; a deeper blue carries it.
    const QColor ink = m_selected ? (theme.isDark ? accent : QColor::fromRgba(0xFF0284C7))
                                  : QColor::fromRgba(0xFF8A94A6);
    const QRectF iconBox(12, (height() - 24) / 2.0, 24, 24);
    BalloonShapeStyle::paintOutline(p, m_shape, iconBox, ink, 2.0);

    const qreal textLeft = iconBox.right() + 12;
    // Selected cards reserve 34 units on the right for the 18-wide check icon, which sits at width
    // minus 30.
    const qreal textRight = width() - (m_selected ? 34 : 12);
    p.setPen(m_selected && theme.isDark ? accent : theme.text);
    p.setFont(AppFonts::inter(13, QFont::DemiBold));
    p.drawText(QRectF(textLeft, 7, textRight - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
        BalloonShapeStyle::displayName(m_shape));
    QColor muted = theme.text;
    muted.setAlphaF(0.6f);
    p.setPen(muted);
    p.setFont(AppFonts::inter(11));
    // The description elides to the text column. Example: a selected 220-wide card has textLeft
    // 12+24+12 = 48 and textRight 186, which leaves 138 for the text.
    p.drawText(QRectF(textLeft, 26, textRight - textLeft, 16), Qt::AlignLeft | Qt::AlignVCenter,
        p.fontMetrics().elidedText(m_description, Qt::ElideRight, int(textRight - textLeft)));
    if (m_selected) {
        MaterialIcon::paint(p, QStringLiteral("check_circle"),
            QRectF(width() - 30, (height() - 18) / 2.0, 18, 18),
            theme.isDark ? accent : QColor::fromRgba(0xFF0284C7));
    }
}

} // namespace markora
