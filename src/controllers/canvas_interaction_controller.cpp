/*
 * Turns user gestures and layout sizes into view matrices and writes them to the shared
 * TransformationController, which it holds by reference and which must outlive it. Button zoom,
 * wheel zoom and pans each build a new matrix from the current value and go through setView, which
 * first stops any zoom animation; fitToScreen does the same with a computed fit. zoomOnto instead
 * starts a lazily created QVariantAnimation that interpolates from the current matrix to the
 * target on each tick. The static helpers compute deltas and matrices without touching the view.
 */
#include "controllers/canvas_interaction_controller.h"

#include "controllers/canvas_geometry.h"
#include "controllers/transformation_controller.h"

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

// One wheel notch reports 120 eighths of a degree; desktop scroll views move three 20-pixel
// lines for it.
constexpr double pixelsPerAngleUnit = 60.0 / 120.0;
// Clamped scales are compared with a little slack, so that a step that lands exactly on a
// limit is not dropped for rounding.
constexpr double scaleSlack = 1e-9;

// Mixes each of the six affine entries linearly. For the scale-and-translation matrices used here
// this gives a straight path in scale and offset: t = 0 gives a and t = 1 gives b.
QTransform lerp(const QTransform &a, const QTransform &b, double t)
{
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return {mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()),
        mix(a.m22(), b.m22()), mix(a.dx(), b.dx()), mix(a.dy(), b.dy())};
}

double clampScale(double s)
{
    return std::clamp(
        s, CanvasInteractionController::minScale, CanvasInteractionController::maxScale);
}

} // namespace

CanvasInteractionController::CanvasInteractionController(
    TransformationController &transform, QObject *parent)
    : QObject(parent)
    , m_transform(transform)
{
}

CanvasInteractionController::~CanvasInteractionController() = default;

void CanvasInteractionController::zoomIn()
{
    const double s = m_transform.scale();
    // A zero or negative scale would leave the ratio below undefined, so the view is left alone.
    if (s <= 0.0)
        return;
    const double next = clampScale(s * zoomStep);
    // r is the change actually applied. At a limit, next equals s, r is 1 and the translation
    // stays where it is.
    const double r = next / s;
    const QTransform m = m_transform.value();
    // Keep the view point zoomCentre fixed: t' = c − r (c − t).
    const QPointF t(zoomCentre.x() - r * (zoomCentre.x() - m.dx()),
        zoomCentre.y() - r * (zoomCentre.y() - m.dy()));
    // Scale first, then translate. From the identity view: next = 1.12, r = 1.12 and t = (600 −
    // 672, 450 − 504) = (−72, −54), so canvas point 600 maps to 1.12 · 600 − 72 = 600 and stays
    // under the zoom centre.
    setView(QTransform::fromScale(next, next) * QTransform::fromTranslate(t.x(), t.y()));
}

void CanvasInteractionController::zoomOut()
{
    const double s = m_transform.scale();
    if (s <= 0.0)
        return;
    // Dividing by the step undoes one zoomIn exactly, unless the clamp intervened.
    const double next = clampScale(s / zoomStep);
    const double r = next / s;
    const QTransform m = m_transform.value();
    const QPointF t(zoomCentre.x() - r * (zoomCentre.x() - m.dx()),
        zoomCentre.y() - r * (zoomCentre.y() - m.dy()));
    setView(QTransform::fromScale(next, next) * QTransform::fromTranslate(t.x(), t.y()));
}

void CanvasInteractionController::pan(const QPointF &delta)
{
    if (delta.isNull())
        return;
    // The translation is applied after the current view, so delta is in viewport pixels whatever
    // the zoom.
    setView(m_transform.value() * QTransform::fromTranslate(delta.x(), delta.y()));
}

QPointF CanvasInteractionController::revealDelta(
    const QRectF &viewport, const QRectF &target, double margin)
{
    const QRectF room = viewport.adjusted(margin, margin, -margin, -margin);
    // When the margin leaves no room, the target cannot be placed, so nothing moves and reveal
    // reports false.
    if (room.isEmpty())
        return {};
    const auto axis = [](double low, double high, double roomLow, double roomHigh) {
        // Take a viewport of 0…100 with margin 10, so the room is 10…90. A target at 95…105 moves
        // by 90 − 105 = −15. A target at 0…200 is larger than the room and moves by 10 − 0 = 10,
        // so its left or top edge shows.
        if (low < roomLow || high - low > roomHigh - roomLow)
            return roomLow - low;
        if (high > roomHigh)
            return roomHigh - high;
        return 0.0;
    };
    return {axis(target.left(), target.right(), room.left(), room.right()),
        axis(target.top(), target.bottom(), room.top(), room.bottom())};
}

bool CanvasInteractionController::reveal(
    const QRectF &viewport, const QRectF &target, double margin)
{
    const QPointF delta = revealDelta(viewport, target, margin);
    if (delta.isNull())
        return false;
    stopAnimation();
    pan(delta);
    return true;
}

QPointF CanvasInteractionController::scrollDelta(const QWheelEvent &event)
{
    // Trackpads report pixels; wheels report angles. Both say "up" with a positive value,
    // the opposite of a scroll delta.
    if (!event.pixelDelta().isNull())
        return -QPointF(event.pixelDelta());
    // One notch of 120 gives 60 pixels. Turning the wheel towards the user reports −120 and so
    // scrolls by +60.
    return -QPointF(event.angleDelta()) * pixelsPerAngleUnit;
}

void CanvasInteractionController::handlePointerSignal(const QWheelEvent &event)
{
    handleScroll(scrollDelta(event), event.position(), event.modifiers());
}

void CanvasInteractionController::handleScroll(
    const QPointF &delta, const QPointF &position, Qt::KeyboardModifiers modifiers)
{
    const double dx = delta.x();
    const double dy = delta.y();
    // Ctrl takes precedence over Shift and over direction: with it held, the scroll never pans.
    if (modifiers & Qt::ControlModifier) {
        if (std::abs(dy) < scrollNoiseFloor)
            return;
        // Scrolling down (dy ≥ 0) zooms out by one step and scrolling up zooms in; the ratio
        // passed on is next / s.
        const double factor = dy >= 0.0 ? 1.0 / zoomStep : zoomStep;
        const double s = m_transform.scale();
        if (s <= 0.0)
            return;
        const double next = clampScale(s * factor);
        // At a limit, next equals s and nothing happens, so repeated scrolling at 10 or 0.05
        // neither pans nor shifts the view.
        if (next != s)
            zoomToPointer(position, next / s);
        return;
    }
    // A scroll counts as horizontal when |dx| exceeds half of |dy| and is over one pixel: dx = 3,
    // dy = 4 counts, dx = 1, dy = 0 does not.
    const bool mainlyHorizontal = std::abs(dx) > 0.5 * std::abs(dy) && std::abs(dx) > 1.0;
    if ((modifiers & Qt::ShiftModifier) || mainlyHorizontal) {
        // The larger component is used, so Shift with a plain wheel (dx = 0) pans sideways by dy.
        const double d = std::abs(dx) > std::abs(dy) ? dx : dy;
        if (std::abs(d) < scrollNoiseFloor)
            return;
        // The sign is flipped because a positive scroll delta moves the content left: a 60-pixel
        // step pans by −36.
        pan({-scrollPanFactor * d, 0.0});
        return;
    }
    if (std::abs(dy) < scrollNoiseFloor)
        return;
    // A notch towards the user (dy = 60) pans the view by (0, −36), moving the page up.
    pan({0.0, -scrollPanFactor * dy});
}

void CanvasInteractionController::zoomToPointer(const QPointF &position, double ratio)
{
    // The pointer is in viewport pixels, so the scaling about it follows the current view:
    // the canvas point under the pointer stays under it.
    const QTransform about = QTransform::fromTranslate(-position.x(), -position.y())
        * QTransform::fromScale(ratio, ratio)
        * QTransform::fromTranslate(position.x(), position.y());
    const QTransform next = m_transform.value() * about;
    const double s = TransformationController::scaleOf(next);
    // The limits get a 1e-9 slack. A ratio taken from a clamped scale can overshoot 10 by a
    // rounding error and would otherwise be refused.
    if (s < minScale - scaleSlack || s > maxScale + scaleSlack)
        return;
    setView(next);
}

QSizeF CanvasInteractionController::availableArea(
    const QSizeF &window, std::optional<double> sidePanelWidth, double bottomReserve)
{
    // The result may be zero or negative on a small window; fitMatrix and zoomOntoMatrix then give
    // none. Example: 1280 x 800 with a 300-wide panel and no bottom reserve gives 1280 − 52 − 320
    // = 908 by 800 − 56 = 744.
    const double a
        = window.width() - reservedWidth - (sidePanelWidth ? *sidePanelWidth + sidePanelGap : 0.0);
    const double b = window.height() - reservedHeight - bottomReserve;
    return {a, b};
}

std::optional<QTransform> CanvasInteractionController::fitMatrix(
    const QSizeF &available, int quarterTurns)
{
    const double a = available.width();
    const double b = available.height();
    if (a <= 0.0 || b <= 0.0)
        return std::nullopt;
    const QSizeF turned = CanvasGeometry::turnedSize(quarterTurns);
    // The limiting axis decides the scale, with 5 % left as margin. For a 1200 x 900 area without
    // a turn, s = 0.95 and the canvas sits at (30, 22.5).
    const double s = std::min(a / turned.width(), b / turned.height()) * 0.95;
    return QTransform::fromScale(s, s)
        * QTransform::fromTranslate(
            (a - turned.width() * s) / 2.0, (b - turned.height() * s) / 2.0);
}

std::optional<QTransform> CanvasInteractionController::zoomOntoMatrix(
    const QSizeF &available, const QPointF &normalized, int quarterTurns)
{
    const double a = available.width();
    const double b = available.height();
    if (a <= 0.0 || b <= 0.0)
        return std::nullopt;
    const QSizeF turned = CanvasGeometry::turnedSize(quarterTurns);
    const double fit = std::min(a / turned.width(), b / turned.height());
    // The zoom is 3.2 times the fit scale, kept within 2.5…6. A fit of 1 gives 3.04; a fit of 0.5
    // gives 1.52 and so becomes 2.5.
    const double z = std::clamp(fit * 0.95 * 3.2, 2.5, 6.0);
    // The point is taken through the turn, so the balloon is centred however the canvas is
    // turned (without a turn this is x·1200, y·900).
    const QPointF p
        = CanvasGeometry::turnTransform(quarterTurns).map(CanvasGeometry::toCanvas(normalized));
    return QTransform::fromScale(z, z)
        * QTransform::fromTranslate(a / 2.0 - p.x() * z, b / 2.0 - p.y() * z);
}

void CanvasInteractionController::fitToScreen(const QSizeF &available)
{
    // The current quarter turns are read so that the fit matches the turned canvas. An empty area
    // leaves the view unchanged.
    if (const auto m = fitMatrix(available, m_transform.quarterTurns()))
        setView(*m);
}

bool CanvasInteractionController::zoomOnto(const QSizeF &available, const QPointF &normalized)
{
    const auto target = zoomOntoMatrix(available, normalized, m_transform.quarterTurns());
    if (!target)
        return false;
    animateTo(*target);
    return true;
}

bool CanvasInteractionController::isAnimating() const
{
    // Returns false until the first zoomOnto, since the animation is only created then.
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void CanvasInteractionController::setView(const QTransform &matrix)
{
    // The user's own zoom or pan, or a fit, is the latest request: a running zoom animation
    // would otherwise overwrite it on its next tick.
    stopAnimation();
    m_transform.setValue(matrix);
}

void CanvasInteractionController::stopAnimation()
{
    if (m_animation)
        m_animation->stop();
}

void CanvasInteractionController::animateTo(const QTransform &target)
{
    // The animation is created once and parented to this controller, so it is destroyed with it.
    // The two connections are made only here, so repeated calls add no handlers.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setStartValue(0.0);
        m_animation->setEndValue(1.0);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_transform.setValue(lerp(m_animationFrom, m_animationTo, v.toDouble()));
        });
        // The last tick lands exactly on the target, free of interpolation rounding.
        connect(m_animation, &QVariantAnimation::finished, this,
            [this] { m_transform.setValue(m_animationTo); });
    }
    // Stopping a running animation lets start() begin a fresh run towards the new target.
    m_animation->stop();
    m_animation->setDuration(int(zoomAnimationDuration.count()));
    // Starting from the view as it is now, possibly mid-animation, keeps the motion continuous
    // instead of jumping back.
    m_animationFrom = m_transform.value();
    m_animationTo = target;
    m_animation->start();
}

} // namespace markora
