/*
 * Paints one selectable shape tile: a rounded box with the shape's outline on top and its
 * lower-case name below, coloured by the theme, by hover and by whether the tile is current.
 * setCurrent only stores the flag and repaints; clicks come from QAbstractButton.
 */
#include "widgets/viewer/shape_tile.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/viewer/balloon_shape_style.h"
#include "widgets/viewer/side_panel_style.h"

#include <QFontMetricsF>
#include <QPainter>

namespace markora {

ShapeTile::ShapeTile(BalloonShape shape, QWidget *parent)
    : QAbstractButton(parent)
    , m_shape(shape)
{
    const QString name = BalloonShapeStyle::displayName(shape);
    setToolTip(name);
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Height is fixed at the 58 of sizeHint while the width expands, so a row of tiles shares the
    // panel's width.
    setFixedHeight(sizeHint().height());
}

void ShapeTile::setCurrent(bool current)
{
    // Skips the repaint when the mark does not change.
    if (m_current == current)
        return;
    m_current = current;
    update();
}

void ShapeTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor accent = QColor::fromRgba(SidePanelStyle::accent);
    // The inset is half of the widest 1.5 pen, so the border stays inside the widget.
    const QRectF tile = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);

    QColor fill = theme.text;
    fill.setAlphaF(underMouse() ? 0.08f : 0.035f);
    QColor edge = theme.border;
    qreal edgeWidth = 1.0;
    if (m_current) {
        fill = accent;
        fill.setAlphaF(theme.isDark ? 0.2f : 0.1f);
        edge = accent;
        edgeWidth = 1.5;
    }
    p.setPen(QPen(edge, edgeWidth));
    p.setBrush(fill);
    p.drawRoundedRect(tile, 8, 8);

    const QColor ink = m_current ? (theme.isDark ? QColor::fromRgba(0xFF7DD3FC) : accent)
                                 : QColor::fromRgba(theme.isDark ? 0xFFB8C0D4 : 0xFF5B6478);
    // A 22-pixel icon centred horizontally from y 9; the name below takes y 36 to 52, inside the
    // 58-pixel height.
    const QRectF icon(width() / 2.0 - 11.0, 9.0, 22.0, 22.0);
    BalloonShapeStyle::paintOutline(p, m_shape, icon, ink, 1.8);
    p.setPen(ink);
    const QString name = BalloonShapeStyle::displayName(m_shape).toLower();
    // Narrow tiles (the panel at its narrowest) set the name smaller rather than cut it.
    qreal size = 10.5;
    QFont font = AppFonts::inter(size, m_current ? QFont::Bold : QFont::Medium);
    // Shrinks by half a point from 10.5 down to no less than 8.0, at most five steps; a name still
    // too wide at 8.0 is drawn at that size.
    while (size > 8.0 && QFontMetricsF(font).horizontalAdvance(name) > width() - 6) {
        size -= 0.5;
        font = AppFonts::inter(size, m_current ? QFont::Bold : QFont::Medium);
    }
    p.setFont(font);
    p.drawText(QRectF(0, 36, width(), 16), Qt::AlignCenter, name);
}

} // namespace markora
