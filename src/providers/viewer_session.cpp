/*
 * Ties one open drawing to the shared ViewerNotifier and that drawing's BalloonsNotifier. It turns
 * their broad changed() signals into narrow ones for page, tool, placement, layers, balloons and
 * selection. It keeps its own multi-selection of balloon ids, limited to the current page, beside
 * the single selected balloon held in the viewer state. m_seen, m_seenSelected and m_seenMulti
 * record what was last announced, so viewerChanged() and announceSelection() emit only for real
 * differences. Editing operations take page, shape and colour from the viewer state and write
 * through the balloons holder.
 */
#include "providers/viewer_session.h"

#include "controllers/canvas_geometry.h"
#include "providers/balloons_notifier.h"
#include "providers/viewer_notifier.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace markora {

namespace {

bool sameLayers(const ViewerState &a, const ViewerState &b)
{
    return a.showDrawingLayer == b.showDrawingLayer && a.showBalloonLayer == b.showBalloonLayer
        && a.showAnnotationLayer == b.showAnnotationLayer
        && a.showDimensionLayer == b.showDimensionLayer && a.showLeaderLines == b.showLeaderLines
        && a.showResultColours == b.showResultColours;
}

} // namespace

ViewerSession::ViewerSession(ViewerNotifier &viewer, BalloonsNotifier &balloons, Drawing drawing,
    QString projectId, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_balloons(balloons)
    , m_drawing(std::move(drawing))
    , m_projectId(std::move(projectId))
{
    // The viewer state outlives every drawing: point it at this drawing's first page before
    // anything reads the page.
    m_viewer.loadDrawing(m_drawing);
    // The snapshots are taken after loadDrawing(), and the connections are made afterwards. The
    // page reset is therefore never reported as a change, and loadDrawing()'s own changed() does
    // not reach viewerChanged().
    m_seen = m_viewer.state();
    m_seenSelected = selectedBalloon();
    m_seenMulti = m_multiSelection;
    connect(&m_viewer, &ViewerNotifier::changed, this, &ViewerSession::viewerChanged);
    connect(&m_balloons, &BalloonsNotifier::changed, this, &ViewerSession::balloonListChanged);
}

ViewerSession::~ViewerSession() = default;

ViewerState ViewerSession::state() const
{
    return m_viewer.state();
}

QList<Balloon> ViewerSession::balloonList() const
{
    return m_balloons.state();
}

int ViewerSession::pageCount() const
{
    // A page count of 0 or less is treated as one page.
    return std::max(1, m_drawing.pageCount);
}

int ViewerSession::currentPage() const
{
    return m_viewer.state().currentPage;
}

void ViewerSession::setPage(int page)
{
    // Out-of-range pages are ignored. With 3 pages, setPage(3) and setPage(-1) both do nothing.
    if (page >= 0 && page < pageCount())
        m_viewer.setPage(page);
}

ToolMode ViewerSession::tool() const
{
    return m_viewer.state().activeTool;
}

void ViewerSession::setTool(ToolMode tool)
{
    m_viewer.setTool(tool);
}

std::optional<Balloon> ViewerSession::selectedBalloon() const
{
    // The viewer state holds a copy that can be stale. Looking the id up in the current list
    // returns the balloon with its latest edits. It also makes a balloon removed by a delete or an
    // undo read as no selection.
    const std::optional<Balloon> chosen = m_viewer.state().selectedBalloon;
    if (!chosen)
        return std::nullopt;
    for (const Balloon &balloon : m_balloons.state()) {
        if (balloon.id == chosen->id)
            return balloon;
    }
    return std::nullopt;
}

void ViewerSession::selectBalloon(const std::optional<Balloon> &balloon)
{
    m_viewer.selectBalloon(balloon);
}

void ViewerSession::selectBalloonAndFocus(const Balloon &balloon)
{
    m_viewer.selectBalloonAndFocus(balloon);
}

void ViewerSession::setMultiSelection(QStringList ids)
{
    // An equal list changes nothing. Otherwise the list is trimmed to the current page before it
    // is announced.
    if (ids == m_multiSelection)
        return;
    m_multiSelection = std::move(ids);
    pruneMultiSelection();
    announceSelection();
}

void ViewerSession::toggleInMultiSelection(const QString &id)
{
    QStringList ids = m_multiSelection;
    // removeOne() drops the first occurrence. If the id was absent, it is appended at the end.
    if (!ids.removeOne(id))
        ids.append(id);
    setMultiSelection(ids);
}

void ViewerSession::clearSelection()
{
    // One signal for both halves: the multi-selection is emptied quietly and announced with
    // the viewer's change.
    m_multiSelection.clear();
    // The viewer is only called when a balloon is actually selected, which avoids an extra
    // changed(). When it is called, viewerChanged() announces the change. The explicit call below
    // covers the multi-only case, and a repeat announcement is suppressed.
    if (m_viewer.state().selectedBalloon)
        m_viewer.selectBalloon(std::nullopt);
    announceSelection();
}

bool ViewerSession::stepSelection(bool forward)
{
    const std::optional<Balloon> selected = selectedBalloon();
    // With the balloon layer hidden there is nothing to step through. The selection is cleared and
    // false is returned.
    const std::optional<Balloon> next = m_viewer.state().showBalloonLayer
        ? stepOnPage(
            m_balloons.state(), currentPage(), selected ? selected->id : QString(), forward)
        : std::nullopt;
    if (!next) {
        clearSelection();
        return false;
    }
    // Both halves change before one announcement.
    m_multiSelection.clear();
    // This triggers viewerChanged(), which announces with the multi-selection already empty. The
    // call below then finds nothing new, so selectionChanged() fires once.
    m_viewer.selectBalloon(*next);
    announceSelection();
    return true;
}

QList<Balloon> ViewerSession::inNumberOrder(const QList<Balloon> &balloons, int page)
{
    QList<Balloon> ordered;
    for (const Balloon &balloon : balloons) {
        if (balloon.pageIndex == page && balloon.isVisible)
            ordered.append(balloon);
    }
    // stable_sort keeps list order among balloons that share a number.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const Balloon &a, const Balloon &b) { return a.number < b.number; });
    return ordered;
}

std::optional<Balloon> ViewerSession::stepOnPage(
    const QList<Balloon> &balloons, int page, const QString &fromId, bool forward)
{
    const QList<Balloon> ordered = inNumberOrder(balloons, page);
    if (ordered.isEmpty())
        return std::nullopt;
    const auto from = std::find_if(
        ordered.cbegin(), ordered.cend(), [&](const Balloon &b) { return b.id == fromId; });
    // An empty or unknown id gives -1, so stepping starts at the first balloon (forward) or the
    // last (backward).
    const qsizetype at = fromId.isEmpty() || from == ordered.cend() ? -1 : from - ordered.cbegin();
    if (at < 0)
        return forward ? ordered.first() : ordered.last();
    const qsizetype next = forward ? at + 1 : at - 1;
    // There is no wrap-around. With numbers 1, 2 and 3 and balloon 3 selected, stepping forward
    // gives index 3, which is out of range, so stepSelection() clears the selection.
    if (next < 0 || next >= ordered.size())
        return std::nullopt;
    return ordered.at(next);
}

bool ViewerSession::hasSelection() const
{
    return !m_multiSelection.isEmpty() || selectedBalloon().has_value();
}

void ViewerSession::setRecognitionEnabled(bool enabled)
{
    if (m_recognition == enabled)
        return;
    m_recognition = enabled;
    // The scan tool cannot stay active once recognition is off.
    if (!enabled && tool() == ToolMode::scanRegion)
        m_viewer.setTool(ToolMode::select);
    Q_EMIT modesChanged();
}

void ViewerSession::setContinuousScan(bool on)
{
    if (m_continuousScan == on)
        return;
    m_continuousScan = on;
    Q_EMIT modesChanged();
}

void ViewerSession::turn(int quarterTurnsDelta)
{
    // The second modulo keeps negative deltas in 0 to 3. From 0, a delta of -1 gives -1 % 4 = -1,
    // then -1 + 4 = 3, and 3 % 4 = 3.
    m_quarterTurns = ((m_quarterTurns + quarterTurnsDelta) % 4 + 4) % 4;
    Q_EMIT turnsChanged(m_quarterTurns);
}

// ---- Editing rules -------------------------------------------------------------------------

Balloon ViewerSession::placeBalloon(QPointF point, std::optional<QSizeF> rectSize)
{
    const ViewerState now = m_viewer.state();
    // Colour, page and shape come from the current viewer state, so the balloon lands on the page
    // being shown.
    BalloonsNotifier::Placement placement {.color = now.selectedColor,
        .x = point.x(),
        .y = point.y(),
        .pageIndex = now.currentPage,
        .shape = now.selectedShape};
    if (rectSize) {
        placement.rectWidth = rectSize->width();
        placement.rectHeight = rectSize->height();
    }
    const Balloon added = m_balloons.addBalloon(placement);
    // The new balloon becomes the viewer's selected balloon. The multi-selection is left as it is.
    m_viewer.selectBalloon(added);
    return added;
}

bool ViewerSession::nudgeSelected(double dxUnits, double dyUnits)
{
    const std::optional<Balloon> selected = selectedBalloon();
    if (!selected)
        return false;
    // Units are divided by the canvas size to give normalized coordinates, clamped to 0 to 1. A
    // dxUnits equal to the canvas width moves one full width, and a balloon already at an edge
    // stays there.
    const double x
        = std::clamp(selected->normalizedX + dxUnits / CanvasGeometry::canvasWidth, 0.0, 1.0);
    const double y
        = std::clamp(selected->normalizedY + dyUnits / CanvasGeometry::canvasHeight, 0.0, 1.0);
    m_balloons.updateBalloon(selected->copyWith({.normalizedX = x, .normalizedY = y}));
    return true;
}

bool ViewerSession::canRotateSelected() const
{
    const std::optional<Balloon> selected = selectedBalloon();
    // Only a selected balloon whose rectWidth tests true can be rotated.
    return selected && selected->rectWidth;
}

bool ViewerSession::rotateSelected(double degrees)
{
    const std::optional<Balloon> selected = selectedBalloon();
    if (!selected || !selected->rectWidth)
        return false;
    // A missing rotation counts as 0. For example, a rotation of 350 plus 20 gives 370, which
    // wraps to 10.
    m_balloons.rotateBalloon(selected->id, wrapAngle(selected->rotation.value_or(0.0) + degrees));
    return true;
}

double ViewerSession::wrapAngle(double degrees)
{
    // For example, -90 gives fmod -90, then 270 after adding 360. Exactly 720 gives 0.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    // fmod of a tiny negative number plus 360 rounds up to 360 itself.
    return angle >= 360.0 ? 0.0 : angle;
}

QStringList ViewerSession::selectAllOnPage()
{
    const int page = currentPage();
    QStringList ids;
    for (const Balloon &balloon : m_balloons.state()) {
        // Hidden balloons are left out, and the result replaces any earlier multi-selection.
        if (balloon.pageIndex == page && balloon.isVisible)
            ids.append(balloon.id);
    }
    setMultiSelection(ids);
    return ids;
}

qsizetype ViewerSession::deleteSelection()
{
    // A non-empty multi-selection takes precedence over the single selected balloon.
    if (!m_multiSelection.isEmpty())
        return deleteBalloons(m_multiSelection);
    if (const std::optional<Balloon> selected = selectedBalloon())
        return deleteBalloons({selected->id});
    return 0;
}

qsizetype ViewerSession::deleteBalloons(const QStringList &ids)
{
    // Only balloons that still exist count: an undo may have taken a selected one away, and
    // no one may report a deletion that did not happen.
    QStringList present;
    for (const Balloon &balloon : m_balloons.state()) {
        if (ids.contains(balloon.id))
            present.append(balloon.id);
    }
    if (!present.isEmpty())
        m_balloons.deleteBalloons(present);
    // The selection is cleared even when nothing was deleted.
    clearSelection();
    return present.size();
}

BalloonShape ViewerSession::nextShape(BalloonShape shape)
{
    // The cycle runs circle, square, triangle, hexagon and back to circle.
    switch (shape) {
    case BalloonShape::circle:
        return BalloonShape::square;
    case BalloonShape::square:
        return BalloonShape::triangle;
    case BalloonShape::triangle:
        return BalloonShape::hexagon;
    case BalloonShape::hexagon:
        break;
    }
    // Any value outside the switch also yields circle.
    return BalloonShape::circle;
}

BalloonShape ViewerSession::cycleShape()
{
    const BalloonShape shape = nextShape(m_viewer.state().selectedShape);
    // The placement shape changes even with nothing selected. Otherwise the new shape goes to the
    // multi-selection if there is one, else to the single selected balloon.
    m_viewer.setShape(shape);
    if (!m_multiSelection.isEmpty())
        m_balloons.bulkUpdateShape(m_multiSelection, shape);
    else if (const std::optional<Balloon> selected = selectedBalloon())
        m_balloons.updateBalloon(selected->copyWith({.shape = shape}));
    return shape;
}

void ViewerSession::renumber(int startNumber)
{
    // Only the balloons on the current page are renumbered.
    m_balloons.renumberByPosition(currentPage(), startNumber);
}

void ViewerSession::escape()
{
    // The old flag is kept so that modesChanged() fires only when continuous scan was actually on.
    const bool scanned = m_continuousScan;
    m_continuousScan = false;
    m_multiSelection.clear();
    // These are two viewer changes, each run through viewerChanged(). The multi-selection is
    // emptied first so both see it empty.
    m_viewer.setTool(ToolMode::select);
    m_viewer.selectBalloon(std::nullopt);
    announceSelection();
    if (scanned)
        Q_EMIT modesChanged();
}

bool ViewerSession::canUndo() const
{
    return m_balloons.canUndo();
}

bool ViewerSession::canRedo() const
{
    return m_balloons.canRedo();
}

void ViewerSession::undo()
{
    // Calls with nothing to undo or redo do nothing.
    if (m_balloons.canUndo())
        m_balloons.undo();
}

void ViewerSession::redo()
{
    if (m_balloons.canRedo())
        m_balloons.redo();
}

// ---- Narrow signals ------------------------------------------------------------------------

bool ViewerSession::pruneMultiSelection()
{
    // Returns whether any id was dropped. It does not announce anything.
    if (m_multiSelection.isEmpty())
        return false;
    const int page = currentPage();
    QStringList kept;
    for (const Balloon &balloon : m_balloons.state()) {
        // An id is kept only if a balloon with it exists on the current page. Deleted balloons and
        // balloons on other pages drop out, but hidden ones stay.
        if (balloon.pageIndex == page && m_multiSelection.contains(balloon.id))
            kept.append(balloon.id);
    }
    // Keep the order in which the ids were added.
    QStringList ordered;
    for (const QString &id : std::as_const(m_multiSelection)) {
        if (kept.contains(id))
            ordered.append(id);
    }
    // Equal sizes mean nothing was dropped, so the list is left untouched.
    if (ordered.size() == m_multiSelection.size())
        return false;
    m_multiSelection = ordered;
    return true;
}

void ViewerSession::announceSelection()
{
    const std::optional<Balloon> selected = selectedBalloon();
    // The comparison is against what was last announced, so repeated calls without a real change
    // stay silent.
    if (selected == m_seenSelected && m_multiSelection == m_seenMulti)
        return;
    m_seenSelected = selected;
    m_seenMulti = m_multiSelection;
    Q_EMIT selectionChanged();
}

void ViewerSession::viewerChanged()
{
    const ViewerState now = m_viewer.state();
    const ViewerState before = std::exchange(m_seen, now);
    // Pruning happens before the signals, so the announceSelection() at the end reports the
    // trimmed multi-selection.
    if (now.currentPage != before.currentPage)
        pruneMultiSelection();

    if (now.currentPage != before.currentPage)
        Q_EMIT pageChanged(now.currentPage);
    if (now.activeTool != before.activeTool)
        Q_EMIT toolChanged(now.activeTool);
    if (now.selectedShape != before.selectedShape || now.selectedColor != before.selectedColor)
        Q_EMIT placementChanged();
    if (!sameLayers(now, before))
        Q_EMIT layersChanged();
    announceSelection();
}

void ViewerSession::balloonListChanged()
{
    // Deleted balloons leave the multi-selection, and a deleted selected balloon now reads as
    // none. announceSelection() reports both after balloonsChanged().
    pruneMultiSelection();
    Q_EMIT balloonsChanged();
    announceSelection();
}

} // namespace markora
