/*
 * Draws a card with a header above a map. The header holds an icon, a title, the zoom percentage
 * and collapse and close buttons. The map shows a page thumbnail or a grid, dots for the current
 * page's balloons and a viewfinder. Map and canvas are linked by the fixed ratios
 * mapWidth/canvasWidth and mapHeight/canvasHeight. viewfinderRect maps the controller's transform
 * onto the map, and centredOn maps a map point back to a transform, which a press or drag hands to
 * the controller. Thumbnails are decoded on a worker thread once the widget has been shown. A
 * generation counter lets thumbnailLoaded drop results that a newer request overtook.
 */
#include "widgets/viewer/pdf_minimap.h"

#include "controllers/canvas_geometry.h"
#include "controllers/transformation_controller.h"
#include "services/drawings/page_renderer.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

constexpr QRgb kCard = 0xF20F1626;
constexpr QRgb kMapBackground = 0xFF0B1220;
constexpr QRgb kCyan = 0xFF00D4FF;
constexpr QRgb kGrid = 0xFF03A9F4;
constexpr QRgb kDot = 0xFFEF4444;
constexpr double kRadius = 10.0;
constexpr double kW = PdfMinimap::mapWidth;
constexpr double kH = PdfMinimap::mapHeight;

// Where an image of the given size lies in the map: fitted with its aspect kept, and centred.
QRectF fitInMap(const QSizeF &imageSize)
{
    // An empty size gives an empty rectangle rather than dividing by zero.
    if (imageSize.isEmpty())
        return {};
    // For a 1000 × 500 image the scale is min(0.19, 0.285) = 0.19, giving 190 × 95 placed 23.75
    // from the top.
    const double scale = std::min(kW / imageSize.width(), kH / imageSize.height());
    const QSizeF size = imageSize * scale;
    return {(kW - size.width()) / 2.0, (kH - size.height()) / 2.0, size.width(), size.height()};
}

} // namespace

PdfMinimap::PdfMinimap(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"pdfMinimap"_s);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(mapWidth);
    // The height comes from sizeHint, so it depends on m_collapsed, which is still false here.
    setFixedHeight(sizeHint().height());

    constexpr int button = 22;
    m_collapse = new ViewerIconButton(u"expand_less"_s, u"Collapse"_s, button, this);
    m_collapse->setObjectName(u"minimapCollapse"_s);
    m_collapse->setIconSize(18);
    m_collapse->setRadius(6);
    // The buttons sit at x = 190 − 44 − 8 = 138 and 190 − 22 − 6 = 162, each (32 − 22) / 2 = 5
    // from the header's top.
    m_collapse->move(mapWidth - 2 * button - 8, (headerHeight - button) / 2);
    connect(m_collapse, &QAbstractButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
    m_close = new ViewerIconButton(u"close"_s, u"Close"_s, button, this);
    m_close->setObjectName(u"minimapClose"_s);
    m_close->setIconSize(16);
    m_close->setRadius(6);
    m_close->move(mapWidth - button - 6, (headerHeight - button) / 2);
    connect(m_close, &QAbstractButton::clicked, this, &PdfMinimap::closeRequested);

    // Results come back on the interface thread through this signal, whatever load produced them.
    connect(&m_watcher, &QFutureWatcher<Thumbnail>::finished, this, &PdfMinimap::thumbnailLoaded);
}

PdfMinimap::~PdfMinimap() = default;

void PdfMinimap::setTransformationController(TransformationController *controller)
{
    // This drops every connection from the old controller to this widget, so a replaced controller
    // no longer causes repaints. The QPointer reads null once the controller is deleted.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(
            m_controller, &TransformationController::changed, this, qOverload<>(&QWidget::update));
    update();
}

void PdfMinimap::setDrawing(const Drawing &drawing)
{
    m_drawing = drawing;
    // A new load starts only when the path, type or page differ from the last request.
    loadIfNeeded();
    update();
}

void PdfMinimap::setCurrentPage(int page)
{
    m_page = page;
    loadIfNeeded();
    update();
}

void PdfMinimap::setBalloons(const QList<Balloon> &balloons)
{
    m_balloons = balloons;
    update();
}

void PdfMinimap::setDotsInBalloonColours(bool on)
{
    if (on == m_dotsInBalloonColours)
        return;
    m_dotsInBalloonColours = on;
    update();
}

void PdfMinimap::setViewportSize(const QSizeF &size)
{
    m_viewport = size;
    update();
}

void PdfMinimap::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    m_collapse->setIconName(collapsed ? u"expand_more"_s : u"expand_less"_s);
    m_collapse->setToolTip(collapsed ? u"Expand"_s : u"Collapse"_s);
    // Fixing the height again makes parent layouts follow the collapse.
    setFixedHeight(sizeHint().height());
    update();
}

QSize PdfMinimap::sizeHint() const
{
    // The map height is rounded up: 32 + ceil(142.5) = 175 when expanded, 32 when collapsed.
    return {mapWidth, m_collapsed ? headerHeight : headerHeight + int(std::ceil(mapHeight))};
}

QString PdfMinimap::zoomText() const
{
    const double scale = m_controller ? m_controller->scale() : 1.0;
    // For example, a scale of 1.254 becomes 125.4, which rounds to "125%". With no controller the
    // text reads "100%".
    return QString::number(std::lround(scale * 100.0)) + u"%"_s;
}

QRectF PdfMinimap::mapArea() const
{
    return {0.0, double(headerHeight), kW, kH};
}

QSizeF PdfMinimap::window() const
{
    // A non-positive viewport falls back to the canvas size, so the viewfinder has a size before
    // setViewportSize is called.
    return {m_viewport.width() > 0 ? m_viewport.width() : CanvasGeometry::canvasWidth,
        m_viewport.height() > 0 ? m_viewport.height() : CanvasGeometry::canvasHeight};
}

QRectF PdfMinimap::viewfinderRect() const
{
    return viewfinderRect(m_controller ? m_controller->value() : QTransform(), window());
}

QRectF PdfMinimap::viewfinderRect(const QTransform &view, const QSizeF &window)
{
    // The visible canvas region is W/s × H/s starting at (−dx/s, −dy/s). Only the translation and
    // the scale from scaleOf are read from the view.
    double s = TransformationController::scaleOf(view);
    // A degenerate view would divide by zero; show the viewfinder as at 100 % instead.
    if (!(s > 0.0) || !std::isfinite(s))
        s = 1.0;
    const double W = window.width() > 0 ? window.width() : CanvasGeometry::canvasWidth;
    const double H = window.height() > 0 ? window.height() : CanvasGeometry::canvasHeight;
    const double k = kW / CanvasGeometry::canvasWidth;
    const double m = kH / CanvasGeometry::canvasHeight;
    // The size is clamped between 20 and 45% of the map. A window as large as the canvas at scale
    // 1 would give 190 wide, which is clamped to 85.5. The rectangle therefore shows where the
    // view is centred, not always how much of the canvas it covers.
    const double w = std::clamp(W / s * k, 20.0, 0.45 * kW);
    const double h = std::clamp(H / s * m, 20.0, 0.45 * kH);
    // Centre of the visible region on the map, minus half the width, is kept 2 units inside the
    // edges. Since w is at most 85.5, the upper bound stays at 102.5 or more, above the lower
    // bound of 2.
    const double left = std::clamp(
        (-view.dx() / s + W / s / 2.0) * k - w / 2.0, 2.0, std::max(0.0, kW - w - 2.0));
    const double top = std::clamp(
        (-view.dy() / s + H / s / 2.0) * m - h / 2.0, 2.0, std::max(0.0, kH - h - 2.0));
    return {left, top, w, h};
}

QTransform PdfMinimap::centredOn(const QPointF &mapPoint, double scale, const QSizeF &window)
{
    // The map point becomes a canvas point, clamped to the canvas so a drag past the map's edge
    // cannot scroll beyond it.
    const double x = std::clamp(
        mapPoint.x() * CanvasGeometry::canvasWidth / kW, 0.0, CanvasGeometry::canvasWidth);
    const double y = std::clamp(
        mapPoint.y() * CanvasGeometry::canvasHeight / kH, 0.0, CanvasGeometry::canvasHeight);
    // The translation puts that canvas point at the window's centre. For example, at scale 2 with
    // an 800-wide window and canvas x = 300, dx = 400 − 600 = −200.
    return QTransform(scale, 0.0, 0.0, scale, window.width() / 2.0 - x * scale,
        window.height() / 2.0 - y * scale);
}

void PdfMinimap::centreOn(const QPointF &widgetPoint)
{
    if (!m_controller)
        return;
    double s = m_controller->scale();
    // This is the same guard as in viewfinderRect, so a degenerate scale never reaches the new
    // transform.
    if (!(s > 0.0) || !std::isfinite(s))
        s = 1.0;
    // Subtracting the map area's top-left, i.e. the 32-pixel header, turns widget coordinates into
    // map coordinates.
    m_controller->setValue(centredOn(widgetPoint - mapArea().topLeft(), s, window()));
}

PdfMinimap::Source PdfMinimap::source() const
{
    return {m_drawing.filePath, m_drawing.type, m_page};
}

void PdfMinimap::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading waits for the first show, so a minimap that stays hidden never decodes a file.
    m_shown = true;
    loadIfNeeded();
}

void PdfMinimap::loadIfNeeded()
{
    if (!m_shown)
        return;
    const Source wanted = source();
    // m_loaded starts empty, so the first request never equals it and always loads.
    if (m_loaded == wanted)
        return;
    m_loaded = wanted;
    // The old page's picture would mislead while the new one is made.
    m_thumbnail = {};
    m_fitted = {};
    // Each request takes a new generation, and a result carrying an older one is ignored on
    // arrival.
    const quint64 generation = ++m_generation;
    const qreal dpr = std::max<qreal>(devicePixelRatioF(), 1.0);
    // Sizes are in device pixels, e.g. a device pixel ratio of 2 asks for 380 × 285. The ratio is
    // floored at 1.
    const QSize fitPixels(int(std::ceil(kW * dpr)), int(std::ceil(kH * dpr)));
    // loadThumbnail is static and gets its inputs as arguments, so the worker reads no member
    // state.
    m_watcher.setFuture(
        QtConcurrent::run(&PdfMinimap::loadThumbnail, wanted, fitPixels, generation));
    update();
}

PdfMinimap::Thumbnail PdfMinimap::loadThumbnail(
    const Source &source, const QSize &fitPixels, quint64 generation)
{
    Thumbnail result;
    result.generation = generation;
    // A missing or empty path still returns the generation with a null image, so the arrival
    // clears the map and emits thumbnailChanged.
    if (source.path.isEmpty() || !QFileInfo::exists(source.path))
        return result;
    try {
        if (source.type == DrawingType::pdf) {
            result.image = PageRenderer::instance().render(source.path, source.page, thumbnailDpi);
        } else {
            QImageReader reader(source.path);
            reader.setAutoTransform(true);
            // Decoding straight to the map's size spares a full-size decode of a large scan
            // where the format allows it.
            const QSize full = reader.size();
            // When the format cannot report a size, the image decodes at full size and is scaled
            // below.
            if (full.isValid())
                reader.setScaledSize(full.scaled(fitPixels, Qt::KeepAspectRatio));
            result.image = reader.read();
        }
    } catch (const std::exception &) {
        // A file that cannot be read simply has no thumbnail.
        return result;
    }
    if (!result.image.isNull()) {
        // The target keeps the aspect ratio. An image already at that size is used as is;
        // otherwise it is smoothly rescaled.
        const QSize target = result.image.size().scaled(fitPixels, Qt::KeepAspectRatio);
        result.fitted = result.image.size() == target
            ? result.image
            : result.image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        result.fitted.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    return result;
}

void PdfMinimap::thumbnailLoaded()
{
    const Thumbnail result = m_watcher.result();
    // This is a result of a request that a later one replaced.
    if (result.generation != m_generation)
        return;
    m_thumbnail = result.image;
    m_fitted = result.fitted;
    update();
    // This is emitted even for a failed load, so listeners learn that the load ended.
    Q_EMIT thumbnailChanged();
}

void PdfMinimap::mousePressEvent(QMouseEvent *event)
{
    // Presses on the header, or on a collapsed minimap, fall through. The header buttons are child
    // widgets and take their own clicks.
    if (event->button() == Qt::LeftButton && !m_collapsed
        && mapArea().contains(event->position())) {
        m_dragging = true;
        centreOn(event->position());
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PdfMinimap::mouseMoveEvent(QMouseEvent *event)
{
    // The drag continues while the left button is held, even outside the map, since centredOn
    // clamps to the canvas.
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        centreOn(event->position());
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void PdfMinimap::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void PdfMinimap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1 px outline on pixel centres.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, kRadius, kRadius);
    p.fillPath(cardPath, QColor::fromRgba(kCard));

    // Header: icon, title, zoom.
    const QColor cyan = QColor::fromRgba(kCyan);
    MaterialIcon::paint(p, u"map"_s, QRectF(9, (headerHeight - 15) / 2.0, 15, 15), cyan);
    const QFont title = AppFonts::inter(10, QFont::Bold, 0.8);
    p.setFont(title);
    p.setPen(Qt::white);
    const QRectF titleRect(
        29, 0, QFontMetricsF(title).horizontalAdvance(u"NAVIGATOR"_s) + 2, headerHeight);
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, u"NAVIGATOR"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(10);
    p.setFont(mono);
    p.setPen(cyan);
    const double zoomLeft = titleRect.right() + 4;
    // The zoom text is right-aligned in the gap between the title and the collapse button.
    const double zoomRight = m_collapse->x() - 3;
    p.drawText(QRectF(zoomLeft, 0, zoomRight - zoomLeft, headerHeight),
        Qt::AlignVCenter | Qt::AlignRight, zoomText());

    if (!m_collapsed) {
        p.save();
        // Clipping to the card path rounds the map's lower corners. The translation lets paintMap
        // work in map coordinates.
        p.setClipPath(cardPath);
        p.translate(mapArea().topLeft());
        paintMap(p, QRectF(0, 0, kW, kH));
        p.restore();
        p.setPen(QPen(QColor(255, 255, 255, 22), 1.0));
        p.drawLine(QPointF(0, headerHeight - 0.5), QPointF(width(), headerHeight - 0.5));
    }
    QColor edge = cyan;
    edge.setAlphaF(0.35f);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(cardPath);
}

void PdfMinimap::paintMap(QPainter &p, const QRectF &area)
{
    p.fillRect(area, QColor::fromRgba(kMapBackground));
    if (!m_fitted.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // fitInMap scales by aspect alone, so a 380 × 285 device-pixel image fills the full 190 ×
        // 142.5 map.
        p.drawImage(fitInMap(QSizeF(m_fitted.size())), m_fitted);
    } else {
        QColor grid = QColor::fromRgba(kGrid);
        grid.setAlphaF(0.15f);
        p.setPen(QPen(grid, 0.5));
        // Grid lines are drawn every 15 map units when no thumbnail is loaded.
        for (double x = 15.0; x < area.width(); x += 15.0)
            p.drawLine(QPointF(x, 0), QPointF(x, area.height()));
        for (double y = 15.0; y < area.height(); y += 15.0)
            p.drawLine(QPointF(0, y), QPointF(area.width(), y));
    }

    p.setBrush(QColor::fromRgba(kDot));
    p.setPen(QPen(Qt::white, 0.8));
    for (const Balloon &balloon : std::as_const(m_balloons)) {
        // Dots are placed at normalised position times map size, e.g. (0.5, 0.5) lands at (95,
        // 71.25).
        if (balloon.pageIndex != m_page)
            continue;
        // Otherwise every dot keeps the one brush set above the loop.
        if (m_dotsInBalloonColours)
            p.setBrush(QColor::fromRgba(balloon.color));
        p.drawEllipse(QPointF(balloon.normalizedX * kW, balloon.normalizedY * kH), 2.5, 2.5);
    }

    // The viewfinder is drawn last, over the thumbnail and the dots.
    const QRectF finder = viewfinderRect();
    const QColor cyan = QColor::fromRgba(kCyan);
    QColor fill = cyan;
    fill.setAlphaF(0.10f);
    p.setBrush(fill);
    p.setPen(QPen(cyan, 1.2));
    p.drawRoundedRect(finder, 3, 3);
}

} // namespace markora
