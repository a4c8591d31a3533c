#pragma once

#include "main/app_export.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace markora {

class CanvasInteractionController;

// Holds the page view and moves it: wheel and trackpad scrolls go to the controller, and
// pointer moves over the whole view area pan it while the middle button is held, or the
// primary button in the pan tool or with Space held. It sees the moves whichever layer takes
// the gesture, so a balloon drag and a Space pan never fight over the pointer.
class MARKORA_APP_EXPORT CanvasInteractionWrapper final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CanvasInteractionWrapper)

public:
    CanvasInteractionWrapper(CanvasInteractionController &controller, bool panTool, QWidget *child,
        QWidget *parent = nullptr);
    ~CanvasInteractionWrapper() override;

    void setPanTool(bool panTool) { m_panTool = panTool; }
    bool isPanTool() const { return m_panTool; }

    // The view, sized to fill the wrapper.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool isInView(QObject *object) const;

    CanvasInteractionController &m_controller;
    bool m_panTool = false;
    QPointer<QWidget> m_child;
    QPointF m_lastGlobal;
};

} // namespace markora
