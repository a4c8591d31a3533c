/*
 * A thin strip of fixed thickness across one axis that turns pointer motion into resize requests.
 * While the left button is held, each move becomes a signed delta along the strip's axis and is
 * sent with dragged. Releasing that button sends dragFinished. Hover and press state only choose
 * the grip's colour; the strip is drawn as a background, a one-pixel centre line and a 40 × 3
 * grip.
 */
#include "widgets/viewer/panel_resize_handle.h"

#include "theme/active_theme.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace markora {

PanelResizeHandle::PanelResizeHandle(Qt::Orientation resizes, QWidget *parent)
    : QWidget(parent)
    , m_resizes(resizes)
{
    if (resizes == Qt::Vertical) {
        setFixedHeight(thickness);
        setCursor(Qt::SizeVerCursor);
    } else {
        setFixedWidth(thickness);
        setCursor(Qt::SizeHorCursor);
    }
}

void PanelResizeHandle::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QPainter p(this);
    p.fillRect(rect(), theme.background);
    QColor line = (m_hovered || m_pressed) ? theme.primary : theme.border;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(line);
    // A short grip in the middle says the strip can be dragged without drawing a heavy bar.
    if (m_resizes == Qt::Vertical) {
        p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), theme.border);
        p.drawRoundedRect(QRectF(width() / 2.0 - 20, height() / 2.0 - 1.5, 40, 3), 1.5, 1.5);
    } else {
        p.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), theme.border);
        p.drawRoundedRect(QRectF(width() / 2.0 - 1.5, height() / 2.0 - 20, 3, 40), 1.5, 1.5);
    }
}

void PanelResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    // Global positions keep deltas right even as the owner resizes the panel and the handle moves
    // under the pointer.
    m_last = event->globalPosition();
    update();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF now = event->globalPosition();
    const QPointF delta = now - m_last;
    // Keeping the last point makes each delta incremental rather than measured from the press,
    // e.g. moves to y = 100, 103, 101 after a press at 100 emit +3 then −2.
    m_last = now;
    const double along = m_resizes == Qt::Vertical ? delta.y() : delta.x();
    // A move purely across the axis gives 0 and emits nothing.
    if (along != 0.0)
        Q_EMIT dragged(along);
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // A release that ends no left press, such as a right click, emits no dragFinished.
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    update();
    Q_EMIT dragFinished();
}

void PanelResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Because this override replaces the default handling, the second click of a double click does
    // not set m_pressed. Its release therefore sends no dragFinished.
    if (event->button() == Qt::LeftButton)
        Q_EMIT doubleClicked();
}

void PanelResizeHandle::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void PanelResizeHandle::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

} // namespace markora
