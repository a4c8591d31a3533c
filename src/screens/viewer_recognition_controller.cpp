/*
 * Wires the viewer's recognition flows to the session, the canvas gestures and the viewer
 * commands. The constructor builds a ViewerRecognition whose Host callbacks read and change the
 * session on each call, so the flows see the current drawing, page, colour, rotation and tool. The
 * canvas's scan and rectangle gestures and the full-page command start those flows; the returned
 * tasks are not awaited here. When the key dialog closes, the stored keys are reloaded, the paddle
 * key goes to the recognition client and the canvas tool hint is refreshed.
 */
#include "screens/viewer_recognition_controller.h"

#include "providers/balloons_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "screens/viewer_recognition.h"
#include "services/key_storage_service.h"
#include "services/recognition/ai_balloon_service.h"
#include "widgets/app_toast.h"
#include "widgets/recognition/api_key_dialog.h"
#include "widgets/viewer/viewer_actions.h"
#include "widgets/viewer/viewer_canvas_pane.h"

#include <QPointer>

namespace markora {

ViewerRecognitionController::ViewerRecognitionController(ViewerSession &session,
    ViewerActions &actions, ViewerCanvasPane &canvas, QWidget *host, AiBalloonService *recognition)
    : QObject(host)
    , m_service(recognition ? *recognition : AiBalloonService::instance())
    , m_session(session)
    , m_canvas(canvas)
    , m_host(host)
{
    ViewerRecognition::Host recognitionHost;
    // Every callback captures the session by reference, so the session must outlive the
    // ViewerRecognition, whose parent is host.
    recognitionHost.drawing = [&session] { return session.drawing(); };
    recognitionHost.balloons = [&session]() -> BalloonsNotifier & { return session.balloons(); };
    recognitionHost.currentPage = [&session] { return session.currentPage(); };
    recognitionHost.placementColor = [&session] { return session.state().selectedColor; };
    recognitionHost.quarterTurns = [&session] { return session.quarterTurns(); };
    recognitionHost.continuousScan = [&session] { return session.isContinuousScan(); };
    recognitionHost.setTool = [&session](ToolMode tool) { session.setTool(tool); };
    recognitionHost.selectBalloon
        = [&session](const Balloon &balloon) { session.selectBalloon(balloon); };
    // The flows get the same client as m_service, which already falls back to the application's
    // instance when recognition is null.
    recognitionHost.recognition = &m_service;
    m_recognition = new ViewerRecognition(host, std::move(recognitionHost));

    canvas.setRegionScanHandler([this](QRectF rect) { m_recognition->runAiRegionScan(rect); });
    // The overlay has just placed the rectangle balloon, which the session selected.
    canvas.setRegionBalloonHandler([this](QRectF rect) {
        // The selection is read when the gesture fires; with nothing selected the id is nullopt
        // and onAiRectSelected uses the list's last balloon.
        const std::optional<Balloon> placed = m_session.selectedBalloon();
        m_recognition->onAiRectSelected(rect, placed ? std::optional(placed->id) : std::nullopt);
    });
    actions.setHandler(ViewerCommand::fullPageScan, [this] {
        // Without a drawing file there is nothing to scan, so a toast is shown and the tool is
        // left unchanged.
        if (!m_session.hasDrawingFile()) {
            AppToast::info(m_host, QStringLiteral("Load Drawing First"),
                QStringLiteral("Please load a valid drawing file"));
            return;
        }
        m_session.setTool(ToolMode::select);
        m_recognition->runFullPageScanWithStartNumber();
    });
    actions.setHandler(ViewerCommand::apiKeys, [this] { openKeyDialog(); });
}

void ViewerRecognitionController::openKeyDialog()
{
    auto *dialog = new ApiKeyDialog(m_host);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The key decides the tool hint; reread it whichever way the dialog closed.
    connect(dialog, &QDialog::finished, this,
        [self = QPointer<ViewerRecognitionController>(this),
            canvas = QPointer<ViewerCanvasPane>(&m_canvas)] {
            // The pointers are passed as parameters, not captured, so they live in the coroutine
            // frame after the finished handler returns; each is checked after the await because
            // the controller or the canvas may be gone by then.
            [](QPointer<ViewerRecognitionController> self,
                QPointer<ViewerCanvasPane> canvas) -> QCoro::Task<> {
                QCoro::Task<KeyStorageService::Keys> loading
                    = KeyStorageService::instance().loadKeys();
                const KeyStorageService::Keys keys = co_await std::move(loading);
                if (self)
                    self->m_service.setApiKey(keys.paddle);
                if (canvas)
                    canvas->showTool();
            }(self, canvas);
        });
    dialog->open();
}

void ViewerRecognitionController::toggleRecognition()
{
    // The flag is read once and inverted: with recognition off, enabled becomes true and the
    // golden toast is shown.
    const bool enabled = !m_session.isRecognitionEnabled();
    m_session.setRecognitionEnabled(enabled);
    if (enabled) {
        AppToast::golden(m_host, QStringLiteral("AI Inspection Enabled"),
            QStringLiteral("Region balloons will auto-read blueprint GD&T dimensions"));
    } else {
        AppToast::info(m_host, QStringLiteral("AI Inspection Disabled"),
            QStringLiteral("Manual ballooning mode — no AI or API prompts"));
    }
}

} // namespace markora
