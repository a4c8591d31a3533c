/*
 * Shows one page of a drawing file. load() checks that the file exists, then renders a PDF page or
 * decodes a raster image on a QtConcurrent worker, and the matching finished handler hands the
 * image to a PageRasterCache, which does the painting. Every load bumps m_generation, and each
 * worker stamps its result with the generation it started under, so results from a superseded load
 * are dropped. On a missing or failed file, paintEvent draws a message column in canvas units
 * instead, and the mouse handlers turn the missing-file Locate File button into a clickable
 * control that calls the relink action.
 */
#include "widgets/canvas/drawing_canvas.h"

#include "common/error.h"
#include "common/logging.h"
#include "common/page_raster_budget.h"
#include "controllers/canvas_geometry.h"
#include "services/drawings/page_renderer.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/canvas/page_raster_cache.h"
#include "widgets/material_icon.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace markora {

namespace {

constexpr QRgb orange = 0xFFFF9800;
constexpr QRgb red = 0xFFF44336;
constexpr QRgb grey = 0xFF9E9E9E;

// The message column, in canvas units, centred on the canvas.
constexpr double iconSize = 64.0;
constexpr double titleSize = 18.0;
constexpr double pathSize = 12.0;
constexpr double noteSize = 11.0;
constexpr double buttonWidth = 160.0;
constexpr double buttonHeight = 40.0;
constexpr double columnHeight = iconSize + 16 + 22 + 8 + 16 + 24 + buttonHeight + 12 + 32;
constexpr double columnTop = (CanvasGeometry::canvasHeight - columnHeight) / 2.0;
// Each top is the previous top plus that element's height and gap: the title sits at columnTop +
// 80, the path at + 110, the button at + 150 and the notes at + 202, which adds up to 234 once the
// notes' 32 are included.
constexpr double titleTop = columnTop + iconSize + 16;
constexpr double pathTop = titleTop + 22 + 8;
constexpr double buttonTop = pathTop + 16 + 24;
constexpr double noteTop = buttonTop + buttonHeight + 12;

// Takes the image by value, so the worker converts its own image in place and returns it.
QImage forDrawing(QImage image)
{
    // Premultiplied or opaque formats are the ones the raster painter blits without
    // converting on every frame.
    image.convertTo(
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

// Centres text across the full canvas width within a band of the given height. Text wider than
// 1000 units is elided in the middle, so both ends of a long file path stay visible.
void centredText(QPainter &painter, const QString &text, double top, double height,
    const QFont &font, const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    const QRectF box(0.0, top, CanvasGeometry::canvasWidth, height);
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideMiddle, 1000.0);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, shown);
}

} // namespace

DrawingCanvas::DrawingCanvas(
    const Drawing &drawing, int page, RelinkAction relink, LoadingCallback loading, QWidget *parent)
    : CanvasLayer(parent)
    , m_drawing(drawing)
    , m_page(page)
    , m_relink(std::move(relink))
    , m_loading(std::move(loading))
    , m_cache(new PageRasterCache(this))
{
    // A newly finished sharp copy needs only a repaint; the cache decides during paint whether it
    // can use the copy.
    connect(m_cache, &PageRasterCache::sharpened, this, qOverload<>(&QWidget::update));
    connect(
        &m_pdfWatcher, &QFutureWatcher<PageResult>::finished, this, &DrawingCanvas::pdfRendered);
    connect(&m_rasterWatcher, &QFutureWatcher<PageResult>::finished, this,
        &DrawingCanvas::rasterDecoded);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    // load() runs last, once the cache and all connections exist.
    load();
}

DrawingCanvas::~DrawingCanvas() = default;

void DrawingCanvas::setPage(int page)
{
    // Setting the same page again does nothing, so it never restarts a render.
    if (page == m_page)
        return;
    m_page = page;
    load();
}

QImage DrawingCanvas::pageImage() const
{
    return m_cache->image();
}

bool DrawingCanvas::isPageSharp() const
{
    return m_cache->lastPaintWasSharp();
}

void DrawingCanvas::load()
{
    // Pre-increment gives this load a new number; a worker still running for an earlier load
    // returns a smaller one, and its handler drops it.
    const quint64 generation = ++m_generation;
    if (m_loading)
        m_loading(true);
    // Resets the display state before any work starts: the cache is emptied so the previous page
    // is not painted during the new load, and cursor tracking stays off until a missing file turns
    // it back on.
    m_ready = false;
    m_error.clear();
    m_undecodable = false;
    m_cache->clear();
    setMouseTracking(false);
    unsetCursor();
    update();

    const QString path = m_drawing.filePath;
    // An empty path skips the existence check. A missing file ends the load at once: the callback
    // gets false, the marker becomes the error, and mouse tracking lets mouseMoveEvent change the
    // cursor over the button with no button held.
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        if (m_loading)
            m_loading(false);
        m_error = missingMarker();
        setMouseTracking(true);
        update();
        return;
    }

    if (m_drawing.type == DrawingType::pdf) {
        const int page = m_page;
        // Path, page and generation are captured by value, so the worker reads no members while it
        // runs.
        m_pdfWatcher.setFuture(QtConcurrent::run([path, page, generation] {
            PageResult result;
            result.generation = generation;
            QElapsedTimer clock;
            clock.start();
            // The app's Error and standard exceptions are both caught inside the worker and
            // carried back as text with threw set, so a failed render becomes a message in
            // pdfRendered.
            try {
                QImage image = PageRenderer::instance().render(path, page, renderDpi);
                // A null image without an exception stays a null result; pdfRendered reports it as
                // a generic render failure.
                if (!image.isNull())
                    result.image = forDrawing(std::move(image));
            } catch (const Error &e) {
                result.error = e.message();
                result.threw = true;
            } catch (const std::exception &e) {
                result.error = QString::fromUtf8(e.what());
                result.threw = true;
            }
            qCDebug(lcRender) << "page" << page << "of" << path << "rendered in" << clock.elapsed()
                              << "ms";
            return result;
        }));
        return;
    }

    // A raster page is ready at once; the file is decoded off the interface thread and shown
    // when it arrives.
    if (m_loading)
        m_loading(false);
    m_ready = true;
    m_rasterWatcher.setFuture(QtConcurrent::run([path, generation] {
        PageResult result;
        result.generation = generation;
        QImageReader reader(path);
        reader.setAutoTransform(true);
        // An image far larger than a page raster is decoded at a size that fits (JPEG
        // decodes straight to it); whole, it would not fit in memory and show nothing.
        if (const QSize size = reader.size(); budgetedImageSize(size) != size)
            reader.setScaledSize(budgetedImageSize(size));
        QImage image = reader.read();
        if (!image.isNull())
            result.image = forDrawing(std::move(image));
        return result;
    }));
}

void DrawingCanvas::pdfRendered()
{
    const PageResult result = m_pdfWatcher.result();
    // Only a result stamped with the current generation is used; an older one belongs to a page or
    // file that has since been replaced.
    if (result.generation != m_generation)
        return;
    // A thrown error shows its own text in the failure message, and m_ready stays false.
    if (result.threw) {
        m_error = result.error;
        update();
        if (m_loading)
            m_loading(false);
        return;
    }
    if (result.image.isNull()) {
        if (m_loading)
            m_loading(false);
        m_error = QStringLiteral("Failed to render PDF page");
        update();
        return;
    }
    // The cache gets the image before m_ready is set, so the repaint that follows has something to
    // draw; pageImageChanged is emitted last, after the loading callback.
    m_cache->setImage(result.image);
    m_ready = true;
    update();
    if (m_loading)
        m_loading(false);
    Q_EMIT pageImageChanged();
}

void DrawingCanvas::rasterDecoded()
{
    const PageResult result = m_rasterWatcher.result();
    if (result.generation != m_generation)
        return;
    // An undecodable file still emits pageImageChanged, so listeners learn that no image will
    // come; pageImage() stays null.
    if (result.image.isNull())
        m_undecodable = true;
    else
        m_cache->setImage(result.image);
    update();
    Q_EMIT pageImageChanged();
}

QRectF DrawingCanvas::locateFileButtonRect()
{
    // Horizontally centred: on a 1200-wide canvas the left edge is (1200 − 160) / 2 = 520.
    return {
        (CanvasGeometry::canvasWidth - buttonWidth) / 2.0, buttonTop, buttonWidth, buttonHeight};
}

void DrawingCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An error takes precedence over everything else, and the missing-file marker selects the
    // Locate File variant.
    if (!m_error.isEmpty()) {
        showMessage(painter, m_error == missingMarker());
        return;
    }
    // Before m_ready is set a PDF is still rendering, so nothing is drawn.
    if (!m_ready)
        return;
    const QTransform toWidget = canvasToWidget();
    // For an undecodable raster, draws a canvas-sized grey box with a 64-unit icon centred in it,
    // in canvas units.
    if (m_undecodable) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(toWidget);
        painter.fillRect(CanvasGeometry::rect(), QColor::fromRgba(undecodableFill));
        const QRectF icon(CanvasGeometry::canvasWidth / 2.0 - iconSize / 2.0,
            CanvasGeometry::canvasHeight / 2.0 - iconSize / 2.0, iconSize, iconSize);
        MaterialIcon::paint(
            painter, QStringLiteral("image_not_supported"), icon, QColor::fromRgba(grey));
        return;
    }
    const QImage image = m_cache->image();
    // A raster that is ready but still decoding has a null cache image, so nothing is drawn yet.
    if (image.isNull())
        return;
    // fitRect gives the page's place on the canvas, and imageToCanvas scales image pixels into it.
    // For example, a 2000 x 1500 image fitted to a 1200 x 900 rect at the origin gets a scale of
    // 0.6 on both axes.
    const QRectF fit = CanvasGeometry::fitRect(QSizeF(image.size()));
    const QTransform imageToCanvas(
        fit.width() / image.width(), 0.0, 0.0, fit.height() / image.height(), fit.x(), fit.y());
    // Multiplying by toWidget maps image pixels straight to widget pixels, and rect() tells the
    // cache which area is visible.
    m_cache->paint(painter, imageToCanvas * toWidget, rect());
}

void DrawingCanvas::showMessage(QPainter &painter, bool missing)
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The column is laid out in canvas units through the layer transform, so the message zooms and
    // pans with the page.
    painter.setTransform(canvasToWidget());

    const QRectF icon(
        (CanvasGeometry::canvasWidth - iconSize) / 2.0, columnTop, iconSize, iconSize);
    MaterialIcon::paint(painter,
        missing ? QStringLiteral("folder_off") : QStringLiteral("error_outline"), icon,
        QColor::fromRgba(missing ? orange : red));
    centredText(painter,
        missing ? QStringLiteral("Drawing file not found")
                : QStringLiteral("Failed to load drawing"),
        titleTop, 22, AppFonts::canvasInter(titleSize, QFont::Bold), theme.text);
    centredText(painter, m_drawing.filePath, pathTop, 16, AppFonts::canvasInter(pathSize),
        QColor::fromRgba(grey));

    // For a load failure, the error text takes a band 12 units above the button's slot, and
    // neither the button nor the notes are drawn.
    if (!missing) {
        centredText(
            painter, m_error, buttonTop - 12, 16, AppFonts::canvasInter(pathSize), theme.error);
        return;
    }

    const QRectF button = locateFileButtonRect();
    QPainterPath pill;
    pill.addRoundedRect(button, buttonHeight / 2.0, buttonHeight / 2.0);
    QColor fill = theme.button;
    // The fill is darkened (factor 115) while a press on the button is held, as feedback until
    // release.
    if (m_locatePressed)
        fill = fill.darker(115);
    painter.fillPath(pill, fill);
    const QFont label = AppFonts::canvasInter(14, QFont::DemiBold);
    const QString text = QStringLiteral("Locate File");
    const double textWidth = QFontMetricsF(label).horizontalAdvance(text);
    const double iconWidth = 18.0;
    const double gap = 8.0;
    // Icon and text are centred as one group: the 18-unit icon, an 8-unit gap and the measured
    // text width start half their total to the left of the button centre.
    const double left = button.center().x() - (iconWidth + gap + textWidth) / 2.0;
    MaterialIcon::paint(painter, QStringLiteral("folder"),
        QRectF(left, button.center().y() - iconWidth / 2.0, iconWidth, iconWidth), theme.onPrimary);
    painter.setFont(label);
    painter.setPen(theme.onPrimary);
    // The text box starts right after the icon and gap and is 2 units wider than the measured
    // text.
    painter.drawText(QRectF(left + iconWidth + gap, button.top(), textWidth + 2, button.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);

    const QFont note = AppFonts::canvasInter(noteSize);
    centredText(painter, QStringLiteral("Balloon data is preserved."), noteTop, 16, note,
        QColor::fromRgba(grey));
    centredText(painter, QStringLiteral("Pick the same PDF from its new location."), noteTop + 16,
        16, note, QColor::fromRgba(grey));
}

bool DrawingCanvas::isOnLocateButton(const QPointF &widgetPoint) const
{
    // Hit-tests in canvas units: the widget point is converted with widgetToCanvas before the rect
    // test. It counts only while the missing-file message is shown.
    return m_error == missingMarker()
        && locateFileButtonRect().contains(widgetToCanvas(widgetPoint));
}

void DrawingCanvas::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on the button is taken; any other press is ignored and propagates to the
    // parent.
    if (event->button() == Qt::LeftButton && isOnLocateButton(event->position())) {
        m_locatePressed = true;
        update();
        event->accept();
        return;
    }
    event->ignore();
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // A release is consumed only when a press on the button started it; otherwise it propagates.
    if (!m_locatePressed) {
        event->ignore();
        return;
    }
    m_locatePressed = false;
    update();
    event->accept();
    // The relink action runs only if the release also lands on the button, so pressing, dragging
    // off and releasing cancels the click. The pressed look is cleared either way.
    if (event->button() == Qt::LeftButton && isOnLocateButton(event->position()) && m_relink)
        m_relink();
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Only the missing-file message changes the cursor. The move is ignored in every case, so
    // parents and event filters still see it.
    if (m_error == missingMarker()) {
        if (isOnLocateButton(event->position()))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    event->ignore();
}

} // namespace markora
