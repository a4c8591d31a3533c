/*
 * Paints a timed introduction on a child canvas that a 16 ms timer repaints, and hands over to the
 * next screen once two conditions meet. Every frame turns the elapsed time into a fraction t of
 * the master timeline, and each element (rings, glow, logo, brackets, text, progress bar) fades or
 * moves within its own slice of t, while the pulse and scan clocks loop on their own. The
 * constructor starts the minimum-show wait and, when a version check is supplied, the check. Each
 * of the two callbacks calls maybeLeave, which proceeds only once both have finished and the
 * widget is visible. setAnimationTime pins the clock, and with it the background's, to a fixed
 * value.
 */
#include "screens/splash_screen.h"

#include "common/app_info.h"
#include "common/timeline.h"
#include "main/navigator.h"
#include "screens/force_update_screen.h"
#include "screens/projects_screen.h"
#include "widgets/app_fonts.h"
#include "widgets/decoration_painters.h"
#include "widgets/grid_background.h"
#include "widgets/painted_widget.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QSvgRenderer>

#include <QCoroTask>

namespace markora {

namespace {

const QColor kBackdrop = QColor::fromRgba(0xFF050A0F);
const QColor kCyan = QColor::fromRgba(0xFF00D4FF);
const QColor kTeal = QColor::fromRgba(0xFF00BCD4);
const QColor kDeepTeal = QColor::fromRgba(0xFF0097A7);
constexpr int kLogoSize = 128;

// Scales the colour's own alpha instead of replacing it. The factor is clamped first, so an
// overshooting ease of 1.4 keeps the colour fully opaque and -0.2 makes it fully transparent.
QColor faded(QColor c, qreal opacity)
{
    c.setAlphaF(float(c.alphaF() * qBound(0.0, opacity, 1.0)));
    return c;
}

qreal eased(QEasingCurve::Type type, qreal progress)
{
    // Builds a fresh curve on each call. OutElastic returns values above 1 near its start, which
    // the logo uses to overshoot its size.
    return QEasingCurve(type).valueForProgress(progress);
}

} // namespace

SplashScreen::SplashScreen(AppContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    // The fonts must be registered before paintSplash asks AppFonts for Inter faces.
    AppFonts::registerEmbedded();
    setObjectName(QStringLiteral("splashScreen"));
    m_logo = new QSvgRenderer(QStringLiteral(":/assets/images/logo.svg"), this);
    m_canvas = new PaintedWidget([this](QPainter &p, const QSize &area) { paintSplash(p, area); });
    m_background = new GridBackground(m_canvas, kBackdrop, this);
    // The zero point of animationTime, read from the same Timeline that singleShot uses, so the
    // drawing and the leave timer share one clock.
    m_startedAt = Timeline::current().elapsedMs();

    connect(&m_frameTimer, &QTimer::timeout, m_canvas, qOverload<>(&QWidget::update));
    // Roughly 60 repaints a second. The canvas is repainted, not this widget.
    m_frameTimer.start(16);

    // Both waits run side by side; whichever ends last lets the splash go.
    Timeline::current().singleShot(kMinimumShowMs, Qt::PreciseTimer, this, [this] {
        m_waited = true;
        maybeLeave();
    });
    // Without a checkVersion callable m_result stays empty, and maybeLeave returns early every
    // time it is called.
    if (m_context.checkVersion) {
        QCoro::connect(m_context.checkVersion(), this, [this](const VersionCheckResult &result) {
            m_result = result;
            maybeLeave();
        });
    }
}

SplashScreen::~SplashScreen()
{
    // Stops the ticks before the members are torn down.
    m_frameTimer.stop();
}

void SplashScreen::setAnimationTime(qint64 ms)
{
    m_frozenAt = ms;
    m_background->setAnimationTime(ms);
    m_canvas->update();
}

qint64 SplashScreen::animationTime() const
{
    // Any non-negative frozen value wins. -1, the initial value, means "follow the live clock".
    return m_frozenAt >= 0 ? m_frozenAt : Timeline::current().elapsedMs() - m_startedAt;
}

int SplashScreen::progressPercent(qreal t)
{
    // int() truncates, so a fill of 0.999 shows 99 and 100 appears only when the fill reaches
    // exactly 1.0.
    return int(intervalProgress(t, 0.75, 1.0) * 100.0);
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the grid backdrop covering the whole splash after every resize.
    m_background->setGeometry(rect());
}

void SplashScreen::maybeLeave()
{
    // All three conditions must hold at once: the 3800 ms wait, an answer from the check, and a
    // visible widget.
    if (!m_waited || !m_result || !isVisible())
        return;
    m_frameTimer.stop();
    // Copied out before the signal so the value passed to the next screen does not depend on what
    // the signal's receivers do.
    const VersionCheckResult result = *m_result;
    Q_EMIT finished(result);
    if (!m_context.navigator)
        return;
    // The casts give both branches of the conditional one pointer type.
    QWidget *next = result.forceUpdate
        ? static_cast<QWidget *>(new ForceUpdateScreen(m_context, result))
        : static_cast<QWidget *>(new ProjectsScreen(m_context, result));
    m_context.navigator->replace(next, Transition::fade);
}

void SplashScreen::paintSplash(QPainter &p, const QSize &area)
{
    const qint64 now = animationTime();
    // Clamped at 1 so that from 3500 ms to the 3800 ms leave the picture holds its final frame,
    // while the pulse and scan keep moving.
    const qreal t = qMin<qreal>(1.0, qreal(now) / kTimelineMs);
    const qreal pulse = pingPong(now, kPulseMs / 2);
    // Wraps every 1800 ms. For example, at now = 2000 the scan sits at 200/1800 ≈ 0.11 of its
    // sweep.
    const qreal scan = qreal(now % kScanMs) / kScanMs;

    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal cx = area.width() / 2.0;
    // The logo's centre sits 110 px above the middle, leaving room for the text stacked below it.
    const qreal logoCy = area.height() / 2.0 - 110;

    // Rings that grow out of the logo and fade.
    const struct
    {
        QColor color;
        qreal opacity;
        qreal begin, end;
    } rings[] = {{kCyan, 0.7, 0.10, 0.55}, {kTeal, 0.5, 0.20, 0.65}, {kDeepTeal, 0.3, 0.30, 0.75}};
    for (const auto &ring : rings) {
        const qreal k = intervalProgress(t, ring.begin, ring.end);
        // A ring is drawn only strictly inside its own interval, so it appears only while it is
        // growing. Before its start and after its end it is skipped.
        if (k <= 0.0 || k >= 1.0)
            continue;
        // The ring grows from 0.8 to 2.2 times the logo's radius. At k = 0.5, OutCubic gives
        // 0.875, so the scale is 2.025, the radius 64 × 2.025 = 129.6, and the opacity 0.7 × 0.5 =
        // 0.35.
        const qreal scale = 0.8 + 1.4 * eased(QEasingCurve::OutCubic, k);
        p.setPen(QPen(faded(ring.color, ring.opacity * (1.0 - k)), 2.0));
        p.setBrush(Qt::NoBrush);
        const qreal r = kLogoSize / 2.0 * scale;
        p.drawEllipse(QPointF(cx, logoCy), r, r);
    }

    // Pulsing glow behind the logo.
    QRadialGradient glow(QPointF(cx, logoCy), kLogoSize * (0.85 + 0.15 * pulse));
    glow.setColorAt(0.0, faded(kCyan, (0.18 + 0.12 * pulse) * intervalProgress(t, 0.0, 0.2)));
    glow.setColorAt(1.0, faded(kCyan, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The disc (radius 140.8) is larger than the gradient's radius, so its outer band takes the
    // transparent end colour and the glow has no hard edge.
    p.drawEllipse(QPointF(cx, logoCy), kLogoSize * 1.1, kLogoSize * 1.1);

    // The logo: elastic scale, fade and a small turn to upright.
    const qreal logoIn = intervalProgress(t, 0.0, 0.35);
    const qreal scale = eased(QEasingCurve::OutElastic, logoIn);
    const qreal opacity = intervalProgress(t, 0.0, 0.2);
    // Starts at -0.2 rad (about -11.5°) and eases to upright as the logo settles.
    const qreal angle = -0.2 * (1.0 - eased(QEasingCurve::OutCubic, logoIn));
    const QRectF logoRect(-kLogoSize / 2.0, -kLogoSize / 2.0, kLogoSize, kLogoSize);
    if (scale > 0.001 && opacity > 0.0) {
        const qreal dpr = p.device()->devicePixelRatioF();
        if (m_logoPixmap.isNull() || !qFuzzyCompare(m_logoPixmap.devicePixelRatio(), dpr)) {
            // Rendered at twice the device pixel ratio so the elastic overshoot, which scales the
            // logo above 1, still draws from enough pixels.
            m_logoPixmap = QPixmap(QSize(kLogoSize, kLogoSize) * dpr * 2);
            m_logoPixmap.setDevicePixelRatio(dpr * 2);
            m_logoPixmap.fill(Qt::transparent);
            QPainter lp(&m_logoPixmap);
            lp.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(0, 0, kLogoSize, kLogoSize), 24, 24);
            lp.setClipPath(clip);
            m_logo->render(&lp, QRectF(0, 0, kLogoSize, kLogoSize));
        }
        p.save();
        // Translate, then rotate, then scale: logoRect is centred on the origin, so the logo turns
        // and grows about its own centre.
        p.translate(cx, logoCy);
        p.rotate(qRadiansToDegrees(angle));
        p.scale(scale, scale);
        p.setOpacity(opacity);
        p.drawPixmap(logoRect, m_logoPixmap, QRectF(QPointF(0, 0), m_logoPixmap.size()));
        QPainterPath clip;
        clip.addRoundedRect(logoRect, 24, 24);
        // The scan line is clipped to the same rounded corners as the logo. restore() then drops
        // the clip, the transform and the opacity together.
        p.setClipPath(clip);
        paintScanLine(p, logoRect, scan, faded(kCyan, 0.9));
        p.restore();
    }
    const qreal bracketFade = intervalProgress(t, 0.25, 0.45);
    if (bracketFade > 0.0) {
        const qreal open = eased(QEasingCurve::OutCubic, intervalProgress(t, 0.25, 0.50));
        // The brackets are drawn outside the logo's transform, so the rect is moved to screen
        // coordinates and does not rotate or scale.
        paintCornerBrackets(p, logoRect.translated(cx, logoCy), open, 14, 18,
            faded(kCyan, bracketFade * (0.75 + 0.25 * pulse)), 2.0);
    }

    // Accent line, title, maker line and tagline.
    qreal y = logoCy + kLogoSize / 2.0 + 44;
    const qreal line = eased(QEasingCurve::OutCubic, intervalProgress(t, 0.45, 0.65));
    if (line > 0.0) {
        QLinearGradient accent(QPointF(cx - 100, 0), QPointF(cx + 100, 0));
        accent.setColorAt(0.0, faded(kCyan, 0.0));
        accent.setColorAt(0.5, kCyan);
        accent.setColorAt(1.0, faded(kCyan, 0.0));
        // Grows outward from the centre. At line = 0.5 it spans cx-50 to cx+50, and the full 200
        // px span shows the gradient's faded ends.
        p.fillRect(QRectF(cx - 100 * line, y, 200 * line, 2), accent);
    }
    y += 16;

    const auto drawCentred = [&](const QString &text, const QFont &font, const QColor &color,
                                 qreal top, qreal fade, qreal slide) {
        // Returns the line height even when nothing is drawn, so the lines below do not jump once
        // a line starts to appear.
        if (fade <= 0.0)
            return qreal(QFontMetricsF(font).height());
        const QFontMetricsF fm(font);
        const qreal h = fm.height();
        // The text starts half a line lower and eases up into place as slide goes from 0 to 1.
        const qreal dy = (1.0 - eased(QEasingCurve::OutCubic, slide)) * h / 2.0;
        p.setFont(font);
        p.setPen(faded(color, fade));
        p.drawText(QRectF(0, top + dy, area.width(), h), Qt::AlignCenter, text);
        return h;
    };
    y += drawCentred(QStringLiteral("Markora"), AppFonts::inter(44, QFont::ExtraBold, 1.5),
        Qt::white, y, intervalProgress(t, 0.50, 0.70), intervalProgress(t, 0.50, 0.72));
    y += 8;

    const QFont makerFont = AppFonts::inter(12, QFont::DemiBold, 4.0);
    const QString maker = QStringLiteral("CORVEL ENGINEERING");
    const qreal makerFade = intervalProgress(t, 0.62, 0.80);
    const qreal makerHeight
        = drawCentred(maker, makerFont, kCyan, y, makerFade, intervalProgress(t, 0.62, 0.82));
    if (makerFade > 0.0) {
        const qreal half = QFontMetricsF(makerFont).horizontalAdvance(maker) / 2.0;
        // Two 28 px dashes flank the maker line, each 12 px clear of the text: the left one runs
        // from cx-half-40 to cx-half-12.
        p.fillRect(
            QRectF(cx - half - 40, y + makerHeight / 2, 28, 1.5), faded(kCyan, makerFade * 0.7));
        p.fillRect(
            QRectF(cx + half + 12, y + makerHeight / 2, 28, 1.5), faded(kCyan, makerFade * 0.7));
    }
    y += makerHeight + 10;
    // A slide of 1.0 means this line only fades and does not move.
    y += drawCentred(QStringLiteral("PRECISION INSPECTION PLATFORM"),
        AppFonts::inter(11, QFont::Medium, 3.0), QColor::fromRgba(0xFF94A3B8), y,
        intervalProgress(t, 0.75, 0.90), 1.0);

    // Progress bar with its label and percentage.
    y += 40;
    const qreal barFade = intervalProgress(t, 0.70, 0.85);
    if (barFade > 0.0) {
        const qreal fill = intervalProgress(t, 0.75, 1.0);
        const QRectF bar(cx - 100, y + 22, 200, 3);
        const QFont labelFont = AppFonts::inter(10, QFont::DemiBold, 2.0);
        p.setFont(labelFont);
        p.setPen(faded(QColor::fromRgba(0xFF64748B), barFade));
        p.drawText(QRectF(cx - 100, y, 200, 16), Qt::AlignLeft | Qt::AlignVCenter,
            QStringLiteral("INITIALIZING"));
        p.setPen(faded(kCyan, barFade));
        // The label and the percentage share one 200 px rect, aligned to opposite sides.
        p.drawText(QRectF(cx - 100, y, 200, 16), Qt::AlignRight | Qt::AlignVCenter,
            QString::number(progressPercent(t)) + u'%');
        p.setPen(Qt::NoPen);
        p.setBrush(faded(QColor::fromRgba(0xFF1E293B), barFade));
        p.drawRoundedRect(bar, 1.5, 1.5);
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0.0, QColor::fromRgba(0xFF0096C7));
        g.setColorAt(1.0, kCyan);
        p.setBrush(g);
        // The gradient stops are opaque, so the fade is applied through the painter's opacity. It
        // is put back to 1 by hand because this block does not use save/restore.
        p.setOpacity(barFade);
        p.drawRoundedRect(
            QRectF(bar.left(), bar.top(), bar.width() * fill, bar.height()), 1.5, 1.5);
        p.setOpacity(1.0);
    }

    // Version and readiness at the foot of the screen.
    const QFont footFont = AppFonts::inter(11, QFont::Medium, 1.5);
    p.setFont(footFont);
    const qreal footY = area.height() - 40;
    p.setPen(QColor::fromRgba(0xFF475569));
    p.drawText(QRectF(32, footY, 200, 20), Qt::AlignLeft | Qt::AlignVCenter, appVersionLabel());
    const QString ready = QStringLiteral("SYSTEM READY");
    const qreal readyWidth = QFontMetricsF(footFont).horizontalAdvance(ready);
    // Measures the text so that its right edge sits 32 px from the window's edge, with the status
    // dot 12 px to its left.
    const qreal readyLeft = area.width() - 32 - readyWidth;
    p.setPen(Qt::NoPen);
    p.setBrush(faded(QColor::fromRgba(0xFF10B981), 0.5 + 0.5 * pulse));
    p.drawEllipse(QPointF(readyLeft - 12, footY + 10), 3.5, 3.5);
    p.setPen(QColor::fromRgba(0xFF64748B));
    p.drawText(
        QRectF(readyLeft, footY, readyWidth + 2, 20), Qt::AlignLeft | Qt::AlignVCenter, ready);
}

} // namespace markora
