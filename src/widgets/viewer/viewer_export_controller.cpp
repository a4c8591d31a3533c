/*
 * Wires the viewer's export and print commands to a ViewerExporter, and makes the drawing picture
 * the reports embed. The constructor gives the exporter hooks that read the live session on each
 * call: the balloon list, the selected project, a capture, a locator, and the sheets of a
 * project-wide report. The project-wide command becomes a checkable toggle mirrored into the
 * exporter, and each report command runs the exporter with its own id. captureDrawing copies the
 * view state on the GUI thread, may re-render a coarse PDF page on a worker, then paints and
 * encodes the PNG on another worker.
 */
#include "widgets/viewer/viewer_export_controller.h"

#include "common/logging.h"
#include "controllers/balloon_geometry.h"
#include "controllers/canvas_geometry.h"
#include "providers/annotations_notifier.h"
#include "providers/selected_project_notifier.h"
#include "providers/viewer_session.h"
#include "services/drawings/page_renderer.h"
#include "services/inspection/inspection_colors.h"
#include "widgets/canvas/annotation_painter.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/export/drawing_capture.h"
#include "widgets/export/viewer_exporter.h"
#include "widgets/viewer/viewer_actions.h"

#include <QAction>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

namespace markora {

ViewerExportController::ViewerExportController(
    ViewerActions &actions, Sources sources, QWidget *host)
    : QObject(host)
    , m_sources(std::move(sources))
{
    ViewerExporter::Hooks hooks;
    hooks.balloons = [this] { return m_sources.session.balloonList(); };
    hooks.project = [this] { return m_sources.project.state(); };
    hooks.capture = [this] { return captureDrawing(); };
    // Scans the session's current balloons for the id, moves the session to that balloon's page,
    // then shows it; an unknown id does nothing.
    hooks.locate = [this](const QString &id) {
        for (const Balloon &balloon : m_sources.session.balloonList()) {
            if (balloon.id == id) {
                m_sources.session.setPage(balloon.pageIndex);
                m_sources.showBalloon(balloon);
                return;
            }
        }
    };
    hooks.sheets = [this] {
        QList<ReportSheet> sheets;
        // Without both project sources there is no sheet list, not even the open drawing.
        if (!m_sources.projectDrawings || !m_sources.balloonsOf)
            return sheets;
        // The open drawing lists its balloons as the viewer holds them, unsaved drags included.
        const Drawing open = m_sources.session.drawing();
        bool listed = false;
        for (const Drawing &drawing : m_sources.projectDrawings()) {
            const bool isOpen = drawing.id == open.id;
            listed = listed || isOpen;
            sheets << ReportSheet {drawing,
                isOpen ? m_sources.session.balloonList() : m_sources.balloonsOf(drawing.id)};
        }
        // When the project list does not contain the open drawing, it is put first so the report
        // still covers what is on screen.
        if (!listed)
            sheets.prepend(ReportSheet {open, m_sources.session.balloonList()});
        return sheets;
    };
    // The exporter is built with the drawing open at this moment; the hooks above read the session
    // afresh each time they run.
    m_exporter = new ViewerExporter(host, m_sources.session.drawing(), std::move(hooks));
    // When the registry has no such action there is no toggle, and the exporter keeps its own
    // scope; otherwise the check mark starts from that scope.
    if (QAction *scope = actions.action(ViewerCommand::exportProjectWide)) {
        scope->setCheckable(true);
        scope->setChecked(m_exporter->projectWide());
        actions.setHandler(ViewerCommand::exportProjectWide,
            [this, scope] { m_exporter->setProjectWide(scope->isChecked()); });
    }
    for (const QString &id :
        {ViewerCommand::exportPdf, ViewerCommand::exportExcel, ViewerCommand::exportAs9102,
            ViewerCommand::exportCsv, ViewerCommand::exportNcr, ViewerCommand::print}) {
        // The id is captured by value, so each handler runs the exporter with its own command.
        actions.setHandler(id, [this, id] { m_exporter->run(id); });
    }
}

QCoro::Task<std::optional<QByteArray>> ViewerExportController::captureDrawing()
{
    // Lets the coroutine tell, after the page render is awaited, whether the controller still
    // exists.
    QPointer<ViewerExportController> self(this);
    ViewerSession &session = m_sources.session;
    // State, drawing and inputs are copied before any await, so the picture shows the view as it
    // was when the capture began.
    const ViewerState state = session.state();
    const Drawing drawing = session.drawing();
    DrawingCapture::Inputs inputs;
    inputs.quarterTurns = session.quarterTurns();
    inputs.showBalloons = state.showBalloonLayer;
    inputs.showLeaderLines = state.showLeaderLines;
    inputs.balloons = BalloonGeometry::visibleBalloons(session.balloonList(), state.currentPage);
    // The report pictures the drawing as the viewer shows it, result colours included.
    if (state.showResultColours)
        inputs.balloons = inspection::withResultColours(inputs.balloons);
    if (state.showAnnotationLayer) {
        const QList<DrawingAnnotation> annotations = m_sources.annotations.state();
        const int page = state.currentPage;
        // The painter captures its own copy of the annotations and the page, so it can run on the
        // worker thread without reading the notifier.
        inputs.annotations = [annotations, page](QPainter &painter) {
            AnnotationPainter::paintPage(painter, annotations, page, CanvasGeometry::rect());
        };
    }
    // When the layer is not a DrawingCanvas, including a null layer, the demo page is painted
    // instead.
    if (auto *canvas = qobject_cast<DrawingCanvas *>(m_sources.page())) {
        if (!canvas->errorText().isEmpty()) {
            qCDebug(lcRender) << "capture: the page is not available:" << canvas->errorText();
            co_return std::nullopt;
        }
        QImage page = canvas->pageImage();
        // The picture is 2400 pixels across the canvas; a PDF page shown coarser than that is
        // rendered again, sharp enough for paper.
        const auto wanted = [](const QImage &image) {
            const QRectF fit = CanvasGeometry::fitRect(QSizeF(image.size()));
            // The factor by which the image falls short of the wanted width; for example a fit
            // width of 1200 at pixel ratio 2 needs 2400 pixels, so an 1800-pixel image gives 1.33.
            // max guards against a zero-width image.
            return fit.width() * DrawingCapture::pixelRatio / std::max(1, image.width());
        };
        // The 5 percent margin leaves nearly sharp pages as shown; a null shown image also forces
        // a render.
        if (drawing.type == DrawingType::pdf && (page.isNull() || wanted(page) > 1.05)) {
            const QString path = drawing.filePath;
            const int index = state.currentPage;
            const QImage shown = page;
            // Awaited by name: the compiler destroys temporaries of a co_await expression twice.
            const QFuture<QImage> render = QtConcurrent::run([path, index, shown, wanted] {
                try {
                    const PageRenderer::Document document = PageRenderer::instance().open(path);
                    // With no shown image the page is first rendered at the canvas dpi, and that
                    // result is measured again.
                    QImage image
                        = shown.isNull() ? document.render(index, DrawingCanvas::renderDpi) : shown;
                    if (!image.isNull() && wanted(image) > 1.05) {
                        // The dpi is scaled by the same shortfall, e.g. 1.33 times the canvas dpi;
                        // a null result keeps the coarser image.
                        const QImage sharp
                            = document.render(index, DrawingCanvas::renderDpi * wanted(image));
                        if (!sharp.isNull())
                            image = sharp;
                    }
                    return image;
                } catch (const std::exception &e) {
                    qCDebug(lcRender) << "capture: page render failed:" << e.what();
                    // A failure to open or render falls back to the shown image, which may be null
                    // and then ends the capture below.
                    return shown;
                }
            });
            page = co_await render;
            if (!self)
                co_return std::nullopt;
        }
        if (page.isNull()) {
            qCDebug(lcRender) << "capture: no page image";
            co_return std::nullopt;
        }
        inputs.page = page;
    } else {
        inputs.demoPage = true;
    }
    // The inputs are copied into the worker, which paints and encodes off the GUI thread; an empty
    // PNG counts as failure.
    const QFuture<QByteArray> encode = QtConcurrent::run(
        [inputs] { return DrawingCapture::encodePng(DrawingCapture::render(inputs)); });
    const QByteArray png = co_await encode;
    if (png.isEmpty()) {
        qCDebug(lcRender) << "capture: encoding failed";
        co_return std::nullopt;
    }
    co_return png;
}

} // namespace markora
