/*
 * Creates the shape and position panels of one drawing and connects them to its viewer session and
 * its balloon list. Each balloon the panels report is written to the list, then made the session's
 * selection, inside a failure guard that reports errors over the given context widget. Selection
 * changes in the session are pushed back into both panels. The shape panel's gesture start and
 * finish signals open and close a gesture on the list, and the destructor ends one as well.
 */
#include "widgets/viewer/viewer_side_panels.h"

#include "providers/balloons_notifier.h"
#include "providers/viewer_session.h"
#include "widgets/failure_guard.h"
#include "widgets/viewer/position_panel.h"
#include "widgets/viewer/shape_color_panel.h"

namespace markora {

ViewerSidePanels::ViewerSidePanels(ViewerSession &session, QWidget *guardContext, QObject *parent)
    : QObject(parent)
    , m_session(&session)
    , m_balloons(session.balloons())
    , m_shape(new ShapeColorPanel)
    , m_position(new PositionPanel)
{
    // Held through a QPointer, so the guard sees a null context once the screen widget is gone.
    const QPointer<QWidget> context(guardContext);
    const auto apply = [this, context](const Balloon &changed) {
        // A field left while the viewer closes may still report; the session may be gone.
        if (!m_session)
            return;
        guarded(context, operationFailedTitle(), [&] {
            // Stored in the list first, then selected, so the session selects the balloon as
            // stored.
            m_balloons.updateBalloon(changed);
            m_session->selectBalloon(changed);
        });
    };
    connect(m_shape, &ShapeColorPanel::balloonChanged, this, apply);
    connect(m_position, &PositionPanel::balloonChanged, this, apply);
    connect(m_shape, &ShapeColorPanel::gestureStarted, this, [this] { m_balloons.beginGesture(); });
    connect(m_shape, &ShapeColorPanel::gestureFinished, this, [this] { m_balloons.endGesture(); });
    connect(&session, &ViewerSession::selectionChanged, this, &ViewerSidePanels::showSelection);
    // Called once here so both panels show the session's current selection from the start.
    showSelection();
}

ViewerSidePanels::~ViewerSidePanels()
{
    m_balloons.endGesture();
}

void ViewerSidePanels::showSelection()
{
    const std::optional<Balloon> selected
        = m_session ? m_session->selectedBalloon() : std::optional<Balloon>();
    // The panels are taken over by another widget, so either may already be deleted when a
    // selection change comes in.
    if (m_shape)
        m_shape->setBalloon(selected);
    if (m_position)
        m_position->setBalloon(selected);
}

} // namespace markora
