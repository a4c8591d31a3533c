#include "widgets/canvas/page_raster_cache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

// A copy of the whole page is kept when it is at most this many device pixels, or this many
// viewports; beyond that only the visible area and a margin of a quarter viewport.
constexpr double wholePagePixels = 6.0e6;
constexpr double wholePageViewports = 2.25;
constexpr double marginFraction = 0.25;

QTransform linearPart(const QTransform &t)
{
    return {t.m11(), t.m12(), t.m21(), t.m22(), 0.0, 0.0};
}

bool sameLinear(const QTransform &a, const QTransform &b)
{
    const auto near = [](double x, double y) {
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    };
    return near(a.m11(), b.m11()) && near(a.m12(), b.m12()) && near(a.m21(), b.m21())
        && near(a.m22(), b.m22());
}

// The quarter turn inside a linear part made of a turn and a uniform scale.
QTransform turnOf(const QTransform &linear)
{
    const auto sign = [](double v) { return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0); };
    return {
        sign(linear.m11()), sign(linear.m12()), sign(linear.m21()), sign(linear.m22()), 0.0, 0.0};
}

PageRasterCache::Copy makeCopy(const QImage &source, const QTransform &imageToDevice,
    const QRectF &deviceView, qreal dpr, quint64 generation)
{
    PageRasterCache::Copy copy;
    copy.generation = generation;
    copy.linear = linearPart(imageToDevice);
    const QRectF bbox = imageToDevice.mapRect(QRectF(source.rect()));
    QRectF target = bbox;
    const double budget
        = std::max(wholePagePixels, wholePageViewports * deviceView.width() * deviceView.height());
    if (bbox.width() * bbox.height() > budget) {
        const double mx = deviceView.width() * marginFraction;
        const double my = deviceView.height() * marginFraction;
        target = bbox.intersected(deviceView.adjusted(-mx, -my, mx, my));
    }
    if (target.isEmpty())
        return copy;
    bool invertible = false;
    const QTransform deviceToImage = imageToDevice.inverted(&invertible);
    if (!invertible)
        return copy;
    // Two source pixels of slack so the resampled edge is not starved of neighbours.
    const QRect sourceRect = deviceToImage.mapRect(target)
                                 .toAlignedRect()
                                 .adjusted(-2, -2, 2, 2)
                                 .intersected(source.rect());
    if (sourceRect.isEmpty())
        return copy;
    QImage piece = source.copy(sourceRect);
    const QTransform turn = turnOf(copy.linear);
    if (!turn.isIdentity())
        piece = piece.transformed(turn); // exact for quarter turns
    const QRectF pieceDevice = imageToDevice.mapRect(QRectF(sourceRect));
    const QSize size(std::max(1, int(std::lround(pieceDevice.width()))),
        std::max(1, int(std::lround(pieceDevice.height()))));
    // Area averaging when shrinking keeps hairlines and small text legible; enlarging is
    // bilinear.
    QImage scaled = piece.size() == size
        ? piece
        : piece.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    copy.image = scaled;
    copy.offset = pieceDevice.topLeft() - bbox.topLeft();
    return copy;
}

} // namespace

PageRasterCache::PageRasterCache(QObject *parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &PageRasterCache::startWorker);
    connect(&m_watcher, &QFutureWatcher<Copy>::finished, this, &PageRasterCache::workerFinished);
}

PageRasterCache::~PageRasterCache() = default;

void PageRasterCache::setImage(const QImage &image)
{
    clear();
    m_source = image;
}

void PageRasterCache::clear()
{
    ++m_generation;
    m_source = QImage();
    m_copy.reset();
    m_request.reset();
    m_settle.stop();
    m_lastSharp = false;
}

void PageRasterCache::paint(
    QPainter &painter, const QTransform &imageToWidget, const QRect &visibleRect)
{
    if (m_source.isNull())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform toDevice = imageToWidget * QTransform::fromScale(dpr, dpr);
    const QRectF deviceView(QPointF(visibleRect.topLeft()) * dpr, QSizeF(visibleRect.size()) * dpr);
    const QRectF bbox = toDevice.mapRect(QRectF(m_source.rect()));
    const QRectF visible = bbox.intersected(deviceView);
    if (visible.isEmpty())
        return;

    const bool copyFits
        = m_copy && !m_copy->image.isNull() && sameLinear(m_copy->linear, linearPart(toDevice));
    const QPointF copyAt = copyFits ? bbox.topLeft() + m_copy->offset : QPointF();
    const auto blitCopy = [&] {
        const QPointF snapped(std::round(copyAt.x()), std::round(copyAt.y()));
        painter.save();
        painter.resetTransform();
        painter.drawImage(snapped / dpr, m_copy->image);
        painter.restore();
    };
    if (copyFits) {
        const QRectF covered(copyAt, QSizeF(m_copy->image.size()));
        // Half a pixel of slack: the copy's edges were rounded to whole pixels.
        if (covered.adjusted(-0.5, -0.5, 0.5, 0.5).contains(visible)) {
            blitCopy();
            m_lastSharp = true;
            return;
        }
    }

    painter.save();
    painter.setTransform(imageToWidget);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(0.0, 0.0), m_source);
    painter.restore();
    // A pan past the copy's margin: what the copy holds stays sharp.
    if (copyFits)
        blitCopy();
    m_lastSharp = false;

    const Request request {toDevice, deviceView, dpr};
    const bool first = !m_request.has_value() && !m_copy;
    const bool moved = m_request
        && (m_request->imageToDevice != request.imageToDevice
            || m_request->deviceView != request.deviceView);
    m_request = request;
    // A moving view restarts the wait, so a copy is made only once it rests; a repaint of the
    // same view (a layer above changed) leaves a running wait alone. The very first copy is
    // made at once.
    if (first)
        m_settle.start(0);
    else if (moved || (!m_settle.isActive() && !m_watcher.isRunning()))
        m_settle.start(settleMs);
}

void PageRasterCache::startWorker()
{
    if (!m_request || m_source.isNull())
        return;
    if (m_watcher.isRunning()) {
        // One copy at a time; try again when the running one is done.
        m_settle.start(settleMs);
        return;
    }
    const Request r = *m_request;
    m_watcher.setFuture(
        QtConcurrent::run(makeCopy, m_source, r.imageToDevice, r.deviceView, r.dpr, m_generation));
}

void PageRasterCache::workerFinished()
{
    Copy copy = m_watcher.result();
    if (copy.generation != m_generation || copy.image.isNull())
        return;
    m_copy = std::move(copy);
    Q_EMIT sharpened();
}

} // namespace markora
