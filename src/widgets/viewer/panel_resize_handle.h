#pragma once

#include "main/app_export.h"

#include <QPointF>
#include <QWidget>

namespace markora {

// The thin strip between two panels of the viewer that resizes them: it reports how far the
// pointer moved while pressed (in pixels, along its own axis), the end of a drag and double
// clicks. The owner clamps and applies the size, so the handle keeps no size of its own.
class MARKORA_APP_EXPORT PanelResizeHandle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelResizeHandle)

public:
    static constexpr int thickness = 6;

    // Vertical: a strip across the width that resizes up and down; horizontal: a strip down
    // the height that resizes sideways.
    explicit PanelResizeHandle(Qt::Orientation resizes, QWidget *parent = nullptr);

    Qt::Orientation resizes() const { return m_resizes; }

Q_SIGNALS:
    void dragged(double delta);
    void dragFinished();
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Qt::Orientation m_resizes;
    bool m_pressed = false;
    bool m_hovered = false;
    QPointF m_last;
};

} // namespace markora
