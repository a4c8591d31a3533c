/*
 * Assembles the viewer's canvas: a page canvas (a demo canvas when the session has no drawing
 * file) and a balloon overlay in a layer stack that also gets an annotation layer, all inside an
 * interaction wrapper that becomes the area's view, plus the floating controls. Gestures from the
 * overlay and signals from the bulk bar, navigator, hint, minimap and button become calls on the
 * session, the balloons notifier or the edit commands; editing calls run inside guarded, so a
 * failure is reported on the host. Each session signal is tied to one show method that pushes that
 * part of the state into the widgets, and the constructor runs them all once. The pane also
 * filters the overlay's mouse events so the page's Locate File button stays clickable beneath it.
 */
#include "widgets/viewer/viewer_canvas_pane.h"

#include "controllers/canvas_interaction_controller.h"
#include "providers/balloons_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "services/inspection/inspection_colors.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/canvas_interaction_wrapper.h"
#include "widgets/canvas/canvas_layer_stack.h"
#include "widgets/canvas/demo_drawing_canvas.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/failure_guard.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/page_navigator.h"
#include "widgets/viewer/pdf_minimap.h"
#include "widgets/viewer/rendering_cover.h"
#include "widgets/viewer/tool_hint.h"
#include "widgets/viewer/viewer_annotation_layer.h"
#include "widgets/viewer/viewer_canvas_area.h"
#include "widgets/viewer/viewer_edit_commands.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace markora {

ViewerCanvasPane::ViewerCanvasPane(ViewerSession &session, AnnotationsNotifier &annotations,
    CanvasInteractionController &controller, ViewerEditCommands &commands, QWidget *host)
    : QObject(host)
    , m_session(session)
    , m_commands(commands)
    , m_host(host)
{
    // Made first because buildPage and buildControls both hand their widgets to the area.
    m_area = new ViewerCanvasArea;
    // The order matters: buildControls reads the page's transformation controller for the minimap,
    // and wireOverlay needs the overlay, both of which buildPage creates.
    buildPage(annotations, controller);
    buildControls();
    wireOverlay();

    connect(&session, &ViewerSession::balloonsChanged, this, &ViewerCanvasPane::showBalloons);
    connect(&session, &ViewerSession::selectionChanged, this, &ViewerCanvasPane::showSelection);
    connect(&session, &ViewerSession::pageChanged, this, &ViewerCanvasPane::showPage);
    connect(&session, &ViewerSession::toolChanged, this, &ViewerCanvasPane::showTool);
    connect(&session, &ViewerSession::layersChanged, this, &ViewerCanvasPane::showLayers);
    connect(&session, &ViewerSession::modesChanged, this, [this] {
        // The scan callbacks exist only while recognition is on.
        wireOverlay();
        showTool();
    });
    // Brings every part in line with the session before any signal arrives. showLayers redraws the
    // balloons again only if result colours are already on, because m_resultColours starts false.
    showBalloons();
    showSelection();
    showPage();
    showTool();
    showLayers();
}

AnnotationOverlay *ViewerCanvasPane::annotationOverlay() const
{
    return m_annotationLayer->overlay();
}

void ViewerCanvasPane::buildPage(
    AnnotationsNotifier &annotations, CanvasInteractionController &controller)
{
    // One controller is shared by the page, the overlay, the annotation layer and, through the
    // page, the minimap, so they all pan and zoom together.
    TransformationController *transform = &controller.transformationController();
    if (!m_session.hasDrawingFile()) {
        m_page = new DemoDrawingCanvas;
    } else {
        // The loading callback goes through setLoading, which defers showing or hiding the cover.
        m_page = new DrawingCanvas(
            m_session.drawing(), m_session.currentPage(),
            // Deferred: relinking replaces the screen, which must not happen inside the
            // canvas's own click handler.
            [this] { QTimer::singleShot(0, this, &ViewerCanvasPane::relinkRequested); },
            [this](bool loading) { setLoading(loading); });
    }
    m_page->setObjectName(QStringLiteral("pageCanvas"));
    m_page->setTransformationController(transform);
    m_overlay = new BalloonOverlay;
    m_overlay->setObjectName(QStringLiteral("balloonOverlay"));
    m_overlay->setTransformationController(transform);
    // The overlay lies over the page; the page's own "Locate File" button must still get its
    // clicks.
    m_overlay->installEventFilter(this);
    m_layers = new CanvasLayerStack;
    // The page is added before the overlay, which lies above it.
    m_layers->addLayer(m_page);
    m_layers->addLayer(m_overlay);
    m_annotationLayer
        = new ViewerAnnotationLayer(m_session, annotations, *m_layers, transform, m_host, this);
    m_wrapper = new CanvasInteractionWrapper(controller, false, m_layers);
    m_wrapper->setObjectName(QStringLiteral("canvasWrapper"));
    m_area->setView(m_wrapper);
}

void ViewerCanvasPane::buildControls()
{
    m_hint = new ToolHint;
    connect(m_hint, &ToolHint::lockToggled, this,
        [this] { m_session.setContinuousScan(!m_session.isContinuousScan()); });
    m_area->setHint(m_hint);

    m_navigator = new PageNavigator;
    m_navigator->setObjectName(QStringLiteral("pageNavigator"));
    // The chosen page goes straight to the session; the navigator itself is updated back through
    // pageChanged and showPage.
    connect(m_navigator, &PageNavigator::pageChosen, &m_session, &ViewerSession::setPage);
    m_area->setNavigator(m_navigator);

    m_bulkBar = new BulkActionBar;
    m_bulkBar->setObjectName(QStringLiteral("bulkActionBar"));
    m_bulkBar->setVisible(false);
    BalloonsNotifier &list = m_session.balloons();
    // bulk turns a notifier update into a slot: the outer lambda takes the update, and the inner
    // one receives the value chosen on the bar and applies it to the current multi-selection
    // inside guarded, with failures reported on the host.
    const auto bulk = [this](auto change) {
        return [this, change](auto value) {
            guarded(
                m_host, operationFailedTitle(), [&] { change(m_session.multiSelection(), value); });
        };
    };
    connect(m_bulkBar, &BulkActionBar::shapeChosen, this,
        bulk([&list](const QStringList &ids, BalloonShape v) { list.bulkUpdateShape(ids, v); }));
    connect(m_bulkBar, &BulkActionBar::colorChosen, this,
        bulk([&list](const QStringList &ids, QRgb v) { list.bulkUpdateColor(ids, v); }));
    connect(m_bulkBar, &BulkActionBar::scaleChosen, this,
        bulk([&list](const QStringList &ids, double v) { list.bulkUpdateScale(ids, v); }));
    connect(m_bulkBar, &BulkActionBar::opacityChosen, this,
        bulk([&list](const QStringList &ids, double v) { list.bulkUpdateOpacity(ids, v); }));
    // Delete goes through the edit commands, so the count toast with its Undo offer appears as it
    // does for the Delete key.
    connect(m_bulkBar, &BulkActionBar::deleteRequested, this,
        [this] { m_commands.deleteWithToast(m_session.multiSelection()); });
    connect(m_bulkBar, &BulkActionBar::clearRequested, this,
        [this] { m_session.setMultiSelection({}); });
    m_area->setBulkBar(m_bulkBar);

    m_minimap = new PdfMinimap;
    m_minimap->setObjectName(QStringLiteral("minimap"));
    m_minimap->setVisible(false);
    m_minimap->setTransformationController(m_page->transformationController());
    m_minimap->setDrawing(m_session.drawing());
    connect(m_minimap, &PdfMinimap::closeRequested, this, &ViewerCanvasPane::minimapCloseRequested);
    m_area->setMinimap(m_minimap);

    m_showTableButton
        = new IconButton(QStringLiteral("table_chart"), QStringLiteral("Show inspection table"));
    m_showTableButton->setObjectName(QStringLiteral("showTableButton"));
    m_showTableButton->setFocusPolicy(Qt::NoFocus);
    m_showTableButton->setVisible(false);
    connect(m_showTableButton, &IconButton::clicked, this, &ViewerCanvasPane::showTableRequested);
    m_area->setShowTableButton(m_showTableButton);

    // The cover starts hidden; only setLoading shows it while the page renders.
    m_cover = new RenderingCover;
    m_cover->setVisible(false);
    m_area->setCover(m_cover);
}

void ViewerCanvasPane::setRegionScanHandler(RegionHandler handler)
{
    // The scan handler is read when a scan happens, through this, so changing it needs no
    // rewiring.
    m_regionScan = std::move(handler);
}

void ViewerCanvasPane::setRegionBalloonHandler(RegionHandler handler)
{
    // Unlike the scan handler, this one decides whether onAiRect exists at all, so the callbacks
    // are built again.
    m_regionBalloon = std::move(handler);
    wireOverlay();
}

void ViewerCanvasPane::wireOverlay()
{
    // Locals let most callbacks capture the session and host directly; only the scan callbacks
    // capture this, for the region handlers.
    ViewerSession &session = m_session;
    QWidget *host = m_host;
    // Every call replaces the whole set, so callbacks left out, such as the scan ones when
    // recognition is off, are removed from the overlay.
    BalloonOverlay::Callbacks callbacks;
    // A tap places a balloon only with the add-balloon tool and clears the selection only with the
    // select tool; other tools ignore it.
    callbacks.onTap = [host, &session](QPointF point, std::optional<QSizeF> rectSize) {
        if (session.tool() == ToolMode::addBalloon)
            guarded(host, operationFailedTitle(), [&] { session.placeBalloon(point, rectSize); });
        else if (session.tool() == ToolMode::select)
            session.clearSelection();
    };
    callbacks.onSelect
        = [&session](const Balloon &balloon) { session.selectBalloonAndFocus(balloon); };
    callbacks.onToggleSelect
        = [&session](const Balloon &balloon) { session.toggleInMultiSelection(balloon.id); };
    callbacks.onMove = [host, &session](const QString &id, QPointF point) {
        guarded(host, operationFailedTitle(),
            [&] { session.balloons().moveBalloon(id, point.x(), point.y()); });
    };
    callbacks.onMoveNormalized = [host, &session](const QString &id, QPointF point) {
        guarded(host, operationFailedTitle(),
            [&] { session.balloons().moveBalloonNormalized(id, point.x(), point.y()); });
    };
    // The marquee replaces the multi-selection; an empty result clears it without a toast.
    callbacks.onMarqueeSelect = [host, &session](const QStringList &ids) {
        session.setMultiSelection(ids);
        if (!ids.isEmpty()) {
            AppToast::golden(host,
                ViewerEditCommands::countedBalloons(ids.size(), QStringLiteral(" Selected")),
                QStringLiteral("Use action bar to edit properties or Del to delete"));
        }
    };
    if (session.isRecognitionEnabled()) {
        callbacks.onScanRect = [this, host, &session](QRectF rect) {
            // Continuous scan keeps the scan tool for the next region.
            if (!session.isContinuousScan())
                session.setTool(ToolMode::select);
            if (m_regionScan)
                guarded(host, operationFailedTitle(), [&] { m_regionScan(rect); });
        };
        // The AI rectangle exists only with recognition on and a balloon handler set.
        if (m_regionBalloon) {
            callbacks.onAiRect = [this, host](QRectF rect) {
                guarded(host, operationFailedTitle(), [&] { m_regionBalloon(rect); });
            };
        }
    }
    // Double-tap switches between pan and select: from pan it goes to select, and from any other
    // tool to pan, clearing the selection either way.
    callbacks.onDoubleTap = [host, &session] {
        session.clearSelection();
        if (session.tool() == ToolMode::pan) {
            session.setTool(ToolMode::select);
            AppToast::info(host, QStringLiteral("Select Mode"),
                QStringLiteral("Double-tap canvas anytime to pan freely."));
        } else {
            session.setTool(ToolMode::pan);
            AppToast::golden(host, QStringLiteral("Canvas Control (Pan Mode)"),
                QStringLiteral("Drag canvas freely with current zoom. Double-tap to exit."));
        }
    };
    callbacks.onDragEnd = [&session] { session.balloons().finishDrag(); };
    m_overlay->setCallbacks(std::move(callbacks));
}

void ViewerCanvasPane::setLoading(bool loading)
{
    // The canvas reports from inside its own load; the cover follows after the current frame,
    // and only on a real change, so a load that ends at once never flashes it.
    QTimer::singleShot(0, this, [this, loading] {
        // The deferred call compares against the last applied state, so a value already in force
        // changes nothing and causes no new layout.
        if (m_rendering == loading)
            return;
        m_rendering = loading;
        m_cover->setVisible(loading);
        m_area->relayout();
    });
}

void ViewerCanvasPane::showBalloons()
{
    // Result colours change only the copies drawn; the list and the store keep each
    // balloon's own colour.
    const QList<Balloon> list = m_session.state().showResultColours
        ? inspection::withResultColours(m_session.balloonList())
        : m_session.balloonList();
    // The overlay and the minimap get the same list, so the minimap dots match the balloons drawn.
    m_overlay->setBalloons(list);
    m_minimap->setBalloons(list);
    m_minimap->setDotsInBalloonColours(m_session.state().showResultColours);
}

void ViewerCanvasPane::showSelection()
{
    const QStringList ids = m_session.multiSelection();
    m_overlay->setSelectedBalloon(m_session.selectedBalloon());
    m_overlay->setSelectedIds(ids);
    m_bulkBar->setSelectedCount(int(ids.size()));
    // Visibility changes only when the selection's emptiness flips. Example: going from 2 selected
    // to 3 updates only the count, while 0 to 1 shows the bar, lays out again and signals that the
    // bottom band has grown.
    if (m_bulkBar->isHidden() != ids.isEmpty()) {
        m_bulkBar->setVisible(!ids.isEmpty());
        m_area->relayout();
        Q_EMIT floatingBandChanged();
    }
}

void ViewerCanvasPane::showPage()
{
    const int page = m_session.currentPage();
    const int pageCount = m_session.pageCount();
    // Only a real drawing canvas follows page changes; the demo canvas has no pages to switch.
    if (auto *canvas = qobject_cast<DrawingCanvas *>(m_page))
        canvas->setPage(page);
    m_overlay->setCurrentPage(page);
    m_navigator->setVisible(pageCount > 1);
    // Hidden for a single page. The clamp keeps the shown page in range, e.g. page 5 with 3 pages
    // shows as index 2.
    m_navigator->setPage(std::clamp(page, 0, pageCount - 1), pageCount);
    m_minimap->setCurrentPage(page);
    // Laid out again because the navigator may have just appeared or hidden.
    m_area->relayout();
}

void ViewerCanvasPane::showTool()
{
    const ToolMode tool = m_session.tool();
    m_overlay->setTool(tool);
    m_wrapper->setPanTool(tool == ToolMode::pan);
    // A dragged rectangle is read whenever recognition is on: the built-in engine needs no
    // key, so the hint says so whether a service key is kept or not.
    m_hint->showFor(tool, m_session.isRecognitionEnabled(), m_session.isContinuousScan());
    // The hint's text, and so its size, may change with the tool, so the controls are placed
    // again.
    m_area->relayout();
}

void ViewerCanvasPane::showLayers()
{
    const ViewerState state = m_session.state();
    m_overlay->setShowLeaderLines(state.showLeaderLines);
    m_overlay->setVisible(state.showBalloonLayer);
    // Balloons are redrawn only when the result-colour switch flips; the other layer switches just
    // set overlay properties.
    if (state.showResultColours != m_resultColours) {
        m_resultColours = state.showResultColours;
        showBalloons();
    }
}

bool ViewerCanvasPane::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    // Only presses, releases and moves over the overlay are examined, and only while the page
    // shows the missing-file error.
    if (watched == m_overlay
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseMove)) {
        auto *canvas = qobject_cast<DrawingCanvas *>(m_page);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is mapped into canvas coordinates and tested against the button's
        // rectangle. A hit is sent to the canvas as a new event with the same positions, button,
        // buttons and modifiers, then consumed so the overlay does not act on it.
        if (canvas && canvas->errorText() == DrawingCanvas::missingMarker()
            && DrawingCanvas::locateFileButtonRect().contains(
                canvas->widgetToCanvas(mouse->position()))) {
            QMouseEvent forwarded(type, mouse->position(), mouse->scenePosition(),
                mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
            QCoreApplication::sendEvent(canvas, &forwarded);
            m_overlay->setCursor(Qt::PointingHandCursor);
            return true;
        }
        // Every move off the button while the error shows resets the overlay's cursor, undoing the
        // pointing hand set above.
        if (canvas && type == QEvent::MouseMove
            && canvas->errorText() == DrawingCanvas::missingMarker())
            m_overlay->unsetCursor();
    }
    // All other events go through unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace markora
