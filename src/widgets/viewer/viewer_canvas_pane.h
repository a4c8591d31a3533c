#pragma once

#include <QObject>
#include <QRectF>

#include <functional>

class QWidget;

namespace markora {

class AnnotationOverlay;
class AnnotationsNotifier;
class BalloonOverlay;
class BulkActionBar;
class CanvasInteractionController;
class CanvasInteractionWrapper;
class CanvasLayer;
class CanvasLayerStack;
class IconButton;
class PageNavigator;
class PdfMinimap;
class RenderingCover;
class ToolHint;
class ViewerAnnotationLayer;
class ViewerCanvasArea;
class ViewerEditCommands;
class ViewerSession;

// The middle of the viewer, assembled: the page with its balloon and annotation layers inside
// the pan/zoom wrapper, and the controls floating over it (tool hint, page navigator, bulk
// action bar, minimap, show-table button, rendering cover). It turns the overlay's gestures into
// session edits and redraws each of its parts on the one session signal that touches it, so a
// drag step repaints the balloon layer and nothing else.
class ViewerCanvasPane final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerCanvasPane)

public:
    // Normalised rectangle on the page on view.
    using RegionHandler = std::function<void(QRectF rect)>;

    // `host` is the screen: the parent of the pane and the context of its failure toasts.
    ViewerCanvasPane(ViewerSession &session, AnnotationsNotifier &annotations,
        CanvasInteractionController &controller, ViewerEditCommands &commands, QWidget *host);

    ViewerCanvasArea *area() const { return m_area; }
    CanvasLayer *page() const { return m_page; }
    BalloonOverlay *overlay() const { return m_overlay; }
    AnnotationOverlay *annotationOverlay() const;
    CanvasInteractionWrapper *wrapper() const { return m_wrapper; }
    PdfMinimap *minimap() const { return m_minimap; }
    IconButton *showTableButton() const { return m_showTableButton; }
    bool isRendering() const { return m_rendering; }

    void setRegionScanHandler(RegionHandler handler);
    void setRegionBalloonHandler(RegionHandler handler);
    // Shows the tool again, with what the hint reads beside it (recognition, the key, the lock).
    void showTool();

Q_SIGNALS:
    // The page's "Locate File" was pressed; sent after that click has been handled.
    void relinkRequested();
    void minimapCloseRequested();
    void showTableRequested();
    // The bulk bar showed or hid, so the band the fit keeps free changed.
    void floatingBandChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage(AnnotationsNotifier &annotations, CanvasInteractionController &controller);
    void buildControls();
    void wireOverlay();
    void setLoading(bool loading);

    void showBalloons();
    void showSelection();
    void showPage();
    void showLayers();

    ViewerSession &m_session;
    ViewerEditCommands &m_commands;
    QWidget *m_host = nullptr;
    RegionHandler m_regionScan;
    RegionHandler m_regionBalloon;
    bool m_rendering = false;
    bool m_resultColours = false;

    ViewerCanvasArea *m_area = nullptr;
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
};

} // namespace markora
