/*
 * Builds the panels around the canvas and keeps them in step with the session. The constructor
 * builds both panels, connects the session's balloon, selection and layer signals, then pushes the
 * current state once so the panels are right before any signal arrives. Layer toggles go straight
 * to the viewer notifier, the minimap goes through the action registry, and deletions go through
 * ViewerEditCommands so they report a toast. Sizes are clamped to the class limits; the bottom
 * height is saved in preferences, the side width only in memory, and a finished resize emits
 * resized.
 */
#include "widgets/viewer/viewer_panel_dock.h"

#include "common/preferences.h"
#include "providers/balloons_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "widgets/inspection/balloon_properties_panel.h"
#include "widgets/inspection/inspection_table.h"
#include "widgets/viewer/layer_panel.h"
#include "widgets/viewer/panel_resize_handle.h"
#include "widgets/viewer/viewer_actions.h"
#include "widgets/viewer/viewer_bottom_panel.h"
#include "widgets/viewer/viewer_edit_commands.h"
#include "widgets/viewer/viewer_side_panels.h"

#include <algorithm>
#include <cmath>

namespace markora {

ViewerPanelDock::ViewerPanelDock(ViewerSession &session, ViewerActions &actions,
    ViewerEditCommands &commands, TableNotifier &table, QWidget *host)
    : QObject(host)
    , m_session(session)
    , m_actions(actions)
    , m_commands(commands)
{
    // Both panels must exist before the connections and the initial push below, which use them.
    buildRightPanel(host);
    buildBottomPanel(table);

    connect(&session, &ViewerSession::balloonsChanged, this,
        [this] { m_bottomPanel->setBalloons(m_session.balloonList()); });
    connect(&session, &ViewerSession::selectionChanged, this,
        [this] { m_rightPanel->setBalloonSelected(m_session.selectedBalloon().has_value()); });
    connect(&session, &ViewerSession::layersChanged, this, &ViewerPanelDock::showLayers);
    // The initial push, since the signals fire only on later changes.
    m_bottomPanel->setBalloons(m_session.balloonList());
    m_rightPanel->setBalloonSelected(m_session.selectedBalloon().has_value());
    showLayers();
}

void ViewerPanelDock::buildRightPanel(QWidget *host)
{
    m_layerPanel = new LayerPanel(m_session.viewer());
    m_layerPanel->setObjectName(QStringLiteral("layerPanel"));
    connect(m_layerPanel, &LayerPanel::layerToggled, this,
        [this](LayerType layer) { m_session.viewer().toggleLayer(layer); });
    connect(m_layerPanel, &LayerPanel::leaderLinesToggled, this,
        [this] { m_session.viewer().toggleLeaderLines(); });
    connect(m_layerPanel, &LayerPanel::resultColoursToggled, this,
        [this] { m_session.viewer().toggleResultColours(); });
    connect(m_layerPanel, &LayerPanel::minimapToggled, this,
        [this] { m_actions.trigger(ViewerCommand::toggleMinimap); });
    m_rightPanel = new ViewerRightPanel(m_layerPanel);
    auto *sidePanels = new ViewerSidePanels(m_session, host, this);
    m_rightPanel->setShapePanel(sidePanels->shapePanel());
    m_rightPanel->setPositionPanel(sidePanels->positionPanel());
    connect(m_rightPanel, &ViewerRightPanel::tileTapped, this, &ViewerPanelDock::toggleSidePanel);
    // The delta is subtracted, so dragging left widens the panel: 260 with a delta of -30 gives
    // 290, kept within 200 to 460. resized waits until the drag finishes.
    connect(m_rightPanel, &ViewerRightPanel::sideWidthDragged, this, [this](double delta) {
        m_sideWidth = std::clamp(
            int(std::lround(m_sideWidth - delta)), minSidePanelWidth, maxSidePanelWidth);
        m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
    });
    connect(
        m_rightPanel, &ViewerRightPanel::sideWidthDragFinished, this, &ViewerPanelDock::resized);
    connect(m_rightPanel, &ViewerRightPanel::sideHandleDoubleClicked, this, [this] {
        // Flips between two widths: above 280 it returns to the default 260, otherwise it goes to
        // 360; for example 300 gives 260 and 260 gives 360.
        m_sideWidth = m_sideWidth > 280 ? defaultSidePanelWidth : 360;
        m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
        Q_EMIT resized();
    });
    connect(m_rightPanel, &ViewerRightPanel::sidePanelSettled, this, &ViewerPanelDock::resized);

    // The properties panel shows the selected balloon as the list holds it now.
    auto *properties = new BalloonPropertiesPanel;
    properties->setCallbacks({
        .onDelete =
            [this] {
                // With no balloon selected the delete does nothing.
                if (const std::optional<Balloon> selected = m_session.selectedBalloon())
                    m_commands.deleteWithToast({selected->id});
            },
        .onInspection
        = [this](const InspectionData &record,
              const QString &runKey) { m_session.balloons().updateInspection(record, runKey); },
        .onUndo = [this] { m_session.undo(); },
        .onRedo = [this] { m_session.redo(); },
    });
    // The panel is the context object, so the connection ends when the panel is destroyed.
    connect(&m_session, &ViewerSession::selectionChanged, properties,
        [this, properties] { properties->setBalloon(m_session.selectedBalloon()); });
    properties->setBalloon(m_session.selectedBalloon());
    m_rightPanel->setPropertiesPanel(properties);
}

void ViewerPanelDock::buildBottomPanel(TableNotifier &table)
{
    m_bottomHandle = new PanelResizeHandle(Qt::Vertical);
    m_bottomHandle->setObjectName(QStringLiteral("bottomPanelHandle"));
    m_bottomPanel = new ViewerBottomPanel;
    // The height the user last gave the table, for every drawing and the next run.
    bool stored = false;
    // stored stays false when the key is missing or not an integer, and the default height is
    // kept; a stored value is clamped to 140 to 620.
    const int remembered = Preferences::instance().value(bottomPanelHeightKey()).toInt(&stored);
    if (stored)
        m_bottomHeight = std::clamp(remembered, minBottomPanelHeight, maxBottomPanelHeight);
    m_bottomPanel->setFixedHeight(m_bottomHeight);
    connect(m_bottomHandle, &PanelResizeHandle::dragged, this, [this](double delta) {
        // The handle sits above the panel: pulling it up makes the panel taller.
        m_bottomHeight = std::clamp(
            int(std::lround(m_bottomHeight - delta)), minBottomPanelHeight, maxBottomPanelHeight);
        m_bottomPanel->setFixedHeight(m_bottomHeight);
    });
    connect(m_bottomHandle, &PanelResizeHandle::dragFinished, this, [this] {
        // Saved only when the drag ends, not on every step.
        Preferences::instance().setValue(bottomPanelHeightKey(), m_bottomHeight);
        Q_EMIT resized();
    });
    connect(m_bottomPanel, &ViewerBottomPanel::closeRequested, this,
        &ViewerPanelDock::bottomPanelCloseRequested);

    // The table edits the drawing's balloon list itself; its deletions go through the session,
    // so a deleted balloon is no longer selected, and a row tap locates the balloon.
    auto *inspection = new InspectionTable(m_session.balloons(), table);
    // Table deletions go through the edit commands, so they report a toast like the bulk bar does.
    inspection->setDeleter([this](const QStringList &ids) { m_commands.deleteWithToast(ids); });
    connect(inspection, &InspectionTable::locateRequested, this, &ViewerPanelDock::locateRequested);
    m_bottomPanel->setInspectionTable(inspection);
}

void ViewerPanelDock::setRightPanelShown(bool shown)
{
    m_rightPanelShown = shown;
    m_rightPanel->setVisible(shown);
}

void ViewerPanelDock::setBottomPanelShown(bool shown)
{
    m_bottomPanelShown = shown;
    m_bottomHandle->setVisible(shown);
    m_bottomPanel->setVisible(shown);
}

std::optional<double> ViewerPanelDock::sideRoom() const
{
    // Reports the side width whenever the right panel shows, even when no side panel is open.
    return m_rightPanelShown ? std::optional<double>(m_sideWidth) : std::nullopt;
}

void ViewerPanelDock::toggleSidePanel(SidePanel panel)
{
    // Without a selected balloon a tile tap is ignored. With one, tapping the open panel's tile
    // closes it, and another tile switches to that panel.
    if (!m_session.selectedBalloon())
        return;
    m_sidePanel = m_sidePanel == panel ? SidePanel::none : panel;
    m_rightPanel->setSidePanel(m_sidePanel, m_sideWidth);
}

void ViewerPanelDock::showLayers()
{
    // Reads the state once and sets each layer, leader-line and result-colour toggle from it.
    const ViewerState state = m_session.state();
    m_layerPanel->setLayerShown(LayerType::balloon, state.showBalloonLayer);
    m_layerPanel->setLayerShown(LayerType::annotation, state.showAnnotationLayer);
    m_layerPanel->setLayerShown(LayerType::dimension, state.showDimensionLayer);
    m_layerPanel->setLeaderLinesShown(state.showLeaderLines);
    m_layerPanel->setResultColoursShown(state.showResultColours);
}

} // namespace markora
