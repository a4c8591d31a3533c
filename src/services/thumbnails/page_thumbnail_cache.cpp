#include "services/thumbnails/page_thumbnail_cache.h"

#include "common/error.h"
#include "common/logging.h"
#include "services/drawings/page_renderer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtConcurrent/qtconcurrenttask.h>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

constexpr int kDeliveryPriority = 1;

QImage fitted(QImage image, const QSize &maxSize)
{
    if (image.isNull())
        return image;
    if (maxSize.isValid() && (image.width() > maxSize.width() || image.height() > maxSize.height()))
        image = image.scaled(maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The form the raster paint engine draws fastest.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage decoded(const QByteArray &png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    return image;
}

} // namespace

PageThumbnailCache &PageThumbnailCache::instance()
{
    static PageThumbnailCache cache;
    return cache;
}

PageThumbnailCache::PageThumbnailCache(QObject *parent)
    : QObject(parent)
{
    // Thumbnails have their own workers so a screenful of renders never holds up the
    // shared pool that page rendering and recognition use.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
}

PageThumbnailCache::~PageThumbnailCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

QString PageThumbnailCache::cacheKey(const QString &filePath, int pageIndex)
{
    const QByteArray text = (filePath + u"__p"_s + QString::number(pageIndex)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

QString PageThumbnailCache::diskFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(u"balloon_thumbs"_s);
}

QString PageThumbnailCache::diskFile(const QString &key)
{
    return QDir(diskFolder()).filePath(key + u".png"_s);
}

void PageThumbnailCache::request(const QString &filePath, int pageIndex, const QSize &maxSize,
    QObject *receiver, Delivery deliver)
{
    const QString key = cacheKey(filePath, pageIndex);
    const Waiter waiter {receiver, maxSize, std::move(deliver)};
    if (const auto hit = m_memory.constFind(key); hit != m_memory.constEnd()) {
        deliverDecoded(waiter, filePath, *hit);
        return;
    }
    if (auto pending = m_pending.find(key); pending != m_pending.end()) {
        pending->append(waiter);
        return;
    }
    m_pending.insert(key, {waiter});
    QtConcurrent::run(&m_pool, &PageThumbnailCache::loadOrRender, filePath, pageIndex,
        diskFile(key), maxSize, &m_renders)
        .then(this, [this, key](const Page &page) { finished(key, page); });
}

PageThumbnailCache::Page PageThumbnailCache::loadOrRender(const QString &filePath, int pageIndex,
    const QString &diskFile, const QSize &fitTo, std::atomic<int> *renders)
{
    // The picture the first asker wants is made here, in the same worker: a separate job
    // would queue behind every other page still waiting to be read or rendered.
    const auto withFitted = [&fitTo](Page page) {
        page.fitted = fitted(page.image, fitTo);
        page.fittedTo = fitTo;
        return page;
    };
    // A drawing whose file has gone shows as broken even when a picture of it is cached: the
    // card has to tell the user before the viewer does.
    if (!QFileInfo::exists(filePath))
        return {};
    // The disk copy first. A copy that does not decode (cut short by a crash, say) is rendered
    // again and replaced, instead of showing as broken for ever.
    {
        QFile cached(diskFile);
        if (cached.open(QIODevice::ReadOnly)) {
            Page page {cached.readAll(), {}, {}, {}};
            page.image = decoded(page.png);
            if (!page.image.isNull())
                return withFitted(page);
            qCDebug(lcRender) << "Discarding unreadable thumbnail" << diskFile;
        }
    }

    Page page;
    try {
        page.image = PageRenderer::instance().render(filePath, pageIndex, kDpi);
    } catch (const Error &) {
        return {};
    }
    if (page.image.isNull())
        return {};
    renders->fetch_add(1);
    {
        // Pages are opaque and most drawings are black on white: without the alpha channel,
        // and in one grey channel where the page has no colour, the PNG is a third to a quarter
        // of the pixels to inflate, which is most of what a warm start spends.
        const QImage stored = page.image.allGray()
            ? page.image.convertToFormat(QImage::Format_Grayscale8)
            : page.image.convertToFormat(QImage::Format_RGB888);
        QBuffer buffer(&page.png);
        buffer.open(QIODevice::WriteOnly);
        if (!stored.save(&buffer, "PNG"))
            return {};
    }

    // The disk copy only saves a later render; failing to write it changes nothing now.
    // QSaveFile keeps a half-written file from ever being read as a thumbnail.
    if (QDir().mkpath(QFileInfo(diskFile).absolutePath())) {
        QSaveFile file(diskFile);
        if (file.open(QIODevice::WriteOnly) && file.write(page.png) == page.png.size())
            file.commit();
    }
    return withFitted(page);
}

void PageThumbnailCache::finished(const QString &key, const Page &page)
{
    const QList<Waiter> waiters = m_pending.take(key);
    if (page.png.isEmpty()) {
        // Failures are not remembered: a file put back in place renders on the next request.
        for (const Waiter &waiter : waiters) {
            if (waiter.receiver)
                waiter.deliver(QImage());
        }
        return;
    }
    m_memory.insert(key, page.png);
    for (const Waiter &waiter : waiters) {
        if (waiter.maxSize == page.fittedTo) {
            if (waiter.receiver)
                waiter.deliver(page.fitted);
        } else {
            deliverScaled(waiter, page.image);
        }
    }
}

// Both run ahead of the pages still queued: they finish something a card is waiting for.
void PageThumbnailCache::deliverScaled(const Waiter &waiter, const QImage &image)
{
    QtConcurrent::task([image, maxSize = waiter.maxSize] { return fitted(image, maxSize); })
        .onThreadPool(m_pool)
        .withPriority(kDeliveryPriority)
        .spawn()
        .then(this, [waiter](const QImage &result) {
            if (waiter.receiver)
                waiter.deliver(result);
        });
}

void PageThumbnailCache::deliverDecoded(
    const Waiter &waiter, const QString &filePath, const QByteArray &png)
{
    QtConcurrent::task([filePath, png, maxSize = waiter.maxSize] {
        return QFileInfo::exists(filePath) ? fitted(decoded(png), maxSize) : QImage();
    })
        .onThreadPool(m_pool)
        .withPriority(kDeliveryPriority)
        .spawn()
        .then(this, [waiter](const QImage &result) {
            if (waiter.receiver)
                waiter.deliver(result);
        });
}

} // namespace markora
