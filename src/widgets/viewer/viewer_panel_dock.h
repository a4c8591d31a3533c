#pragma once

#include "widgets/viewer/viewer_right_panel.h"

#include <QObject>

#include <optional>

class QWidget;

namespace markora {

struct Balloon;
class LayerPanel;
class PanelResizeHandle;
class TableNotifier;
class ViewerActions;
class ViewerBottomPanel;
class ViewerEditCommands;
class ViewerSession;

// The panels docked around the viewer's canvas: at the right the properties and layers tabs
// with the shape and position panels beside them, below the inspection table and summary with
// the handle that resizes them. It keeps their sizes and which of them show, and redraws each
// on the session signal that touches it.
class ViewerPanelDock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerPanelDock)

public:
    static constexpr int defaultBottomPanelHeight = 260;
    static QString bottomPanelHeightKey() { return QStringLiteral("inspectionTableHeight"); }
    static constexpr int minBottomPanelHeight = 140;
    static constexpr int maxBottomPanelHeight = 620;
    static constexpr int defaultSidePanelWidth = 260;
    static constexpr int minSidePanelWidth = 200;
    static constexpr int maxSidePanelWidth = 460;

    // `host` is the screen: the parent and the context of failure toasts.
    ViewerPanelDock(ViewerSession &session, ViewerActions &actions, ViewerEditCommands &commands,
        TableNotifier &table, QWidget *host);

    ViewerRightPanel *rightPanel() const { return m_rightPanel; }
    LayerPanel *layerPanel() const { return m_layerPanel; }
    PanelResizeHandle *bottomHandle() const { return m_bottomHandle; }
    ViewerBottomPanel *bottomPanel() const { return m_bottomPanel; }

    bool isRightPanelShown() const { return m_rightPanelShown; }
    void setRightPanelShown(bool shown);
    bool isBottomPanelShown() const { return m_bottomPanelShown; }
    void setBottomPanelShown(bool shown);
    int bottomPanelHeight() const { return m_bottomHeight; }
    int sidePanelWidth() const { return m_sideWidth; }
    SidePanel openSidePanel() const { return m_sidePanel; }

    // The room the right panel takes from the canvas, none while it is hidden.
    std::optional<double> sideRoom() const;

Q_SIGNALS:
    // The user resized a panel; the canvas fits again.
    void resized();
    void bottomPanelCloseRequested();
    void locateRequested(const markora::Balloon &balloon);

private:
    void buildRightPanel(QWidget *host);
    void buildBottomPanel(TableNotifier &table);
    void toggleSidePanel(SidePanel panel);
    void showLayers();

    ViewerSession &m_session;
    ViewerActions &m_actions;
    ViewerEditCommands &m_commands;
    bool m_rightPanelShown = true;
    bool m_bottomPanelShown = true;
    int m_bottomHeight = defaultBottomPanelHeight;
    int m_sideWidth = defaultSidePanelWidth;
    SidePanel m_sidePanel = SidePanel::none;

    LayerPanel *m_layerPanel = nullptr;
    ViewerRightPanel *m_rightPanel = nullptr;
    PanelResizeHandle *m_bottomHandle = nullptr;
    ViewerBottomPanel *m_bottomPanel = nullptr;
};

} // namespace markora
