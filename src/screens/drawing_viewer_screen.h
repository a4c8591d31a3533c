#pragma once

#include "main/app_export.h"

#include "main/app_context.h"
#include "models/balloon.h"
#include "models/drawing.h"
#include "widgets/viewer/viewer_panel_dock.h"

#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <functional>
#include <optional>

#include <QCoroTask>

class QKeyEvent;
class QMenu;

namespace markora {

class AnnotationOverlay;
class BalloonOverlay;
class CanvasInteractionController;
class CanvasLayer;
class DrawingToolbar;
class TransformationController;
class ViewerActions;
class ViewerAppBar;
class ViewerCanvasPane;
class ViewerEditCommands;
class ViewerExportController;
class ViewerExporter;
class ViewerRecognitionController;
class ViewerSession;

// The workspace for one drawing: the page with its balloons in the middle, the tool bar at the
// left, the side panels and the properties/layers tabs at the right, the inspection table and
// summary below. It lays out and wires its parts: the app bar (ViewerAppBar), the tool bar, the
// page with its layers and floating controls (ViewerCanvasPane), the docked panels
// (ViewerPanelDock) and the export and recognition controllers. The editing rules live in the
// ViewerSession, the commands in the ViewerActions registry. What it keeps itself is the view:
// zoom, turn and fit, and whether the minimap and the panels show.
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
class MARKORA_APP_EXPORT DrawingViewerScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DrawingViewerScreen)

public:
    // Asks for the new place of a drawing file that has moved; an empty answer means the user
    // cancelled. The system file dialog unless a test answers it.
    using RelinkPicker = std::function<QString(const Drawing &drawing)>;
    // Normalised rectangle on the page on view.
    using RegionHandler = std::function<void(QRectF rect)>;

    DrawingViewerScreen(
        AppContext context, Drawing drawing, QString projectId, QWidget *parent = nullptr);
    ~DrawingViewerScreen() override;

    const Drawing &drawing() const;
    QString projectId() const;
    ViewerSession &session() const { return *m_session; }
    ViewerActions &actions() const { return *m_actions; }
    ViewerRightPanel *rightPanel() const { return m_dock->rightPanel(); }
    ViewerBottomPanel *bottomPanel() const { return m_dock->bottomPanel(); }
    ViewerExporter *exporter() const;
    ViewerAppBar *appBar() const { return m_appBar; }
    ViewerCanvasPane *canvasPane() const { return m_canvas; }
    DrawingToolbar *toolbar() const { return m_toolbar; }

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

    bool isRendering() const;
    bool isMinimapShown() const { return m_minimapShown; }
    void setMinimapShown(bool shown);
    bool isRightPanelShown() const { return m_dock->isRightPanelShown(); }
    void setRightPanelShown(bool shown);
    bool isBottomPanelShown() const { return m_dock->isBottomPanelShown(); }
    void setBottomPanelShown(bool shown);
    int bottomPanelHeight() const { return m_dock->bottomPanelHeight(); }
    int sidePanelWidth() const { return m_dock->sidePanelWidth(); }
    SidePanel openSidePanel() const { return m_dock->openSidePanel(); }

    void setRelinkPicker(RelinkPicker picker) { m_relinkPicker = std::move(picker); }

    TransformationController &transformation() const { return *m_transform; }
    CanvasInteractionController &canvasController() const { return *m_controller; }
    BalloonOverlay *overlay() const;
    AnnotationOverlay *annotationOverlay() const;
    CanvasLayer *page() const;
    QMenu *overflowMenu() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // F6 and Shift+F6: the keyboard moves between the canvas, the tool bar, the side panel
    // and the table, landing on each one's first control.
    void cyclePanes(bool forward);
    void buildToolbar();
    void addViewCommands();
    void connectParts();
    void connectSession();

    void showPanels();
    void fitNow(bool withBottomPanel);
    // Whether the view is still where the last fit put it (the user has not zoomed or panned
    // since); only then does a resize or a control showing refit it.
    bool isViewFitted() const;
    void refitIfFitted();
    void relinkFile();

    AppContext m_context;
    RelinkPicker m_relinkPicker;
    ViewerSession *m_session = nullptr;
    ViewerActions *m_actions = nullptr;
    ViewerEditCommands *m_commands = nullptr;

    // View state of this screen.
    TransformationController *m_transform = nullptr;
    CanvasInteractionController *m_controller = nullptr;
    bool m_minimapShown = false;
    bool m_firstShow = true;
    std::optional<QTransform> m_fittedView;
    bool m_fittedWithBottomPanel = true;

    ViewerAppBar *m_appBar = nullptr;
    DrawingToolbar *m_toolbar = nullptr;
    ViewerCanvasPane *m_canvas = nullptr;
    ViewerRecognitionController *m_recognition = nullptr;
    ViewerExportController *m_export = nullptr;
    ViewerPanelDock *m_dock = nullptr;
};

} // namespace markora
