#include "screens/drawing_viewer_screen.h"

#include "common/error.h"
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/navigator.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/drawings_notifier.h"
#include "providers/keyboard_shortcuts.h"
#include "providers/providers.h"
#include "providers/shortcuts_notifier.h"
#include "providers/viewer_notifier.h"
#include "services/recognition/ai_balloon_service.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/canvas/annotation_overlay.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/canvas_interaction_wrapper.h"
#include "widgets/canvas/canvas_layer_stack.h"
#include "widgets/canvas/demo_drawing_canvas.h"
#include "widgets/canvas/drawing_canvas.h"
#include "widgets/material_icon.h"
#include "widgets/revisions/revision_history_dialog.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/balloon_shape_style.h"
#include "widgets/viewer/bulk_action_bar.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/keyboard_shortcuts_dialog.h"
#include "widgets/viewer/layer_panel.h"
#include "widgets/viewer/page_navigator.h"
#include "widgets/viewer/panel_resize_handle.h"
#include "widgets/viewer/pdf_minimap.h"
#include "widgets/viewer/position_panel.h"
#include "widgets/viewer/renumber_dialog.h"
#include "widgets/viewer/rendering_cover.h"
#include "widgets/viewer/shape_color_panel.h"
#include "widgets/viewer/tool_hint.h"
#include "widgets/viewer/viewer_bottom_panel.h"
#include "widgets/viewer/viewer_canvas_area.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace markora {

namespace {

// One entry of the overflow menu; an empty value is a divider.
struct MenuEntry
{
    QString text;
    QString value;
    QString icon;
};

BalloonShape nextShape(BalloonShape shape)
{
    switch (shape) {
    case BalloonShape::circle:
        return BalloonShape::square;
    case BalloonShape::square:
        return BalloonShape::triangle;
    case BalloonShape::triangle:
        return BalloonShape::hexagon;
    case BalloonShape::hexagon:
        break;
    }
    return BalloonShape::circle;
}

QString countedBalloons(qsizetype count, const QString &tail)
{
    return QString::number(count) + QStringLiteral(" Balloon") +
           (count == 1 ? QString() : QStringLiteral("s")) + tail;
}

IconButton *appBarButton(const QString &icon, const QString &tooltip, const QString &name)
{
    auto *button = new IconButton(icon, tooltip);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

DrawingViewerScreen::DrawingViewerScreen(AppContext context, Drawing drawing, QString projectId,
                                         QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_drawing(std::move(drawing))
    , m_projectId(std::move(projectId))
{
    Q_ASSERT(m_context.providers);
    setObjectName(QStringLiteral("drawingViewerScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_transform = new TransformationController(this);
    m_controller = new CanvasInteractionController(*m_transform, this);
    m_relinkPicker = [this](const Drawing &drawing) {
        const QString filter = drawing.type == DrawingType::pdf
                                   ? QStringLiteral("PDF drawing (*.pdf)")
                                   : QStringLiteral("Image drawing (*.png *.jpg *.jpeg)");
        return QFileDialog::getOpenFileName(this, QStringLiteral("Locate File"),
                                            QFileInfo(drawing.filePath).absolutePath(), filter);
    };

    // The viewer state outlives the screen: point it at this drawing's first page before any
    // part of the screen reads the page.
    viewer().loadDrawing(m_drawing);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(m_titleBar);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_toolbar = new DrawingToolbar;
    m_toolbar->setObjectName(QStringLiteral("drawingToolbar"));
    body->addWidget(m_toolbar);
    body->addWidget(buildCanvasArea(), 1);
    m_layerPanel = new LayerPanel(viewer());
    m_layerPanel->setObjectName(QStringLiteral("layerPanel"));
    m_rightPanel = new ViewerRightPanel(m_layerPanel);
    m_shapePanel = new ShapeColorPanel;
    m_positionPanel = new PositionPanel;
    m_rightPanel->setSidePanels(m_shapePanel, m_positionPanel);
    body->addWidget(m_rightPanel);
    layout->addLayout(body, 1);

    m_bottomHandle = new PanelResizeHandle(Qt::Vertical);
    m_bottomHandle->setObjectName(QStringLiteral("bottomPanelHandle"));
    layout->addWidget(m_bottomHandle);
    m_bottomPanel = new ViewerBottomPanel;
    m_bottomPanel->setFixedHeight(m_bottomHeight);
    layout->addWidget(m_bottomPanel);

    // Tool bar.
    connect(m_toolbar, &DrawingToolbar::toolChosen, this,
            [this](ToolMode tool) { viewer().setTool(tool); });
    connect(m_toolbar, &DrawingToolbar::colorChosen, this,
            [this](QRgb color) { viewer().setColor(color); });
    connect(m_toolbar, &DrawingToolbar::undoRequested, this, [this] {
        guarded([this] {
            if (balloons().canUndo())
                balloons().undo();
        });
    });
    connect(m_toolbar, &DrawingToolbar::redoRequested, this, [this] {
        guarded([this] {
            if (balloons().canRedo())
                balloons().redo();
        });
    });
    connect(m_toolbar, &DrawingToolbar::recognitionChosen, this,
            &DrawingViewerScreen::recognitionChosen);

    // Right panel.
    connect(m_layerPanel, &LayerPanel::layerToggled, this,
            [this](LayerType layer) { viewer().toggleLayer(layer); });
    connect(m_layerPanel, &LayerPanel::leaderLinesToggled, this,
            [this] { viewer().toggleLeaderLines(); });
    connect(m_layerPanel, &LayerPanel::minimapToggled, this,
            [this] { setMinimapShown(!m_minimapShown); });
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

    // Bottom panel.
    connect(m_bottomHandle, &PanelResizeHandle::dragged, this, [this](double delta) {
        // The handle sits above the panel: pulling it up makes the panel taller.
        m_bottomHeight = std::clamp(int(std::lround(m_bottomHeight - delta)),
                                    minBottomPanelHeight, maxBottomPanelHeight);
        m_bottomPanel->setFixedHeight(m_bottomHeight);
    });
    connect(m_bottomHandle, &PanelResizeHandle::dragFinished, this, [this] { fitToScreen(); });
    connect(m_bottomPanel, &ViewerBottomPanel::closeRequested, this,
            [this] { setBottomPanelShown(false); });

    // State holders: every replacement redraws what depends on it.
    connect(&viewer(), &ViewerNotifier::changed, this, &DrawingViewerScreen::refresh);
    connect(&balloons(), &BalloonsNotifier::changed, this, &DrawingViewerScreen::refresh);
    connect(&annotations(), &AnnotationsNotifier::changed, this, &DrawingViewerScreen::refresh);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &DrawingViewerScreen::applyTheme);

    wireOverlay();
    wireSidePanels();
    applyTheme();
    refresh();
}

DrawingViewerScreen::~DrawingViewerScreen()
{
    // The canvas wrapper watches the whole application for pointer moves; it goes first so
    // it never sees an event while the rest of the screen is half torn down.
    delete m_wrapper;
}

ViewerNotifier &DrawingViewerScreen::viewer() const
{
    return m_context.providers->viewerProvider();
}

BalloonsNotifier &DrawingViewerScreen::balloons() const
{
    return m_context.providers->balloonsProvider(m_drawing.id);
}

AnnotationsNotifier &DrawingViewerScreen::annotations() const
{
    return m_context.providers->annotationsProvider(m_drawing.id);
}

QList<Balloon> DrawingViewerScreen::balloonList() const
{
    return balloons().state();
}

template<typename Work>
void DrawingViewerScreen::guarded(Work work)
{
    try {
        work();
    } catch (const Error &e) {
        AppToast::error(this, QStringLiteral("Operation Failed"), e.message());
    } catch (const std::exception &e) {
        AppToast::error(this, QStringLiteral("Operation Failed"), QString::fromUtf8(e.what()));
    }
}

// ---- Layout ------------------------------------------------------------------------------

void DrawingViewerScreen::buildAppBar()
{
    m_titleBar = new TitleBar(QStringLiteral("engineering"), m_drawing.name);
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
        setContinuousScan(false);
        viewer().setTool(ToolMode::select);
    });
    m_titleBar->addTitleWidget(m_scanChip);

    auto *turnLeft = appBarButton(QStringLiteral("rotate_90_degrees_ccw"),
                                  QStringLiteral("Rotate canvas 90° CCW"),
                                  QStringLiteral("rotateCcwButton"));
    connect(turnLeft, &IconButton::clicked, this, [this] { turnView(-1); });
    auto *turnRight = appBarButton(QStringLiteral("rotate_90_degrees_cw"),
                                   QStringLiteral("Rotate canvas 90° CW"),
                                   QStringLiteral("rotateCwButton"));
    connect(turnRight, &IconButton::clicked, this, [this] { turnView(1); });
    m_minimapButton = appBarButton(QStringLiteral("map"), QString(), QStringLiteral("minimapButton"));
    connect(m_minimapButton, &IconButton::clicked, this,
            [this] { setMinimapShown(!m_minimapShown); });
    auto *zoomOut = appBarButton(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"),
                                 QStringLiteral("zoomOutButton"));
    connect(zoomOut, &IconButton::clicked, this, [this] { m_controller->zoomOut(); });
    auto *zoomIn = appBarButton(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"),
                                QStringLiteral("zoomInButton"));
    connect(zoomIn, &IconButton::clicked, this, [this] { m_controller->zoomIn(); });
    auto *fit = appBarButton(QStringLiteral("fit_screen"), QStringLiteral("Fit to screen (Center)"),
                             QStringLiteral("fitButton"));
    connect(fit, &IconButton::clicked, this, [this] { fitToScreen(); });
    auto *history = appBarButton(QStringLiteral("history"), QStringLiteral("Revision History"),
                                 QStringLiteral("revisionHistoryButton"));
    connect(history, &IconButton::clicked, this,
            [this] { dispatch(QStringLiteral("revision_history")); });
    m_panelButton = appBarButton(QStringLiteral("chevron_right"), QStringLiteral("Toggle panel"),
                                 QStringLiteral("togglePanelButton"));
    connect(m_panelButton, &IconButton::clicked, this,
            [this] { setRightPanelShown(!m_rightPanelShown); });
    m_recognitionButton = appBarButton(QStringLiteral("auto_awesome"), QString(),
                                       QStringLiteral("recognitionButton"));
    connect(m_recognitionButton, &IconButton::clicked, this,
            [this] { setRecognitionEnabled(!m_recognition); });
    m_menuButton = appBarButton(QStringLiteral("more_vert"), QString(), QStringLiteral("menuButton"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("viewerMenu"));
    connect(m_menuButton, &IconButton::clicked, this, [this] {
        m_menu->popup(m_menuButton->mapToGlobal(QPoint(m_menuButton->width() - m_menu->sizeHint().width(),
                                                       m_menuButton->height())));
    });
    buildMenu();

    for (QWidget *action : std::initializer_list<QWidget *>{
             turnLeft, turnRight, m_minimapButton, zoomOut, zoomIn, fit, history, m_panelButton,
             m_recognitionButton, m_menuButton}) {
        m_titleBar->addAction(action);
    }
}

void DrawingViewerScreen::buildMenu()
{
    QList<MenuEntry> entries{
        {QStringLiteral("Export PDF"), QStringLiteral("export_pdf"), QStringLiteral("picture_as_pdf")},
        {QStringLiteral("Export Excel (Standard)"), QStringLiteral("export_excel"),
         QStringLiteral("table_chart")},
        {QStringLiteral("Export AS9102 / PPAP Form 3"), QStringLiteral("export_as9102"),
         QStringLiteral("assignment")},
        {QStringLiteral("Export CSV"), QStringLiteral("export_csv"), QStringLiteral("description")},
        {QStringLiteral("Export NCR Report"), QStringLiteral("export_ncr"),
         QStringLiteral("report_problem")},
        {},
        {QStringLiteral("Print"), QStringLiteral("print"), QStringLiteral("print")},
    };
    if (m_recognition) {
        entries.append(MenuEntry{});
        entries.append(MenuEntry{QStringLiteral("AI Auto Balloon"), QStringLiteral("auto_balloon"),
                        QStringLiteral("auto_awesome")});
    }
    entries.append(MenuEntry{});
    entries.append(MenuEntry{QStringLiteral("Renumber Balloons"), QStringLiteral("renumber"),
                    QStringLiteral("format_list_numbered")});
    if (m_recognition) {
        entries.append(MenuEntry{});
        entries.append(MenuEntry{QStringLiteral("API Keys"), QStringLiteral("api_keys"), QStringLiteral("key")});
    }
    entries.append(MenuEntry{});
    entries.append(MenuEntry{QStringLiteral("Revision History"), QStringLiteral("revision_history"),
                    QStringLiteral("history")});
    entries.append(MenuEntry{});
    entries.append(MenuEntry{QStringLiteral("Keyboard Shortcuts"), QStringLiteral("shortcuts"),
                    QStringLiteral("keyboard")});
    entries.append(MenuEntry{});
    entries.append(MenuEntry{QStringLiteral("Theme Studio"), QStringLiteral("theme_studio"),
                    QStringLiteral("palette")});

    m_menu->clear();
    const AppTheme &theme = ActiveTheme::instance().theme();
    for (const MenuEntry &entry : entries) {
        if (entry.value.isEmpty()) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(MaterialIcon::icon(entry.icon, theme.text, 18), entry.text);
        action->setData(entry.value);
        const QString value = entry.value;
        // Queued, so the menu has closed before a dialog opens over the screen.
        connect(action, &QAction::triggered, this, [this, value] {
            QTimer::singleShot(0, this, [this, value] { dispatch(value); });
        });
    }
}

QWidget *DrawingViewerScreen::buildCanvasArea()
{
    m_canvasArea = new ViewerCanvasArea;
    if (m_drawing.filePath.isEmpty()) {
        m_page = new DemoDrawingCanvas;
    } else {
        m_page = new DrawingCanvas(
            m_drawing, viewer().state().currentPage,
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
    m_annotationOverlay = new AnnotationOverlay;
    m_annotationOverlay->setObjectName(QStringLiteral("annotationOverlay"));
    m_annotationOverlay->setTransformationController(m_transform);
    m_annotationOverlay->setDrawingId(m_drawing.id);
    m_annotationOverlay->setStyle(Providers::annotationStyleProvider());
    // In the select tool a tap on an annotation offers to delete it, whichever layer below
    // handles the same tap.
    m_annotationOverlay->watchTaps(m_page);
    m_annotationOverlay->watchTaps(m_overlay);
    m_annotationOverlay->setCallbacks({
        .onAdd = [this](const DrawingAnnotation &annotation) {
            guarded([&] { annotations().addAnnotation(annotation); });
        },
        .onDelete = [this](const QString &id) {
            guarded([&] { annotations().deleteAnnotation(id); });
        },
    });
    m_layers = new CanvasLayerStack;
    m_layers->addLayer(m_page);
    m_layers->addLayer(m_overlay);
    m_layers->addLayer(m_annotationOverlay);
    m_wrapper = new CanvasInteractionWrapper(*m_controller, false, m_layers);
    m_wrapper->setObjectName(QStringLiteral("canvasWrapper"));
    m_canvasArea->setView(m_wrapper);

    m_hint = new ToolHint;
    connect(m_hint, &ToolHint::lockToggled, this,
            [this] { setContinuousScan(!m_continuousScan); });
    m_canvasArea->setHint(m_hint);

    m_navigator = new PageNavigator;
    m_navigator->setObjectName(QStringLiteral("pageNavigator"));
    connect(m_navigator, &PageNavigator::pageChosen, this, [this](int page) {
        if (page >= 0 && page < std::max(1, m_drawing.pageCount))
            viewer().setPage(page);
    });
    m_canvasArea->setNavigator(m_navigator);

    m_bulkBar = new BulkActionBar;
    m_bulkBar->setObjectName(QStringLiteral("bulkActionBar"));
    m_bulkBar->setVisible(false);
    connect(m_bulkBar, &BulkActionBar::shapeChosen, this, [this](BalloonShape shape) {
        guarded([this, shape] { balloons().bulkUpdateShape(m_multiSelection, shape); });
    });
    connect(m_bulkBar, &BulkActionBar::colorChosen, this, [this](QRgb color) {
        guarded([this, color] { balloons().bulkUpdateColor(m_multiSelection, color); });
    });
    connect(m_bulkBar, &BulkActionBar::scaleChosen, this, [this](double scale) {
        guarded([this, scale] { balloons().bulkUpdateScale(m_multiSelection, scale); });
    });
    connect(m_bulkBar, &BulkActionBar::opacityChosen, this, [this](double opacity) {
        guarded([this, opacity] { balloons().bulkUpdateOpacity(m_multiSelection, opacity); });
    });
    connect(m_bulkBar, &BulkActionBar::deleteRequested, this, [this] {
        guarded([this] { deleteBalloonsWithToast(m_multiSelection); });
    });
    connect(m_bulkBar, &BulkActionBar::clearRequested, this, [this] { setMultiSelection({}); });
    m_canvasArea->setBulkBar(m_bulkBar);

    m_minimap = new PdfMinimap;
    m_minimap->setObjectName(QStringLiteral("minimap"));
    m_minimap->setVisible(false);
    m_minimap->setTransformationController(m_transform);
    m_minimap->setDrawing(m_drawing);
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
    return m_canvasArea;
}

void DrawingViewerScreen::wireOverlay()
{
    BalloonOverlay::Callbacks callbacks;
    callbacks.onTap = [this](QPointF point, std::optional<QSizeF> rectSize) {
        const ViewerState state = viewer().state();
        if (state.activeTool == ToolMode::addBalloon) {
            guarded([&] {
                BalloonsNotifier::Placement placement{.color = state.selectedColor,
                                                      .x = point.x(),
                                                      .y = point.y(),
                                                      .pageIndex = state.currentPage,
                                                      .shape = state.selectedShape};
                if (rectSize) {
                    placement.rectWidth = rectSize->width();
                    placement.rectHeight = rectSize->height();
                }
                const Balloon added = balloons().addBalloon(placement);
                viewer().selectBalloon(added);
            });
        } else if (state.activeTool == ToolMode::select) {
            viewer().selectBalloon(std::nullopt);
            setMultiSelection({});
        }
    };
    callbacks.onSelect = [this](const Balloon &balloon) { viewer().selectBalloonAndFocus(balloon); };
    callbacks.onToggleSelect = [this](const Balloon &balloon) {
        QStringList ids = m_multiSelection;
        if (!ids.removeOne(balloon.id))
            ids.append(balloon.id);
        setMultiSelection(ids);
    };
    callbacks.onMove = [this](const QString &id, QPointF point) {
        guarded([&] { balloons().moveBalloon(id, point.x(), point.y()); });
    };
    callbacks.onMoveNormalized = [this](const QString &id, QPointF point) {
        guarded([&] { balloons().moveBalloonNormalized(id, point.x(), point.y()); });
    };
    callbacks.onMarqueeSelect = [this](const QStringList &ids) {
        setMultiSelection(ids);
        if (!ids.isEmpty()) {
            AppToast::golden(this, countedBalloons(ids.size(), QStringLiteral(" Selected")),
                             QStringLiteral("Use action bar to edit properties or Del to delete"));
        }
    };
    if (m_recognition) {
        callbacks.onScanRect = [this](QRectF) {
            // Continuous scan keeps the scan tool for the next region.
            if (!m_continuousScan)
                viewer().setTool(ToolMode::select);
            comingSoon();
        };
    }
    callbacks.onDoubleTap = [this] {
        viewer().selectBalloon(std::nullopt);
        setMultiSelection({});
        if (viewer().state().activeTool == ToolMode::pan) {
            viewer().setTool(ToolMode::select);
            AppToast::info(this, QStringLiteral("Select Mode"),
                           QStringLiteral("Double-tap canvas anytime to pan freely."));
        } else {
            viewer().setTool(ToolMode::pan);
            AppToast::golden(this, QStringLiteral("Canvas Control (Pan Mode)"),
                             QStringLiteral("Drag canvas freely with current zoom. Double-tap to exit."));
        }
    };
    callbacks.onDragEnd = [this] { balloons().flushPendingSave(); };
    m_overlay->setCallbacks(std::move(callbacks));
}

void DrawingViewerScreen::wireSidePanels()
{
    // Each change is stored and becomes the selection; a slider gesture is one undo step.
    const auto apply = [this](const Balloon &changed) {
        guarded([&] {
            balloons().updateBalloon(changed);
            viewer().selectBalloon(changed);
        });
    };
    connect(m_shapePanel, &ShapeColorPanel::balloonChanged, this, apply);
    connect(m_positionPanel, &PositionPanel::balloonChanged, this, apply);
    connect(m_shapePanel, &ShapeColorPanel::gestureStarted, this,
            [this] { balloons().beginGesture(); });
    connect(m_shapePanel, &ShapeColorPanel::gestureFinished, this,
            [this] { balloons().endGesture(); });
}

// ---- Rebuild -----------------------------------------------------------------------------

void DrawingViewerScreen::refresh()
{
    const ViewerState state = viewer().state();
    const QList<Balloon> list = balloonList();
    const std::optional<Balloon> selected = selectedBalloon();
    const int pageCount = std::max(1, m_drawing.pageCount);

    m_countChip->setText(QString::number(list.size()) + QStringLiteral(" balloons"));
    refreshAppBar();

    m_toolbar->setActiveTool(state.activeTool);
    m_toolbar->setUndoAvailable(balloons().canUndo());
    m_toolbar->setRedoAvailable(balloons().canRedo());
    m_toolbar->setPlacementColor(state.selectedColor);
    m_toolbar->setRecognitionEnabled(m_recognition);

    if (auto *canvas = qobject_cast<DrawingCanvas *>(m_page))
        canvas->setPage(state.currentPage);
    m_overlay->setBalloons(list);
    m_overlay->setCurrentPage(state.currentPage);
    m_overlay->setTool(state.activeTool);
    m_overlay->setSelectedBalloon(selected);
    m_overlay->setSelectedIds(m_multiSelection);
    m_overlay->setShowLeaderLines(state.showLeaderLines);
    m_overlay->setCapturing(m_capturing);
    m_overlay->setVisible(state.showBalloonLayer);
    m_wrapper->setPanTool(state.activeTool == ToolMode::pan);
    m_annotationOverlay->setAnnotations(annotations().state());
    m_annotationOverlay->setCurrentPage(state.currentPage);
    m_annotationOverlay->setTool(state.activeTool);
    m_annotationOverlay->setVisible(state.showAnnotationLayer);

    m_hint->showFor(state.activeTool, m_recognition && AiBalloonService::instance().hasApiKey(),
                    m_continuousScan);
    m_navigator->setVisible(pageCount > 1);
    m_navigator->setPage(std::clamp(state.currentPage, 0, pageCount - 1), pageCount);
    m_bulkBar->setSelectedCount(int(m_multiSelection.size()));
    m_bulkBar->setVisible(!m_multiSelection.isEmpty());
    m_minimap->setCurrentPage(state.currentPage);
    m_minimap->setBalloons(list);
    m_minimap->setViewportSize(QSizeF(m_canvasArea->size()));
    m_minimap->setVisible(m_minimapShown && !m_capturing);
    m_showTableButton->setVisible(!m_bottomPanelShown);
    m_canvasArea->relayout();

    m_layerPanel->setLayerShown(LayerType::balloon, state.showBalloonLayer);
    m_layerPanel->setLayerShown(LayerType::annotation, state.showAnnotationLayer);
    m_layerPanel->setLayerShown(LayerType::dimension, state.showDimensionLayer);
    m_layerPanel->setLeaderLinesShown(state.showLeaderLines);
    m_layerPanel->setMinimapShown(m_minimapShown);
    m_rightPanel->setVisible(m_rightPanelShown);
    m_rightPanel->setBalloonSelected(selected.has_value());
    m_shapePanel->setBalloon(selected);
    m_positionPanel->setBalloon(selected);

    m_bottomHandle->setVisible(m_bottomPanelShown);
    m_bottomPanel->setVisible(m_bottomPanelShown);
    m_bottomPanel->setBalloons(list);
}

void DrawingViewerScreen::refreshAppBar()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    m_scanChip->setVisible(m_continuousScan);
    m_minimapButton->setToolTip(m_minimapShown ? QStringLiteral("Hide Navigator Minimap")
                                               : QStringLiteral("Show Navigator Minimap (Top-Right)"));
    m_minimapButton->setIconColor(m_minimapShown ? QColor::fromRgba(minimapOnColor) : grey);
    m_panelButton->setIcon(m_rightPanelShown ? QStringLiteral("chevron_right")
                                             : QStringLiteral("chevron_left"));
    m_recognitionButton->setToolTip(m_recognition ? QStringLiteral("AI ON — tap to disable")
                                                  : QStringLiteral("AI OFF — tap to enable"));
    m_recognitionButton->setIconColor(m_recognition ? QColor::fromRgba(recognitionOnColor) : grey);
    Q_UNUSED(theme);
}

void DrawingViewerScreen::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor tint = theme.titleBarText;
    tint.setAlphaF(0.14f);
    m_countChip->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2;"
                                              " border-radius: 11px; padding: 3px 10px; }")
                                   .arg(cssColor(tint), cssColor(theme.titleBarText)));
    buildMenu();
    refreshAppBar();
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
    const double bottom = withBottomPanel && m_bottomPanelShown ? m_bottomHeight : 0.0;
    m_controller->fitToScreen(
        CanvasInteractionController::availableArea(QSizeF(size()), side, bottom));
    m_minimap->setViewportSize(QSizeF(m_canvasArea->size()));
}

void DrawingViewerScreen::zoomOntoBalloon(const Balloon &balloon)
{
    viewer().selectBalloon(balloon);
    const std::optional<double> side =
        m_rightPanelShown ? std::optional<double>(m_sideWidth) : std::nullopt;
    const double bottom = m_bottomPanelShown ? m_bottomHeight + PanelResizeHandle::thickness : 0.0;
    m_controller->zoomOnto(CanvasInteractionController::availableArea(QSizeF(size()), side, bottom),
                           QPointF(balloon.normalizedX, balloon.normalizedY));
}

void DrawingViewerScreen::turnView(int quarterTurnsDelta)
{
    m_transform->setQuarterTurns(((m_transform->quarterTurns() + quarterTurnsDelta) % 4 + 4) % 4);
    fitToScreen();
}

int DrawingViewerScreen::quarterTurns() const
{
    return m_transform->quarterTurns();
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
    refresh();
}

void DrawingViewerScreen::setRightPanelShown(bool shown)
{
    if (m_rightPanelShown == shown)
        return;
    m_rightPanelShown = shown;
    refresh();
    fitToScreen();
}

void DrawingViewerScreen::setBottomPanelShown(bool shown)
{
    if (m_bottomPanelShown == shown)
        return;
    m_bottomPanelShown = shown;
    refresh();
    fitToScreen(shown);
}

void DrawingViewerScreen::toggleSidePanel(SidePanel panel)
{
    if (!selectedBalloon())
        return;
    m_sidePanel = m_sidePanel == panel ? SidePanel::none : panel;
    m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
}

void DrawingViewerScreen::setRecognitionEnabled(bool enabled)
{
    if (m_recognition == enabled)
        return;
    m_recognition = enabled;
    if (enabled) {
        AppToast::golden(this, QStringLiteral("AI Inspection Enabled"),
                         QStringLiteral("Region balloons will auto-read blueprint GD&T dimensions"));
    } else {
        if (viewer().state().activeTool == ToolMode::scanRegion)
            viewer().setTool(ToolMode::select);
        AppToast::info(this, QStringLiteral("AI Inspection Disabled"),
                       QStringLiteral("Manual ballooning mode — no AI or API prompts"));
    }
    buildMenu();
    wireOverlay();
    refresh();
}

void DrawingViewerScreen::setContinuousScan(bool on)
{
    if (m_continuousScan == on)
        return;
    m_continuousScan = on;
    refresh();
}

void DrawingViewerScreen::setMultiSelection(QStringList ids)
{
    if (ids == m_multiSelection)
        return;
    m_multiSelection = std::move(ids);
    refresh();
}

std::optional<Balloon> DrawingViewerScreen::selectedBalloon() const
{
    const std::optional<Balloon> &chosen = viewer().state().selectedBalloon;
    if (!chosen)
        return std::nullopt;
    for (const Balloon &balloon : balloons().state()) {
        if (balloon.id == chosen->id)
            return balloon;
    }
    return std::nullopt;
}

// ---- Actions -----------------------------------------------------------------------------

void DrawingViewerScreen::dispatch(const QString &action)
{
    guarded([this, &action] {
        if (action.startsWith(QStringLiteral("export_")) || action == QStringLiteral("print")
            || action == QStringLiteral("api_keys")) {
            comingSoon();
        } else if (action == QStringLiteral("auto_balloon")) {
            if (!hasDrawingFile()) {
                AppToast::info(this, QStringLiteral("Load Drawing First"),
                               QStringLiteral("Load a real blueprint drawing file first"));
            } else {
                viewer().setTool(ToolMode::scanRegion);
            }
        } else if (action == QStringLiteral("renumber")) {
            openRenumberDialog();
        } else if (action == QStringLiteral("revision_history")) {
            openRevisionHistory();
        } else if (action == QStringLiteral("shortcuts")) {
            openShortcuts();
        } else if (action == QStringLiteral("theme_studio")) {
            openThemeStudio();
        }
    });
}

void DrawingViewerScreen::comingSoon()
{
    AppToast::info(this, QStringLiteral("Coming soon"));
}

void DrawingViewerScreen::recognitionChosen(RecognitionChoice choice)
{
    if (!m_recognition)
        return;
    if (!hasDrawingFile()) {
        AppToast::info(this, QStringLiteral("Load Drawing First"),
                       QStringLiteral("Please load a valid drawing file"));
        return;
    }
    if (choice == RecognitionChoice::scanRegion) {
        viewer().setTool(ToolMode::scanRegion);
    } else {
        viewer().setTool(ToolMode::select);
        comingSoon();
    }
}

void DrawingViewerScreen::openRenumberDialog()
{
    auto *dialog = new RenumberDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const int start = dialog->startNumber();
        guarded([this, start] {
            balloons().renumberByPosition(viewer().state().currentPage, start);
            AppToast::golden(this, QStringLiteral("Balloons Renumbered"),
                             QStringLiteral("Sequential ordering from #") + QString::number(start));
        });
    });
    connect(dialog, &QDialog::finished, this, [this] { setFocus(Qt::OtherFocusReason); });
    dialog->open();
}

void DrawingViewerScreen::openRevisionHistory()
{
    auto *dialog = new RevisionHistoryDialog(
        m_drawing,
        [this](const Drawing &changed) {
            m_context.providers->drawingsProvider(m_projectId).updateDrawing(changed);
            m_drawing = changed;
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] { setFocus(Qt::OtherFocusReason); });
    dialog->open();
}

void DrawingViewerScreen::openShortcuts()
{
    auto *dialog = new KeyboardShortcutsDialog(m_context.providers->shortcutsProvider(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] { setFocus(Qt::OtherFocusReason); });
    dialog->open();
}

void DrawingViewerScreen::openThemeStudio()
{
    if (!m_context.themePreset)
        return;
    auto *dialog = new ThemePickerDialog(*m_context.themePreset, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] { setFocus(Qt::OtherFocusReason); });
    dialog->open();
}

void DrawingViewerScreen::relinkFile()
{
    const QString path = m_relinkPicker ? m_relinkPicker(m_drawing) : QString();
    if (path.isEmpty())
        return;
    try {
        m_context.providers->dbProvider().updateDrawingPath(m_drawing.id, path);
    } catch (const Error &e) {
        AppToast::error(this, QStringLiteral("Operation Failed"), e.message());
        return;
    }
    // The project's list still holds the old path: reload it, so the project screen and the
    // next opening of the drawing find the file where it is now.
    if (!m_projectId.isEmpty()) {
        try {
            m_context.providers->drawingsProvider(m_projectId).load();
        } catch (const Error &) {
            // The path is stored; the list catches up at its next load.
        }
    }
    if (!isVisible() || !m_context.navigator)
        return;
    const Drawing moved = m_drawing.copyWith({.filePath = path});
    m_context.navigator->replace(new DrawingViewerScreen(m_context, moved, m_projectId),
                                 Transition::none);
}

// ---- Deleting ----------------------------------------------------------------------------

void DrawingViewerScreen::deleteBalloonsWithToast(const QStringList &ids)
{
    // Only balloons that still exist count: an undo may have taken a selected one away, and
    // the toast must not report a deletion that did not happen.
    QStringList present;
    for (const Balloon &balloon : balloonList()) {
        if (ids.contains(balloon.id))
            present.append(balloon.id);
    }
    if (!present.isEmpty())
        balloons().deleteBalloons(present);
    const bool wasMulti = !m_multiSelection.isEmpty();
    m_multiSelection.clear();
    viewer().selectBalloon(std::nullopt);
    if (wasMulti)
        refresh();
    if (!present.isEmpty()) {
        AppToast::golden(this, countedBalloons(present.size(), QStringLiteral(" Deleted")),
                         QStringLiteral("Removed from inspection drawing"));
    }
}

void DrawingViewerScreen::deleteSelected()
{
    if (const std::optional<Balloon> selected = selectedBalloon())
        deleteBalloonsWithToast({selected->id});
}

// ---- Keys --------------------------------------------------------------------------------

void DrawingViewerScreen::keyPressEvent(QKeyEvent *event)
{
    if (handleKeyEvent(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

bool DrawingViewerScreen::handleKeyEvent(QKeyEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = event->key();
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Read at every key, so a binding changed in the shortcuts dialog applies at once.
    const KeyboardShortcuts keys = m_context.providers->shortcutsProvider().state();
    const auto matches = [&](const ShortcutKey &binding) { return binding.matches(key, ctrl, shift); };

    try {
        // 1. Delete, or the built-in Ctrl+D.
        if (matches(keys.deleteBalloon()) || (ctrl && !shift && key == Qt::Key_D)) {
            if (!m_multiSelection.isEmpty()) {
                deleteBalloonsWithToast(m_multiSelection);
                return true;
            }
            if (selectedBalloon()) {
                deleteSelected();
                return true;
            }
        }
        // 2, 3. Undo and redo.
        if (matches(keys.undo())) {
            if (balloons().canUndo())
                balloons().undo();
            return true;
        }
        if (matches(keys.redo()) || matches(keys.redoAlt())) {
            if (balloons().canRedo())
                balloons().redo();
            return true;
        }
        // 4. Escape leaves every mode.
        if (matches(keys.escape())) {
            m_continuousScan = false;
            m_multiSelection.clear();
            viewer().setTool(ToolMode::select);
            viewer().selectBalloon(std::nullopt);
            refresh();
            return true;
        }
        // 5. Next placement shape, applied to what is selected.
        if (matches(keys.toggleShape())) {
            cycleShape();
            return true;
        }
        // 6-8.
        if (matches(keys.quickPosition())) {
            dispatch(QStringLiteral("renumber"));
            return true;
        }
        if (matches(keys.exportPdf())) {
            dispatch(QStringLiteral("print"));
            return true;
        }
        if (matches(keys.exportExcel())) {
            dispatch(QStringLiteral("export_as9102"));
            return true;
        }
        // 9. Tools, only without modifiers.
        if (!ctrl && !shift) {
            const std::initializer_list<std::tuple<ShortcutKey, ToolMode, QString>> tools{
                {keys.selectTool(), ToolMode::select, QStringLiteral("Select Tool (V)")},
                {keys.balloonTool(), ToolMode::addBalloon, QStringLiteral("Add Balloon Tool (B)")},
                {keys.scanTool(), ToolMode::scanRegion, QStringLiteral("Scan Region AI Tool (R)")},
                {keys.arrowTool(), ToolMode::annotateArrow, QStringLiteral("Arrow Tool (A)")},
                {keys.textTool(), ToolMode::annotateText, QStringLiteral("Text Annotation Tool (T)")},
                {keys.highlightTool(), ToolMode::annotateHighlight,
                 QStringLiteral("Highlight Tool (H)")},
            };
            for (const auto &[binding, tool, toast] : tools) {
                if (matches(binding)) {
                    chooseTool(tool, toast);
                    return true;
                }
            }
        }
        // 10. Select every balloon of the page.
        if (ctrl && key == Qt::Key_A) {
            selectAllOnPage();
            return true;
        }
        const std::optional<Balloon> selected = selectedBalloon();
        // 11. Turn a rectangle balloon.
        if (!ctrl && key == Qt::Key_R && selected && selected->rectWidth) {
            rotateSelected(shift ? -15.0 : 15.0);
            return true;
        }
        // 12-14. Nudge the selected balloon.
        if (!selected)
            return false;
        const double step = shift ? 5.0 : 1.0;
        switch (key) {
        case Qt::Key_Left:
            nudgeSelected(-step, 0);
            return true;
        case Qt::Key_Right:
            nudgeSelected(step, 0);
            return true;
        case Qt::Key_Up:
            nudgeSelected(0, -step);
            return true;
        case Qt::Key_Down:
            nudgeSelected(0, step);
            return true;
        default:
            return false;
        }
    } catch (const Error &e) {
        AppToast::error(this, QStringLiteral("Operation Failed"), e.message());
    } catch (const std::exception &e) {
        AppToast::error(this, QStringLiteral("Operation Failed"), QString::fromUtf8(e.what()));
    }
    return true;
}

void DrawingViewerScreen::chooseTool(ToolMode tool, const QString &toast)
{
    viewer().setTool(tool);
    AppToast::info(this, toast);
}

void DrawingViewerScreen::cycleShape()
{
    const BalloonShape shape = nextShape(viewer().state().selectedShape);
    viewer().setShape(shape);
    if (!m_multiSelection.isEmpty())
        balloons().bulkUpdateShape(m_multiSelection, shape);
    else if (const std::optional<Balloon> selected = selectedBalloon())
        balloons().updateBalloon(selected->copyWith({.shape = shape}));
    AppToast::golden(this, QStringLiteral("Shape: ") + BalloonShapeStyle::displayName(shape),
                     QStringLiteral("Placement shape updated (Ctrl+S)"), std::nullopt,
                     BalloonShapeStyle::iconName(shape));
}

void DrawingViewerScreen::selectAllOnPage()
{
    const int page = viewer().state().currentPage;
    QStringList ids;
    for (const Balloon &balloon : balloonList()) {
        if (balloon.pageIndex == page && balloon.isVisible)
            ids.append(balloon.id);
    }
    setMultiSelection(ids);
    if (!ids.isEmpty()) {
        AppToast::golden(this, QString::number(ids.size()) + QStringLiteral(" Balloons Selected"),
                         QStringLiteral("Press Delete to remove all selected"));
    }
}

void DrawingViewerScreen::rotateSelected(double degrees)
{
    const std::optional<Balloon> selected = selectedBalloon();
    if (!selected)
        return;
    double angle = std::fmod(selected->rotation.value_or(0.0) + degrees, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    if (angle >= 360.0)
        angle = 0.0;
    balloons().rotateBalloon(selected->id, angle);
}

void DrawingViewerScreen::nudgeSelected(double dx, double dy)
{
    const std::optional<Balloon> selected = selectedBalloon();
    if (!selected)
        return;
    const double x = std::clamp(selected->normalizedX + dx / 1200.0, 0.0, 1.0);
    const double y = std::clamp(selected->normalizedY + dy / 900.0, 0.0, 1.0);
    balloons().updateBalloon(selected->copyWith({.normalizedX = x, .normalizedY = y}));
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
