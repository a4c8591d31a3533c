#pragma once

#include "common/error.h"

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace markora {

// The one place PDF pages become pictures: the canvas, the thumbnails, the minimap, recognition,
// the report sheets, the report preview and printing all open their documents here, so they
// all draw with the same hints and within the same pixel budget.
//
// Opening a document hands out a Document that the caller uses alone and gives back when it
// goes. The rasteriser's documents are not safe to use from two threads at once, so an open
// document is lent to one caller at a time instead of being shared behind a lock: a lock
// would queue the thumbnail workers that render the pages of one file side by side. A
// document given back stays open for the next caller of the same file or bytes (most
// recently used first, within a count and a byte bound); a caller that finds every copy lent
// out opens one more. Safe to use from any thread.
class PageRenderer final
{
    struct Pool;
    struct Entry;

public:
    // Why a document did not open. Both are also markora::Error with a text to show.
    enum class Problem { unreadable, locked };

    class OpenError final : public Error
    {
    public:
        OpenError(Problem problem, const QString &message)
            : Error(message)
            , m_problem(problem)
        {
        }
        Problem problem() const noexcept { return m_problem; }

    private:
        Problem m_problem;
    };

    // `once` is for a document nobody will open again (a report just written, a file picked
    // for import): it neither takes a kept copy nor is kept after use.
    enum class Reuse { keep, once };

    // An open document, lent to its holder until it is destroyed. Use it from one thread at a
    // time; it may move between threads.
    class Document final
    {
    public:
        Document(Document &&other) noexcept;
        Document &operator=(Document &&other) noexcept;
        ~Document();
        Document(const Document &) = delete;
        Document &operator=(const Document &) = delete;

        int pageCount() const;
        // In points; invalid when there is no such page.
        QSizeF pageSize(int pageIndex) const;
        // The page as an image at the resolution asked for, or the highest below it whose
        // raster fits the pixel budget. Null when there is no such page or nothing was drawn.
        QImage render(int pageIndex, double dpi) const;
        // The same, as wide as asked (within the budget).
        QImage renderToWidth(int pageIndex, int widthPixels) const;
        // Replays the page's paths and text onto the painter, its top-left corner at topLeft
        // (in the device's units) and sized by the resolution. The vector output replaces the
        // painter's world transform, so the page is placed through the viewport instead.
        // False when there is no such page or the rasteriser did not draw it.
        bool paint(QPainter &painter, int pageIndex, QPoint topLeft, double dpi) const;

    private:
        friend class PageRenderer;
        Document(std::shared_ptr<Pool> pool, std::unique_ptr<Entry> entry, Reuse reuse);
        void giveBack();

        std::shared_ptr<Pool> m_pool;
        std::unique_ptr<Entry> m_entry;
        Reuse m_reuse = Reuse::keep;
    };

    // A few drawings' worth: the canvas, the minimap and a thumbnail worker or two on the
    // same file, and the file the user was on before.
    static constexpr int kMaxKeptDocuments = 8;
    // What the kept documents' files may take in memory together.
    static constexpr qint64 kMaxKeptBytes = 256LL * 1024 * 1024;

    static PageRenderer &instance();

    explicit PageRenderer(
        int maxKeptDocuments = kMaxKeptDocuments, qint64 maxKeptBytes = kMaxKeptBytes);
    ~PageRenderer();
    PageRenderer(const PageRenderer &) = delete;
    PageRenderer &operator=(const PageRenderer &) = delete;

    // A file is read whole, so no file handle stays open while its document is kept (a kept
    // handle would stop the user deleting or replacing the drawing on some systems); a kept
    // copy serves while the file's modification time and size are unchanged. Throw OpenError.
    Document open(const QString &path, Reuse reuse = Reuse::keep);
    Document open(const QByteArray &pdf, Reuse reuse = Reuse::keep);

    // One page as an image (see Document::render); the document is given back afterwards.
    // Throw OpenError when the document does not open.
    QImage render(const QString &path, int pageIndex, double dpi);
    QImage render(const QByteArray &pdf, int pageIndex, double dpi);

    // The resolution at which a page of this size (in points) is the given number of pixels
    // across.
    static double dpiForWidth(QSizeF pagePoints, double widthPixels);

    // Documents parsed so far, and documents kept open for the next caller now.
    int loadCount() const;
    int keptCount() const;
    // Closes the kept documents; documents lent out stay with their holders.
    void clear();

private:
    std::shared_ptr<Pool> m_pool;
};

} // namespace markora
