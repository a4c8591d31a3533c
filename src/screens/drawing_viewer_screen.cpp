#include "screens/drawing_viewer_screen.h"

#include "common/error.h"
#include "common/logging.h"
#include "controllers/balloon_geometry.h"
#include "controllers/canvas_geometry.h"
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/navigator.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/drawings_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "providers/shortcuts_notifier.h"
#include "providers/table_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "screens/viewer_recognition.h"
#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/annotation_painter.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/canvas_interaction_wrapper.h"
#include "widgets/canvas/canvas_layer_stack.h"
#include "widgets/canvas/demo_drawing_canvas.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/canvas/pdf_page_renderer.h"
#include "widgets/export/drawing_capture.h"
#include "widgets/export/viewer_exporter.h"
#include "widgets/failure_guard.h"
#include "widgets/inspection/balloon_properties_panel.h"
#include "widgets/inspection/inspection_table.h"
#include "widgets/material_icon.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/layer_panel.h"
#include "widgets/viewer/page_navigator.h"
#include "widgets/viewer/panel_resize_handle.h"
#include "widgets/viewer/pdf_minimap.h"
#include "widgets/viewer/rendering_cover.h"
#include "widgets/viewer/tool_hint.h"
#include "widgets/viewer/canvas_keyboard_focus.h"
#include "widgets/viewer/viewer_actions.h"
#include "widgets/viewer/viewer_annotation_layer.h"
#include "widgets/viewer/viewer_bottom_panel.h"
#include "widgets/viewer/viewer_canvas_area.h"
#include "widgets/viewer/viewer_edit_commands.h"
#include "widgets/viewer/viewer_side_panels.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>

namespace markora {

namespace {

IconButton *appBarButton(const QString &icon, const QString &name)
{
    // Reached by Tab (after the canvas), never by a click, so a click leaves the viewer's keys
    // with the canvas.
    auto *button = new IconButton(icon, QString());
    button->setObjectName(name);
    return button;
}

} // namespace

DrawingViewerScreen::DrawingViewerScreen(AppContext context, Drawing drawing, QString projectId,
                                         QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    Q_ASSERT(m_context.providers);
    setObjectName(QStringLiteral("drawingViewerScreen"));
    setFocusPolicy(Qt::StrongFocus);
    Providers &providers = *m_context.providers;
    BalloonsNotifier &balloons = providers.balloonsProvider(drawing.id);
    m_session = new ViewerSession(providers.viewerProvider(), balloons, std::move(drawing),
                                  std::move(projectId), this);
    m_actions = new ViewerActions(providers.shortcutsProvider(), this, this);
    m_commands = new ViewerEditCommands(*m_actions, *m_session, m_context, this);
    m_transform = new TransformationController(this);
    m_controller = new CanvasInteractionController(*m_transform, this);
    m_relinkPicker = [this](const Drawing &drawing) {
        const QString filter = drawing.type == DrawingType::pdf
                                   ? QStringLiteral("PDF drawing (*.pdf)")
                                   : QStringLiteral("Image drawing (*.png *.jpg *.jpeg)");
        return QFileDialog::getOpenFileName(this, QStringLiteral("Locate File"),
                                            QFileInfo(drawing.filePath).absolutePath(), filter);
    };
    addViewCommands();
    addExportCommands();
    wireRecognition();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(m_titleBar);
    buildBody();
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_toolbar);
    body->addWidget(m_canvasArea, 1);
    body->addWidget(m_rightPanel);
    layout->addLayout(body, 1);
    layout->addWidget(m_bottomHandle);
    layout->addWidget(m_bottomPanel);

    wireOverlay();
    new CanvasKeyboardFocus(*this, *m_session, *m_overlay, *m_controller, this);
    // The screen holds the keyboard for the canvas: a screen reader announces it by the drawing.
    setAccessibleName(QStringLiteral("Drawing ") + m_session->drawing().name);
    setAccessibleDescription(QStringLiteral("Tab and Shift+Tab move between the balloons"));
    connectSession();
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &DrawingViewerScreen::applyTheme);
    applyTheme();
    showBalloons();
    showSelection();
    showPage();
    showTool();
    showModes();
    showPanels();
}

DrawingViewerScreen::~DrawingViewerScreen()
{
    // The canvas wrapper watches the whole application for pointer moves; it goes first so
    // it never sees an event while the rest of the screen is half torn down.
    delete m_wrapper;
}

AnnotationOverlay *DrawingViewerScreen::annotationOverlay() const
{
    return m_annotationLayer->overlay();
}

const Drawing &DrawingViewerScreen::drawing() const
{
    return m_session->drawing();
}

QString DrawingViewerScreen::projectId() const
{
    return m_session->projectId();
}

void DrawingViewerScreen::wireRecognition()
{
    ViewerSession &session = *m_session;
    ViewerRecognition::Host host;
    host.drawing = [&session] { return session.drawing(); };
    host.balloons = [&session]() -> BalloonsNotifier & { return session.balloons(); };
    host.currentPage = [&session] { return session.currentPage(); };
    host.placementColor = [&session] { return session.state().selectedColor; };
    host.quarterTurns = [&session] { return session.quarterTurns(); };
    host.continuousScan = [&session] { return session.isContinuousScan(); };
    host.setTool = [&session](ToolMode tool) { session.setTool(tool); };
    host.selectBalloon = [&session](const Balloon &balloon) { session.selectBalloon(balloon); };
    m_recognition = new ViewerRecognition(this, std::move(host));

    m_regionScan = [this](QRectF rect) { m_recognition->runAiRegionScan(rect); };
    // The overlay has just placed the rectangle balloon, which the session selected.
    m_regionBalloon = [this](QRectF rect) {
        const std::optional<Balloon> placed = m_session->selectedBalloon();
        m_recognition->onAiRectSelected(rect, placed ? std::optional(placed->id) : std::nullopt);
    };
    m_actions->setHandler(ViewerCommand::fullPageScan, [this] {
        if (!m_session->hasDrawingFile()) {
            AppToast::info(this, QStringLiteral("Load Drawing First"),
                           QStringLiteral("Please load a valid drawing file"));
            return;
        }
        m_session->setTool(ToolMode::select);
        m_recognition->runFullPageScanWithStartNumber();
    });
    m_actions->setHandler(ViewerCommand::apiKeys, [this] {
        auto *dialog = new ApiKeyDialog(this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The key decides the tool hint; reread it whichever way the dialog closed.
        connect(dialog, &QDialog::finished, this, [self = QPointer<DrawingViewerScreen>(this)] {
            [](QPointer<DrawingViewerScreen> screen) -> QCoro::Task<> {
                QCoro::Task<KeyStorageService::Keys> loading = KeyStorageService::instance().loadKeys();
                const KeyStorageService::Keys keys = co_await std::move(loading);
                AiBalloonService::instance().setApiKey(keys.paddle);
                if (screen)
                    screen->showTool();
            }(self);
        });
        dialog->open();
    });
}

void DrawingViewerScreen::setRegionScanHandler(RegionHandler handler)
{
    m_regionScan = std::move(handler);
}

void DrawingViewerScreen::setRegionBalloonHandler(RegionHandler handler)
{
    m_regionBalloon = std::move(handler);
    wireOverlay();
}

// ---- Commands ----------------------------------------------------------------------------

void DrawingViewerScreen::addExportCommands()
{
    ViewerExporter::Hooks hooks;
    hooks.balloons = [this] { return m_session->balloonList(); };
    hooks.project = [this] { return m_context.providers->selectedProjectProvider().state(); };
    hooks.capture = [this] { return captureDrawing(); };
    hooks.locate = [this](const QString &id) {
        for (const Balloon &balloon : m_session->balloonList()) {
            if (balloon.id == id) {
                m_session->setPage(balloon.pageIndex);
                zoomOntoBalloon(balloon);
                return;
            }
        }
    };
    m_exporter = new ViewerExporter(this, m_session->drawing(), std::move(hooks));
    for (const QString &id : {ViewerCommand::exportPdf, ViewerCommand::exportExcel,
             ViewerCommand::exportAs9102, ViewerCommand::exportCsv, ViewerCommand::exportNcr,
             ViewerCommand::print}) {
        m_actions->setHandler(id, [this, id] { m_exporter->run(id); });
    }
}

QCoro::Task<std::optional<QByteArray>> DrawingViewerScreen::captureDrawing()
{
    QPointer<DrawingViewerScreen> self(this);
    const ViewerState state = m_session->state();
    const Drawing drawing = m_session->drawing();
    DrawingCapture::Inputs inputs;
    inputs.quarterTurns = m_session->quarterTurns();
    inputs.showBalloons = state.showBalloonLayer;
    inputs.showLeaderLines = state.showLeaderLines;
    inputs.balloons = BalloonGeometry::visibleBalloons(m_session->balloonList(), state.currentPage);
    if (state.showAnnotationLayer) {
        const QList<DrawingAnnotation> annotations =
            m_context.providers->annotationsProvider(drawing.id).state();
        const int page = state.currentPage;
        inputs.annotations = [annotations, page](QPainter &painter) {
            AnnotationPainter::paintPage(painter, annotations, page, CanvasGeometry::rect());
        };
    }
    if (auto *canvas = qobject_cast<DrawingCanvas *>(m_page)) {
        if (!canvas->errorText().isEmpty()) {
            qCDebug(lcRender) << "capture: the page is not available:" << canvas->errorText();
            co_return std::nullopt;
        }
        QImage page = canvas->pageImage();
        // The picture is 2400 pixels across the canvas; a PDF page shown coarser than that is
        // rendered again, sharp enough for paper.
        const auto wanted = [](const QImage &image) {
            const QRectF fit = CanvasGeometry::fitRect(QSizeF(image.size()));
            return fit.width() * DrawingCapture::pixelRatio / std::max(1, image.width());
        };
        if (drawing.type == DrawingType::pdf && (page.isNull() || wanted(page) > 1.05)) {
            const QString path = drawing.filePath;
            const int index = state.currentPage;
            const QImage shown = page;
            // Awaited by name: the compiler destroys temporaries of a co_await expression twice.
            const QFuture<QImage> render = QtConcurrent::run([path, index, shown, wanted] {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return shown;
                const QByteArray bytes = file.readAll();
                try {
                    QImage image = shown.isNull()
                                       ? PdfPageRenderer::render(bytes, index, DrawingCanvas::renderDpi)
                                       : shown;
                    if (!image.isNull() && wanted(image) > 1.05) {
                        const QImage sharp = PdfPageRenderer::render(
                            bytes, index, DrawingCanvas::renderDpi * wanted(image));
                        if (!sharp.isNull())
                            image = sharp;
                    }
                    return image;
                } catch (const std::exception &e) {
                    qCDebug(lcRender) << "capture: page render failed:" << e.what();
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
    const QFuture<QByteArray> encode = QtConcurrent::run(
        [inputs] { return DrawingCapture::encodePng(DrawingCapture::render(inputs)); });
    const QByteArray png = co_await encode;
    if (png.isEmpty()) {
        qCDebug(lcRender) << "capture: encoding failed";
        co_return std::nullopt;
    }
    co_return png;
}

void DrawingViewerScreen::addViewCommands()
{
    ViewerActions &a = *m_actions;
    a.add(ViewerCommand::turnCcw, QStringLiteral("Rotate canvas 90° CCW"),
          QStringLiteral("rotate_90_degrees_ccw"), [this] { turnView(-1); });
    a.add(ViewerCommand::turnCw, QStringLiteral("Rotate canvas 90° CW"),
          QStringLiteral("rotate_90_degrees_cw"), [this] { turnView(1); });
    a.add(ViewerCommand::toggleMinimap, QStringLiteral("Show Navigator Minimap (Top-Right)"),
          QStringLiteral("map"), [this] { setMinimapShown(!m_minimapShown); });
    a.add(ViewerCommand::zoomOut, QStringLiteral("Zoom out"), QStringLiteral("zoom_out"),
          [this] { m_controller->zoomOut(); });
    a.add(ViewerCommand::zoomIn, QStringLiteral("Zoom in"), QStringLiteral("zoom_in"),
          [this] { m_controller->zoomIn(); });
    a.add(ViewerCommand::fit, QStringLiteral("Fit to screen (Center)"),
          QStringLiteral("fit_screen"), [this] { fitToScreen(); });
    a.add(ViewerCommand::togglePanel, QStringLiteral("Toggle panel"),
          QStringLiteral("chevron_right"), [this] { setRightPanelShown(!m_rightPanelShown); });
    a.add(ViewerCommand::toggleRecognition, QStringLiteral("AI ON — tap to disable"),
          QStringLiteral("auto_awesome"), [this] { toggleRecognition(); });
}

void DrawingViewerScreen::toggleRecognition()
{
    const bool enabled = !m_session->isRecognitionEnabled();
    m_session->setRecognitionEnabled(enabled);
    if (enabled) {
        AppToast::golden(this, QStringLiteral("AI Inspection Enabled"),
                         QStringLiteral("Region balloons will auto-read blueprint GD&T dimensions"));
    } else {
        AppToast::info(this, QStringLiteral("AI Inspection Disabled"),
                       QStringLiteral("Manual ballooning mode — no AI or API prompts"));
    }
}

// ---- Layout ------------------------------------------------------------------------------

void DrawingViewerScreen::buildAppBar()
{
    m_titleBar = new TitleBar(QStringLiteral("engineering"), drawing().name);
    m_titleBar->setObjectName(QStringLiteral("viewerAppBar"));
    m_titleBar->setBackVisible(true);
    connect(m_titleBar, &TitleBar::backRequested, this, [this] {
        if (m_context.navigator)
            m_context.navigator->pop();
    });

    m_countChip = new QLabel;
    m_countChip->setObjectName(QStringLiteral("balloonCountChip"));
    m_countChip->setTextFormat(Qt::PlainText);
    m_countChip->setFont(AppFonts::inter(11.5, QFont::DemiBold));
    m_countChip->setFixedHeight(24);
    m_countChip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_titleBar->addTitleWidget(m_countChip);

    m_scanChip = new QPushButton;
    m_scanChip->setObjectName(QStringLiteral("continuousScanChip"));
    m_scanChip->setToolTip(QStringLiteral("Continuous Scan active — tap to exit (or press ESC)"));
    m_scanChip->setFocusPolicy(Qt::NoFocus);
    m_scanChip->setCursor(Qt::PointingHandCursor);
    m_scanChip->setFixedHeight(26);
    auto *chipRow = new QHBoxLayout(m_scanChip);
    chipRow->setContentsMargins(10, 0, 8, 0);
    chipRow->setSpacing(5);
    const auto chipIcon = [chipRow](const QString &icon) {
        auto *label = new QLabel;
        label->setPixmap(MaterialIcon::pixmap(icon, 14, Qt::white, 2.0));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setStyleSheet(QStringLiteral("background: transparent;"));
        chipRow->addWidget(label);
    };
    chipIcon(QStringLiteral("lock"));
    auto *chipText = new QLabel(QStringLiteral("CONTINUOUS SCAN"));
    chipText->setFont(AppFonts::inter(11, QFont::Bold, 0.4));
    chipText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    chipText->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipRow->addWidget(chipText);
    chipIcon(QStringLiteral("close"));
    m_scanChip->setFixedWidth(chipRow->sizeHint().width());
    m_scanChip->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none;"
                                             " border-radius: 13px; }"
                                             "QPushButton:hover { background: %2; }")
                                  .arg(cssColor(QColor::fromRgba(continuousScanColor)),
                                       cssColor(QColor::fromRgba(continuousScanColor).lighter(115))));
    m_scanChip->setVisible(false);
    connect(m_scanChip, &QPushButton::clicked, this, [this] {
        m_session->setContinuousScan(false);
        m_session->setTool(ToolMode::select);
    });
    m_titleBar->addTitleWidget(m_scanChip);

    const auto button = [this](const QString &command, const QString &icon, const QString &name) {
        IconButton *b = appBarButton(icon, name);
        m_actions->bindButton(b, command);
        m_titleBar->addAction(b);
        return b;
    };
    button(ViewerCommand::turnCcw, QStringLiteral("rotate_90_degrees_ccw"),
           QStringLiteral("rotateCcwButton"));
    button(ViewerCommand::turnCw, QStringLiteral("rotate_90_degrees_cw"),
           QStringLiteral("rotateCwButton"));
    m_minimapButton = button(ViewerCommand::toggleMinimap, QStringLiteral("map"),
                             QStringLiteral("minimapButton"));
    button(ViewerCommand::zoomOut, QStringLiteral("zoom_out"), QStringLiteral("zoomOutButton"));
    button(ViewerCommand::zoomIn, QStringLiteral("zoom_in"), QStringLiteral("zoomInButton"));
    button(ViewerCommand::fit, QStringLiteral("fit_screen"), QStringLiteral("fitButton"));
    button(ViewerCommand::revisionHistory, QStringLiteral("history"),
           QStringLiteral("revisionHistoryButton"));
    m_panelButton = button(ViewerCommand::togglePanel, QStringLiteral("chevron_right"),
                           QStringLiteral("togglePanelButton"));
    m_recognitionButton = button(ViewerCommand::toggleRecognition, QStringLiteral("auto_awesome"),
                                 QStringLiteral("recognitionButton"));
    m_menuButton = appBarButton(QStringLiteral("more_vert"), QStringLiteral("menuButton"));
    m_menuButton->setToolTip(QStringLiteral("More actions"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("viewerMenu"));
    connect(m_menuButton, &IconButton::clicked, this, [this] {
        m_menu->popup(m_menuButton->mapToGlobal(
            QPoint(m_menuButton->width() - m_menu->sizeHint().width(), m_menuButton->height())));
    });
    m_titleBar->addAction(m_menuButton);
    buildMenu();
}

void DrawingViewerScreen::buildMenu()
{
    // Built once from the registry; the recognition entries and their dividers only hide
    // while recognition is off, and the theme only recolours the icons.
    const QStringList entries{
        ViewerCommand::exportPdf,   ViewerCommand::exportExcel, ViewerCommand::exportAs9102,
        ViewerCommand::exportCsv,   ViewerCommand::exportNcr,   QString(),
        ViewerCommand::print,       QString(),                  ViewerCommand::autoBalloon,
        QString(),                  ViewerCommand::renumber,    QString(),
        ViewerCommand::apiKeys,     QString(),                  ViewerCommand::revisionHistory,
        QString(),                  ViewerCommand::shortcuts,   QString(),
        ViewerCommand::themeStudio,
    };
    QAction *divider = nullptr;
    for (const QString &id : entries) {
        if (id.isEmpty()) {
            divider = m_menu->addSeparator();
            continue;
        }
        QAction *action = m_actions->action(id);
        m_menu->addAction(action);
        if (divider && (id == ViewerCommand::autoBalloon || id == ViewerCommand::apiKeys)) {
            connect(action, &QAction::visibleChanged, divider,
                    [divider, action] { divider->setVisible(action->isVisible()); });
            divider->setVisible(action->isVisible());
        }
        divider = nullptr;
    }
}

void DrawingViewerScreen::buildBody()
{
    m_toolbar = new DrawingToolbar;
    m_toolbar->setObjectName(QStringLiteral("drawingToolbar"));
    connect(m_toolbar, &DrawingToolbar::toolChosen, m_session, &ViewerSession::setTool);
    connect(m_toolbar, &DrawingToolbar::colorChosen, this,
            [this](QRgb color) { m_session->viewer().setColor(color); });
    connect(m_toolbar, &DrawingToolbar::undoRequested, this,
            [this] { m_actions->trigger(ViewerCommand::undo); });
    connect(m_toolbar, &DrawingToolbar::redoRequested, this,
            [this] { m_actions->trigger(ViewerCommand::redo); });
    connect(m_toolbar, &DrawingToolbar::recognitionChosen, this, [this](RecognitionChoice choice) {
        m_actions->trigger(choice == RecognitionChoice::scanRegion ? ViewerCommand::scanRegion
                                                                   : ViewerCommand::fullPageScan);
    });
    QAction *undo = m_actions->action(ViewerCommand::undo);
    QAction *redo = m_actions->action(ViewerCommand::redo);
    connect(undo, &QAction::changed, m_toolbar,
            [this, undo] { m_toolbar->setUndoAvailable(undo->isEnabled()); });
    connect(redo, &QAction::changed, m_toolbar,
            [this, redo] { m_toolbar->setRedoAvailable(redo->isEnabled()); });
    m_toolbar->setUndoAvailable(undo->isEnabled());
    m_toolbar->setRedoAvailable(redo->isEnabled());

    buildCanvasArea();

    m_layerPanel = new LayerPanel(m_session->viewer());
    m_layerPanel->setObjectName(QStringLiteral("layerPanel"));
    connect(m_layerPanel, &LayerPanel::layerToggled, this,
            [this](LayerType layer) { m_session->viewer().toggleLayer(layer); });
    connect(m_layerPanel, &LayerPanel::leaderLinesToggled, this,
            [this] { m_session->viewer().toggleLeaderLines(); });
    connect(m_layerPanel, &LayerPanel::minimapToggled, this,
            [this] { m_actions->trigger(ViewerCommand::toggleMinimap); });
    m_rightPanel = new ViewerRightPanel(m_layerPanel);
    auto *sidePanels = new ViewerSidePanels(*m_session, this, this);
    m_rightPanel->setShapePanel(sidePanels->shapePanel());
    m_rightPanel->setPositionPanel(sidePanels->positionPanel());
    connect(m_rightPanel, &ViewerRightPanel::tileTapped, this,
            &DrawingViewerScreen::toggleSidePanel);
    connect(m_rightPanel, &ViewerRightPanel::sideWidthDragged, this, [this](double delta) {
        m_sideWidth = std::clamp(int(std::lround(m_sideWidth - delta)), minSidePanelWidth,
                                 maxSidePanelWidth);
        m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
    });
    connect(m_rightPanel, &ViewerRightPanel::sideWidthDragFinished, this,
            [this] { fitToScreen(); });
    connect(m_rightPanel, &ViewerRightPanel::sideHandleDoubleClicked, this, [this] {
        m_sideWidth = m_sideWidth > 280 ? defaultSidePanelWidth : 360;
        m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
        fitToScreen();
    });
    connect(m_rightPanel, &ViewerRightPanel::sidePanelSettled, this, [this] { fitToScreen(); });

    m_bottomHandle = new PanelResizeHandle(Qt::Vertical);
    m_bottomHandle->setObjectName(QStringLiteral("bottomPanelHandle"));
    m_bottomPanel = new ViewerBottomPanel;
    m_bottomPanel->setFixedHeight(m_bottomHeight);
    connect(m_bottomHandle, &PanelResizeHandle::dragged, this, [this](double delta) {
        // The handle sits above the panel: pulling it up makes the panel taller.
        m_bottomHeight = std::clamp(int(std::lround(m_bottomHeight - delta)),
                                    minBottomPanelHeight, maxBottomPanelHeight);
        m_bottomPanel->setFixedHeight(m_bottomHeight);
    });
    connect(m_bottomHandle, &PanelResizeHandle::dragFinished, this, [this] { fitToScreen(); });
    connect(m_bottomPanel, &ViewerBottomPanel::closeRequested, this,
            [this] { setBottomPanelShown(false); });

    buildInspection();
}

void DrawingViewerScreen::buildInspection()
{
    // The table edits the drawing's balloon list itself; its deletions go through the session,
    // so a deleted balloon is no longer selected, and a row tap locates the balloon.
    auto *table = new InspectionTable(m_session->balloons(), m_context.providers->tableProvider());
    table->setDeleter([this](const QStringList &ids) { m_commands->deleteWithToast(ids); });
    connect(table, &InspectionTable::locateRequested, this, &DrawingViewerScreen::zoomOntoBalloon);
    m_bottomPanel->setInspectionTable(table);

    // The properties panel shows the selected balloon as the list holds it now.
    auto *properties = new BalloonPropertiesPanel;
    properties->setCallbacks({
        .onDelete = [this] {
            if (const std::optional<Balloon> selected = m_session->selectedBalloon())
                m_commands->deleteWithToast({selected->id});
        },
        .onInspection = [this](const InspectionData &record) {
            m_session->balloons().updateInspection(record);
        },
    });
    connect(m_session, &ViewerSession::selectionChanged, properties,
            [this, properties] { properties->setBalloon(m_session->selectedBalloon()); });
    properties->setBalloon(m_session->selectedBalloon());
    m_rightPanel->setPropertiesPanel(properties);
}

void DrawingViewerScreen::buildCanvasArea()
{
    m_canvasArea = new ViewerCanvasArea;
    if (!m_session->hasDrawingFile()) {
        m_page = new DemoDrawingCanvas;
    } else {
        m_page = new DrawingCanvas(
            drawing(), m_session->currentPage(),
            // Deferred: relinking replaces this screen, which must not happen inside the
            // canvas's own click handler.
            [this] { QTimer::singleShot(0, this, &DrawingViewerScreen::relinkFile); },
            [this](bool loading) { setLoading(loading); });
    }
    m_page->setObjectName(QStringLiteral("pageCanvas"));
    m_page->setTransformationController(m_transform);
    m_overlay = new BalloonOverlay;
    m_overlay->setObjectName(QStringLiteral("balloonOverlay"));
    m_overlay->setTransformationController(m_transform);
    // The overlay lies over the page; the page's own "Locate File" button must still get its
    // clicks.
    m_overlay->installEventFilter(this);
    m_layers = new CanvasLayerStack;
    m_layers->addLayer(m_page);
    m_layers->addLayer(m_overlay);
    m_annotationLayer = new ViewerAnnotationLayer(
        *m_session, m_context.providers->annotationsProvider(drawing().id), *m_layers, m_transform,
        this, this);
    m_wrapper = new CanvasInteractionWrapper(*m_controller, false, m_layers);
    m_wrapper->setObjectName(QStringLiteral("canvasWrapper"));
    m_canvasArea->setView(m_wrapper);

    m_hint = new ToolHint;
    connect(m_hint, &ToolHint::lockToggled, this,
            [this] { m_session->setContinuousScan(!m_session->isContinuousScan()); });
    m_canvasArea->setHint(m_hint);

    m_navigator = new PageNavigator;
    m_navigator->setObjectName(QStringLiteral("pageNavigator"));
    connect(m_navigator, &PageNavigator::pageChosen, m_session, &ViewerSession::setPage);
    m_canvasArea->setNavigator(m_navigator);

    m_bulkBar = new BulkActionBar;
    m_bulkBar->setObjectName(QStringLiteral("bulkActionBar"));
    m_bulkBar->setVisible(false);
    BalloonsNotifier &list = m_session->balloons();
    const auto bulk = [this](auto change) {
        return [this, change](auto value) {
            guarded(this, operationFailedTitle(), [&] { change(m_session->multiSelection(), value); });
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
    connect(m_bulkBar, &BulkActionBar::deleteRequested, this,
            [this] { m_commands->deleteWithToast(m_session->multiSelection()); });
    connect(m_bulkBar, &BulkActionBar::clearRequested, this,
            [this] { m_session->setMultiSelection({}); });
    m_canvasArea->setBulkBar(m_bulkBar);

    m_minimap = new PdfMinimap;
    m_minimap->setObjectName(QStringLiteral("minimap"));
    m_minimap->setVisible(false);
    m_minimap->setTransformationController(m_transform);
    m_minimap->setDrawing(drawing());
    connect(m_minimap, &PdfMinimap::closeRequested, this, [this] { setMinimapShown(false); });
    m_canvasArea->setMinimap(m_minimap);

    m_showTableButton = new IconButton(QStringLiteral("table_chart"),
                                       QStringLiteral("Show inspection table"));
    m_showTableButton->setObjectName(QStringLiteral("showTableButton"));
    m_showTableButton->setFocusPolicy(Qt::NoFocus);
    m_showTableButton->setVisible(false);
    connect(m_showTableButton, &IconButton::clicked, this, [this] { setBottomPanelShown(true); });
    m_canvasArea->setShowTableButton(m_showTableButton);

    m_cover = new RenderingCover;
    m_cover->setVisible(false);
    m_canvasArea->setCover(m_cover);
}

void DrawingViewerScreen::wireOverlay()
{
    ViewerSession &session = *m_session;
    BalloonOverlay::Callbacks callbacks;
    callbacks.onTap = [this, &session](QPointF point, std::optional<QSizeF> rectSize) {
        if (session.tool() == ToolMode::addBalloon)
            guarded(this, operationFailedTitle(), [&] { session.placeBalloon(point, rectSize); });
        else if (session.tool() == ToolMode::select)
            session.clearSelection();
    };
    callbacks.onSelect = [&session](const Balloon &balloon) {
        session.selectBalloonAndFocus(balloon);
    };
    callbacks.onToggleSelect = [&session](const Balloon &balloon) {
        session.toggleInMultiSelection(balloon.id);
    };
    callbacks.onMove = [this, &session](const QString &id, QPointF point) {
        guarded(this, operationFailedTitle(),
                [&] { session.balloons().moveBalloon(id, point.x(), point.y()); });
    };
    callbacks.onMoveNormalized = [this, &session](const QString &id, QPointF point) {
        guarded(this, operationFailedTitle(),
                [&] { session.balloons().moveBalloonNormalized(id, point.x(), point.y()); });
    };
    callbacks.onMarqueeSelect = [this, &session](const QStringList &ids) {
        session.setMultiSelection(ids);
        if (!ids.isEmpty()) {
            AppToast::golden(this,
                             ViewerEditCommands::countedBalloons(ids.size(),
                                                                 QStringLiteral(" Selected")),
                             QStringLiteral("Use action bar to edit properties or Del to delete"));
        }
    };
    if (session.isRecognitionEnabled()) {
        callbacks.onScanRect = [this, &session](QRectF rect) {
            // Continuous scan keeps the scan tool for the next region.
            if (!session.isContinuousScan())
                session.setTool(ToolMode::select);
            if (m_regionScan)
                guarded(this, operationFailedTitle(), [&] { m_regionScan(rect); });
        };
        if (m_regionBalloon) {
            callbacks.onAiRect = [this](QRectF rect) {
                guarded(this, operationFailedTitle(), [&] { m_regionBalloon(rect); });
            };
        }
    }
    callbacks.onDoubleTap = [this, &session] {
        session.clearSelection();
        if (session.tool() == ToolMode::pan) {
            session.setTool(ToolMode::select);
            AppToast::info(this, QStringLiteral("Select Mode"),
                           QStringLiteral("Double-tap canvas anytime to pan freely."));
        } else {
            session.setTool(ToolMode::pan);
            AppToast::golden(this, QStringLiteral("Canvas Control (Pan Mode)"),
                             QStringLiteral("Drag canvas freely with current zoom. Double-tap to exit."));
        }
    };
    callbacks.onDragEnd = [&session] { session.balloons().flushPendingSave(); };
    m_overlay->setCallbacks(std::move(callbacks));
}

// ---- Redraws -----------------------------------------------------------------------------

void DrawingViewerScreen::connectSession()
{
    ViewerSession *s = m_session;
    connect(s, &ViewerSession::balloonsChanged, this, &DrawingViewerScreen::showBalloons);
    connect(s, &ViewerSession::selectionChanged, this, &DrawingViewerScreen::showSelection);
    connect(s, &ViewerSession::pageChanged, this, &DrawingViewerScreen::showPage);
    connect(s, &ViewerSession::toolChanged, this, &DrawingViewerScreen::showTool);
    connect(s, &ViewerSession::modesChanged, this, &DrawingViewerScreen::showModes);
    connect(s, &ViewerSession::placementChanged, this,
            [this] { m_toolbar->setPlacementColor(m_session->state().selectedColor); });
    connect(s, &ViewerSession::layersChanged, this, [this] {
        const ViewerState state = m_session->state();
        m_overlay->setShowLeaderLines(state.showLeaderLines);
        m_overlay->setVisible(state.showBalloonLayer);
        m_layerPanel->setLayerShown(LayerType::balloon, state.showBalloonLayer);
        m_layerPanel->setLayerShown(LayerType::annotation, state.showAnnotationLayer);
        m_layerPanel->setLayerShown(LayerType::dimension, state.showDimensionLayer);
        m_layerPanel->setLeaderLinesShown(state.showLeaderLines);
    });
    connect(s, &ViewerSession::turnsChanged, this, [this](int turns) {
        m_transform->setQuarterTurns(turns);
        fitToScreen();
    });
    Q_EMIT s->placementChanged();
    Q_EMIT s->layersChanged();
}

void DrawingViewerScreen::showBalloons()
{
    const QList<Balloon> list = m_session->balloonList();
    m_countChip->setText(QString::number(list.size()) + QStringLiteral(" balloons"));
    m_overlay->setBalloons(list);
    m_minimap->setBalloons(list);
    m_bottomPanel->setBalloons(list);
}

void DrawingViewerScreen::showSelection()
{
    const std::optional<Balloon> selected = m_session->selectedBalloon();
    const QStringList ids = m_session->multiSelection();
    m_overlay->setSelectedBalloon(selected);
    m_overlay->setSelectedIds(ids);
    m_bulkBar->setSelectedCount(int(ids.size()));
    if (m_bulkBar->isHidden() != ids.isEmpty()) {
        m_bulkBar->setVisible(!ids.isEmpty());
        m_canvasArea->relayout();
        refitIfFitted();
    }
    m_rightPanel->setBalloonSelected(selected.has_value());
}

void DrawingViewerScreen::showPage()
{
    const int page = m_session->currentPage();
    const int pageCount = m_session->pageCount();
    if (auto *canvas = qobject_cast<DrawingCanvas *>(m_page))
        canvas->setPage(page);
    m_overlay->setCurrentPage(page);
    m_navigator->setVisible(pageCount > 1);
    m_navigator->setPage(std::clamp(page, 0, pageCount - 1), pageCount);
    m_minimap->setCurrentPage(page);
    m_canvasArea->relayout();
}

void DrawingViewerScreen::showTool()
{
    const ToolMode tool = m_session->tool();
    m_toolbar->setActiveTool(tool);
    m_overlay->setTool(tool);
    m_wrapper->setPanTool(tool == ToolMode::pan);
    m_hint->showFor(tool, m_session->isRecognitionEnabled() && AiBalloonService::instance().hasApiKey(),
                    m_session->isContinuousScan());
    m_canvasArea->relayout();
}

void DrawingViewerScreen::showModes()
{
    const bool recognition = m_session->isRecognitionEnabled();
    m_toolbar->setRecognitionEnabled(recognition);
    m_scanChip->setVisible(m_session->isContinuousScan());
    QAction *toggle = m_actions->action(ViewerCommand::toggleRecognition);
    toggle->setToolTip(recognition ? QStringLiteral("AI ON — tap to disable")
                                   : QStringLiteral("AI OFF — tap to enable"));
    m_recognitionButton->setIconColor(recognition ? QColor::fromRgba(recognitionOnColor)
                                                  : QColor::fromRgba(0xFF9E9E9E));
    // The scan callbacks exist only while recognition is on.
    wireOverlay();
    showTool();
}

void DrawingViewerScreen::showPanels()
{
    m_actions->action(ViewerCommand::toggleMinimap)
        ->setToolTip(m_minimapShown ? QStringLiteral("Hide Navigator Minimap")
                                    : QStringLiteral("Show Navigator Minimap (Top-Right)"));
    m_minimapButton->setIconColor(m_minimapShown ? QColor::fromRgba(minimapOnColor)
                                                 : QColor::fromRgba(0xFF9E9E9E));
    m_panelButton->setIcon(m_rightPanelShown ? QStringLiteral("chevron_right")
                                             : QStringLiteral("chevron_left"));
    m_minimap->setViewportSize(QSizeF(m_canvasArea->size()));
    m_minimap->setVisible(m_minimapShown && !m_capturing);
    m_layerPanel->setMinimapShown(m_minimapShown);
    m_showTableButton->setVisible(!m_bottomPanelShown);
    m_rightPanel->setVisible(m_rightPanelShown);
    m_bottomHandle->setVisible(m_bottomPanelShown);
    m_bottomPanel->setVisible(m_bottomPanelShown);
    m_canvasArea->relayout();
}

void DrawingViewerScreen::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor tint = theme.titleBarText;
    tint.setAlphaF(0.14f);
    m_countChip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                              " border-radius: 11px; padding: 3px 10px; }")
                                   .arg(cssColor(tint), cssColor(theme.titleBarText)));
    m_actions->setIconColor(theme.text);
}

// ---- View --------------------------------------------------------------------------------

void DrawingViewerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    setFocus(Qt::OtherFocusReason);
    fitToScreen();
}

void DrawingViewerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_minimap->setViewportSize(QSizeF(m_canvasArea->size()));
    refitIfFitted();
}

bool DrawingViewerScreen::isViewFitted() const
{
    return m_fittedView && *m_fittedView == m_transform->value();
}

void DrawingViewerScreen::refitIfFitted()
{
    if (isViewFitted())
        fitToScreen(m_fittedWithBottomPanel);
}

void DrawingViewerScreen::fitToScreen(bool withBottomPanel)
{
    // After the current frame, when the window and the panels have their final sizes.
    QTimer::singleShot(0, this, [this, withBottomPanel] { fitNow(withBottomPanel); });
}

void DrawingViewerScreen::fitNow(bool withBottomPanel)
{
    const std::optional<double> side =
        m_rightPanelShown ? std::optional<double>(m_sideWidth) : std::nullopt;
    const double bottom = (withBottomPanel && m_bottomPanelShown ? m_bottomHeight : 0.0)
                          + m_canvasArea->floatingBottomBand();
    m_controller->fitToScreen(
        CanvasInteractionController::availableArea(QSizeF(size()), side, bottom));
    m_fittedView = m_transform->value();
    m_fittedWithBottomPanel = withBottomPanel;
    m_minimap->setViewportSize(QSizeF(m_canvasArea->size()));
}

void DrawingViewerScreen::zoomOntoBalloon(const Balloon &balloon)
{
    m_session->selectBalloon(balloon);
    const std::optional<double> side =
        m_rightPanelShown ? std::optional<double>(m_sideWidth) : std::nullopt;
    const double bottom = m_bottomPanelShown ? m_bottomHeight + PanelResizeHandle::thickness : 0.0;
    m_controller->zoomOnto(CanvasInteractionController::availableArea(QSizeF(size()), side, bottom),
                           QPointF(balloon.normalizedX, balloon.normalizedY));
}

void DrawingViewerScreen::turnView(int quarterTurnsDelta)
{
    m_session->turn(quarterTurnsDelta);
}

int DrawingViewerScreen::quarterTurns() const
{
    return m_session->quarterTurns();
}

void DrawingViewerScreen::setLoading(bool loading)
{
    // The canvas reports from inside its own load; the cover follows after the current frame,
    // and only on a real change, so a load that ends at once never flashes it.
    QTimer::singleShot(0, this, [this, loading] {
        if (m_rendering == loading)
            return;
        m_rendering = loading;
        m_cover->setVisible(loading);
        m_canvasArea->relayout();
    });
}

// ---- Panels ------------------------------------------------------------------------------

void DrawingViewerScreen::setMinimapShown(bool shown)
{
    if (m_minimapShown == shown)
        return;
    m_minimapShown = shown;
    showPanels();
}

void DrawingViewerScreen::setRightPanelShown(bool shown)
{
    if (m_rightPanelShown == shown)
        return;
    m_rightPanelShown = shown;
    showPanels();
    fitToScreen();
}

void DrawingViewerScreen::setBottomPanelShown(bool shown)
{
    if (m_bottomPanelShown == shown)
        return;
    m_bottomPanelShown = shown;
    showPanels();
    fitToScreen(shown);
}

void DrawingViewerScreen::toggleSidePanel(SidePanel panel)
{
    if (!m_session->selectedBalloon())
        return;
    m_sidePanel = m_sidePanel == panel ? SidePanel::none : panel;
    m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
}

// ---- Keys and the page's own button ------------------------------------------------------

void DrawingViewerScreen::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->type() == QEvent::KeyPress && m_actions->handleKey(event->key(), ctrl, shift))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void DrawingViewerScreen::relinkFile()
{
    const Drawing current = drawing();
    const QString path = m_relinkPicker ? m_relinkPicker(current) : QString();
    if (path.isEmpty())
        return;
    if (!guarded(this, operationFailedTitle(),
                 [&] { m_context.providers->dbProvider().updateDrawingPath(current.id, path); })) {
        return;
    }
    // The project's list still holds the old path: reload it, so the project screen and the
    // next opening of the drawing find the file where it is now.
    if (!projectId().isEmpty()) {
        try {
            m_context.providers->drawingsProvider(projectId()).load();
        } catch (const Error &) {
            // The path is stored; the list catches up at its next load.
        }
    }
    if (!isVisible() || !m_context.navigator)
        return;
    m_context.navigator->replace(
        new DrawingViewerScreen(m_context, current.copyWith({.filePath = path}), projectId()),
        Transition::none);
}

bool DrawingViewerScreen::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    if (watched == m_overlay
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseMove)) {
        auto *canvas = qobject_cast<DrawingCanvas *>(m_page);
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (canvas && canvas->errorText() == DrawingCanvas::missingMarker()
            && DrawingCanvas::locateFileButtonRect().contains(
                canvas->widgetToCanvas(mouse->position()))) {
            QMouseEvent forwarded(type, mouse->position(), mouse->scenePosition(),
                                  mouse->globalPosition(), mouse->button(), mouse->buttons(),
                                  mouse->modifiers());
            QCoreApplication::sendEvent(canvas, &forwarded);
            m_overlay->setCursor(Qt::PointingHandCursor);
            return true;
        }
        if (canvas && type == QEvent::MouseMove && canvas->errorText() == DrawingCanvas::missingMarker())
            m_overlay->unsetCursor();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace markora
