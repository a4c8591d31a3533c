/*
 * Builds the annotation overlay for one open drawing, stacks it on the canvas layers and keeps it
 * in step with the viewer session and the annotation list. The constructor hands the overlay's add
 * and delete callbacks to the annotations notifier, each run inside the failure guard. It connects
 * the notifier's and the session's signals so that annotations, page, tool and layer visibility
 * flow into the overlay. It then pushes the current values once, so the overlay starts in the
 * present state instead of waiting for the first signal.
 */
#include "widgets/viewer/viewer_annotation_layer.h"

#include "providers/annotations_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_session.h"
#include "widgets/canvas/annotation_overlay.h"
#include "widgets/canvas/canvas_layer_stack.h"
#include "widgets/failure_guard.h"

namespace markora {

ViewerAnnotationLayer::ViewerAnnotationLayer(ViewerSession &session,
    AnnotationsNotifier &annotations, CanvasLayerStack &layers, TransformationController *view,
    QWidget *guardContext, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_annotations(annotations)
    , m_overlay(new AnnotationOverlay)
{
    m_overlay->setObjectName(QStringLiteral("annotationOverlay"));
    m_overlay->setTransformationController(view);
    // The layers below keep their taps; the layer only looks at them.
    for (QWidget *below : layers.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        m_overlay->watchTaps(below);
    // Runs after the loop, so the overlay itself is never among the widgets whose taps it watches.
    layers.addLayer(m_overlay);
    m_overlay->setDrawingId(session.drawing().id);
    m_overlay->setStyle(Providers::annotationStyleProvider());
    // A QPointer, so a callback that fires after the guard's widget is gone hands guarded a null
    // context instead of a dangling one.
    const QPointer<QWidget> context(guardContext);
    m_overlay->setCallbacks({
        .onAdd =
            [this, context](const DrawingAnnotation &annotation) {
                // A failure in the store is reported under the operation-failed title over the
                // captured context.
                guarded(context, operationFailedTitle(),
                    [&] { m_annotations.addAnnotation(annotation); });
            },
        .onDelete =
            [this, context](const QString &id) {
                guarded(
                    context, operationFailedTitle(), [&] { m_annotations.deleteAnnotation(id); });
            },
    });

    connect(&annotations, &AnnotationsNotifier::changed, this, [this] {
        // The layer stack owns the overlay and may delete it while these connections live on; the
        // QPointer turns null then, so each slot checks it first.
        if (m_overlay)
            m_overlay->setAnnotations(m_annotations.state());
    });
    connect(&session, &ViewerSession::pageChanged, this, [this](int page) {
        if (m_overlay)
            m_overlay->setCurrentPage(page);
    });
    connect(&session, &ViewerSession::toolChanged, this, [this](ToolMode tool) {
        if (m_overlay)
            m_overlay->setTool(tool);
    });
    connect(&session, &ViewerSession::layersChanged, this, &ViewerAnnotationLayer::showLayers);

    // These calls set the initial state that the connections above only update on later changes.
    m_overlay->setAnnotations(annotations.state());
    m_overlay->setCurrentPage(session.currentPage());
    m_overlay->setTool(session.tool());
    showLayers();
}

void ViewerAnnotationLayer::showLayers()
{
    if (m_overlay)
        m_overlay->setVisible(m_session.state().showAnnotationLayer);
}

} // namespace markora
