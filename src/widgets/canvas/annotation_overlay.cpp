/*
 * Lets the user draw arrow, highlight and rectangle annotations by dragging, place text
 * annotations by tapping on the current page, and delete an annotation tapped in select mode. The
 * current tool decides whether this layer takes the pointer at all. With a drawing tool, a press,
 * the moves and the release build a preview that becomes a new annotation handed to the onAdd
 * callback. In select mode, taps are caught through event filters on other layers instead.
 * Annotations are kept as given and filtered to the current page for painting and hit testing, and
 * new ones get an id not used by any known annotation.
 */
#include "widgets/canvas/annotation_overlay.h"

#include "controllers/canvas_geometry.h"
#include "widgets/canvas/held_keys.h"
#include "widgets/message_dialog.h"
#include "widgets/viewer/annotation_text_dialog.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

// Used for both the delete dialog's icon and its confirm button.
constexpr QRgb deleteColor = 0xFFE53935;

std::optional<AnnotationType> draggedType(ToolMode tool)
{
    // Only the three drag tools map to a type; the text tool and every other tool give nullopt.
    switch (tool) {
    case ToolMode::annotateArrow:
        return AnnotationType::arrow;
    case ToolMode::annotateHighlight:
        return AnnotationType::highlight;
    case ToolMode::annotateRect:
        return AnnotationType::rectangle;
    default:
        return std::nullopt;
    }
}

// A press and release count as a tap while the pointer stays this close to the press, in
// screen pixels, whatever the zoom.
bool isTap(const QPointF &press, const QPointF &release)
{
    return QLineF(press, release).length() < QApplication::startDragDistance();
}

} // namespace

AnnotationOverlay::AnnotationOverlay(QWidget *parent)
    : CanvasLayer(parent)
{
    // Gets the shared HeldKeys instance so it exists before the first press asks whether Space is
    // held.
    HeldKeys::instance();
    updateInputMode();
}

AnnotationOverlay::~AnnotationOverlay() = default;

void AnnotationOverlay::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

void AnnotationOverlay::setAnnotations(const QList<DrawingAnnotation> &annotations)
{
    // An unchanged list skips both the page filtering and the repaint.
    if (annotations == m_annotations)
        return;
    m_annotations = annotations;
    m_visible = DrawingAnnotation::visibleOnPage(m_annotations, m_page);
    update();
}

void AnnotationOverlay::setCurrentPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    m_visible = DrawingAnnotation::visibleOnPage(m_annotations, m_page);
    update();
}

void AnnotationOverlay::setTool(ToolMode tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    // A drag of the previous tool ends with the tool.
    cancelGesture();
    updateInputMode();
}

void AnnotationOverlay::setStyle(const AnnotationStyle &style)
{
    m_style = style;
}

void AnnotationOverlay::setDrawingId(const QString &drawingId)
{
    m_drawingId = drawingId;
}

void AnnotationOverlay::watchTaps(QWidget *layer)
{
    // Presses and releases on the watched layer are only acted on in select mode, in eventFilter.
    if (layer)
        layer->installEventFilter(this);
}

bool AnnotationOverlay::takesInput() const
{
    return m_tool == ToolMode::annotateText || draggedType(m_tool).has_value();
}

void AnnotationOverlay::updateInputMode()
{
    // Outside its tools the layer only paints; the pointer reaches the layers below.
    setAttribute(Qt::WA_TransparentForMouseEvents, !takesInput());
    if (m_tool == ToolMode::annotateText)
        setCursor(Qt::IBeamCursor);
    else if (draggedType(m_tool))
        setCursor(Qt::CrossCursor);
    else
        unsetCursor();
}

std::optional<qsizetype> AnnotationOverlay::hitTest(
    const QList<DrawingAnnotation> &visible, const QPointF &p)
{
    // Returns the first hit in list order, so where annotations overlap the one listed earlier
    // wins. The index refers to the visible list, not the full one.
    for (qsizetype i = 0; i < visible.size(); ++i) {
        const DrawingAnnotation &a = visible.at(i);
        const QPointF p1 = CanvasGeometry::toCanvas(QPointF(a.x1, a.y1));
        if (a.type == AnnotationType::text) {
            // A fixed band from the anchor, so short and long texts are hit alike.
            if (p.x() >= p1.x() - textHitLeft && p.x() < p1.x() + textHitRight
                && p.y() >= p1.y() - a.fontSize && p.y() < p1.y() + textHitBelow) {
                return i;
            }
            continue;
        }
        // Shapes, arrows included, are hit anywhere in the box spanned by their two points,
        // widened by shapeHitMargin on every side.
        const QPointF p2 = CanvasGeometry::toCanvas(QPointF(a.x2, a.y2));
        const QRectF r = QRectF(p1, p2).normalized().adjusted(
            -shapeHitMargin, -shapeHitMargin, shapeHitMargin, shapeHitMargin);
        if (p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom())
            return i;
    }
    return std::nullopt;
}

bool AnnotationOverlay::offerDeleteAt(const QPointF &point)
{
    const std::optional<qsizetype> index = hitTest(m_visible, point);
    if (!index)
        return false;
    // Keeps the id rather than the index, since the list may change while the dialog is open.
    const QString id = m_visible.at(*index).id;
    auto *dialog = new MessageDialog(
        MessageDialog::Content {
            .title = QStringLiteral("Delete annotation?"),
            .icon = QStringLiteral("delete_outline"),
            .iconColor = QColor::fromRgba(deleteColor),
            .cancelText = QStringLiteral("Cancel"),
            .confirmText = QStringLiteral("Delete"),
            .confirmColor = QColor::fromRgba(deleteColor),
        },
        window());
    dialog->setObjectName(QStringLiteral("deleteAnnotationDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<AnnotationOverlay> self(this);
    // The QPointer turns the accept into a no-op if the overlay is gone by then.
    connect(dialog, &QDialog::accepted, this, [self, id] {
        if (self && self->m_callbacks.onDelete)
            self->m_callbacks.onDelete(id);
    });
    dialog->open();
    return true;
}

void AnnotationOverlay::askForText(const QPointF &point)
{
    auto *dialog = new AnnotationTextDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<AnnotationOverlay> self(this);
    // The point is the canvas position of the tap, captured when the dialog opened.
    connect(dialog, &QDialog::accepted, this, [self, dialog, point] {
        const QString text = dialog->text();
        // Blank text would leave an empty box on the drawing.
        if (!self || !self->isVisible() || text.trimmed().isEmpty())
            return;
        self->add(AnnotationType::text, point, point, text);
    });
    dialog->open();
}

void AnnotationOverlay::add(AnnotationType type, const QPointF &start, const QPointF &end,
    const std::optional<QString> &text)
{
    // Without an onAdd callback nothing is stored, so no stamp is drawn either.
    if (!m_callbacks.onAdd)
        return;
    const QString prefix = m_drawingId + QStringLiteral("_ann_");
    // The predicate reports whether a candidate stamp already forms the id of a known annotation,
    // so next can skip taken stamps.
    const qint64 stamp = m_stamp.next([&](qint64 candidate) {
        const QString id = prefix + QString::number(candidate);
        return std::any_of(m_annotations.cbegin(), m_annotations.cend(),
            [&](const DrawingAnnotation &a) { return a.id == id; });
    });
    // Stored through CanvasGeometry::normalize, while hitTest maps stored points back with
    // toCanvas.
    const QPointF p1 = CanvasGeometry::normalize(start);
    const QPointF p2 = CanvasGeometry::normalize(end);
    m_callbacks.onAdd(DrawingAnnotation {
        .id = prefix + QString::number(stamp),
        .drawingId = m_drawingId,
        .pageIndex = m_page,
        .type = type,
        .x1 = p1.x(),
        .y1 = p1.y(),
        .x2 = p2.x(),
        .y2 = p2.y(),
        .text = text,
        .colorValue = m_style.color,
        .strokeWidth = m_style.strokeWidth,
        .fontSize = m_style.fontSize,
        .isVisible = true,
    });
}

void AnnotationOverlay::paintEvent(QPaintEvent *)
{
    // Skips creating a painter when there is neither an annotation on the page nor a drag in
    // progress.
    if (m_visible.isEmpty() && !m_preview)
        return;
    QPainter painter(this);
    // The transform lets AnnotationPainter draw in canvas coordinates.
    painter.setTransform(canvasToWidget());
    AnnotationPainter::paint(painter, m_visible, m_preview, &m_glows);
}

void AnnotationOverlay::mousePressEvent(QMouseEvent *event)
{
    // Ignored presses propagate to the widgets below.
    if (event->button() != Qt::LeftButton || !takesInput()) {
        event->ignore();
        return;
    }
    event->accept();
    // With Space held the drag pans the view (the canvas wrapper moves it) and draws nothing.
    m_pressed = !HeldKeys::instance().isSpaceHeld();
    m_pressWidgetPoint = event->position();
    // A stale preview from an earlier drag is dropped on every press.
    m_preview.reset();
}

void AnnotationOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    const std::optional<AnnotationType> type = draggedType(m_tool);
    // The text tool accepts the moves but draws no preview.
    if (!type)
        return;
    const QPointF point = widgetToCanvas(event->position());
    if (!m_preview) {
        // No preview until the pointer leaves the exact press point, so a plain click never
        // creates one.
        if (event->position() == m_pressWidgetPoint)
            return;
        // The drag starts where the button went down.
        const QPointF start = widgetToCanvas(m_pressWidgetPoint);
        m_preview = AnnotationPainter::Preview {.type = *type, .start = start, .end = start};
    }
    m_preview->end = point;
    update();
}

void AnnotationOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = false;
    const QPointF point = widgetToCanvas(event->position());
    if (m_tool == ToolMode::annotateText) {
        // The text tool acts only on a tap; a drag with it adds nothing.
        if (isTap(m_pressWidgetPoint, event->position()))
            askForText(point);
        return;
    }
    if (!m_preview)
        return;
    AnnotationPainter::Preview drawn = *m_preview;
    drawn.end = point;
    // The drawing in progress ends whatever comes of it.
    m_preview.reset();
    update();
    const QPointF d = drawn.end - drawn.start;
    // The drag must exceed minDragExtent in canvas units on at least one axis, so a tiny slip of
    // the pointer adds nothing.
    if (std::abs(d.x()) > minDragExtent || std::abs(d.y()) > minDragExtent)
        add(drawn.type, drawn.start, drawn.end);
}

void AnnotationOverlay::hideEvent(QHideEvent *event)
{
    cancelGesture();
    CanvasLayer::hideEvent(event);
}

void AnnotationOverlay::cancelGesture()
{
    m_pressed = false;
    // Also forgets a press seen on a watched layer, so its release will not count as a tap.
    m_watchedPressLayer.clear();
    if (m_preview) {
        m_preview.reset();
        update();
    }
}

bool AnnotationOverlay::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only left-button presses and releases in select mode, while this layer is visible, are
    // looked at.
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
        || m_tool != ToolMode::select || !isVisible()) {
        return CanvasLayer::eventFilter(watched, event);
    }
    const auto *mouse = static_cast<QMouseEvent *>(event);
    auto *layer = qobject_cast<QWidget *>(watched);
    if (mouse->button() != Qt::LeftButton || !layer)
        return CanvasLayer::eventFilter(watched, event);
    if (type == QEvent::MouseButtonPress) {
        m_watchedPressLayer = layer;
        // Global positions are used because the press arrives in the watched layer's coordinates,
        // not this widget's.
        m_watchedPressPoint = mouse->globalPosition();
    } else if (m_watchedPressLayer == layer) {
        m_watchedPressLayer.clear();
        if (isTap(m_watchedPressPoint, mouse->globalPosition())) {
            const QPointF point = widgetToCanvas(mapFromGlobal(mouse->globalPosition()));
            // After the layer below has handled the same release: the question opens over a
            // view that has already reacted to the tap.
            QTimer::singleShot(0, this, [this, point] {
                // Tool and visibility are checked again because either may change before the
                // queued call runs.
                if (m_tool == ToolMode::select && isVisible())
                    offerDeleteAt(point);
            });
        }
    }
    // The tap stays with the layer that received it.
    return CanvasLayer::eventFilter(watched, event);
}

} // namespace markora
