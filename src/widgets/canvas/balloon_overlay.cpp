/*
 * The balloon layer of the page view paints the current page's visible balloons through
 * BalloonPainter with a sprite cache, then any rubber-band rectangle, the keyboard focus ring and
 * the crosshair. Left-button input takes this path: a press goes to tapDown, which hit-tests,
 * selects and checks for a double tap. The first move that differs from the press calls dragStart
 * from the press point, further moves call dragUpdate, and the release calls dragEnd; in the
 * balloon tool a still click runs as a drag that never moved. While capturing, the effective tool
 * is select and selection marks are hidden. Changes are reported only through the callbacks, and
 * repaints are narrowed to the balloons that changed.
 */
#include "widgets/canvas/balloon_overlay.h"

#include "common/clock.h"
#include "controllers/balloon_geometry.h"
#include "controllers/canvas_geometry.h"
#include "providers/viewer_session.h"
#include "theme/active_theme.h"
#include "widgets/canvas/balloon_overlay_accessible.h"
#include "widgets/canvas/balloon_painter.h"
#include "widgets/canvas/held_keys.h"
#include "widgets/canvas/rect_painter.h"

#include <QAccessible>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QtMath>

#include <algorithm>

namespace markora {

namespace {

// True only for the four annotation tools; every other tool returns false.
bool isAnnotationTool(ToolMode tool)
{
    switch (tool) {
    case ToolMode::annotateText:
    case ToolMode::annotateArrow:
    case ToolMode::annotateRect:
    case ToolMode::annotateHighlight:
        return true;
    default:
        return false;
    }
}

} // namespace

BalloonOverlay::BalloonOverlay(QWidget *parent)
    : CanvasLayer(parent)
{
    // Touches the HeldKeys singleton when the layer is made; dragStart later asks it whether space
    // is held.
    HeldKeys::instance();
    m_viewSettle.setSingleShot(true);
    // Each viewChanged restarts this 120 ms single shot. When no view change follows within that
    // time, one more repaint runs with the timer inactive, a state that paintEvent passes to the
    // sprite cache.
    m_viewSettle.setInterval(120);
    connect(&m_viewSettle, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    // Before anything asks for the interface: Qt keeps the first one it makes.
    BalloonOverlayAccessible::installFactory();
    setAccessibleName(QStringLiteral("Drawing canvas"));
    // Makes the transparency and cursor match the starting tool.
    updateInputMode();
}

BalloonOverlay::~BalloonOverlay() = default;

void BalloonOverlay::setCallbacks(Callbacks callbacks)
{
    m_callbacks = std::move(callbacks);
}

void BalloonOverlay::setBalloons(const QList<Balloon> &balloons)
{
    // The new visible list is built before the old one is replaced, so updateChanged can compare
    // the two and repaint only the balloons that differ.
    QList<Balloon> visible = BalloonGeometry::visibleBalloons(balloons, m_page);
    m_balloons = balloons;
    updateChanged(m_visible, visible);
    m_visible = std::move(visible);
    reorder();
}

void BalloonOverlay::setCurrentPage(int page)
{
    // Same page: nothing changes. A new page replaces the whole visible set, so the whole layer is
    // repainted.
    if (page == m_page)
        return;
    m_page = page;
    m_visible = BalloonGeometry::visibleBalloons(m_balloons, m_page);
    reorder();
    update();
}

const QList<Balloon> &BalloonOverlay::balloonsInNumberOrder() const
{
    // Sorted lazily only when reorder deferred it.
    if (m_orderStale) {
        m_ordered = ViewerSession::inNumberOrder(m_visible, m_page);
        m_orderStale = false;
    }
    return m_ordered;
}

void BalloonOverlay::reorder()
{
    // With no accessibility client the sort is deferred until balloonsInNumberOrder is asked for.
    if (!QAccessible::isActive()) {
        m_orderStale = true;
        return;
    }
    QList<Balloon> ordered = ViewerSession::inNumberOrder(m_visible, m_page);
    // Compares only id sequences: [a, b] with moved positions stays the same order, while [a, b]
    // to [b, a] or a change in length notifies the accessible interface.
    const bool sameOrder = std::equal(ordered.cbegin(), ordered.cend(), m_ordered.cbegin(),
        m_ordered.cend(), [](const Balloon &a, const Balloon &b) { return a.id == b.id; });
    m_ordered = std::move(ordered);
    m_orderStale = false;
    if (!sameOrder)
        BalloonOverlayAccessible::balloonsReordered(this);
}

void BalloonOverlay::setTool(ToolMode tool)
{
    if (tool == m_tool)
        return;
    m_tool = tool;
    updateInputMode();
    update();
}

void BalloonOverlay::setSelectedBalloon(const std::optional<Balloon> &balloon)
{
    // Compares effective ids, so while capturing a change of selection repaints and announces
    // nothing.
    const QString before = effectiveSelectedId();
    m_selected = balloon;
    const QString after = effectiveSelectedId();
    if (before == after)
        return;
    BalloonOverlayAccessible::selectionMoved(this);
    // The ring round the canvas's edge goes or comes with the first or last selected balloon.
    if (m_keyboardFocus && m_ringShown && (before.isEmpty() || after.isEmpty()))
        update();
    else
        updateBalloonsWithIds({before, after});
}

bool BalloonOverlay::isMarked(const QString &id) const
{
    // An empty id is never marked, and the multi-selection counts only while not capturing.
    return !id.isEmpty()
        && (id == effectiveSelectedId() || (!m_capturing && m_selectedIds.contains(id)));
}

// A square in widget pixels around the bubble's centre, its radius scaled by the current view
// scale.
QRectF BalloonOverlay::calloutRect(const Balloon &balloon) const
{
    const QTransform toWidget = canvasToWidget();
    const QPointF centre = toWidget.map(BalloonGeometry::bubbleCentre(balloon, m_leaderLines));
    const double radius
        = BalloonGeometry::radius(balloon) * TransformationController::scaleOf(toWidget);
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

void BalloonOverlay::setKeyboardFocus(bool focused)
{
    if (focused == m_keyboardFocus)
        return;
    m_keyboardFocus = focused;
    if (focused)
        BalloonOverlayAccessible::selectionMoved(this);
    update();
}

void BalloonOverlay::setFocusRingShown(bool shown)
{
    if (shown == m_ringShown)
        return;
    m_ringShown = shown;
    update();
}

void BalloonOverlay::setSelectedIds(const QStringList &ids)
{
    if (ids == m_selectedIds)
        return;
    // Collects the symmetric difference: going from [a, b] to [b, c] repaints c and a only.
    QStringList changed;
    for (const QString &id : ids) {
        if (!m_selectedIds.contains(id))
            changed.append(id);
    }
    for (const QString &id : std::as_const(m_selectedIds)) {
        if (!ids.contains(id))
            changed.append(id);
    }
    m_selectedIds = ids;
    // While capturing the multi-selection is not drawn, so nothing needs repainting.
    if (!m_capturing)
        updateBalloonsWithIds(changed);
}

QRect BalloonOverlay::areaOf(const Balloon &balloon) const
{
    // With every selection mark, so the area holds the balloon however it was and is drawn.
    // And with its focus ring, which keeps its width in pixels at every zoom.
    const QRectF bounds = BalloonPainter::bounds(balloon, true, true, m_leaderLines);
    // The ring's gap and width are rounded up to whole pixels on every side.
    const int ring = qCeil(focusRingGap + focusRingWidth);
    return canvasToWidget().mapRect(bounds).toAlignedRect().adjusted(-ring, -ring, ring, ring);
}

void BalloonOverlay::updateChanged(const QList<Balloon> &before, const QList<Balloon> &after)
{
    // A nudge, a drag step or a saved record changes a balloon or two in place: only their
    // old and new areas are drawn again, not the whole page under the layer.
    if (before.size() != after.size()) {
        update();
        return;
    }
    QRegion dirty;
    int changed = 0;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (before.at(i) == after.at(i))
            continue;
        // The ++ runs only when the ids match. A differing id at the same index means balloons
        // were added and removed, and so does more than maxNarrowUpdates changes; either case
        // repaints everything.
        if (before.at(i).id != after.at(i).id || ++changed > maxNarrowUpdates) {
            update();
            return;
        }
        dirty += areaOf(before.at(i));
        dirty += areaOf(after.at(i));
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void BalloonOverlay::updateBalloonsWithIds(const QStringList &ids)
{
    // Ids of balloons not on this page add no area.
    if (ids.size() > maxNarrowUpdates) {
        update();
        return;
    }
    QRegion dirty;
    for (const Balloon &b : std::as_const(m_visible)) {
        if (ids.contains(b.id))
            dirty += areaOf(b);
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void BalloonOverlay::setShowLeaderLines(bool show)
{
    if (show == m_leaderLines)
        return;
    m_leaderLines = show;
    update();
}

void BalloonOverlay::setCapturing(bool capturing)
{
    if (capturing == m_capturing)
        return;
    m_capturing = capturing;
    // Capturing changes the effective tool, so transparency and cursor are set again.
    updateInputMode();
    update();
}

ToolMode BalloonOverlay::effectiveTool() const
{
    return m_capturing ? ToolMode::select : m_tool;
}

QString BalloonOverlay::effectiveSelectedId() const
{
    return m_capturing || !m_selected ? QString() : m_selected->id;
}

bool BalloonOverlay::hasSelection() const
{
    return !m_capturing && (m_selected.has_value() || !m_selectedIds.isEmpty());
}

void BalloonOverlay::updateInputMode()
{
    // The annotation layer above takes the pointer while one of its tools is active.
    setAttribute(Qt::WA_TransparentForMouseEvents, isAnnotationTool(effectiveTool()));
    if (effectiveTool() == ToolMode::pan)
        setCursor(m_panning ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

std::optional<Balloon> BalloonOverlay::hitAt(const QPointF &point) const
{
    // Returns a copy of the balloon hit, or nothing.
    const auto index
        = BalloonGeometry::hitTest(m_visible, point, effectiveSelectedId(), m_leaderLines);
    if (!index)
        return std::nullopt;
    return m_visible.at(*index);
}

std::optional<Balloon> BalloonOverlay::findVisible(const QString &id) const
{
    for (const Balloon &b : m_visible) {
        if (b.id == id)
            return b;
    }
    return std::nullopt;
}

void BalloonOverlay::viewChanged()
{
    // Restarted before the base class handles the change, so the repaint it triggers sees the
    // timer active.
    m_viewSettle.start();
    CanvasLayer::viewChanged();
}

void BalloonOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setTransform(canvasToWidget());
    BalloonPainter::Inputs inputs;
    inputs.balloons = m_visible;
    inputs.selectedId = effectiveSelectedId();
    if (!m_capturing)
        inputs.selectedIds = m_selectedIds;
    inputs.showLeaderLines = m_leaderLines;
    const qreal dpr = devicePixelRatioF();
    // The sprite cache gets only the linear part of the canvas-to-device mapping, device pixel
    // ratio included. The translation is dropped, so a pan alone does not change it.
    const QTransform device = canvasToWidget() * QTransform::fromScale(dpr, dpr);
    m_sprites.beginPaint(QTransform(device.m11(), device.m12(), device.m21(), device.m22(), 0, 0),
        !m_viewSettle.isActive());
    BalloonPainter::paint(painter, inputs, &m_sprites);
    m_sprites.endPaint();
    if (m_drawingRect)
        RectPainter::paint(
            painter, m_rectStart, m_rectEnd, RectPainter::colorForTool(effectiveTool()));
    // The ring and the crosshair come last so they lie over the balloons and the rectangle.
    paintFocusRing(painter);
    paintCrosshair(painter);
}

namespace {

constexpr double crosshairArm = 14.0;

} // namespace

void BalloonOverlay::setCrosshair(std::optional<QPointF> normalized)
{
    if (normalized == m_crosshair)
        return;
    // Only the old and the new crosshair squares are repainted.
    if (m_crosshair)
        update(crosshairArea(*m_crosshair));
    m_crosshair = normalized;
    if (m_crosshair)
        update(crosshairArea(*m_crosshair));
}

QPointF BalloonOverlay::visibleCentre() const
{
    const QPointF centre = widgetToCanvas(QRectF(rect()).center());
    const QPointF n = CanvasGeometry::normalize(centre);
    // Clamped into [0, 1] so a view scrolled past the page still gives a point on it.
    return {std::clamp(n.x(), 0.0, 1.0), std::clamp(n.y(), 0.0, 1.0)};
}

QRect BalloonOverlay::crosshairArea(const QPointF &normalized) const
{
    const QPointF at = canvasToWidget().map(CanvasGeometry::toCanvas(normalized));
    // The reach is 14 + 4 = 18 px each way, giving a 37-pixel square centred on the point.
    const int reach = int(crosshairArm) + 4;
    return QRect(at.toPoint() - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1));
}

void BalloonOverlay::paintCrosshair(QPainter &painter) const
{
    if (!m_crosshair)
        return;
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QPointF at = canvasToWidget().map(CanvasGeometry::toCanvas(*m_crosshair));
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The focus colour over a halo, so the cross reads on dark line work and on paper alike.
    for (const auto &[color, width] :
        {std::pair {theme.focusRingHalo(), 4.0}, std::pair {theme.focusRing(), 2.0}}) {
        painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(at - QPointF(crosshairArm, 0), at - QPointF(4, 0));
        painter.drawLine(at + QPointF(4, 0), at + QPointF(crosshairArm, 0));
        painter.drawLine(at - QPointF(0, crosshairArm), at - QPointF(0, 4));
        painter.drawLine(at + QPointF(0, 4), at + QPointF(0, crosshairArm));
        painter.drawEllipse(at, 1.5, 1.5);
    }
    painter.restore();
}

void BalloonOverlay::paintFocusRing(QPainter &painter) const
{
    // Shown only while the canvas has the keyboard and a ring is wanted; a press hides it.
    if (!m_keyboardFocus || !m_ringShown)
        return;
    const AppTheme &theme = ActiveTheme::instance().theme();
    const std::optional<Balloon> focused = findVisible(effectiveSelectedId());
    if (!focused) {
        // The canvas itself has the keyboard, before its first balloon: ring its edge, which
        // lies on the theme's background.
        painter.save();
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.focusRing(), 3.0));
        // Inset by 2.5 px, the 3 px pen spans 1 to 4 px from the edge and stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 6, 6);
        painter.restore();
        return;
    }
    // In widget pixels, so the ring keeps its width at every zoom. The halo keeps the ring
    // apart from whatever lies under it: white paper, dark lines or the balloon's own colour.
    const QRectF ring
        = calloutRect(*focused).adjusted(-focusRingGap, -focusRingGap, focusRingGap, focusRingGap);
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme.focusRingHalo(), focusRingWidth));
    painter.drawEllipse(ring);
    painter.setPen(QPen(theme.focusRing(), 3.0));
    painter.drawEllipse(ring);
    painter.restore();
}

void BalloonOverlay::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored so they reach the widgets below.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Pointer use hides the keyboard ring.
    setFocusRingShown(false);
    m_pressed = true;
    m_dragging = false;
    m_pressPoint = widgetToCanvas(event->position());
    tapDown(m_pressPoint, event->modifiers() & Qt::ControlModifier);
}

void BalloonOverlay::mouseMoveEvent(QMouseEvent *event)
{
    // Moves count only after this layer took the press and while the left button is still down.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF point = widgetToCanvas(event->position());
    if (!m_dragging) {
        if (point == m_pressPoint)
            return;
        // The drag begins where the button went down, so the box and the move both start
        // under the press, and the 5-unit rule measures from there.
        m_dragging = true;
        dragStart(m_pressPoint);
    }
    dragUpdate(point);
}

void BalloonOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without an accepted press is passed on.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    event->accept();
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        dragEnd();
    } else if (effectiveTool() == ToolMode::addBalloon) {
        // A click in the balloon tool places as a drag that never moved does.
        dragStart(m_pressPoint);
        dragEnd();
    }
}

void BalloonOverlay::hideEvent(QHideEvent *event)
{
    // A hidden layer cannot finish a gesture, so any drag ends here and reports onDragEnd.
    cancelGesture();
    CanvasLayer::hideEvent(event);
}

void BalloonOverlay::tapDown(const QPointF &point, bool ctrl)
{
    // Ignored while the current gesture has already moved past the threshold.
    if (m_moved)
        return;
    const std::optional<Balloon> hit = hitAt(point);
    m_tapDownPoint = point;
    // Remembered so that dragStart drags the balloon under the press even if the pointer has left
    // it.
    m_tapDownHit = hit ? std::optional<QString>(hit->id) : std::nullopt;
    const ToolMode tool = effectiveTool();

    if (tool == ToolMode::pan) {
        doubleTapCheck(point);
        return;
    }
    if (hit) {
        // A tap on a balloon clears the first tap of a double tap, so a balloon tap followed by an
        // empty tap is never a double tap.
        m_lastTapTime.reset();
        if (ctrl) {
            if (m_callbacks.onToggleSelect)
                m_callbacks.onToggleSelect(*hit);
        } else if (m_callbacks.onSelect) {
            m_callbacks.onSelect(*hit);
        }
        return;
    }
    // Placing and scanning happen when the drag ends.
    if (tool != ToolMode::select)
        return;
    // With a selection, an empty tap only clears it: onTap with no size and an empty marquee
    // selection.
    if (hasSelection()) {
        // This click only clears the selection; it does not start a double click.
        m_lastTapTime.reset();
        m_tapDownHit.reset();
        if (m_callbacks.onTap)
            m_callbacks.onTap(CanvasGeometry::normalize(point), std::nullopt);
        if (m_callbacks.onMarqueeSelect)
            m_callbacks.onMarqueeSelect({});
        return;
    }
    doubleTapCheck(point);
}

void BalloonOverlay::doubleTapCheck(const QPointF &point)
{
    const qint64 now = Clock::currentMSecsSinceEpoch();
    // A second tap within doubleTapMs and closer than doubleTapDistance fires once and clears the
    // first, so a third tap starts a new pair.
    if (m_lastTapTime && now - *m_lastTapTime < doubleTapMs
        && QLineF(m_lastTapPoint, point).length() < doubleTapDistance) {
        m_lastTapTime.reset();
        if (m_callbacks.onDoubleTap)
            m_callbacks.onDoubleTap();
        return;
    }
    m_lastTapTime = now;
    m_lastTapPoint = point;
}

void BalloonOverlay::dragStart(const QPointF &point)
{
    m_moved = false;
    m_dragStart = point;
    const ToolMode tool = effectiveTool();
    // A held space key pans in any tool.
    if (tool == ToolMode::pan || HeldKeys::instance().isSpaceHeld()) {
        // The wrapper moves the view; the overlay only keeps out of the way.
        m_panning = true;
        updateInputMode();
        return;
    }
    std::optional<Balloon> balloon;
    // Tries in order: the balloon hit at tap-down by id, then a hit at the tap-down point, then a
    // hit at this point.
    if (m_tapDownHit)
        balloon = findVisible(*m_tapDownHit);
    if (!balloon)
        balloon = hitAt(m_tapDownPoint.value_or(point));
    if (!balloon)
        balloon = hitAt(point);

    if (!balloon) {
        // Only these three tools draw a rectangle over empty canvas; pan and the others do nothing
        // there.
        if (tool == ToolMode::addBalloon || tool == ToolMode::scanRegion
            || tool == ToolMode::select) {
            m_drawingRect = true;
            m_rectStart = point;
            m_rectEnd = point;
            update();
        }
        return;
    }
    m_draggedId = balloon->id;
    m_dragOrigin = m_tapDownPoint.value_or(point);
    // With a region and leader lines shown, the drag moves the bubble's offset from its anchor;
    // otherwise it moves the balloon's normalized position.
    if (balloon->rectWidth && m_leaderLines)
        m_dragValueStart = QPointF(balloon->leaderEndDx, balloon->leaderEndDy);
    else
        m_dragValueStart = QPointF(balloon->normalizedX, balloon->normalizedY);
}

void BalloonOverlay::dragUpdate(const QPointF &point)
{
    // Once past moveThreshold the gesture stays moved even if the pointer comes back.
    if (QLineF(point, m_dragStart).length() > moveThreshold)
        m_moved = true;
    if (m_panning)
        return;
    if (m_drawingRect) {
        m_rectEnd = point;
        update();
        return;
    }
    if (!m_draggedId)
        return;
    const QString id = *m_draggedId;
    const QPointF d = point - m_dragOrigin;
    const std::optional<Balloon> balloon = findVisible(id);
    if (balloon && balloon->rectWidth && m_leaderLines) {
        // Only the bubble moves, and it stays 20 units inside the canvas.
        const QPointF a = BalloonGeometry::anchor(*balloon);
        const double w = CanvasGeometry::canvasWidth;
        const double h = CanvasGeometry::canvasHeight;
        // Example: with the anchor at x = 100 and a 20-unit margin, the offset is clamped to [−80,
        // w − 120], keeping the bubble's centre between 20 and w − 20.
        const QPointF offset(std::clamp(m_dragValueStart.x() + d.x(), -a.x() + bubbleEdgeMargin,
                                 w - a.x() - bubbleEdgeMargin),
            std::clamp(m_dragValueStart.y() + d.y(), -a.y() + bubbleEdgeMargin,
                h - a.y() - bubbleEdgeMargin));
        if (m_callbacks.onMove)
            m_callbacks.onMove(id, offset);
        return;
    }
    // A drag of a tenth of the canvas width adds 0.1 to the start value, and the result stays
    // within [0, 1].
    const QPointF position(
        std::clamp(m_dragValueStart.x() + d.x() / CanvasGeometry::canvasWidth, 0.0, 1.0),
        std::clamp(m_dragValueStart.y() + d.y() / CanvasGeometry::canvasHeight, 0.0, 1.0));
    // A balloon no longer visible, or one without a region, is reported through onMove with the
    // normalized position.
    if (!balloon || !balloon->rectWidth) {
        if (m_callbacks.onMove)
            m_callbacks.onMove(id, position);
    } else if (m_callbacks.onMoveNormalized) {
        // Leader lines off: the whole region moves with its anchor.
        m_callbacks.onMoveNormalized(id, position);
    }
}

void BalloonOverlay::dragEnd()
{
    // onDragEnd is called only for balloon drags, not for rectangles or pans.
    if (m_draggedId && m_callbacks.onDragEnd)
        m_callbacks.onDragEnd();
    m_panning = false;
    updateInputMode();
    if (m_drawingRect) {
        const QRectF r = QRectF(m_rectStart, m_rectEnd).normalized();
        const bool moved = m_moved;
        const QPointF start = m_rectStart;
        // Reset first: a callback may change the tool or the balloons under us.
        resetGesture();
        switch (effectiveTool()) {
        case ToolMode::scanRegion:
            // A scan needs a moved drag wider and taller than minRegionSize.
            if (moved && r.width() > minRegionSize && r.height() > minRegionSize
                && m_callbacks.onScanRect) {
                m_callbacks.onScanRect(CanvasGeometry::normalizeRect(r));
            }
            break;
        case ToolMode::addBalloon:
            if (moved && r.width() > minRegionSize && r.height() > minRegionSize) {
                const QRectF n = CanvasGeometry::normalizeRect(r);
                // Copied before onTap runs, so the handler set when the drag ended is called even
                // if onTap replaces the callbacks.
                const auto onAiRect = m_callbacks.onAiRect;
                if (m_callbacks.onTap)
                    m_callbacks.onTap(n.topLeft(), n.size());
                if (onAiRect)
                    onAiRect(n);
            } else if (!moved && m_callbacks.onTap) {
                m_callbacks.onTap(CanvasGeometry::normalize(start), std::nullopt);
            }
            break;
        case ToolMode::select:
            // A marquee selects every balloon whose anchor lies in the half-open rectangle: left
            // and top edges included, right and bottom excluded.
            if (moved && r.width() > minMarqueeSize && r.height() > minMarqueeSize) {
                QStringList ids;
                for (const Balloon &b : m_visible) {
                    const QPointF a = BalloonGeometry::anchor(b);
                    if (a.x() >= r.left() && a.x() < r.right() && a.y() >= r.top()
                        && a.y() < r.bottom()) {
                        ids.append(b.id);
                    }
                }
                if (m_callbacks.onMarqueeSelect)
                    m_callbacks.onMarqueeSelect(ids);
            }
            break;
        default:
            break;
        }
        return;
    }
    resetGesture();
}

void BalloonOverlay::cancelGesture()
{
    // Ends a balloon drag as dragEnd would, but adds, scans and selects nothing.
    if (m_draggedId && m_callbacks.onDragEnd)
        m_callbacks.onDragEnd();
    m_pressed = false;
    m_dragging = false;
    m_panning = false;
    resetGesture();
    updateInputMode();
}

void BalloonOverlay::resetGesture()
{
    // Repaints only when a rectangle was on screen, to erase it.
    if (m_drawingRect)
        update();
    m_drawingRect = false;
    m_draggedId.reset();
    m_moved = false;
    m_tapDownPoint.reset();
    m_tapDownHit.reset();
}

} // namespace markora
