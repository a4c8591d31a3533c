#pragma once

#include "widgets/canvas/annotation_overlay.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace markora {

class AnnotationsNotifier;
class CanvasLayerStack;
class TransformationController;
class ViewerSession;

// The annotation layer of one open drawing, bound to its session and its annotation list: it
// shows the annotations of the page on view while the "Annotations" layer is on, takes the
// pointer in the annotation tools, and stores what is added or deleted.
class ViewerAnnotationLayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerAnnotationLayer)

public:
    // Puts the layer on top of the view's layers, drawing through the view's transform; a tap
    // on any layer below it in the select tool offers to delete the annotation there. Failures
    // of an add or a delete end in the error toast over guardContext.
    ViewerAnnotationLayer(ViewerSession &session, AnnotationsNotifier &annotations,
        CanvasLayerStack &layers, TransformationController *view, QWidget *guardContext,
        QObject *parent = nullptr);

    // Owned by the layer stack.
    AnnotationOverlay *overlay() const { return m_overlay; }

private:
    void showLayers();

    ViewerSession &m_session;
    AnnotationsNotifier &m_annotations;
    QPointer<AnnotationOverlay> m_overlay;
};

} // namespace markora
