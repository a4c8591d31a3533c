/*
 * Builds the drawing viewer screen around one ViewerSession, which holds the selection and the
 * editing rules. The canvas pane, panel dock, recognition and export controllers, app bar and
 * toolbar all read that session and call it. The constructor creates these parts in dependency
 * order and then wires their signals to the screen's view commands, panel toggles and fitting. A
 * fit runs one event-loop turn late and is remembered as the fitted transform, so resizes and band
 * changes refit only while the user has not moved the view. The screen takes the canvas's keys,
 * cycles panes with F6 and reopens itself after a file relink.
 */
#include "screens/drawing_viewer_screen.h"

#include "common/error.h"
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/navigator.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/drawings_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "screens/viewer_recognition_controller.h"
#include "theme/active_theme.h"
#include "widgets/canvas/canvas_interaction_wrapper.h"
#include "widgets/failure_guard.h"
#include "widgets/title_bar.h"
#include "widgets/viewer/canvas_keyboard_focus.h"
#include "widgets/viewer/drawing_toolbar.h"
#include "widgets/viewer/layer_panel.h"
#include "widgets/viewer/panel_resize_handle.h"
#include "widgets/viewer/pdf_minimap.h"
#include "widgets/viewer/viewer_actions.h"
#include "widgets/viewer/viewer_app_bar.h"
#include "widgets/viewer/viewer_bottom_panel.h"
#include "widgets/viewer/viewer_canvas_area.h"
#include "widgets/viewer/viewer_canvas_pane.h"
#include "widgets/viewer/viewer_edit_commands.h"
#include "widgets/viewer/viewer_export_controller.h"
#include "widgets/viewer/viewer_panel_dock.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace markora {

// The order matters: the session comes first because the commands, canvas, recognition, export and
// dock take it by reference, and the actions exist before the commands that use them. The layout
// is built only after the app bar, toolbar and dock exist, and connectSession and showPanels run
// last so their first updates reach every part.
DrawingViewerScreen::DrawingViewerScreen(
    AppContext context, Drawing drawing, QString projectId, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
{
    // Providers is dereferenced below without a check, so a context that lacks one breaks a
    // precondition.
    Q_ASSERT(m_context.providers);
    setObjectName(QStringLiteral("drawingViewerScreen"));
    setFocusPolicy(Qt::StrongFocus);
    Providers &providers = *m_context.providers;
    // The balloon list is looked up by the drawing id before the drawing is moved into the
    // session.
    BalloonsNotifier &balloons = providers.balloonsProvider(drawing.id);
    m_session = new ViewerSession(
        providers.viewerProvider(), balloons, std::move(drawing), std::move(projectId), this);
    m_actions = new ViewerActions(providers.shortcutsProvider(), this, this);
    m_commands = new ViewerEditCommands(*m_actions, *m_session, m_context, this);
    m_transform = new TransformationController(this);
    m_controller = new CanvasInteractionController(*m_transform, this);
    // Held as a member so relinkFile asks through it. The dialog filter offers only files of the
    // drawing's own type, and the dialog starts in the folder of the old path.
    m_relinkPicker = [this](const Drawing &drawing) {
        const QString filter = drawing.type == DrawingType::pdf
            ? QStringLiteral("PDF drawing (*.pdf)")
            : QStringLiteral("Image drawing (*.png *.jpg *.jpeg)");
        return QFileDialog::getOpenFileName(this, QStringLiteral("Locate File"),
            QFileInfo(drawing.filePath).absolutePath(), filter);
    };
    // The id is read back from the session because the drawing was moved into it above.
    AnnotationsNotifier &annotations = providers.annotationsProvider(m_session->drawing().id);
    m_canvas = new ViewerCanvasPane(*m_session, annotations, *m_controller, *m_commands, this);
    m_recognition = new ViewerRecognitionController(
        *m_session, *m_actions, *m_canvas, this, m_context.recognition);
    addViewCommands();
    // Export gets lookups rather than fixed values. The page, the project's drawings and each
    // drawing's balloons are read when an export runs, so it sees the canvas and the lists as they
    // are at that moment.
    m_export = new ViewerExportController(*m_actions,
        {.session = *m_session,
            .annotations = annotations,
            .project = providers.selectedProjectProvider(),
            .page = [this] { return m_canvas->page(); },
            .showBalloon = [this](const Balloon &balloon) { zoomOntoBalloon(balloon); },
            .projectDrawings =
                [this] {
                    return m_context.providers->drawingsProvider(m_session->projectId()).state();
                },
            .balloonsOf
            = [this](
                  const QString &id) { return m_context.providers->balloonsProvider(id).state(); }},
        this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new ViewerAppBar(m_session->drawing().name, *m_actions);
    layout->addWidget(m_appBar);
    buildToolbar();
    m_dock
        = new ViewerPanelDock(*m_session, *m_actions, *m_commands, providers.tableProvider(), this);
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_toolbar);
    // A stretch factor of 1 lets the canvas take all the width that the toolbar and the right
    // panel leave.
    body->addWidget(m_canvas->area(), 1);
    body->addWidget(m_dock->rightPanel());
    layout->addLayout(body, 1);
    layout->addWidget(m_dock->bottomHandle());
    layout->addWidget(m_dock->bottomPanel());

    // Kept alive by its Qt parent, so the screen holds no pointer to it.
    new CanvasKeyboardFocus(*this, *m_session, *m_canvas->overlay(), *m_controller, this);
    // The screen holds the keyboard for the canvas: a screen reader announces it by the drawing.
    setAccessibleName(QStringLiteral("Drawing ") + m_session->drawing().name);
    setAccessibleDescription(QStringLiteral("Tab and Shift+Tab move between the balloons"));
    connectParts();
    connectSession();
    showPanels();
}

DrawingViewerScreen::~DrawingViewerScreen()
{
    // The canvas wrapper watches the whole application for pointer moves; it goes first so
    // it never sees an event while the rest of the screen is half torn down.
    delete m_canvas->wrapper();
}

const Drawing &DrawingViewerScreen::drawing() const
{
    return m_session->drawing();
}

QString DrawingViewerScreen::projectId() const
{
    return m_session->projectId();
}

ViewerExporter *DrawingViewerScreen::exporter() const
{
    return m_export->exporter();
}

QCoro::Task<std::optional<QByteArray>> DrawingViewerScreen::captureDrawing()
{
    return m_export->captureDrawing();
}

bool DrawingViewerScreen::isRendering() const
{
    return m_canvas->isRendering();
}

BalloonOverlay *DrawingViewerScreen::overlay() const
{
    return m_canvas->overlay();
}

AnnotationOverlay *DrawingViewerScreen::annotationOverlay() const
{
    return m_canvas->annotationOverlay();
}

CanvasLayer *DrawingViewerScreen::page() const
{
    return m_canvas->page();
}

QMenu *DrawingViewerScreen::overflowMenu() const
{
    return m_appBar->menu();
}

void DrawingViewerScreen::setRegionScanHandler(RegionHandler handler)
{
    m_canvas->setRegionScanHandler(std::move(handler));
}

void DrawingViewerScreen::setRegionBalloonHandler(RegionHandler handler)
{
    m_canvas->setRegionBalloonHandler(std::move(handler));
}

// ---- Commands ----------------------------------------------------------------------------

void DrawingViewerScreen::addViewCommands()
{
    // Each command is registered with a label, an icon name and a handler. The toggles read the
    // current shown state when they fire, so each one flips whatever that state is at the time.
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
        QStringLiteral("chevron_right"),
        [this] { setRightPanelShown(!m_dock->isRightPanelShown()); });
    a.add(ViewerCommand::toggleRecognition, QStringLiteral("AI ON — tap to disable"),
        QStringLiteral("auto_awesome"), [this] { m_recognition->toggleRecognition(); });
}

// ---- Layout ------------------------------------------------------------------------------

void DrawingViewerScreen::buildToolbar()
{
    // The toolbar holds no rules of its own. Undo, redo and the recognition choices go through the
    // actions, so the toolbar runs the same handlers as the keyboard shortcuts.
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
    // The toolbar's undo and redo buttons follow the actions' enabled state: they are set now and
    // again on every later change.
    connect(undo, &QAction::changed, m_toolbar,
        [this, undo] { m_toolbar->setUndoAvailable(undo->isEnabled()); });
    connect(redo, &QAction::changed, m_toolbar,
        [this, redo] { m_toolbar->setRedoAvailable(redo->isEnabled()); });
    m_toolbar->setUndoAvailable(undo->isEnabled());
    m_toolbar->setRedoAvailable(redo->isEnabled());

    // The tooltips name each control's key as the shortcuts dialog has set it.
    const auto keyOf = [this](const QString &command) {
        // A missing action, or one with no key, gives an empty key text.
        const QAction *action = m_actions->action(command);
        return action && !action->shortcut().isEmpty()
            ? action->shortcut().toString(QKeySequence::NativeText)
            : QString();
    };
    // This runs again whenever one of these actions changes, so a key edited in the shortcuts
    // dialog shows up in the tooltips.
    const auto nameKeys = [this, keyOf] {
        const std::pair<ToolMode, QString> tools[] = {
            {ToolMode::select, ViewerCommand::toolSelect},
            {ToolMode::addBalloon, ViewerCommand::toolBalloon},
            {ToolMode::annotateText, ViewerCommand::toolText},
            {ToolMode::annotateArrow, ViewerCommand::toolArrow},
            {ToolMode::annotateHighlight, ViewerCommand::toolHighlight},
        };
        for (const auto &[tool, command] : tools)
            m_toolbar->setToolShortcut(tool, keyOf(command));
        m_toolbar->setHistoryShortcuts(keyOf(ViewerCommand::undo), keyOf(ViewerCommand::redo));
    };
    nameKeys();
    for (const QString &command : {ViewerCommand::toolSelect, ViewerCommand::toolBalloon,
             ViewerCommand::toolText, ViewerCommand::toolArrow, ViewerCommand::toolHighlight,
             ViewerCommand::undo, ViewerCommand::redo}) {
        // A command with no action is skipped instead of being connected.
        if (QAction *action = m_actions->action(command))
            connect(action, &QAction::changed, m_toolbar, nameKeys);
    }
}

void DrawingViewerScreen::connectParts()
{
    connect(m_appBar, &ViewerAppBar::backRequested, this, [this] {
        if (m_context.navigator)
            m_context.navigator->pop();
    });
    // Leaving continuous scan also switches back to the select tool.
    connect(m_appBar, &ViewerAppBar::continuousScanExitRequested, this, [this] {
        m_session->setContinuousScan(false);
        m_session->setTool(ToolMode::select);
    });
    connect(m_canvas, &ViewerCanvasPane::minimapCloseRequested, this,
        [this] { setMinimapShown(false); });
    connect(m_canvas, &ViewerCanvasPane::showTableRequested, this,
        [this] { setBottomPanelShown(true); });
    connect(m_canvas, &ViewerCanvasPane::floatingBandChanged, this,
        &DrawingViewerScreen::refitIfFitted);
    connect(m_canvas, &ViewerCanvasPane::relinkRequested, this, &DrawingViewerScreen::relinkFile);
    // A panel resize always refits, even when the user has zoomed or panned away from the fitted
    // view.
    connect(m_dock, &ViewerPanelDock::resized, this, [this] { fitToScreen(); });
    connect(m_dock, &ViewerPanelDock::bottomPanelCloseRequested, this,
        [this] { setBottomPanelShown(false); });
    connect(m_dock, &ViewerPanelDock::locateRequested, this, &DrawingViewerScreen::zoomOntoBalloon);
}

// ---- Redraws -----------------------------------------------------------------------------

// The canvas pane and the panel dock redraw their own parts; here only the app bar and the
// tool bar follow the one signal that touches each of them.
void DrawingViewerScreen::connectSession()
{
    ViewerSession *s = m_session;
    const auto showCount = [this] { m_appBar->setBalloonCount(m_session->balloonList().size()); };
    const auto showTool = [this] { m_toolbar->setActiveTool(m_session->tool()); };
    const auto showModes = [this] {
        const bool recognition = m_session->isRecognitionEnabled();
        m_toolbar->setRecognitionEnabled(recognition);
        m_appBar->setContinuousScan(m_session->isContinuousScan());
        m_appBar->setRecognitionOn(recognition);
    };
    const auto showPlacement
        = [this] { m_toolbar->setPlacementColor(m_session->state().selectedColor); };
    connect(s, &ViewerSession::balloonsChanged, this, showCount);
    connect(s, &ViewerSession::toolChanged, this, showTool);
    connect(s, &ViewerSession::modesChanged, this, showModes);
    connect(s, &ViewerSession::placementChanged, this, showPlacement);
    // A quarter turn changes the page's extent on screen, so the view refits after the transform
    // takes the turn.
    connect(s, &ViewerSession::turnsChanged, this, [this](int turns) {
        m_transform->setQuarterTurns(turns);
        fitToScreen();
    });
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this,
        [this] { m_actions->setIconColor(ActiveTheme::instance().theme().text); });
    // Set once here, because the theme signal fires only on later changes.
    m_actions->setIconColor(ActiveTheme::instance().theme().text);
    // Each helper runs once now, so the bars show the session's state before any signal arrives.
    showCount();
    showTool();
    showModes();
    showPlacement();
}

// Pushes the shown flags to every widget that mirrors them. The table button is visible exactly
// when the bottom panel is hidden, and the canvas area lays out again for its new room.
void DrawingViewerScreen::showPanels()
{
    m_appBar->setMinimapShown(m_minimapShown);
    m_appBar->setRightPanelShown(m_dock->isRightPanelShown());
    m_canvas->minimap()->setViewportSize(QSizeF(m_canvas->area()->size()));
    m_canvas->minimap()->setVisible(m_minimapShown);
    m_dock->layerPanel()->setMinimapShown(m_minimapShown);
    m_canvas->showTableButton()->setVisible(!m_dock->isBottomPanelShown());
    m_canvas->area()->relayout();
}

// ---- View --------------------------------------------------------------------------------

void DrawingViewerScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show takes focus and fits; later shows keep whatever view the user has.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    setFocus(Qt::OtherFocusReason);
    fitToScreen();
}

void DrawingViewerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The minimap follows the canvas area's size on every resize, and the view refits only while
    // it is still the fitted one.
    m_canvas->minimap()->setViewportSize(QSizeF(m_canvas->area()->size()));
    refitIfFitted();
}

bool DrawingViewerScreen::isViewFitted() const
{
    // Fitted means the transform still equals the value the last fit stored. Any zoom or pan since
    // then makes this false, so refits stop until the next explicit fit.
    return m_fittedView && *m_fittedView == m_transform->value();
}

void DrawingViewerScreen::refitIfFitted()
{
    // The refit repeats the last fit's choice about counting the bottom panel.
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
    // This is the room kept clear below the page: the bottom panel's height, only when asked for
    // and shown, plus the floating band the canvas area reports. For example, a 240 panel and a 48
    // band give 288 with the panel counted, and 48 without it.
    const double bottom
        = (withBottomPanel && m_dock->isBottomPanelShown() ? m_dock->bottomPanelHeight() : 0.0)
        + m_canvas->area()->floatingBottomBand();
    m_controller->fitToScreen(
        CanvasInteractionController::availableArea(QSizeF(size()), m_dock->sideRoom(), bottom));
    // Stored after the fit so isViewFitted can tell later whether the user has moved the view.
    m_fittedView = m_transform->value();
    m_fittedWithBottomPanel = withBottomPanel;
    m_canvas->minimap()->setViewportSize(QSizeF(m_canvas->area()->size()));
}

// Selects the balloon, then zooms onto its normalised position within the room the panels leave.
// Here the bottom room adds the resize handle's thickness and leaves out the floating band, unlike
// fitNow.
void DrawingViewerScreen::zoomOntoBalloon(const Balloon &balloon)
{
    m_session->selectBalloon(balloon);
    const double bottom = m_dock->isBottomPanelShown()
        ? m_dock->bottomPanelHeight() + PanelResizeHandle::thickness
        : 0.0;
    m_controller->zoomOnto(
        CanvasInteractionController::availableArea(QSizeF(size()), m_dock->sideRoom(), bottom),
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

// ---- Panels ------------------------------------------------------------------------------

void DrawingViewerScreen::setMinimapShown(bool shown)
{
    // Repeated requests for the same state return early instead of laying out again.
    if (m_minimapShown == shown)
        return;
    m_minimapShown = shown;
    showPanels();
}

void DrawingViewerScreen::setRightPanelShown(bool shown)
{
    if (m_dock->isRightPanelShown() == shown)
        return;
    m_dock->setRightPanelShown(shown);
    showPanels();
    // Showing or hiding the right panel changes the side room, so the view refits.
    fitToScreen();
}

void DrawingViewerScreen::setBottomPanelShown(bool shown)
{
    if (m_dock->isBottomPanelShown() == shown)
        return;
    m_dock->setBottomPanelShown(shown);
    showPanels();
    // The fit counts the bottom panel only when it has just opened.
    fitToScreen(shown);
}

// ---- Keys and the page's own button ------------------------------------------------------

void DrawingViewerScreen::keyPressEvent(QKeyEvent *event)
{
    // F6 and Shift+F6 cycle the panes before the action table sees them, while Ctrl+F6 is left to
    // the actions. Any other press goes to the action table and reaches the base class only when
    // no command takes it.
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->key() == Qt::Key_F6 && !ctrl) {
        cyclePanes(!shift);
        event->accept();
        return;
    }
    if (event->type() == QEvent::KeyPress && m_actions->handleKey(event->key(), ctrl, shift))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The panes are the screen (for the canvas), the toolbar and each docked panel that is shown, in
// that order.
void DrawingViewerScreen::cyclePanes(bool forward)
{
    // The screen itself takes the canvas's keys.
    QList<QWidget *> panes {this, m_toolbar};
    if (m_dock->isRightPanelShown())
        panes.append(m_dock->rightPanel());
    if (m_dock->isBottomPanelShown())
        panes.append(m_dock->bottomPanel());
    QWidget *focused = QApplication::focusWidget();
    // Focus outside every pane counts as being on the screen, so the first step goes to the
    // toolbar or to the last pane.
    qsizetype current = 0;
    // The innermost pane holding the focus (every pane lies inside the screen).
    for (qsizetype i = panes.size() - 1; i >= 0; --i) {
        if (focused && (focused == panes.at(i) || panes.at(i)->isAncestorOf(focused))) {
            current = i;
            break;
        }
    }
    for (qsizetype step = 1; step <= panes.size(); ++step) {
        QWidget *pane
            = panes.at((current + (forward ? step : -step) + panes.size() * 2) % panes.size());
        if (pane == this) {
            setFocus(Qt::TabFocusReason);
            return;
        }
        // The pane's first control in the focus chain that takes Tab.
        QWidget *candidate = pane->nextInFocusChain();
        // Walks the focus chain until it comes back round to the pane, capped at 2000 widgets. A
        // pane with no control that takes Tab is skipped for the next one, and when no pane takes
        // focus the focus stays where it was.
        for (int guard = 0; candidate && candidate != pane && guard < 2000; ++guard) {
            if (pane->isAncestorOf(candidate) && candidate->isVisible() && candidate->isEnabled()
                && (candidate->focusPolicy() & Qt::TabFocus)) {
                candidate->setFocus(Qt::TabFocusReason);
                return;
            }
            candidate = candidate->nextInFocusChain();
        }
    }
}

// Asks where the file is now, stores the new path and then reopens the viewer on the updated
// drawing. Cancelling the picker or a failed store leaves everything as it was.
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
    // A screen that is hidden or has no navigator only stores the path and reloads the list.
    if (!isVisible() || !m_context.navigator)
        return;
    // The new screen replaces this one without a transition, so the drawing reopens with a fresh
    // session on the file at its new path.
    m_context.navigator->replace(
        new DrawingViewerScreen(m_context, current.copyWith({.filePath = path}), projectId()),
        Transition::none);
}

} // namespace markora
