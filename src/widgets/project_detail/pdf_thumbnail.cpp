/*
 * Shows one PDF page as a lazily loaded thumbnail. The first paint calls load, which asks
 * PageThumbnailCache for an image sized from the widget; until it arrives, a shimmering
 * placeholder is repainted by m_shimmer. The reply stores the image, sets the state to ready or
 * failed and emits stateChanged. A generation counter, bumped by every load and by setSource,
 * makes replies to an older request or source be ignored, and setSource resets the state so the
 * next paint loads again.
 */
#include "widgets/project_detail/pdf_thumbnail.h"

#include "services/thumbnails/page_thumbnail_cache.h"
#include "widgets/material_icon.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>

namespace markora {

namespace {

const QColor kGrey100 = QColor::fromRgba(0xFFF5F5F5);
const QColor kGrey300 = QColor::fromRgba(0xFFE0E0E0);
const QColor kGrey400 = QColor::fromRgba(0xFFBDBDBD);
const QColor kGrey500 = QColor::fromRgba(0xFF9E9E9E);
constexpr int kShimmerPeriodMs = 1200;
constexpr int kShimmerFrameMs = 50;

} // namespace

PdfThumbnail::PdfThumbnail(const QString &filePath, int pageIndex, QWidget *parent)
    : QWidget(parent)
    , m_filePath(filePath)
    , m_pageIndex(pageIndex)
{
    setObjectName(QStringLiteral("pdfThumbnail"));
    m_shimmer.setInterval(kShimmerFrameMs);
    // Each tick only repaints; the band's position comes from the clock in shimmerPhase, not from
    // a counter.
    connect(&m_shimmer, &QTimer::timeout, this, [this] { update(); });
}

void PdfThumbnail::setSource(const QString &filePath, int pageIndex)
{
    // The same source keeps the current image and any pending request.
    if (filePath == m_filePath && pageIndex == m_pageIndex)
        return;
    m_filePath = filePath;
    m_pageIndex = pageIndex;
    m_state = State::loading;
    m_image = QImage();
    m_scaled = QPixmap();
    m_requested = false;
    ++m_generation;
    update();
    Q_EMIT stateChanged(m_state);
}

QSize PdfThumbnail::wantedBound() const
{
    // A quarter more than the widget's device pixels, at least 128 on each side: an 84 × 93 widget
    // at ratio 2 asks for 210 × 233.
    const QSize pixels = (QSizeF(size()) * devicePixelRatioF() * 1.25).toSize();
    return pixels.expandedTo(QSize(128, 128));
}

void PdfThumbnail::load()
{
    m_requested = true;
    // The shimmer runs only before a first image; a reload for a bigger size keeps the ready image
    // on screen without it.
    if (m_state == State::loading)
        m_shimmer.start();
    // This request's generation; a callback from an earlier request sees a different number and
    // returns.
    const quint64 generation = ++m_generation;
    m_bound = wantedBound();
    PageThumbnailCache::instance().request(
        m_filePath, m_pageIndex, m_bound, this, [this, generation](const QImage &image) {
            if (generation != m_generation)
                return;
            m_shimmer.stop();
            m_image = image;
            m_scaled = QPixmap();
            // A null image from the cache marks the page as failed.
            m_state = image.isNull() ? State::failed : State::ready;
            update();
            Q_EMIT stateChanged(m_state);
        });
}

qreal PdfThumbnail::shimmerPhase()
{
    // Position within a 1200 ms cycle, from 0 to just under 1: 600 ms into a cycle gives 0.5.
    return qreal(QDateTime::currentMSecsSinceEpoch() % kShimmerPeriodMs) / kShimmerPeriodMs;
}

void PdfThumbnail::paintLoading(QPainter &painter, const QRectF &rect, qreal phase)
{
    // A light band sweeping across a grey field, the usual "content is coming" cue.
    const qreal span = rect.width();
    // The band, one rect wide, is centred at left − span/2 at phase 0, wholly left of the rect,
    // and moves to nearly left + 1.5 span near phase 1, wholly right; at 0.5 it is centred on the
    // rect.
    const qreal centre = rect.left() - span / 2 + phase * 2 * span;
    QLinearGradient gradient(centre - span / 2, 0, centre + span / 2, 0);
    gradient.setColorAt(0, kGrey300);
    gradient.setColorAt(0.5, kGrey100);
    gradient.setColorAt(1, kGrey300);
    painter.fillRect(rect, kGrey300);
    painter.fillRect(rect, gradient);
    // The icon is 40 % of the shorter side, at most 36.
    const qreal icon = qMin<qreal>(36, qMin(rect.width(), rect.height()) * 0.4);
    MaterialIcon::paint(painter, QStringLiteral("picture_as_pdf"),
        QRectF(rect.center().x() - icon / 2, rect.center().y() - icon / 2, icon, icon), kGrey400);
}

void PdfThumbnail::paintFailure(QPainter &painter, const QRectF &rect)
{
    const qreal icon = qMin<qreal>(32, qMin(rect.width(), rect.height()));
    MaterialIcon::paint(painter, QStringLiteral("broken_image"),
        QRectF(rect.center().x() - icon / 2, rect.center().y() - icon / 2, icon, icon), kGrey500);
}

void PdfThumbnail::paintFitted(
    QPainter &painter, const QRectF &rect, const QImage &image, QPixmap &scaled)
{
    if (image.isNull() || rect.isEmpty())
        return;
    // Keeps the page's proportions: a 200 × 300 image in an 84 × 93 rect fits as 62 × 93, centred
    // across.
    const QSizeF fit = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF target(rect.center().x() - fit.width() / 2, rect.center().y() - fit.height() / 2,
        fit.width(), fit.height());
    const qreal dpr = painter.device()->devicePixelRatioF();
    const QSize pixels = (fit * dpr).toSize();
    // The scaled pixmap is cached in the caller's member and rebuilt only when the target's
    // device-pixel size changes; its device pixel ratio makes it draw at the logical size fit.
    if (scaled.isNull() || scaled.size() != pixels) {
        scaled = QPixmap::fromImage(pixels == image.size()
                ? image
                : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        scaled.setDevicePixelRatio(dpr);
    }
    painter.drawPixmap(target.topLeft(), scaled);
}

void PdfThumbnail::paintEvent(QPaintEvent *)
{
    // Loading waits for the first paint; a widget grown past its picture asks again and
    // shows the smaller picture meanwhile.
    const qreal dpr = devicePixelRatioF();
    // m_bound already holds 25 % headroom, so only growth past it reloads, and only once the state
    // is ready.
    if (!m_requested
        || (m_state == State::ready
            && (width() * dpr > m_bound.width() || height() * dpr > m_bound.height())))
        load();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    switch (m_state) {
    case State::loading:
        paintLoading(painter, area, shimmerPhase());
        break;
    case State::failed:
        paintFailure(painter, area);
        break;
    case State::ready:
        paintFitted(painter, area, m_image, m_scaled);
        break;
    }
}

} // namespace markora
