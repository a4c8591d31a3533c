#pragma once

#include "main/app_export.h"

#include "controllers/transformation_controller.h"

#include <QPointF>
#include <QPointer>
#include <QTransform>
#include <QWidget>

namespace markora {

// A layer of the page view: it covers the whole view area and draws in canvas units through
// the shared view transform, so that the page, the balloons and the annotations stay aligned
// whatever the zoom, pan and turn. Without a transformation controller the canvas maps 1:1
// onto the widget.
class MARKORA_APP_EXPORT CanvasLayer : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasLayer)

public:
    explicit CanvasLayer(QWidget *parent = nullptr);
    ~CanvasLayer() override;

    void setTransformationController(TransformationController *controller);
    TransformationController *transformationController() const { return m_view; }

    // Canvas units → widget pixels.
    QTransform canvasToWidget() const;
    // Widget pixels → unturned canvas units.
    QPointF widgetToCanvas(const QPointF &widgetPoint) const;

protected:
    // Called on every replacement of the view; repaints by default.
    virtual void viewChanged();

private:
    QPointer<TransformationController> m_view;
    QMetaObject::Connection m_viewConnection;
};

} // namespace markora
