#pragma once

#include "providers/viewer_session.h"
#include "widgets/viewer/position_panel.h"
#include "widgets/viewer/shape_color_panel.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace markora {

class BalloonsNotifier;

// The shape and position panels of one open drawing, bound to its session: they show the
// selected balloon as the list holds it now, and each change they report is stored and
// becomes the selection. A slider gesture of the shape panel is one undo step.
class ViewerSidePanels final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerSidePanels)

public:
    // Failures of a change end in the error toast over guardContext (the viewer screen).
    ViewerSidePanels(ViewerSession &session, QWidget *guardContext, QObject *parent = nullptr);
    // Ends a gesture still open, so the balloon list never stays in one after the viewer.
    ~ViewerSidePanels() override;

    // Owned by whoever takes them into a layout (the viewer's right panel).
    ShapeColorPanel *shapePanel() const { return m_shape; }
    PositionPanel *positionPanel() const { return m_position; }

private:
    void showSelection();

    QPointer<ViewerSession> m_session;
    // The list outlives the session and the screen.
    BalloonsNotifier &m_balloons;
    QPointer<ShapeColorPanel> m_shape;
    QPointer<PositionPanel> m_position;
};

} // namespace markora
