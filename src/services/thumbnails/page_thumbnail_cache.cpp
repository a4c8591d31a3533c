#include "services/thumbnails/page_thumbnail_cache.h"

#include "common/logging.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <poppler-qt6.h>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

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
    const Waiter waiter{receiver, maxSize, std::move(deliver)};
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
                      diskFile(key), &m_renders)
        .then(this, [this, key](const Page &page) { finished(key, page); });
}

PageThumbnailCache::Page PageThumbnailCache::loadOrRender(const QString &filePath, int pageIndex,
                                                          const QString &diskFile,
                                                          std::atomic<int> *renders)
{
    // A drawing whose file has gone shows as broken even when a picture of it is cached: the
    // card has to tell the user before the viewer does.
    if (!QFileInfo::exists(filePath))
        return {};
    // The disk copy first. A copy that does not decode (cut short by a crash, say) is rendered
    // again and replaced, instead of showing as broken for ever.
    {
        QFile cached(diskFile);
        if (cached.open(QIODevice::ReadOnly)) {
            Page page{cached.readAll(), {}};
            page.image = decoded(page.png);
            if (!page.image.isNull())
                return page;
            qCDebug(lcRender) << "Discarding unreadable thumbnail" << diskFile;
        }
    }

    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(filePath);
    if (!document || document->isLocked())
        return {};
    // Without these hairlines thicken and small figures blur into each other.
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    if (pageIndex < 0 || pageIndex >= document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> pdfPage = document->page(pageIndex);
    if (!pdfPage)
        return {};
    Page page{{}, pdfPage->renderToImage(kDpi, kDpi)};
    if (page.image.isNull())
        return {};
    renders->fetch_add(1);
    {
        QBuffer buffer(&page.png);
        buffer.open(QIODevice::WriteOnly);
        if (!page.image.save(&buffer, "PNG"))
            return {};
    }

    // The disk copy only saves a later render; failing to write it changes nothing now.
    // QSaveFile keeps a half-written file from ever being read as a thumbnail.
    if (QDir().mkpath(QFileInfo(diskFile).absolutePath())) {
        QSaveFile file(diskFile);
        if (file.open(QIODevice::WriteOnly) && file.write(page.png) == page.png.size())
            file.commit();
    }
    return page;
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
    for (const Waiter &waiter : waiters)
        deliverScaled(waiter, page.image);
}

void PageThumbnailCache::deliverScaled(const Waiter &waiter, const QImage &image)
{
    QtConcurrent::run(&m_pool, fitted, image, waiter.maxSize).then(this, [waiter](const QImage &result) {
        if (waiter.receiver)
            waiter.deliver(result);
    });
}

void PageThumbnailCache::deliverDecoded(const Waiter &waiter, const QString &filePath,
                                        const QByteArray &png)
{
    QtConcurrent::run(&m_pool, [filePath, png, maxSize = waiter.maxSize] {
        return QFileInfo::exists(filePath) ? fitted(decoded(png), maxSize) : QImage();
    })
        .then(this, [waiter](const QImage &result) {
            if (waiter.receiver)
                waiter.deliver(result);
        });
}

} // namespace markora
