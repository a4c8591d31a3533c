/*
 * Draws a balloon's number badge as a pixmap, and empties layouts whose widgets may still be on
 * the call stack. The badge is allocated at size times dpr and tagged with dpr, so callers place
 * it at its logical size.
 */
#include "widgets/inspection/balloon_number_badge.h"

#include "services/inspection/inspection_table_rules.h"
#include "widgets/app_fonts.h"

#include <QLayout>
#include <QPainter>
#include <QWidget>

namespace markora {

QPixmap balloonNumberBadge(const Balloon &balloon, int size, qreal dpr, BadgeDigits digits)
{
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(balloon.color));
    // The half-pixel inset keeps the antialiased rim inside the pixmap: a 28 px badge gets a 27 px
    // circle.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
    p.setFont(AppFonts::inter(12, QFont::Bold));
    const bool dark = digits == BadgeDigits::black || inspection::wantsDarkDigits(balloon.color);
    p.setPen(dark ? QColor(Qt::black) : QColor(Qt::white));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QString::number(balloon.number));
    return pixmap;
}

void clearLayoutLater(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // Detaching first removes the widget from its parent now, even though deletion waits
            // for the event loop.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace markora
