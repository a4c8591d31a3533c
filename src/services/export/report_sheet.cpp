/*
 * Pictures drawing pages with their balloons for the PDF report. sheetsOf groups the visible
 * balloons into one PicturedPage per drawing and page. paint gets the drawing's file through
 * source, which caches it per drawing id and path and opens it once. It fits the page and the
 * balloons' reach into the target, replays a PDF page or draws the image, and then hands the
 * balloons to the given or registered painter. That painter draws under a transform mapping canvas
 * units onto the target. The registered balloon painter is a single process-wide function guarded
 * by a mutex.
 */
#include "services/export/report_sheet.h"

#include "common/error.h"
#include "common/logging.h"
#include "controllers/canvas_geometry.h"
#include "services/drawings/page_renderer.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

#include <algorithm>
#include <map>
#include <optional>

namespace markora {

namespace {

// Room kept around the balloons so that a balloon on the margin of the canvas is pictured
// whole, leader line and number included (canvas units).
constexpr double balloonRoom = 36.0;

// Function statics: the app registers its painter while its library loads, before any
// namespace-level object of this file could be relied on.
QMutex &painterMutex()
{
    static QMutex mutex;
    return mutex;
}

ReportBalloonPainter &registeredPainter()
{
    static ReportBalloonPainter painter;
    return painter;
}

} // namespace

// pdf holds an opened PDF and image a decoded image. opened marks that opening was tried, so a
// file that failed to open is not tried again.
struct ReportSheetRenderer::Source
{
    std::optional<PageRenderer::Document> pdf;
    QImage image;
    bool opened = false;

    QSizeF pageSize(int index) const
    {
        if (pdf)
            return pdf->pageSize(index);
        // An image has only page 0; any other index, or an image that did not load, gives an empty
        // size.
        return index == 0 && !image.isNull() ? QSizeF(image.size()) : QSizeF();
    }
};

ReportSheetRenderer::ReportSheetRenderer() = default;
ReportSheetRenderer::~ReportSheetRenderer() = default;

QList<PicturedPage> ReportSheetRenderer::sheetsOf(
    const QList<Balloon> &balloons, const QList<Drawing> &drawings)
{
    QList<PicturedPage> sheets;
    for (const Drawing &drawing : drawings) {
        std::map<int, QList<Balloon>> pages;
        for (const Balloon &balloon : balloons) {
            // With a single drawing, every visible balloon is taken whatever its drawingId says.
            if (!balloon.isVisible || (drawings.size() > 1 && balloon.drawingId != drawing.id))
                continue;
            // std::map keeps the pages in ascending index order. A drawing with no visible
            // balloons gives no sheet.
            pages[balloon.pageIndex].append(balloon);
        }
        for (auto &[page, list] : pages)
            sheets.append({drawing, page, std::move(list)});
    }
    return sheets;
}

void ReportSheetRenderer::setBalloonPainter(ReportBalloonPainter painter)
{
    const QMutexLocker lock(&painterMutex());
    registeredPainter() = std::move(painter);
}

ReportBalloonPainter ReportSheetRenderer::balloonPainter()
{
    const QMutexLocker lock(&painterMutex());
    // The painter is returned by copy under the lock, so the caller runs it without holding the
    // mutex while another thread may register a new one.
    return registeredPainter();
}

ReportSheetRenderer::Source *ReportSheetRenderer::source(const Drawing &drawing)
{
    // The key joins the id and the path with a newline, so the same drawing at another path gets
    // its own entry. operator[] inserts a null pointer for a new key, which the next line fills.
    std::shared_ptr<Source> &entry = m_sources[drawing.id + u'\n' + drawing.filePath];
    if (!entry)
        entry = std::make_shared<Source>();
    Source &s = *entry;
    if (s.opened)
        return &s;
    s.opened = true;
    // A missing file leaves both pdf and image empty, so canPicture returns false.
    if (drawing.filePath.isEmpty() || !QFileInfo::exists(drawing.filePath))
        return &s;
    if (drawing.type == DrawingType::pdf) {
        try {
            s.pdf = PageRenderer::instance().open(drawing.filePath);
        } catch (const Error &e) {
            qCDebug(lcRender) << "report:" << e.message();
        }
    } else {
        QImageReader reader(drawing.filePath);
        reader.setAutoTransform(true);
        s.image = reader.read();
    }
    if (!s.pdf && s.image.isNull())
        qCWarning(lcRender) << "report: cannot picture the drawing" << drawing.filePath;
    return &s;
}

bool ReportSheetRenderer::canPicture(const Drawing &drawing)
{
    const Source *s = source(drawing);
    return s->pdf || !s->image.isNull();
}

QRectF ReportSheetRenderer::paint(QPainter &painter, const PicturedPage &sheet,
    const QRectF &target, const ReportBalloonPainter &balloons)
{
    const Source *s = source(sheet.drawing);
    const QSizeF pageSize = s->pageSize(sheet.pageIndex);
    // The page as the canvas shows it, widened to take in any balloon placed beside it.
    const QRectF pageRect = CanvasGeometry::fitRect(pageSize);
    QRectF area = pageRect;
    for (const Balloon &b : sheet.balloons) {
        const QPointF centre = CanvasGeometry::toCanvas({b.normalizedX, b.normalizedY});
        const QPointF end = centre + QPointF(b.leaderEndDx, b.leaderEndDy);
        // Example: a balloon of scale 2 centred at (100,100) with its leader end 50 to the right
        // spans (100,100)–(150,100). Widened by 72 on each side, that gives (28,28)–(222,172).
        const double room = balloonRoom * std::max(1.0, b.scale);
        const QRectF around = QRectF(centre, end).normalized().adjusted(-room, -room, room, room);
        // When the page has no size, the first balloon's box starts the area instead of being
        // united with an empty rectangle.
        area = area.isEmpty() ? around : area.united(around);
    }
    // With neither a page nor balloons the whole canvas is pictured; otherwise the area is clipped
    // to the canvas.
    area = area.isEmpty() ? CanvasGeometry::rect() : area.intersected(CanvasGeometry::rect());
    // The smaller ratio keeps the aspect. Example: an area of 1200x900 in a 600x600 target gives
    // scale 0.5, a 600x450 picture, and 75 units free above and below.
    const double scale = std::min(target.width() / area.width(), target.height() / area.height());
    const QPointF origin(target.center().x() - area.width() * scale / 2.0,
        target.center().y() - area.height() * scale / 2.0);
    const auto toTarget = [&](const QRectF &canvas) {
        return QRectF(origin + (canvas.topLeft() - area.topLeft()) * scale, canvas.size() * scale);
    };
    const QRectF pictured = toTarget(area);

    if (!pageRect.isEmpty()) {
        const QRectF placed = toTarget(pageRect);
        painter.save();
        painter.setClipRect(placed);
        if (s->pdf) {
            // Vector output: the page's paths and text are replayed onto the report.
            const double dpi = PageRenderer::dpiForWidth(pageSize, placed.width());
            if (!s->pdf->paint(painter, sheet.pageIndex, placed.topLeft().toPoint(), dpi))
                qCWarning(lcRender) << "report: page" << sheet.pageIndex + 1 << "not drawn";
        } else {
            // Line work keeps its edges: the image goes in as it is, compressed without loss.
            painter.setRenderHint(QPainter::LosslessImageRendering);
            painter.drawImage(placed, s->image);
        }
        painter.restore();
    }

    // A painter passed in wins over the registered one. With neither, the page is drawn without
    // balloons.
    const ReportBalloonPainter paintBalloons = balloons ? balloons : balloonPainter();
    if (paintBalloons && !sheet.balloons.isEmpty()) {
        painter.save();
        painter.setClipRect(pictured);
        // Translating to origin, scaling, then translating by the area's negative top-left applies
        // the same mapping as toTarget, so the balloon painter can work in canvas units.
        painter.translate(origin);
        painter.scale(scale, scale);
        painter.translate(-area.topLeft());
        paintBalloons(painter, sheet.balloons);
        painter.restore();
    }
    return pictured;
}

} // namespace markora
