/*
 * Filters the host widget's focus and key events to drive the balloon overlay. Focus in and out
 * set the overlay's keyboard-focus state and, for Tab focus, its focus ring. Tab and Shift+Tab
 * step the session's selection and have the controller pan the selected callout into view. With
 * the add-balloon tool, the arrows, Enter and Escape show, move, place or clear a crosshair held
 * by the overlay. Host and overlay are held as QPointer and checked before use; session and
 * controller are references and must outlive this object.
 */
#include "widgets/viewer/canvas_keyboard_focus.h"

#include "controllers/canvas_interaction_controller.h"
#include "providers/viewer_session.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/balloon_overlay.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace markora {

CanvasKeyboardFocus::CanvasKeyboardFocus(QWidget &host, ViewerSession &session,
    BalloonOverlay &overlay, CanvasInteractionController &controller, QObject *parent)
    : QObject(parent)
    , m_host(&host)
    , m_session(session)
    , m_overlay(&overlay)
    , m_controller(controller)
{
    // The overlay starts from the host's current focus, because no FocusIn comes for focus the
    // host already has.
    host.installEventFilter(this);
    overlay.setKeyboardFocus(host.hasFocus());
    // Leaving the add-balloon tool drops the crosshair, so it does not reappear at a stale spot
    // when the tool comes back.
    connect(&session, &ViewerSession::toolChanged, this, [this] {
        if (m_overlay && m_session.tool() != ToolMode::addBalloon)
            m_overlay->setCrosshair(std::nullopt);
    });
}

CanvasKeyboardFocus::~CanvasKeyboardFocus() = default;

bool CanvasKeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    // Events of other objects, or any event after the overlay is gone, pass through untouched.
    if (watched != m_host || !m_overlay)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Only keyboard focus turns the ring on; a mouse click gives focus without it, and nothing
        // here turns it off.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_overlay->setFocusRingShown(true);
        m_overlay->setKeyboardFocus(true);
        break;
    }
    case QEvent::FocusOut:
        m_overlay->setKeyboardFocus(false);
        // Losing focus also drops the crosshair, since the arrows can no longer reach it.
        m_overlay->setCrosshair(std::nullopt);
        break;
    case QEvent::KeyPress: {
        // Only the host's own Tab: a field inside the screen moves the focus with its own.
        const auto *key = static_cast<QKeyEvent *>(event);
        // Crosshair keys are tried first; crosshairKey returns false for Tab, so Tab still reaches
        // the check below.
        if (m_host->hasFocus() && crosshairKey(*key))
            return true;
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (!tab || !m_host->hasFocus()
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            break;
        }
        // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift, and both count as
        // backward.
        const bool forward
            = key->key() == Qt::Key_Tab && !key->modifiers().testFlag(Qt::ShiftModifier);
        if (!m_session.stepSelection(forward))
            break; // the focus moves on as usual
        m_overlay->setFocusRingShown(true);
        revealSelected();
        // Consuming the key keeps Qt's focus chain from moving on while a balloon is being
        // selected.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool CanvasKeyboardFocus::crosshairKey(const QKeyEvent &key)
{
    // Ctrl, Alt or Meta leave the key to shortcuts; Shift only picks the far step.
    if (m_session.tool() != ToolMode::addBalloon
        || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        return false;
    }
    const std::optional<QPointF> at = m_overlay->crosshair();
    const double step
        = key.modifiers().testFlag(Qt::ShiftModifier) ? crosshairFarStep : crosshairStep;
    QPointF move;
    switch (key.key()) {
    case Qt::Key_Left:
        move = {-step, 0};
        break;
    case Qt::Key_Right:
        move = {step, 0};
        break;
    case Qt::Key_Up:
        move = {0, -step};
        break;
    case Qt::Key_Down:
        move = {0, step};
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The first Enter only shows the crosshair at the visible centre; the next Enter places a
        // balloon there.
        if (!at) {
            m_overlay->setCrosshair(m_overlay->visibleCentre());
            return true;
        }
        // A failed placement shows a toast; the key is still taken and the crosshair stays where
        // it is.
        try {
            m_session.placeBalloon(*at, std::nullopt);
        } catch (const std::exception &e) {
            AppToast::error(
                m_host, QStringLiteral("Operation Failed"), QString::fromUtf8(e.what()));
        }
        return true;
    case Qt::Key_Escape:
        // Put away; the key goes on, so the viewer leaves the tool as it always does.
        m_overlay->setCrosshair(std::nullopt);
        return false;
    default:
        return false;
    }
    // With no crosshair, an arrow shows it at the visible centre without moving it, because the
    // step is multiplied by zero. Once shown, each press moves it and clamps to 0..1: x 0.998 plus
    // 0.005 gives 1.003, stored as 1.0.
    const QPointF from = at.value_or(m_overlay->visibleCentre());
    const QPointF to(std::clamp(from.x() + (at ? move.x() : 0.0), 0.0, 1.0),
        std::clamp(from.y() + (at ? move.y() : 0.0), 0.0, 1.0));
    m_overlay->setCrosshair(to);
    return true;
}

void CanvasKeyboardFocus::revealSelected()
{
    const std::optional<Balloon> selected = m_session.selectedBalloon();
    if (!selected)
        return;
    // The callout rect grows by the focus-ring gap on every side, so the ring is brought into view
    // along with the balloon.
    const double gap = BalloonOverlay::focusRingGap;
    m_controller.reveal(QRectF(m_overlay->rect()),
        m_overlay->calloutRect(*selected).adjusted(-gap, -gap, gap, gap), revealMargin);
}

} // namespace markora
