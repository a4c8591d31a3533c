#pragma once

#include "main/app_export.h"

#include <QPointer>
#include <QWidget>

namespace markora {

// A small card shown beside a control, over the control's window: the tool bar's recognition
// menu and colour panel. A press anywhere outside the card, or Escape, closes it; the press
// that closes it does not reach what lies beneath, so closing never also triggers a control.
// The popover lives inside the window (not as a separate popup window), so it follows the
// window and shows up in grabs of it.
class MARKORA_APP_EXPORT ViewerPopover final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerPopover)

public:
    static constexpr int gap = 8;
    static constexpr QRgb cardColor = 0xFF1F1F35;
    static constexpr QRgb cardBorder = 0xFF34344F;

    // Opens content (the popover takes it over) top-aligned with anchor, to the right of
    // beside (the anchor itself when not given), kept inside the window.
    static ViewerPopover *open(QWidget *anchor, QWidget *content, QWidget *beside = nullptr);

    QWidget *content() const { return m_content; }
    QRect cardGeometry() const;
    // Closes the card and deletes the popover once control returns to the event loop.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ViewerPopover(QWidget *anchor, QWidget *content, QWidget *beside);
    void place();

    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_beside;
    // Whoever had the keyboard (the viewer, for its keys) gets it back when the card closes.
    QPointer<QWidget> m_previousFocus;
    QWidget *m_content = nullptr;
    bool m_dismissed = false;
};

} // namespace markora
