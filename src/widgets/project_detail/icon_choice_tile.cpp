/*
 * Paints a clickable tile for one entry of the ThumbnailIcon table, or for "None" when it has no
 * index. The constructor sets name, tooltip and accessible name from the icon's label and fixes
 * the tile at its size hint. setMarked and the enter and leave events only record state and
 * schedule a repaint, and paintEvent draws everything from m_index, m_marked and m_hovered.
 */
#include "widgets/project_detail/icon_choice_tile.h"

#include "services/thumbnails/thumbnail_icon.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/project_detail/icon_thumbnail.h"

#include <QFontMetricsF>
#include <QPainter>

namespace markora {

namespace {

const QColor kNoneColor = QColor::fromRgba(0xFF64748B);
constexpr qreal kTile = 60;
constexpr qreal kRadius = 12;

} // namespace

IconChoiceTile::IconChoiceTile(std::optional<int> iconIndex, QWidget *parent)
    : QAbstractButton(parent)
    , m_index(iconIndex)
{
    // An index the table does not resolve is labelled None, like no index.
    const std::optional<ThumbnailIcon> icon
        = iconIndex ? ThumbnailIcon::at(*iconIndex) : std::nullopt;
    const QString label = icon ? icon->label : QStringLiteral("None");
    setObjectName(iconIndex ? QStringLiteral("iconTile_%1").arg(*iconIndex)
                            : QStringLiteral("iconTile_none"));
    setToolTip(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    // Fixed at the 76 × 96 size hint, so layouts never stretch the tile.
    setFixedSize(sizeHint());
}

void IconChoiceTile::setMarked(bool marked)
{
    // An unchanged mark skips the repaint.
    if (marked == m_marked)
        return;
    m_marked = marked;
    update();
}

void IconChoiceTile::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void IconChoiceTile::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void IconChoiceTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const std::optional<ThumbnailIcon> icon = m_index ? ThumbnailIcon::at(*m_index) : std::nullopt;
    const QColor color = icon ? icon->color : kNoneColor;
    // The 60-pixel square is centred across the width, 4 pixels from the top: in the 76-wide tile
    // it spans x 8 to 68 and y 4 to 64.
    const QRectF tile((width() - kTile) / 2, 4, kTile, kTile);

    // Unchosen tiles step back so the chosen one reads at a glance.
    p.setOpacity(m_marked ? 1.0 : (m_hovered ? 0.8 : 0.5));
    if (icon) {
        IconThumbnail::paintGradient(p, tile, color, kRadius);
    } else {
        QColor fill = kNoneColor;
        fill.setAlphaF(0.16f);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(tile, kRadius, kRadius);
    }
    // The glyph fills the square less 15 pixels on each side, a 30-pixel square: white on the
    // gradient, or kNoneColor on the None tile's pale fill.
    MaterialIcon::paint(p, icon ? icon->icon : QStringLiteral("hide_image"),
        tile.adjusted(15, 15, -15, -15), icon ? QColor(Qt::white) : kNoneColor);
    // Opacity returns to full for the ring, badge and label; the unmarked label fades only through
    // its own 0.7 alpha.
    p.setOpacity(1.0);
    if (m_marked) {
        p.setPen(QPen(color, 2.5));
        p.setBrush(Qt::NoBrush);
        // The ring sits 3 pixels outside the square, its corner radius grown by the same 3 so it
        // runs parallel to the tile's corners.
        p.drawRoundedRect(tile.adjusted(-3, -3, 3, 3), kRadius + 3, kRadius + 3);
        // The 18-pixel check badge straddles the top-right corner, starting 12 pixels left of the
        // right edge and 6 above the top.
        const QRectF badge(tile.right() - 12, tile.top() - 6, 18, 18);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(color);
        p.drawEllipse(badge);
        MaterialIcon::paint(p, QStringLiteral("check"), badge.adjusted(3, 3, -3, -3), Qt::white);
    }

    const QFont font = AppFonts::inter(10.5, m_marked ? QFont::Bold : QFont::Medium);
    p.setFont(font);
    QColor text = m_marked ? color : theme.text;
    // On a dark theme the marked label uses a lighter shade of the icon colour.
    if (m_marked && theme.isDark)
        text = color.lighter(160);
    if (!m_marked)
        text.setAlphaF(0.7f);
    p.setPen(text);
    // The label fills the space from 8 pixels under the square to the bottom, 24 pixels in the
    // 96-high tile, and is elided to the tile's width.
    const QRectF labelRect(0, tile.bottom() + 8, width(), height() - tile.bottom() - 8);
    p.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
        QFontMetricsF(font).elidedText(
            icon ? icon->label : QStringLiteral("None"), Qt::ElideRight, width()));
}

} // namespace markora
