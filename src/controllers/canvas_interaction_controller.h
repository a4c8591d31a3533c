#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <chrono>
#include <optional>

class QVariantAnimation;
class QWheelEvent;

namespace markora {

class TransformationController;

// The view operations on the page canvas: zoom buttons, pan, wheel and trackpad scrolling, fit
// to screen and the animated zoom onto a balloon. It changes nothing but the shared
// transformation controller, which belongs to the viewer.
class CanvasInteractionController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasInteractionController)

public:
    static constexpr double zoomStep = 1.12;
    static constexpr double minScale = 0.05;
    static constexpr double maxScale = 10.0;
    // The view point the zoom buttons keep fixed.
    static constexpr QPointF zoomCentre {600.0, 450.0};
    // Scroll deltas below this are trackpad noise.
    static constexpr double scrollNoiseFloor = 0.5;
    static constexpr double scrollPanFactor = 0.6;
    static constexpr std::chrono::milliseconds zoomAnimationDuration {320};
    // What the viewer keeps clear of the canvas: the tool bar and the app bar.
    static constexpr double reservedWidth = 52.0;
    static constexpr double reservedHeight = 56.0;
    static constexpr double sidePanelGap = 20.0;

    explicit CanvasInteractionController(
        TransformationController &transform, QObject *parent = nullptr);
    ~CanvasInteractionController() override;

    TransformationController &transformationController() const { return m_transform; }

    void zoomIn();
    void zoomOut();
    // Moves the view by delta viewport pixels.
    void pan(const QPointF &delta);
    // The smallest pan that brings target (viewport pixels) inside the viewport less margin on
    // every side; a target larger than that room is aligned by its top-left corner.
    static QPointF revealDelta(const QRectF &viewport, const QRectF &target, double margin);
    // Pans without animation so that target is shown; false when it already was.
    bool reveal(const QRectF &viewport, const QRectF &target, double margin);

    // A wheel or trackpad scroll: Ctrl zooms about the pointer; Shift, or a mainly horizontal
    // scroll, pans sideways; anything else pans up and down.
    void handlePointerSignal(const QWheelEvent &event);
    // The same rules on a scroll delta in pixels (positive: content scrolls down or right, as
    // when the wheel turns towards the user) at a pointer position in viewport pixels.
    void handleScroll(
        const QPointF &delta, const QPointF &position, Qt::KeyboardModifiers modifiers);
    // The scroll delta of a wheel event, in pixels, with the sign convention above.
    static QPointF scrollDelta(const QWheelEvent &event);

    // Scales the view by ratio about a viewport point, so the canvas point under it stays put.
    // Dropped when the resulting scale would leave 0.05…10.
    void zoomToPointer(const QPointF &position, double ratio);

    // The area the canvas may fill: the window less the tool bar, the app bar, the side panel
    // (with its gap) when shown, and the given bottom reserve.
    static QSizeF availableArea(
        const QSizeF &window, std::optional<double> sidePanelWidth, double bottomReserve);
    // The whole turned canvas centred in the available area at 95 %; none when the area is
    // empty.
    static std::optional<QTransform> fitMatrix(const QSizeF &available, int quarterTurns);
    // The view that centres a normalised canvas point in the available area at a close zoom.
    static std::optional<QTransform> zoomOntoMatrix(
        const QSizeF &available, const QPointF &normalized, int quarterTurns);

    void fitToScreen(const QSizeF &available);
    // Animates to zoomOntoMatrix over 320 ms (ease-out cubic); a newer call takes over from a
    // running one. Returns false when the area is empty.
    bool zoomOnto(const QSizeF &available, const QPointF &normalized);
    bool isAnimating() const;

private:
    void setView(const QTransform &matrix);
    void stopAnimation();
    void animateTo(const QTransform &target);

    TransformationController &m_transform;
    QVariantAnimation *m_animation = nullptr;
    QTransform m_animationFrom;
    QTransform m_animationTo;
};

} // namespace markora
