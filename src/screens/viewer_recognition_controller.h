#pragma once

#include <QObject>

class QWidget;

namespace markora {

class AiBalloonService;
class ViewerActions;
class ViewerCanvasPane;
class ViewerRecognition;
class ViewerSession;

// Connects the viewer's recognition to its commands and canvas: the region scan and the
// rectangle reading behind the overlay's gestures, the full-page scan, the key dialog and the
// recognition switch with its toasts.
class ViewerRecognitionController final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerRecognitionController)

public:
    // `host` is the screen: the parent, and the owner of the dialogs and toasts. `recognition`
    // is the client the flows ask, the application's own when null.
    ViewerRecognitionController(ViewerSession &session, ViewerActions &actions,
        ViewerCanvasPane &canvas, QWidget *host, AiBalloonService *recognition = nullptr);

    ViewerRecognition *recognition() const { return m_recognition; }

    // Switches recognition on or off and says so.
    void toggleRecognition();

private:
    void openKeyDialog();

    AiBalloonService &m_service;
    ViewerSession &m_session;
    ViewerCanvasPane &m_canvas;
    QWidget *m_host = nullptr;
    ViewerRecognition *m_recognition = nullptr;
};

} // namespace markora
