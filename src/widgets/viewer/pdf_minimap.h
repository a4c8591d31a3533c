#pragma once

#include "main/app_export.h"

#include "models/balloon.h"
#include "models/drawing.h"

#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include <optional>

namespace markora {

class TransformationController;
class ViewerIconButton;

// The navigator minimap over the top-right corner of the canvas: a thumbnail of the page, a
// dot for every balloon of the page and a viewfinder for the part of the canvas the window
// shows. A tap or a drag on the map centres the window on that point at the current zoom.
//
// The thumbnail is made off the interface thread (a PDF page at 50 dpi, or the image file
// scaled down) when the minimap is first shown and again whenever the page or the file
// changes; without one the map shows a plain grid.
class MARKORA_APP_EXPORT PdfMinimap final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PdfMinimap)

public:
    static constexpr int mapWidth = 190;
    static constexpr double mapHeight = 142.5;
    static constexpr int headerHeight = 32;
    static constexpr double thumbnailDpi = 50.0;

    explicit PdfMinimap(QWidget *parent = nullptr);
    ~PdfMinimap() override;

    // The view the viewfinder shows and a tap moves; not owned.
    void setTransformationController(TransformationController *controller);
    void setDrawing(const Drawing &drawing);
    void setCurrentPage(int page);
    // The whole list of the drawing: the map shows the balloons of the current page.
    void setBalloons(const QList<Balloon> &balloons);
    // Dots in each balloon's colour (result colours) rather than the one marker colour.
    void setDotsInBalloonColours(bool on);
    // The size of the window onto the canvas, in viewport pixels.
    void setViewportSize(const QSizeF &size);

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);

    // The page thumbnail as loaded (null while there is none) and whether a load is running.
    QImage thumbnail() const { return m_thumbnail; }
    bool isLoadingThumbnail() const { return m_watcher.isRunning(); }
    // "100%"
    QString zoomText() const;
    // The map area in widget coordinates.
    QRectF mapArea() const;
    // The viewfinder in map coordinates (0…190 × 0…142.5).
    QRectF viewfinderRect() const;

    // The part of the canvas a window of the given size shows through a view matrix, in map
    // coordinates, kept to a size that stays readable on the map.
    static QRectF viewfinderRect(const QTransform &view, const QSizeF &window);
    // The view matrix that centres the canvas point under a map point in the window, at the
    // given scale.
    static QTransform centredOn(const QPointF &mapPoint, double scale, const QSizeF &window);

    QSize sizeHint() const override;

Q_SIGNALS:
    void closeRequested();
    // A thumbnail load ended, with or without a thumbnail.
    void thumbnailChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Thumbnail
    {
        QImage image; // as loaded: the 50 dpi page, or the image file scaled down
        QImage fitted; // scaled to fit the map, in device pixels
        quint64 generation = 0;
    };
    struct Source
    {
        QString path;
        DrawingType type = DrawingType::pdf;
        int page = 0;
        bool operator==(const Source &) const = default;
    };

    static Thumbnail loadThumbnail(
        const Source &source, const QSize &fitPixels, quint64 generation);
    Source source() const;
    void loadIfNeeded();
    void thumbnailLoaded();
    void centreOn(const QPointF &widgetPoint);
    QSizeF window() const;
    void paintMap(QPainter &painter, const QRectF &area);

    QPointer<TransformationController> m_controller;
    Drawing m_drawing;
    int m_page = 0;
    QList<Balloon> m_balloons;
    bool m_dotsInBalloonColours = false;
    QSizeF m_viewport;
    bool m_collapsed = false;
    bool m_shown = false;
    bool m_dragging = false;

    std::optional<Source> m_loaded;
    quint64 m_generation = 0;
    QImage m_thumbnail;
    QImage m_fitted;
    QFutureWatcher<Thumbnail> m_watcher;

    ViewerIconButton *m_collapse = nullptr;
    ViewerIconButton *m_close = nullptr;
};

} // namespace markora
