/*
 * Stacks layer widgets so each covers the stack's full rect: addLayer places and raises a new one,
 * and every resize re-fits all direct children.
 */
#include "widgets/canvas/canvas_layer_stack.h"

#include <QResizeEvent>

namespace markora {

CanvasLayerStack::CanvasLayerStack(QWidget *parent)
    : QWidget(parent)
{
}

void CanvasLayerStack::addLayer(QWidget *layer)
{
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->raise();
    layer->show();
}

void CanvasLayerStack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QList<QWidget *> layers = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *layer : layers)
        layer->setGeometry(rect());
}

} // namespace markora
