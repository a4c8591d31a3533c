#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QTransform>

#include <optional>

class QPainter;

namespace markora {

// Draws a page image through a changing view without resampling it on every frame. The image
// is resampled once for the current scale and turn, in a background worker, into device
// pixels; while only the translation changes (a pan) that copy is blitted as it is. While the
// scale changes (a zoom) the page is drawn cheaply from the source, and a sharp copy is made
// once the view has rested. Pages too large for one copy at the current zoom are kept for the
// visible area and a margin around it.
class PageRasterCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageRasterCache)

public:
    // How long the view has to rest before the sharp copy is made.
    static constexpr int settleMs = 120;

    explicit PageRasterCache(QObject *parent = nullptr);
    ~PageRasterCache() override;

    void setImage(const QImage &image);
    QImage image() const { return m_source; }
    void clear();

    // Draws the image with imageToWidget (image pixels → the painter's logical coordinates)
    // inside the widget's visible rectangle.
    void paint(QPainter &painter, const QTransform &imageToWidget, const QRect &visibleRect);

    // Whether the last paint came from a sharp copy.
    bool lastPaintWasSharp() const { return m_lastSharp; }

Q_SIGNALS:
    // A sharp copy has been made; the owner repaints.
    void sharpened();

public:
    struct Copy
    {
        QImage image; // device pixels, devicePixelRatio set
        QPointF offset; // from the page's device bounding box, in device pixels
        QTransform linear; // image → device without translation
        quint64 generation = 0;
    };

private:
    struct Request
    {
        QTransform imageToDevice;
        QRectF deviceView;
        qreal dpr = 1.0;
    };

    void startWorker();
    void workerFinished();

    QImage m_source;
    quint64 m_generation = 0;
    std::optional<Copy> m_copy;
    std::optional<Request> m_request;
    QTimer m_settle;
    QFutureWatcher<Copy> m_watcher;
    bool m_lastSharp = false;
};

} // namespace markora
