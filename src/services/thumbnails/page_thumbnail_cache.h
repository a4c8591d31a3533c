#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>

namespace markora {

// Small images of PDF pages for the drawing cards, the page picker and the thumbnail manager.
//
// A page is rendered at 72 dpi at most once per process: the PNG bytes stay in memory for the
// life of the process, and on disk in <temp>/balloon_thumbs/<key>.png so the next start reads
// them instead of rendering again. A file that no longer exists is a failure whatever the
// caches hold. Reading, rendering, encoding, decoding and scaling all run
// in background workers; results come back on the interface thread. Requests for a page that
// is already being rendered wait for that render instead of starting another.
class PageThumbnailCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageThumbnailCache)

public:
    static constexpr double kDpi = 72.0;

    // Receives the page image (scaled to fit the requested size), or a null image when the
    // file cannot be read or the page cannot be rendered.
    using Delivery = std::function<void(const QImage &image)>;

    static PageThumbnailCache &instance();

    explicit PageThumbnailCache(QObject *parent = nullptr);
    ~PageThumbnailCache() override;

    // A stable hash of path + "__p" + page, in lower-case hexadecimal: the same path and page
    // give the same key in every run.
    static QString cacheKey(const QString &filePath, int pageIndex);
    // <temp>/balloon_thumbs
    static QString diskFolder();
    static QString diskFile(const QString &key);

    // Starts loading a page; `deliver` runs later on the interface thread, unless `receiver`
    // has gone by then. A valid maxSize bounds the delivered image (aspect kept); an invalid
    // one delivers the page at its rendered size.
    void request(const QString &filePath, int pageIndex, const QSize &maxSize, QObject *receiver,
        Delivery deliver);

    // The PNG bytes kept in memory for a key, or empty.
    QByteArray memoryBytes(const QString &key) const { return m_memory.value(key); }
    // Forgets the in-memory copies, as a restart would; the disk cache stays.
    void clearMemory() { m_memory.clear(); }
    // Pages rendered by the rasteriser so far in this process.
    int renderCount() const { return m_renders.load(); }

private:
    struct Page
    {
        QByteArray png;
        QImage image; // the whole page, for askers of other sizes
        QImage fitted; // the page fitted to fittedTo
        QSize fittedTo;
    };
    struct Waiter
    {
        QPointer<QObject> receiver;
        QSize maxSize;
        Delivery deliver;
    };

    static Page loadOrRender(const QString &filePath, int pageIndex, const QString &diskFile,
        const QSize &fitTo, std::atomic<int> *renders);
    void finished(const QString &key, const Page &page);
    void deliverScaled(const Waiter &waiter, const QImage &image);
    void deliverDecoded(const Waiter &waiter, const QString &filePath, const QByteArray &png);

    QHash<QString, QByteArray> m_memory;
    QHash<QString, QList<Waiter>> m_pending;
    std::atomic<int> m_renders {0};
    // Declared last: its destructor waits for the workers, which use the members above.
    QThreadPool m_pool;
};

} // namespace markora
