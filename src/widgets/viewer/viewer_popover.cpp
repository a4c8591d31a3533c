/*
 * Shows a content widget as a card on a transparent overlay that covers the whole of the anchor's
 * window. The overlay takes every press outside the card and Escape as a dismissal, and it
 * re-places the card whenever the window is resized. Placement puts the card's top at the anchor's
 * top and its left a gap to the right of the beside widget, then clamps it into the window.
 * Dismissal runs once: it hides the overlay, stops watching the window, hands focus back, signals
 * and deletes the popover later.
 */
#include "widgets/viewer/viewer_popover.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace markora {

ViewerPopover *ViewerPopover::open(QWidget *anchor, QWidget *content, QWidget *beside)
{
    // Without a beside widget the card sits to the right of the anchor itself.
    return new ViewerPopover(anchor, content, beside ? beside : anchor);
}

ViewerPopover::ViewerPopover(QWidget *anchor, QWidget *content, QWidget *beside)
    : QWidget(anchor->window())
    , m_anchor(anchor)
    , m_beside(beside)
    , m_previousFocus(QApplication::focusWidget())
    , m_content(content)
{
    setObjectName(QStringLiteral("viewerPopover"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    m_content->setParent(this);
    m_content->setAutoFillBackground(false);
    // Watching the window lets eventFilter re-place the card on every resize of the window.
    parentWidget()->installEventFilter(this);
    place();
    raise();
    show();
    m_content->show();
    setFocus(Qt::PopupFocusReason);
}

QRect ViewerPopover::cardGeometry() const
{
    return m_content->geometry();
}

void ViewerPopover::place()
{
    QWidget *window = parentWidget();
    // The overlay covers the whole window, so presses anywhere outside the card land on it and
    // never reach the controls beneath.
    setGeometry(window->rect());
    // The card gets the larger of its preferred and minimum sizes in each dimension.
    const QSize size = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    QPoint at(0, 0);
    if (m_anchor)
        at.setY(m_anchor->mapTo(window, QPoint()).y());
    if (m_beside)
        at.setX(m_beside->mapTo(window, QPoint(m_beside->width() + gap, 0)).x());
    // The upper bound is held at zero or more because std::clamp needs low <= high. Example: a
    // 300-wide card whose spot is 708 in an 800-wide window ends up at x = 500; a card wider than
    // the window goes to x = 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - size.height())));
    m_content->setGeometry(QRect(at, size));
}

void ViewerPopover::dismiss()
{
    // Later calls, for instance an Escape and a press arriving together, do nothing.
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    if (m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::PopupFocusReason);
    Q_EMIT dismissed();
    // Deferred deletion lets dismiss be called from the popover's own event handlers without
    // destroying it mid-call.
    deleteLater();
}

void ViewerPopover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel puts the one-pixel border on pixel centres, so the
    // antialiased outline stays sharp.
    const QRectF card = QRectF(cardGeometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A soft drop shadow lifts the card off the canvas.
    for (int i = 1; i <= 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 14));
        // Six faint layers, each one pixel wider on every side and shifted 2 pixels down, overlap
        // so the shadow is darkest next to the card and fades outward.
        p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), 12 + i, 12 + i);
    }
    p.setBrush(QColor::fromRgba(cardColor));
    p.setPen(QPen(QColor::fromRgba(cardBorder), 1.0));
    p.drawRoundedRect(card, 12, 12);
}

void ViewerPopover::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps it from travelling on to the window, both when it closes the card
    // and when it lands on the card.
    event->accept();
    // Presses on the card's passive parts (headings, gaps) come up here too.
    if (cardGeometry().contains(event->position().toPoint()))
        return;
    dismiss();
}

void ViewerPopover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        dismiss();
        return;
    }
    // Other keys go to the base class, which ignores them so they continue to the parent widgets.
    QWidget::keyPressEvent(event);
}

bool ViewerPopover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The filter only observes resizes; passing on to the base lets the window still handle the
    // event.
    return QWidget::eventFilter(watched, event);
}

} // namespace markora
