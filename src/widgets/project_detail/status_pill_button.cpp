/*
 * Paints a rounded pill in the current status's colour, with its icon, its label and a drop-down
 * arrow, and sizes itself to the label's width. setStatus stores the status, updates the
 * accessible name, and asks for a new layout and a repaint. The enter and leave handlers toggle
 * the hover flag, which, like a press, deepens the fill.
 */
#include "widgets/project_detail/status_pill_button.h"

#include "models/project_status_style.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QFontMetricsF>
#include <QPainter>

namespace markora {

namespace {

QFont pillFont()
{
    return AppFonts::inter(12, QFont::DemiBold);
}

QColor withAlpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

} // namespace

StatusPillButton::StatusPillButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("statusPill"));
    setToolTip(QStringLiteral("Change project status"));
    setCursor(Qt::PointingHandCursor);
    setStatus(ProjectStatus::inProgress);
}

void StatusPillButton::setStatus(ProjectStatus status)
{
    m_status = status;
    setAccessibleName(ProjectStatusStyle::of(status).label);
    // The label's width, and with it sizeHint, changes with the status.
    updateGeometry();
    update();
}

QSize StatusPillButton::sizeHint() const
{
    const qreal text
        = QFontMetricsF(pillFont()).horizontalAdvance(ProjectStatusStyle::of(m_status).label);
    // Left padding 10, icon 16, gap 6, label, gap 4, arrow 18, right padding 6. For example, a
    // label 70 wide gives 130 by 28.
    return {qCeil(10 + 16 + 6 + text + 4 + 18 + 6), 28};
}

void StatusPillButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StatusPillButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void StatusPillButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ProjectStatusStyle style = ProjectStatusStyle::of(m_status);
    // The half-pixel inset puts the 1-pixel antialiased border on pixel centres. A radius of half
    // the height makes the ends fully round.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(style.color, 0.35), 1));
    p.setBrush(withAlpha(style.color, m_hovered || isDown() ? 0.24 : 0.15));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    MaterialIcon::paint(p, style.icon, QRectF(10, r.center().y() - 8, 16, 16), style.color);
    p.setFont(pillFont());
    p.setPen(style.color);
    // The label starts at x 32 (padding, icon and gap) and stops 22 short of the right edge,
    // leaving room for the arrow.
    p.drawText(
        QRectF(32, 0, width() - 32 - 22, height()), Qt::AlignVCenter | Qt::AlignLeft, style.label);
    MaterialIcon::paint(p, QStringLiteral("arrow_drop_down"),
        QRectF(width() - 24, r.center().y() - 9, 18, 18), style.color);
}

} // namespace markora
