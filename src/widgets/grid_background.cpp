/*
 * Paints an animated drafting background behind one child widget. The grid and cross marks are
 * rendered once into a cached pixmap; each frame copies only the changed region from it, then
 * draws a turbine, three meshing gears and rising bubbles on top. A frame timer runs while the
 * widget is shown and requests repaints of movingRegion() only, and paintEvent hands the exposed
 * region and animationTime() to paintFrame. The cache is dropped on resize, theme change and
 * palette change, and rebuilt on the next paint. setAnimationTime can freeze the clock at a fixed
 * time.
 */
#include "widgets/grid_background.h"

#include "common/timeline.h"
#include "theme/active_theme.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QtMath>

#include <array>

namespace markora {

namespace {

// Every fourth grid line is major, so major lines fall every 128 px, exactly kCrossStep, and the
// cross marks sit on major intersections.
constexpr int kGridStep = 32;
constexpr int kCrossStep = 128;

struct GearSpec
{
    qreal radius;
    int teeth;
};
// Radius and tooth count of the three gears, largest first; gear 0's teeth set the speed ratio of
// the others.
constexpr std::array<GearSpec, 3> kGears {{{104, 16}, {65, 10}, {52, 8}}};

QColor alpha(QColor c, qreal a)
{
    c.setAlphaF(float(a));
    return c;
}

// Each tooth spans one angular step. It rises from the root circle to the tip over the first 18 %,
// runs along the tip to 45 %, and falls back by 62 %; the rest of the step is a straight line to
// the next tooth. For radius 104 the root is 95 and the tip 107. The hub circle, at 28 % of the
// radius, is cut out as a hole by the path's default odd-even fill.
QPainterPath gearPath(qreal radius, int teeth)
{
    const qreal root = radius - 9;
    const qreal tip = radius + 3;
    QPainterPath path;
    const qreal step = 2 * M_PI / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = i * step;
        const QPointF p0(root * qCos(a), root * qSin(a));
        const QPointF p1(tip * qCos(a + step * 0.18), tip * qSin(a + step * 0.18));
        const QPointF p2(tip * qCos(a + step * 0.45), tip * qSin(a + step * 0.45));
        const QPointF p3(root * qCos(a + step * 0.62), root * qSin(a + step * 0.62));
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
        path.lineTo(p2);
        path.lineTo(p3);
    }
    path.closeSubpath();
    path.addEllipse(QPointF(0, 0), radius * 0.28, radius * 0.28);
    return path;
}

// Built once on first use and shared by every instance, since the shapes never change; the painter
// applies the rotation.
const std::array<QPainterPath, 3> &gearPaths()
{
    static const std::array<QPainterPath, 3> paths {gearPath(kGears[0].radius, kGears[0].teeth),
        gearPath(kGears[1].radius, kGears[1].teeth), gearPath(kGears[2].radius, kGears[2].teeth)};
    return paths;
}

struct Bubble
{
    qreal x; // fraction of the width
    qreal phase; // fraction of the rise period
    qreal radius;
    qreal periodMs;
};
constexpr std::array<Bubble, 9> kBubbles {
    {{0.08, 0.10, 14, 26000}, {0.21, 0.55, 8, 31000}, {0.34, 0.30, 18, 38000},
        {0.47, 0.80, 10, 29000}, {0.58, 0.15, 6, 24000}, {0.66, 0.62, 16, 35000},
        {0.78, 0.40, 9, 27000}, {0.88, 0.90, 12, 33000}, {0.95, 0.25, 7, 22000}}};

QPointF bubblePosition(const Bubble &b, qint64 t, QSize area)
{
    // Phase 0 puts the bubble 40 px below the bottom edge and phase 1 puts it 40 px above the top,
    // so it enters and leaves out of sight. At height 800 and phase 0.5, y = 840 - 0.5 * 880 =
    // 400.
    const qreal phase = std::fmod(b.phase + qreal(t) / b.periodMs, 1.0);
    const qreal y = area.height() + 40 - phase * (area.height() + 80);
    // Sways up to 18 px left and right, with two full swings per rise, offset by the bubble's own
    // phase.
    const qreal x = b.x * area.width() + 18 * qSin(phase * 2 * M_PI * 2 + b.phase * 6);
    return {x, y};
}

// Moving parts are drawn with one-pixel cosmetic pens: the rasteriser strokes those directly
// instead of outlining a wide stroke into a fill, which keeps a frame cheap.
QPen hairline(const QColor &color, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(color, 1.0, style);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

GridBackground::GridBackground(QWidget *child, std::optional<QColor> background, QWidget *parent)
    : QWidget(parent)
    , m_background(std::move(background))
{
    // Every pixel comes from the cached pixmap, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_startedAt = Timeline::current().elapsedMs();
    m_frameTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_frameTimer, &QTimer::timeout, this, &GridBackground::tick);
    // A theme switch changes every colour, so the cached grid is dropped and repainted.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        m_static = {};
        update();
    });
    setChild(child);
}

// The previous child is deleted later, not at once, and the new one is reparented and fills the
// widget. Passing the same child does nothing, and nullptr just removes the old one.
void GridBackground::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (m_child) {
        m_child->setParent(this);
        m_child->setGeometry(rect());
        m_child->show();
    }
}

void GridBackground::setAnimationTime(qint64 ms)
{
    // A time of zero or more freezes the animation at that moment; a negative time resumes live
    // animation with the clock restarted from now.
    m_frozenAt = ms;
    if (ms < 0)
        m_startedAt = Timeline::current().elapsedMs();
    update();
}

qint64 GridBackground::animationTime() const
{
    return m_frozenAt >= 0 ? m_frozenAt : Timeline::current().elapsedMs() - m_startedAt;
}

GridBackground::Colors GridBackground::colors() const
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    Colors c;
    // A background passed to the constructor wins over the theme's.
    c.background = m_background.value_or(theme.background);
    if (theme.isDark) {
        c.minor = alpha(theme.primary, 0.05);
        c.major = alpha(theme.primary, 0.12);
        c.gears = alpha(theme.accent, 0.25);
        c.accentA = alpha(theme.accent, 0.10);
        c.accentB = alpha(theme.primary, 0.08);
    } else {
        c.minor = alpha(QColor::fromRgba(0xFF64748B), 0.07);
        c.major = alpha(QColor::fromRgba(0xFF3B82F6), 0.13);
        c.gears = alpha(theme.primary, 0.22);
        c.accentA = alpha(QColor::fromRgba(0xFF0284C7), 0.10);
        c.accentB = alpha(QColor::fromRgba(0xFF00BCD4), 0.12);
    }
    return c;
}

void GridBackground::rebuildStatic()
{
    const qreal dpr = devicePixelRatioF();
    // Sized in device pixels with the ratio set, so on a 2x screen a 400 px wide widget gets an
    // 800 px pixmap that still paints at 400 logical pixels.
    m_static = QPixmap(size() * dpr);
    m_static.setDevicePixelRatio(dpr);
    const Colors c = colors();
    m_static.fill(c.background);
    QPainter p(&m_static);
    p.setOpacity(0.9);
    for (int x = 0, i = 0; x <= width(); x += kGridStep, ++i) {
        p.setPen(QPen(i % 4 == 0 ? c.major : c.minor, 1));
        // The half-pixel offset centres each one-pixel line on a pixel column or row, which keeps
        // it crisp.
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, height()));
    }
    for (int y = 0, i = 0; y <= height(); y += kGridStep, ++i) {
        p.setPen(QPen(i % 4 == 0 ? c.major : c.minor, 1));
        p.drawLine(QPointF(0, y + 0.5), QPointF(width(), y + 0.5));
    }
    p.setPen(QPen(c.gears, 1.2));
    for (int x = kCrossStep; x < width(); x += kCrossStep) {
        for (int y = kCrossStep; y < height(); y += kCrossStep) {
            p.drawLine(QPointF(x - 3.5, y + 0.5), QPointF(x + 3.5, y + 0.5));
            p.drawLine(QPointF(x + 0.5, y - 3.5), QPointF(x + 0.5, y + 3.5));
        }
    }
}

QPointF GridBackground::gearCentre(int index) const
{
    // The train sits in the lower right; each gear touches the previous one.
    const QPointF first(width() - 210.0, height() - 170.0);
    if (index == 0)
        return first;
    // The distance between centres is the sum of the radii less 4 px, so the teeth overlap: 104 +
    // 65 - 4 = 165, split along a 0.8 / 0.6 direction into (-132, -99).
    const QPointF second = first
        + QPointF(-(kGears[0].radius + kGears[1].radius - 4) * 0.8,
            -(kGears[0].radius + kGears[1].radius - 4) * 0.6);
    if (index == 1)
        return second;
    // The third gear sits straight left of the second, 65 + 52 - 4 = 113 px away.
    return second + QPointF(-(kGears[1].radius + kGears[2].radius - 4), 0);
}

QRegion GridBackground::movingRegion(qint64 t) const
{
    QRegion dirty;
    for (int i = 0; i < 3; ++i) {
        // Each gear's square reaches 6 px past its radius, which covers the tooth tips that stick
        // out 3 px.
        const int reach = qCeil(kGears[size_t(i)].radius) + 6;
        const QPoint c = gearCentre(i).toPoint();
        dirty += QRect(c.x() - reach, c.y() - reach, 2 * reach, 2 * reach);
    }
    // A fixed box around the turbine; its dashed ring, radius 92 around (150, 170), lies inside
    // it.
    dirty += QRect(0, 40, 300, 280);
    // A bubble moves well under a pixel per frame, so a margin around it covers where it was.
    for (const Bubble &b : kBubbles) {
        const QPointF c = bubblePosition(b, t, size());
        const int reach = qCeil(b.radius) + 24;
        dirty += QRect(qFloor(c.x()) - reach, qFloor(c.y()) - reach, 2 * reach, 2 * reach);
    }
    return dirty;
}

void GridBackground::paintFrame(QPainter &p, const QRegion &region, qint64 t)
{
    // Rebuilt when the cache has been dropped or the widget's size no longer matches it.
    if (m_static.isNull() || m_static.deviceIndependentSize().toSize() != size())
        rebuildStatic();
    const qreal dpr = m_static.devicePixelRatio();
    for (const QRect &r : region)
        p.drawPixmap(r, m_static, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
    const QRect clip = region.boundingRect();
    const Colors c = colors();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.9);

    // Turbine at the upper left: a housing with spokes turning with the gears.
    const qreal turn = 360.0 * qreal(t % kGearPeriodMs) / kGearPeriodMs;
    const QPointF turbine(150, 170);
    // Only the turbine is skipped when it lies outside the repaint area; the gears and bubbles are
    // always drawn and clipped by the painter.
    if (clip.intersects(QRect(0, 40, 300, 280))) {
        p.setPen(hairline(c.gears));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(turbine, 78, 78);
        p.drawEllipse(turbine, 20, 20);
        p.setPen(hairline(c.accentB, Qt::DashLine));
        p.drawEllipse(turbine, 92, 92);
        p.save();
        p.translate(turbine);
        // The spokes turn at twice the angle of the first gear.
        p.rotate(turn * 2);
        p.setPen(hairline(c.gears));
        for (int i = 0; i < 12; ++i) {
            p.drawLine(QPointF(22, 0), QPointF(72, 14));
            p.rotate(30);
        }
        p.restore();
    }

    // Three meshing gears; neighbours turn the other way at the ratio of their teeth.
    const auto &paths = gearPaths();
    p.setPen(hairline(c.accentA, Qt::DashDotLine));
    p.drawLine(gearCentre(0), gearCentre(1));
    p.drawLine(gearCentre(1), gearCentre(2));
    for (int i = 0; i < 3; ++i) {
        // Gear 0 turns at the base rate. Gear 1 turns the other way at 16 / 10 = 1.6 times that
        // rate, and gear 2 turns with gear 0 at 16 / 8 = 2 times. The middle gear is also set 9
        // degrees ahead.
        const qreal ratio = qreal(kGears[0].teeth) / kGears[size_t(i)].teeth;
        const qreal angle = (i % 2 == 0 ? 1 : -1) * turn * ratio + (i == 1 ? 9.0 : 0.0);
        p.save();
        p.translate(gearCentre(i));
        p.rotate(angle);
        p.setPen(hairline(c.gears));
        // alpha() replaces the alpha, so the fill multiplies the gear colour's own alpha by 0.15
        // explicitly.
        p.setBrush(alpha(c.gears, c.gears.alphaF() * 0.15));
        p.drawPath(paths[size_t(i)]);
        p.restore();
    }

    // Bubbles drift up and sideways; each takes its own period to rise across the screen.
    p.setPen(hairline(c.accentA));
    p.setBrush(c.accentB);
    for (const Bubble &b : kBubbles)
        p.drawEllipse(bubblePosition(b, t, size()), b.radius, b.radius);
}

void GridBackground::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    paintFrame(p, event->region(), animationTime());
}

void GridBackground::tick()
{
    // Only the gears, turbine and bubbles change between frames.
    update(movingRegion(animationTime()));
}

void GridBackground::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The cached grid no longer fits, and the child is resized so it keeps covering the widget.
    m_static = {};
    if (m_child)
        m_child->setGeometry(rect());
}

void GridBackground::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // One repaint per display refresh at most.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    // A reported rate of zero is raised to 1 Hz so the division stays finite; with no screen, 60
    // Hz is assumed.
    const qreal rate = s ? qMax<qreal>(s->refreshRate(), 1.0) : 60.0;
    // Capped at 60 frames per second and never below 16 ms: 144 Hz gives ceil(1000 / 60) = 17 ms,
    // and 30 Hz gives 34 ms.
    m_frameTimer.start(qMax(16, qCeil(1000.0 / qMin<qreal>(rate, 60.0))));
}

void GridBackground::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // No frames are requested while the widget is hidden.
    m_frameTimer.stop();
}

void GridBackground::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can change the theme colours too, so the cache is dropped and the next
    // paint rebuilds it.
    if (event->type() == QEvent::PaletteChange)
        m_static = {};
}

} // namespace markora
