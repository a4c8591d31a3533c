/*
 * Paints an animated loading mark: a rounded tile with a faint grid, a ring with a leader and dot,
 * a sweeping light band and a scan line, a breathing halo, border and brackets, and an optional
 * message in a pill below. Every frame takes its time from now(), so a time set by
 * setAnimationTime gives repeatable frames; otherwise a timer repaints about every 16 ms while the
 * widget is shown. sizeHint and paintEvent share one layout: a logo area one and a half times the
 * tile size, then the gap and the pill.
 */
#include "widgets/app_logo_loader.h"

#include "widgets/app_fonts.h"
#include "widgets/decoration_painters.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace markora {

namespace {
const QColor kCyan = QColor::fromRgba(0xFF00D4FF);
const QColor kMid = QColor::fromRgba(0xFF0096C7);
const QColor kDeep = QColor::fromRgba(0xFF023E8A);
const QColor kTile = QColor::fromRgba(0xFF07101E);
const QColor kMessage = QColor::fromRgba(0xFFE0F2FE);
// Pill height and gap are shared by sizeHint and paintEvent, so the reserved space matches the
// painted pill.
constexpr int kPillHeight = 30;
constexpr int kPillGap = 16;
} // namespace

AppLogoLoader::AppLogoLoader(int size, const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_message(message)
{
    // Inter must be registered before sizeHint and paintEvent measure the message with it.
    AppFonts::registerEmbedded();
    setAttribute(Qt::WA_TranslucentBackground);
    m_clock.start();
    // qOverload picks the argument-free update() so the connection compiles against QWidget's
    // overloaded slot.
    connect(&m_frameTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QSize AppLogoLoader::sizeHint() const
{
    // A quarter-size margin on each side: size 120 gives 180 by 180; a message adds the gap and
    // pill height, and widens the hint to text width plus 48 when that is larger.
    const int margin = m_size / 4;
    int w = m_size + 2 * margin;
    int h = m_size + 2 * margin;
    if (!m_message.isEmpty()) {
        const QFontMetricsF fm(AppFonts::inter(12, QFont::Bold));
        w = qMax(w, qCeil(fm.horizontalAdvance(m_message)) + 48);
        h += kPillGap + kPillHeight;
    }
    return {w, h};
}

void AppLogoLoader::setAnimationTime(qint64 ms)
{
    // now() treats only negative values as live, so any zero or positive time freezes every later
    // frame there.
    m_frozenAt = ms;
    update();
}

qint64 AppLogoLoader::now() const
{
    return m_frozenAt >= 0 ? m_frozenAt : m_clock.elapsed();
}

void AppLogoLoader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only while the widget is visible, so a hidden loader schedules no repaints.
    m_frameTimer.start(16);
}

void AppLogoLoader::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frameTimer.stop();
}

void AppLogoLoader::paintEvent(QPaintEvent *)
{
    const qint64 t = now();
    // Runs from 0 to 1 every 2.2 s: at t = 1100 ms it is 0.5, and at 2200 ms it wraps back to 0.
    const qreal sweep = qreal(t % 2200) / 2200.0; // beam, repeating
    const qreal breathe = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(pingPong(t, 1500));
    const qreal scan = QEasingCurve(QEasingCurve::InOutSine).valueForProgress(pingPong(t, 1800));

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = m_size;
    const int logoAreaHeight = m_size + m_size / 2;
    // The tile is centred in the logo area, not in the whole widget, so the pill below never
    // shifts it.
    const QRectF tile(QPointF((width() - s) / 2.0, (logoAreaHeight - s) / 2.0), QSizeF(s, s));
    const qreal radius = s * 0.24;

    // Halo that breathes with the slow clock.
    QRadialGradient halo(tile.center(), s * (0.75 + 0.1 * breathe));
    QColor haloColor = kCyan;
    haloColor.setAlphaF(float(0.18 + 0.12 * breathe));
    halo.setColorAt(0.0, haloColor);
    haloColor.setAlphaF(0.0f);
    halo.setColorAt(1.0, haloColor);
    // Fills the whole widget; the gradient fades to fully transparent at its radius, so the
    // corners stay clear.
    p.fillRect(rect(), halo);

    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, radius, radius);
    p.fillPath(tilePath, kTile);
    // The clip keeps grid, mark, beam and scan line inside the rounded tile; the matching restore
    // before the border lets the border and brackets draw outside it.
    p.save();
    p.setClipPath(tilePath);

    // Faint grid.
    QColor grid = kCyan;
    grid.setAlphaF(0.08f);
    p.setPen(QPen(grid, 1));
    for (int i = 1; i < 6; ++i) {
        // Five lines each way split the tile into six equal columns and rows.
        const qreal d = s * i / 6.0;
        p.drawLine(QPointF(tile.left() + d, tile.top()), QPointF(tile.left() + d, tile.bottom()));
        p.drawLine(QPointF(tile.left(), tile.top() + d), QPointF(tile.right(), tile.top() + d));
    }

    // The mark: a ring in the cyan gradient with a balloon leader.
    QLinearGradient ring(tile.topLeft(), tile.bottomRight());
    ring.setColorAt(0.0, kCyan);
    ring.setColorAt(0.55, kMid);
    ring.setColorAt(1.0, kDeep);
    p.setPen(QPen(QBrush(ring), s * 0.085, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The ring centre sits 8% of the size up and right; the leader starts on the ring's lower-left
    // edge and runs toward the dot near the tile's lower-left corner.
    const QPointF centre = tile.center() + QPointF(s * 0.08, -s * 0.08);
    p.drawEllipse(centre, s * 0.22, s * 0.22);
    p.drawLine(centre + QPointF(-s * 0.16, s * 0.16), tile.center() + QPointF(-s * 0.24, s * 0.24));
    p.setPen(Qt::NoPen);
    p.setBrush(kCyan);
    p.drawEllipse(tile.center() + QPointF(-s * 0.26, s * 0.26), s * 0.045, s * 0.045);

    // Sweeping light beam.
    const qreal beamX = tile.left() - s * 0.6 + sweep * s * 2.2;
    QLinearGradient beam(QPointF(beamX - s * 0.25, 0), QPointF(beamX + s * 0.25, 0));
    QColor light = QColor(255, 255, 255, 0);
    beam.setColorAt(0.0, light);
    light.setAlpha(46);
    beam.setColorAt(0.5, light);
    light.setAlpha(0);
    beam.setColorAt(1.0, light);
    p.save();
    p.translate(tile.center());
    p.rotate(20);
    p.translate(-tile.center());
    // Rotated by 20 degrees about the tile centre, the band is filled over a rectangle grown by
    // the full size on each side so it still covers the tile's corners.
    p.fillRect(tile.adjusted(-s, -s, s, s), beam);
    p.restore();

    QColor scanColor = kCyan;
    scanColor.setAlphaF(0.85f);
    paintScanLine(p, tile, scan, scanColor);
    p.restore();

    QColor border = kCyan;
    border.setAlphaF(float(0.35 + 0.3 * breathe));
    p.setPen(QPen(border, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(tile, radius, radius);
    QColor bracket = kCyan;
    bracket.setAlphaF(float(0.6 + 0.4 * breathe));
    // The bracket pen stays at least 1.5 px wide for small sizes.
    paintCornerBrackets(p, tile, breathe, s * 0.06, s * 0.14, bracket, qMax(1.5, s / 40.0));

    if (m_message.isEmpty())
        return;
    const QFont font = AppFonts::inter(12, QFont::Bold);
    const QFontMetricsF fm(font);
    // The pill is the text width plus 44, within the text plus 48 that sizeHint reserves.
    const qreal pillWidth = fm.horizontalAdvance(m_message) + 44;
    const QRectF pill(
        (width() - pillWidth) / 2.0, logoAreaHeight + kPillGap, pillWidth, kPillHeight);
    p.setPen(QPen(QColor(0, 212, 255, 80), 1));
    p.setBrush(QColor(7, 16, 30, 220));
    p.drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    const QPointF dot(pill.left() + 16, pill.center().y());
    QRadialGradient dotGlow(dot, 8);
    QColor dotColor = kCyan;
    dotColor.setAlphaF(float(0.5 + 0.5 * breathe));
    dotGlow.setColorAt(0.0, dotColor);
    dotColor.setAlphaF(0.0f);
    dotGlow.setColorAt(1.0, dotColor);
    p.setPen(Qt::NoPen);
    p.setBrush(dotGlow);
    p.drawEllipse(dot, 8, 8);
    p.setBrush(kCyan);
    p.drawEllipse(dot, 3, 3);
    p.setPen(kMessage);
    p.setFont(font);
    // The text starts 28 px inside the pill, clear of the dot centred 16 px in.
    p.drawText(QRectF(pill.left() + 28, pill.top(), pill.width() - 36, pill.height()),
        Qt::AlignVCenter | Qt::AlignLeft, m_message);
}

} // namespace markora
