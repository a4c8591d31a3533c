#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

namespace markora {

class BalloonOverlay;
class CanvasInteractionController;
class ViewerSession;

// Tab and Shift+Tab on the drawing canvas. The viewer screen itself takes the viewer's keys, so
// they act wherever no field has the focus; while it has the focus, Tab and Shift+Tab walk the
// balloons of the page in number order instead of moving the focus, and the view pans just
// enough to keep the selected balloon in sight. Past the last balloon (or before the first) the
// selection ends and the focus moves on to the next control as usual: the keyboard is never
// caught on a page of a hundred balloons, and coming back starts again from the end the user
// comes from. It also tells the canvas when it has the keyboard, for its focus ring and for
// assistive technology.
//
// With the balloon tool, the keyboard places balloons too: an arrow key or Enter shows a
// crosshair in the middle of the view, the arrows move it (Shift for bigger steps), Enter
// places a balloon there and Escape puts the crosshair away.
class CanvasKeyboardFocus final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasKeyboardFocus)

public:
    // Pixels kept between a revealed balloon and the edge of the canvas, clear of the floating
    // controls along the edges.
    static constexpr double revealMargin = 64.0;
    // Crosshair steps, as fractions of the page.
    static constexpr double crosshairStep = 0.005;
    static constexpr double crosshairFarStep = 0.05;

    // host: the widget that takes the viewer's keys.
    CanvasKeyboardFocus(QWidget &host, ViewerSession &session, BalloonOverlay &overlay,
        CanvasInteractionController &controller, QObject *parent = nullptr);
    ~CanvasKeyboardFocus() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void revealSelected();
    // A key for the balloon tool's crosshair; true when it was used.
    bool crosshairKey(const QKeyEvent &key);

    QPointer<QWidget> m_host;
    ViewerSession &m_session;
    QPointer<BalloonOverlay> m_overlay;
    CanvasInteractionController &m_controller;
};

} // namespace markora
