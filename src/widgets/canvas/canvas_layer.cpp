/*
 * Binds a layer to one transformation controller at a time, repainting when that controller
 * changes and mapping between canvas and widget units through it, with identity mapping when none
 * is set.
 */
#include "widgets/canvas/canvas_layer.h"

#include "controllers/transformation_controller.h"

namespace markora {

CanvasLayer::CanvasLayer(QWidget *parent)
    : QWidget(parent)
{
}

CanvasLayer::~CanvasLayer() = default;

void CanvasLayer::setTransformationController(TransformationController *controller)
{
    if (controller == m_view)
        return;
    // Cuts the old controller's signal first, so a view that has been replaced no longer triggers
    // repaints here.
    disconnect(m_viewConnection);
    m_view = controller;
    if (controller) {
        m_viewConnection = connect(
            controller, &TransformationController::changed, this, &CanvasLayer::viewChanged);
    }
    viewChanged();
}

QTransform CanvasLayer::canvasToWidget() const
{
    return m_view ? m_view->canvasToView() : QTransform();
}

QPointF CanvasLayer::widgetToCanvas(const QPointF &widgetPoint) const
{
    return m_view ? m_view->toCanvas(widgetPoint) : widgetPoint;
}

void CanvasLayer::viewChanged()
{
    update();
}

} // namespace markora
