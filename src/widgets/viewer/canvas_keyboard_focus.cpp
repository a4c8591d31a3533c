#include "widgets/viewer/canvas_keyboard_focus.h"

#include "controllers/canvas_interaction_controller.h"
#include "providers/viewer_session.h"
#include "widgets/canvas/balloon_overlay.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

namespace markora {

CanvasKeyboardFocus::CanvasKeyboardFocus(QWidget &host, ViewerSession &session,
    BalloonOverlay &overlay, CanvasInteractionController &controller, QObject *parent)
    : QObject(parent)
    , m_host(&host)
    , m_session(session)
    , m_overlay(&overlay)
    , m_controller(controller)
{
    host.installEventFilter(this);
    overlay.setKeyboardFocus(host.hasFocus());
}

CanvasKeyboardFocus::~CanvasKeyboardFocus() = default;

bool CanvasKeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_host || !m_overlay)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_overlay->setFocusRingShown(true);
        m_overlay->setKeyboardFocus(true);
        break;
    }
    case QEvent::FocusOut:
        m_overlay->setKeyboardFocus(false);
        break;
    case QEvent::KeyPress: {
        // Only the host's own Tab: a field inside the screen moves the focus with its own.
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !m_host->hasFocus()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            break;
        }
        const bool forward
            = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
        if (!m_session.stepSelection(forward))
            break; // the focus moves on as usual
        m_overlay->setFocusRingShown(true);
        revealSelected();
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CanvasKeyboardFocus::revealSelected()
{
    const std::optional<Balloon> selected = m_session.selectedBalloon();
    if (!selected)
        return;
    const double gap = BalloonOverlay::focusRingGap;
    m_controller.reveal(QRectF(m_overlay->rect()),
        m_overlay->calloutRect(*selected).adjusted(-gap, -gap, gap, gap), revealMargin);
}

} // namespace markora
