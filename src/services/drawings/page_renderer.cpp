/*
 * Opens PDF documents with Poppler and lends them out as movable Document handles that render or
 * paint pages. Documents opened with Reuse::keep return to a shared pool when their handle is
 * destroyed or reassigned, and a later open of the same unchanged file, or of identical bytes,
 * takes that copy instead of loading again. The renderer and every lent Document hold the pool by
 * shared pointer, so it outlives whichever goes last; its mutex guards the kept list and its byte
 * total.
 */
#include "services/drawings/page_renderer.h"

#include "common/page_raster_budget.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QMutex>
#include <QPainter>

#include <poppler-qt6.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <vector>

namespace markora {

struct PageRenderer::Entry
{
    // What a kept copy is found by: the file and its stamp, or the bytes' hash and length.
    QString path;
    // A file key is absolute path, modification time and size joined by newlines; a bytes key
    // starts with "bytes" and holds the hash and the length.
    QByteArray key;
    // What the document reads from; the rasteriser keeps referring to it.
    QByteArray bytes;
    std::unique_ptr<Poppler::Document> document;
};

struct PageRenderer::Pool
{
    Pool(int maxDocuments, qint64 maxBytes)
        : maxDocuments(std::max(0, maxDocuments))
        , maxBytes(std::max<qint64>(0, maxBytes))
    {
    }

    // A kept copy of the document, or null. A hit on bytes is confirmed byte for byte: the
    // hash only narrows the search, and a wrong drawing must never be shown.
    std::unique_ptr<Entry> take(const QString &path, const QByteArray &key, const QByteArray *bytes)
    {
        // Declared before the lock, so these entries are destroyed only after it is released.
        std::vector<std::unique_ptr<Entry>> stale;
        const QMutexLocker lock(&mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            // When bytes are given, a key match must also hold identical bytes, so a hash
            // collision is never a hit.
            if ((*it)->key != key || (bytes && (*it)->bytes != *bytes))
                continue;
            std::unique_ptr<Entry> entry = std::move(*it);
            kept.erase(it);
            keptBytes -= entry->bytes.size();
            return entry;
        }
        // The file has changed since those were opened: nobody will ask for them again.
        if (!path.isEmpty()) {
            // No entry matched this key, so any still kept under the same path were opened at
            // another modification time or size.
            for (auto it = kept.begin(); it != kept.end();) {
                if ((*it)->path != path) {
                    ++it;
                    continue;
                }
                keptBytes -= (*it)->bytes.size();
                stale.push_back(std::move(*it));
                it = kept.erase(it);
            }
        }
        return nullptr;
    }

    void giveBack(std::unique_ptr<Entry> entry)
    {
        // Closed outside the lock: closing a large document takes a moment.
        std::vector<std::unique_ptr<Entry>> evicted;
        const QMutexLocker lock(&mutex);
        keptBytes += entry->bytes.size();
        kept.push_front(std::move(entry));
        // The newest sits at the front and eviction takes from the back until both the count and
        // the byte limits hold; with maxDocuments 0 even the entry just given back is closed at
        // once.
        while (!kept.empty() && (qsizetype(kept.size()) > maxDocuments || keptBytes > maxBytes)) {
            keptBytes -= kept.back()->bytes.size();
            evicted.push_back(std::move(kept.back()));
            kept.pop_back();
        }
    }

    const int maxDocuments;
    const qint64 maxBytes;
    // Counts real loads only; a pool hit does not add to it.
    std::atomic<int> loads {0};
    mutable QMutex mutex;
    // Most recently given back first.
    std::list<std::unique_ptr<Entry>> kept;
    qint64 keptBytes = 0;
};

namespace {

std::unique_ptr<Poppler::Document> load(const QByteArray &bytes)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        throw PageRenderer::OpenError(PageRenderer::Problem::unreadable,
            QStringLiteral("The file is not a readable PDF document"));
    if (document->isLocked())
        throw PageRenderer::OpenError(PageRenderer::Problem::locked,
            QStringLiteral("The PDF document is password protected"));
    // Without these hairlines thicken and small figures blur into each other at 150 dpi
    // («Ø6» reads «Ø8»), on screen, in recognition and on paper alike.
    document->setRenderHint(Poppler::Document::Antialiasing, true);
    document->setRenderHint(Poppler::Document::TextAntialiasing, true);
    return document;
}

} // namespace

// Document

PageRenderer::Document::Document(
    std::shared_ptr<Pool> pool, std::unique_ptr<Entry> entry, Reuse reuse)
    : m_pool(std::move(pool))
    , m_entry(std::move(entry))
    , m_reuse(reuse)
{
}

PageRenderer::Document::Document(Document &&other) noexcept = default;

PageRenderer::Document &PageRenderer::Document::operator=(Document &&other) noexcept
{
    if (this != &other) {
        // The entry this handle held is given back before it takes the other's.
        giveBack();
        m_pool = std::move(other.m_pool);
        m_entry = std::move(other.m_entry);
        m_reuse = other.m_reuse;
    }
    return *this;
}

PageRenderer::Document::~Document()
{
    giveBack();
}

void PageRenderer::Document::giveBack()
{
    // Only kept documents return to the pool; a Reuse::once document is closed here.
    if (m_entry && m_pool && m_reuse == Reuse::keep)
        m_pool->giveBack(std::move(m_entry));
    m_entry.reset();
    m_pool.reset();
}

int PageRenderer::Document::pageCount() const
{
    return m_entry ? m_entry->document->numPages() : 0;
}

QSizeF PageRenderer::Document::pageSize(int pageIndex) const
{
    if (!m_entry || pageIndex < 0 || pageIndex >= m_entry->document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_entry->document->page(pageIndex);
    return page ? page->pageSizeF() : QSizeF();
}

QImage PageRenderer::Document::render(int pageIndex, double dpi) const
{
    if (!m_entry || pageIndex < 0 || pageIndex >= m_entry->document->numPages())
        return {};
    const std::unique_ptr<Poppler::Page> page = m_entry->document->page(pageIndex);
    if (!page)
        return {};
    // Set on every call because paint switches the same document to the QPainter backend.
    m_entry->document->setRenderBackend(Poppler::Document::SplashBackend);
    const double at = budgetedDpi(page->pageSizeF(), dpi);
    return page->renderToImage(at, at);
}

QImage PageRenderer::Document::renderToWidth(int pageIndex, int widthPixels) const
{
    const QSizeF points = pageSize(pageIndex);
    if (!points.isValid())
        return {};
    return render(pageIndex, dpiForWidth(points, widthPixels));
}

bool PageRenderer::Document::paint(
    QPainter &painter, int pageIndex, QPoint topLeft, double dpi) const
{
    if (!m_entry || pageIndex < 0 || pageIndex >= m_entry->document->numPages())
        return false;
    const std::unique_ptr<Poppler::Page> page = m_entry->document->page(pageIndex);
    if (!page)
        return false;
    m_entry->document->setRenderBackend(Poppler::Document::QPainterBackend);
    const QRect viewport = painter.viewport();
    const QRect window = painter.window();
    painter.setViewport(viewport.translated(topLeft));
    // With the window equal to the untranslated viewport, logical coordinates stay in device
    // pixels while the origin moves to topLeft; both are restored afterwards so the caller's
    // painter is left as it was.
    painter.setWindow(viewport);
    const bool drawn = page->renderToPainter(&painter, dpi, dpi);
    painter.setViewport(viewport);
    painter.setWindow(window);
    return drawn;
}

// PageRenderer

PageRenderer &PageRenderer::instance()
{
    static PageRenderer renderer;
    return renderer;
}

PageRenderer::PageRenderer(int maxKeptDocuments, qint64 maxKeptBytes)
    : m_pool(std::make_shared<Pool>(maxKeptDocuments, maxKeptBytes))
{
}

// Documents still lent out hold the pool and give themselves back to it; it goes with them.
PageRenderer::~PageRenderer() = default;

PageRenderer::Document PageRenderer::open(const QString &path, Reuse reuse)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // Because the stamp is part of the key, an edited file no longer matches and take drops its
    // old copies.
    const QByteArray key = absolute.toUtf8() + '\n'
        + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n'
        + QByteArray::number(info.size());
    // A Reuse::once open never takes from the pool, so it always loads and never takes a kept copy
    // away from later keep opens.
    if (reuse == Reuse::keep) {
        if (std::unique_ptr<Entry> entry = m_pool->take(absolute, key, nullptr))
            return Document(m_pool, std::move(entry), reuse);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw OpenError(Problem::unreadable,
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    auto entry = std::make_unique<Entry>(Entry {absolute, key, file.readAll(), {}});
    entry->document = load(entry->bytes);
    m_pool->loads.fetch_add(1);
    return Document(m_pool, std::move(entry), reuse);
}

PageRenderer::Document PageRenderer::open(const QByteArray &pdf, Reuse reuse)
{
    const QByteArray key = "bytes\n" + QByteArray::number(quint64(qHash(pdf))) + '\n'
        + QByteArray::number(pdf.size());
    if (reuse == Reuse::keep) {
        if (std::unique_ptr<Entry> entry = m_pool->take({}, key, &pdf))
            return Document(m_pool, std::move(entry), reuse);
    }
    // The entry holds its own QByteArray of the bytes, which the document reads from for as long
    // as it lives.
    auto entry = std::make_unique<Entry>(Entry {{}, key, pdf, {}});
    entry->document = load(entry->bytes);
    m_pool->loads.fetch_add(1);
    return Document(m_pool, std::move(entry), reuse);
}

QImage PageRenderer::render(const QString &path, int pageIndex, double dpi)
{
    return open(path).render(pageIndex, dpi);
}

QImage PageRenderer::render(const QByteArray &pdf, int pageIndex, double dpi)
{
    return open(pdf).render(pageIndex, dpi);
}

double PageRenderer::dpiForWidth(QSizeF pagePoints, double widthPixels)
{
    // PDF sizes are in points, 72 to the inch: a 595-point-wide page at 1190 pixels gives 144 dpi.
    // The width is floored at 1 so a zero-width page cannot divide by zero.
    return 72.0 * widthPixels / std::max(1.0, pagePoints.width());
}

int PageRenderer::loadCount() const
{
    return m_pool->loads.load();
}

int PageRenderer::keptCount() const
{
    const QMutexLocker lock(&m_pool->mutex);
    return int(m_pool->kept.size());
}

void PageRenderer::clear()
{
    // The kept documents move into this local list under the lock and close when it goes out of
    // scope after the lock is released; documents still lent out are not affected.
    std::list<std::unique_ptr<Entry>> closed;
    const QMutexLocker lock(&m_pool->mutex);
    closed.swap(m_pool->kept);
    m_pool->keptBytes = 0;
}

} // namespace markora
