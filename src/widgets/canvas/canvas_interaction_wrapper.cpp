#include "widgets/canvas/canvas_interaction_wrapper.h"

#include "controllers/canvas_interaction_controller.h"
#include "widgets/canvas/held_keys.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QWheelEvent>

namespace markora {

CanvasInteractionWrapper::CanvasInteractionWrapper(
    CanvasInteractionController &controller, bool panTool, QWidget *child, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_panTool(panTool)
{
    HeldKeys::instance();
    // A mouse move goes to the layer that took the press and stops there; the application
    // filter sees it on its way, whichever layer it is.
    qApp->installEventFilter(this);
    setChild(child);
}

CanvasInteractionWrapper::~CanvasInteractionWrapper()
{
    qApp->removeEventFilter(this);
}

void CanvasInteractionWrapper::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    m_child = child;
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
        child->show();
    }
}

void CanvasInteractionWrapper::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_child)
        m_child->setGeometry(rect());
}

bool CanvasInteractionWrapper::isInView(QObject *object) const
{
    if (object == this)
        return true;
    if (!object->isWidgetType())
        return false;
    return isAncestorOf(static_cast<QWidget *>(object));
}

bool CanvasInteractionWrapper::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Wheel) {
        if (!isInView(watched))
            return false;
        // One handler for every scroll over the view, whichever layer lies under the pointer;
        // the scroll stops here.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QWheelEvent local(mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
            wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
            wheel->phase(), wheel->inverted(), wheel->source());
        m_controller.handlePointerSignal(local);
        wheel->accept();
        return true;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress
        && type != QEvent::MouseButtonDblClick) {
        return false;
    }
    if (!isInView(watched))
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPointF global = mouse->globalPosition();
    if (type != QEvent::MouseMove) {
        m_lastGlobal = global;
        return false;
    }
    // An event that a layer ignores travels up to its parents and passes here again; the
    // delta against the last seen position is then zero, so it pans once.
    const QPointF delta = global - m_lastGlobal;
    m_lastGlobal = global;
    const Qt::MouseButtons buttons = mouse->buttons();
    const bool primaryPan
        = (buttons & Qt::LeftButton) && (m_panTool || HeldKeys::instance().isSpaceHeld());
    if ((buttons & Qt::MiddleButton) || primaryPan)
        m_controller.pan(delta);
    return false;
}

} // namespace markora
