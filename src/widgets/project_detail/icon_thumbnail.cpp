/*
 * Paints the coloured icon tiles, both as a widget showing the ThumbnailIcon entry at m_index and
 * through static functions other widgets call with their own painter. paint draws the gradient
 * from paintGradient, then the entry's white icon over its upper-cased label as one block centred
 * in the rectangle; paintEvent hands the widget's rect to paint.
 */
#include "widgets/project_detail/icon_thumbnail.h"

#include "services/thumbnails/thumbnail_icon.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace markora {

namespace {

// Takes the colour by value, so the caller's colour is left unchanged.
QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

IconThumbnail::IconThumbnail(int index, QWidget *parent)
    : QWidget(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("iconThumbnail"));
}

// Repaints only when the index actually changes.
void IconThumbnail::setIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    update();
}

void IconThumbnail::paintGradient(
    QPainter &painter, const QRectF &rect, const QColor &color, qreal radius)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, withAlpha(color, 0.8));
    gradient.setColorAt(0.55, color);
    gradient.setColorAt(1, withAlpha(color, 0.7));
    // save and restore leave the caller's pen, brush and render hints as they were.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(rect, radius, radius);
    painter.restore();
}

void IconThumbnail::paint(QPainter &painter, const QRectF &rect, int index, qreal radius)
{
    const std::optional<ThumbnailIcon> icon = ThumbnailIcon::at(index);
    // An index the table does not resolve returns before anything is painted, gradient included.
    if (!icon)
        return;
    paintGradient(painter, rect, icon->color, radius);

    // Label size follows the height within 8 to 12: a 120-high rect gives 8.4, and anything from
    // about 171 high gives 12.
    const qreal labelSize = qBound<qreal>(8, rect.height() * 0.07, 12);
    const QFont labelFont = AppFonts::inter(labelSize, QFont::Bold, labelSize * 0.12);
    const QFontMetricsF metrics(labelFont);
    const qreal gap = labelSize * 0.6;
    // The label line and its gap are reserved twice, below and above, so the centred block keeps
    // equal margins; the icon never exceeds kIconSize, and below 8 pixels only the gradient is
    // left.
    const qreal iconSize = qMin(kIconSize, rect.height() - 2 * (metrics.height() + gap));
    if (iconSize < 8)
        return;
    // Icon, gap and label line are stacked, and the stack is centred vertically on the rect.
    const qreal blockHeight = iconSize + gap + metrics.height();
    const qreal top = rect.center().y() - blockHeight / 2;
    MaterialIcon::paint(painter, icon->icon,
        QRectF(rect.center().x() - iconSize / 2, top, iconSize, iconSize),
        withAlpha(Qt::white, 0.95));
    painter.save();
    painter.setFont(labelFont);
    painter.setPen(withAlpha(Qt::white, 0.95));
    const QRectF labelRect(
        rect.left() + 6, top + iconSize + gap, rect.width() - 12, metrics.height());
    painter.drawText(labelRect, Qt::AlignCenter,
        metrics.elidedText(icon->label.toUpper(), Qt::ElideRight, labelRect.width()));
    painter.restore();
}

void IconThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, rect(), m_index);
}

} // namespace markora
