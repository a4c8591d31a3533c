#pragma once

#include "main/app_context.h"
#include "models/balloon.h"
#include "models/drawing.h"
#include "widgets/viewer/viewer_right_panel.h"

#include <QRectF>
#include <QRgb>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

#include <QCoroTask>

class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;

namespace markora {

class AnnotationOverlay;
class BalloonOverlay;
class BulkActionBar;
class CanvasInteractionController;
class CanvasInteractionWrapper;
class CanvasLayer;
class CanvasLayerStack;
class DrawingToolbar;
class IconButton;
class LayerPanel;
class PageNavigator;
class PanelResizeHandle;
class PdfMinimap;
class RenderingCover;
class TitleBar;
class ToolHint;
class TransformationController;
class ViewerActions;
class ViewerAnnotationLayer;
class ViewerBottomPanel;
class ViewerCanvasArea;
class ViewerEditCommands;
class ViewerExporter;
class ViewerRecognition;
class ViewerSession;

// The workspace for one drawing: the page with its balloons in the middle, the tool bar at the
// left, the side panels and the properties/layers tabs at the right, the inspection table and
// summary below. It assembles the widgets, hands them the session and routes their gestures;
// the editing rules live in the ViewerSession, the commands in the ViewerActions registry.
// What it keeps itself is the view: zoom and turn, panel sizes and which panels show.
//
// Where new parts plug in:
//   session()                     the open drawing, page, selection, tool and modes, the
//                                 editing rules and the narrow signals to redraw by
//   actions()                     every command; add(id, …), action(id), setHandler(id, …)
//                                 (the API key and full-page scan entries are "Coming soon"
//                                 until given their work; the exports run in ViewerExporter)
//   rightPanel()->setPropertiesPanel / setShapePanel / setPositionPanel
//   bottomPanel()->setInspectionTable
//   setRegionScanHandler          what a region dragged in the scan tool does
//   setRegionBalloonHandler       what follows a box balloon placed while recognition is on
//   fitToScreen / zoomOntoBalloon the view operations (the table's locate action)
class DrawingViewerScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingViewerScreen)

public:
    static constexpr int defaultBottomPanelHeight = 260;
    static constexpr int minBottomPanelHeight = 140;
    static constexpr int maxBottomPanelHeight = 620;
    static constexpr int defaultSidePanelWidth = 260;
    static constexpr int minSidePanelWidth = 200;
    static constexpr int maxSidePanelWidth = 460;
    static constexpr QRgb continuousScanColor = 0xFF7C3AED;
    static constexpr QRgb minimapOnColor = 0xFF00D4FF;
    static constexpr QRgb recognitionOnColor = 0xFFFFB300;

    // Asks for the new place of a drawing file that has moved; an empty answer means the user
    // cancelled. The system file dialog unless a test answers it.
    using RelinkPicker = std::function<QString(const Drawing &drawing)>;
    // Normalised rectangle on the page on view.
    using RegionHandler = std::function<void(QRectF rect)>;

    DrawingViewerScreen(AppContext context, Drawing drawing, QString projectId,
                        QWidget *parent = nullptr);
    ~DrawingViewerScreen() override;

    const Drawing &drawing() const;
    QString projectId() const;
    ViewerSession &session() const { return *m_session; }
    ViewerActions &actions() const { return *m_actions; }
    ViewerRightPanel *rightPanel() const { return m_rightPanel; }
    ViewerBottomPanel *bottomPanel() const { return m_bottomPanel; }
    ViewerExporter *exporter() const { return m_exporter; }

    // The ballooned drawing as the reports show it: PNG bytes of the whole canvas with its
    // layers at pixel ratio 2, turned like the view; none when the page is not available.
    QCoro::Task<std::optional<QByteArray>> captureDrawing();

    void setRegionScanHandler(RegionHandler handler);
    void setRegionBalloonHandler(RegionHandler handler);

    // Fits the whole (turned) canvas into the window after the current frame, leaving room for
    // the bottom panel unless told otherwise.
    void fitToScreen(bool withBottomPanel = true);
    // Selects the balloon and glides the view onto it.
    void zoomOntoBalloon(const Balloon &balloon);
    void turnView(int quarterTurnsDelta);
    int quarterTurns() const;

    bool isRendering() const { return m_rendering; }
    bool isMinimapShown() const { return m_minimapShown; }
    void setMinimapShown(bool shown);
    bool isRightPanelShown() const { return m_rightPanelShown; }
    void setRightPanelShown(bool shown);
    bool isBottomPanelShown() const { return m_bottomPanelShown; }
    void setBottomPanelShown(bool shown);
    int bottomPanelHeight() const { return m_bottomHeight; }
    int sidePanelWidth() const { return m_sideWidth; }
    SidePanel openSidePanel() const { return m_sidePanel; }

    void setRelinkPicker(RelinkPicker picker) { m_relinkPicker = std::move(picker); }

    TransformationController &transformation() const { return *m_transform; }
    CanvasInteractionController &canvasController() const { return *m_controller; }
    BalloonOverlay *overlay() const { return m_overlay; }
    AnnotationOverlay *annotationOverlay() const;
    CanvasLayer *page() const { return m_page; }
    QMenu *overflowMenu() const { return m_menu; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildAppBar();
    void buildMenu();
    void buildBody();
    void buildCanvasArea();
    void buildInspection();
    void addViewCommands();
    void addExportCommands();
    void wireRecognition();
    void wireOverlay();
    void connectSession();
    void applyTheme();

    // Each redraws what one narrow change touches.
    void showBalloons();
    void showSelection();
    void showPage();
    void showTool();
    void showModes();
    void showPanels();

    void setLoading(bool loading);
    void fitNow(bool withBottomPanel);
    // Whether the view is still where the last fit put it (the user has not zoomed or panned
    // since); only then does a resize or a control showing refit it.
    bool isViewFitted() const;
    void refitIfFitted();
    void toggleSidePanel(SidePanel panel);
    void toggleRecognition();
    void relinkFile();

    AppContext m_context;
    RelinkPicker m_relinkPicker;
    RegionHandler m_regionScan;
    RegionHandler m_regionBalloon;
    ViewerSession *m_session = nullptr;
    ViewerActions *m_actions = nullptr;
    ViewerEditCommands *m_commands = nullptr;
    ViewerExporter *m_exporter = nullptr;
    ViewerRecognition *m_recognition = nullptr;

    // View state of this screen.
    TransformationController *m_transform = nullptr;
    CanvasInteractionController *m_controller = nullptr;
    bool m_rightPanelShown = true;
    bool m_bottomPanelShown = true;
    int m_bottomHeight = defaultBottomPanelHeight;
    int m_sideWidth = defaultSidePanelWidth;
    SidePanel m_sidePanel = SidePanel::none;
    bool m_rendering = false;
    bool m_capturing = false;
    bool m_minimapShown = false;
    bool m_firstShow = true;
    std::optional<QTransform> m_fittedView;
    bool m_fittedWithBottomPanel = true;

    // App bar.
    TitleBar *m_titleBar = nullptr;
    QLabel *m_countChip = nullptr;
    QPushButton *m_scanChip = nullptr;
    IconButton *m_minimapButton = nullptr;
    IconButton *m_panelButton = nullptr;
    IconButton *m_recognitionButton = nullptr;
    IconButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;

    // Body.
    DrawingToolbar *m_toolbar = nullptr;
    ViewerCanvasArea *m_canvasArea = nullptr;
    CanvasLayerStack *m_layers = nullptr;
    CanvasInteractionWrapper *m_wrapper = nullptr;
    CanvasLayer *m_page = nullptr;
    BalloonOverlay *m_overlay = nullptr;
    ViewerAnnotationLayer *m_annotationLayer = nullptr;
    ToolHint *m_hint = nullptr;
    PageNavigator *m_navigator = nullptr;
    BulkActionBar *m_bulkBar = nullptr;
    PdfMinimap *m_minimap = nullptr;
    IconButton *m_showTableButton = nullptr;
    RenderingCover *m_cover = nullptr;
    LayerPanel *m_layerPanel = nullptr;
    ViewerRightPanel *m_rightPanel = nullptr;
    PanelResizeHandle *m_bottomHandle = nullptr;
    ViewerBottomPanel *m_bottomPanel = nullptr;
};

} // namespace markora
