#pragma once

#include "main/app_export.h"

#include "models/drawing_annotation.h"
#include "providers/annotation_style.h"
#include "providers/creation_stamp.h"
#include "providers/viewer_state.h"
#include "widgets/canvas/annotation_painter.h"
#include "widgets/canvas/canvas_layer.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace markora {

// The annotation layer of the page view, over the balloons: paints the annotations of the
// page shown and, while one of the four annotation tools is active, turns pointer input into
// new annotations — a tap asks for a text, a drag draws an arrow, a highlight or a dashed
// rectangle. In the select tool it takes no input of its own, but watches the taps on the
// layers below (without taking them away) and offers to delete the annotation tapped. It
// changes no data: it reports through its callbacks, which the viewer connects to the
// annotation list.
class MARKORA_APP_EXPORT AnnotationOverlay final : public CanvasLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnnotationOverlay)

public:
    // A drag adds an annotation only when its end lies further than this from its start,
    // horizontally or vertically (canvas units).
    static constexpr double minDragExtent = 5.0;
    // Where a text annotation is hit, relative to its anchor, whatever the text's length.
    static constexpr double textHitLeft = 4.0;
    static constexpr double textHitRight = 196.0;
    static constexpr double textHitBelow = 8.0;
    // How far around the spanned rectangle other annotations are hit.
    static constexpr double shapeHitMargin = 6.0;

    struct Callbacks
    {
        std::function<void(const DrawingAnnotation &annotation)> onAdd;
        std::function<void(const QString &id)> onDelete;
    };

    explicit AnnotationOverlay(QWidget *parent = nullptr);
    ~AnnotationOverlay() override;

    void setCallbacks(Callbacks callbacks);
    // All annotations of the drawing; the layer shows those of the current page.
    void setAnnotations(const QList<DrawingAnnotation> &annotations);
    void setCurrentPage(int page);
    void setTool(ToolMode tool);
    void setStyle(const AnnotationStyle &style);
    void setDrawingId(const QString &drawingId);

    // Watches the taps on a layer below in the select tool, so that tapping an annotation
    // offers to delete it while the layer handles the same tap as usual.
    void watchTaps(QWidget *layer);

    ToolMode tool() const { return m_tool; }
    const QList<DrawingAnnotation> &visibleAnnotations() const { return m_visible; }
    // The drag in progress, if any.
    std::optional<AnnotationPainter::Preview> preview() const { return m_preview; }

    // The first visible annotation, in list order, that a canvas point hits.
    static std::optional<qsizetype> hitTest(
        const QList<DrawingAnnotation> &visible, const QPointF &point);

    // In the select tool: asks "Delete annotation?" for the annotation at a canvas point, if
    // any, and reports the deletion once confirmed. Returns whether one was hit.
    bool offerDeleteAt(const QPointF &point);

    // Ends a running drag without adding anything.
    void cancelGesture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool takesInput() const;
    void updateInputMode();
    void askForText(const QPointF &point);
    void add(AnnotationType type, const QPointF &start, const QPointF &end,
        const std::optional<QString> &text = std::nullopt);

    Callbacks m_callbacks;
    QList<DrawingAnnotation> m_annotations;
    QList<DrawingAnnotation> m_visible;
    int m_page = 0;
    ToolMode m_tool = ToolMode::select;
    AnnotationStyle m_style = AnnotationStyle::fixed();
    QString m_drawingId;
    CreationStamp m_stamp;
    AnnotationPainter::GlowCache m_glows;

    // Gesture state.
    bool m_pressed = false;
    QPointF m_pressWidgetPoint;
    std::optional<AnnotationPainter::Preview> m_preview;
    // The press of a tap on a watched layer, in widget pixels of that layer.
    QPointer<QWidget> m_watchedPressLayer;
    QPointF m_watchedPressPoint;
};

} // namespace markora
