#pragma once

#include "main/app_export.h"

#include "models/drawing.h"
#include "widgets/canvas/canvas_layer.h"

#include <QFutureWatcher>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>

namespace markora {

class PageRasterCache;

// One page of an imported drawing on the 1200 x 900 canvas: a PDF page rendered at 150 dpi in
// a background worker, or a raster image decoded in one, fitted and centred. Shows what went
// wrong instead when the file is gone ("Locate File" calls the relink action) or cannot be
// read. The loading callback gets true when a load starts and false when it ends, whatever
// the outcome.
class MARKORA_APP_EXPORT DrawingCanvas final : public CanvasLayer
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingCanvas)

public:
    using RelinkAction = std::function<void()>;
    using LoadingCallback = std::function<void(bool)>;

    static constexpr double renderDpi = 150.0;
    static constexpr QRgb undecodableFill = 0xFFEEEEEE;

    // The error text of a drawing whose file is not where it was.
    static QString missingMarker() { return QStringLiteral("__missing__"); }

    DrawingCanvas(const Drawing &drawing, int page, RelinkAction relink, LoadingCallback loading,
        QWidget *parent = nullptr);
    ~DrawingCanvas() override;

    const Drawing &drawing() const { return m_drawing; }
    int page() const { return m_page; }
    // Loads the page when it differs from the one shown.
    void setPage(int page);

    bool isReady() const { return m_ready; }
    // Empty, a message, or missingMarker().
    QString errorText() const { return m_error; }
    // The page image as shown (the rendered PDF page or the decoded raster image); null until
    // it is available.
    QImage pageImage() const;
    // A raster file that could not be decoded; shown as a grey box.
    bool isUndecodable() const { return m_undecodable; }
    // Whether the last frame drew the page from its sharp copy rather than the quick one.
    bool isPageSharp() const;

    // The "Locate File" button of the missing-file message, in canvas units.
    static QRectF locateFileButtonRect();

Q_SIGNALS:
    // The page image became available, or the raster file turned out undecodable.
    void pageImageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct PageResult
    {
        QImage image;
        QString error;
        bool threw = false;
        quint64 generation = 0;
    };

    void load();
    void pdfRendered();
    void rasterDecoded();
    void showMessage(QPainter &painter, bool missing);
    bool isOnLocateButton(const QPointF &widgetPoint) const;

    Drawing m_drawing;
    int m_page = 0;
    RelinkAction m_relink;
    LoadingCallback m_loading;
    bool m_ready = false;
    QString m_error;
    bool m_undecodable = false;
    quint64 m_generation = 0;
    PageRasterCache *m_cache = nullptr;
    QFutureWatcher<PageResult> m_pdfWatcher;
    QFutureWatcher<PageResult> m_rasterWatcher;
    bool m_locatePressed = false;
};

} // namespace markora
