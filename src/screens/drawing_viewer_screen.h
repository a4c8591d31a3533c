#pragma once

#include "main/app_context.h"
#include "models/balloon.h"
#include "models/drawing.h"
#include "providers/viewer_state.h"
#include "widgets/viewer/viewer_right_panel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;

namespace markora {

class AnnotationOverlay;
class AnnotationsNotifier;
class BalloonOverlay;
class BalloonsNotifier;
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
class PositionPanel;
class RenderingCover;
class ShapeColorPanel;
class TitleBar;
class ToolHint;
class TransformationController;
class ViewerBottomPanel;
class ViewerCanvasArea;
class ViewerNotifier;
enum class RecognitionChoice;

// The workspace for one drawing: the page with its balloons in the middle, the tool bar at the
// left, the side panels and the properties/layers tabs at the right, the inspection table and
// summary below. It wires the viewer and balloon state holders to the canvas, the controls and
// the keys, and keeps the view state that lives only while it is open: zoom and turn, panel
// sizes, the multi-selection, recognition and continuous scan.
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

    DrawingViewerScreen(AppContext context, Drawing drawing, QString projectId,
                        QWidget *parent = nullptr);
    ~DrawingViewerScreen() override;

    const Drawing &drawing() const { return m_drawing; }
    QString projectId() const { return m_projectId; }

    // The menu's and the keys' actions by name ("renumber", "shortcuts", "print", …). Every
    // failure ends in the error toast "Operation Failed"; nothing escapes.
    void dispatch(const QString &action);
    // Runs the key checks in order; returns whether the key was used.
    bool handleKeyEvent(QKeyEvent *event);

    // Fits the whole (turned) canvas into the window after the current frame, leaving room for
    // the bottom panel unless told otherwise.
    void fitToScreen(bool withBottomPanel = true);
    // Selects the balloon and glides the view onto it.
    void zoomOntoBalloon(const Balloon &balloon);
    void turnView(int quarterTurnsDelta);
    int quarterTurns() const;

    // The selected balloon as the balloon list holds it now, or none.
    std::optional<Balloon> selectedBalloon() const;
    QStringList multiSelection() const { return m_multiSelection; }
    bool isRecognitionEnabled() const { return m_recognition; }
    void setRecognitionEnabled(bool enabled);
    bool isContinuousScan() const { return m_continuousScan; }
    void setContinuousScan(bool on);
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
    AnnotationOverlay *annotationOverlay() const { return m_annotationOverlay; }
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
    QWidget *buildCanvasArea();
    void wireOverlay();
    void wireSidePanels();
    void refresh();
    void refreshAppBar();
    void applyTheme();
    template<typename Work> void guarded(Work work);

    ViewerNotifier &viewer() const;
    BalloonsNotifier &balloons() const;
    AnnotationsNotifier &annotations() const;
    QList<Balloon> balloonList() const;
    bool hasDrawingFile() const { return !m_drawing.filePath.isEmpty(); }

    void setLoading(bool loading);
    void fitNow(bool withBottomPanel);
    void deleteSelected();
    void deleteBalloonsWithToast(const QStringList &ids);
    void setMultiSelection(QStringList ids);
    void cycleShape();
    void rotateSelected(double degrees);
    void nudgeSelected(double dx, double dy);
    void selectAllOnPage();
    void chooseTool(ToolMode tool, const QString &toast);
    void openRenumberDialog();
    void openRevisionHistory();
    void openShortcuts();
    void openThemeStudio();
    void recognitionChosen(RecognitionChoice choice);
    void toggleSidePanel(SidePanel panel);
    void relinkFile();
    void comingSoon();

    AppContext m_context;
    Drawing m_drawing;
    QString m_projectId;
    RelinkPicker m_relinkPicker;

    // View state of this screen.
    TransformationController *m_transform = nullptr;
    CanvasInteractionController *m_controller = nullptr;
    bool m_rightPanelShown = true;
    bool m_bottomPanelShown = true;
    int m_bottomHeight = defaultBottomPanelHeight;
    int m_sideWidth = defaultSidePanelWidth;
    SidePanel m_sidePanel = SidePanel::none;
    QStringList m_multiSelection;
    bool m_recognition = true;
    bool m_continuousScan = false;
    bool m_rendering = false;
    bool m_capturing = false;
    bool m_minimapShown = false;
    bool m_firstShow = true;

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
    AnnotationOverlay *m_annotationOverlay = nullptr;
    ToolHint *m_hint = nullptr;
    PageNavigator *m_navigator = nullptr;
    BulkActionBar *m_bulkBar = nullptr;
    PdfMinimap *m_minimap = nullptr;
    IconButton *m_showTableButton = nullptr;
    RenderingCover *m_cover = nullptr;
    LayerPanel *m_layerPanel = nullptr;
    ShapeColorPanel *m_shapePanel = nullptr;
    PositionPanel *m_positionPanel = nullptr;
    ViewerRightPanel *m_rightPanel = nullptr;
    PanelResizeHandle *m_bottomHandle = nullptr;
    ViewerBottomPanel *m_bottomPanel = nullptr;
};

} // namespace markora
