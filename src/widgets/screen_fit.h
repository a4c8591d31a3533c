#pragma once

#include "main/app_export.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QScreen;
class QScrollArea;
class QWidget;

namespace markora {

// Keeps a dialog inside the usable area of the screen it opens on (its parent window's
// screen), whatever size it asks for: on a 1366 × 768 laptop a dialog made for a large
// monitor opens smaller instead of hiding its buttons below the task bar. What cannot shrink
// with the window scrolls inside it (`scrolling`).
class MARKORA_APP_EXPORT ScreenFit final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScreenFit)

public:
    // Fits the window each time it is shown and whenever it grows while shown. The fitting
    // lives as the window's child.
    static void install(QWidget *window);

    // The geometry a window asking for `wanted` takes within `available` when its frame adds
    // `frame`: no larger than the area (but never below `minimum`), moved in as far as needed.
    static QRect fitted(
        const QRect &wanted, const QSize &minimum, const QMargins &frame, const QRect &available);
    // The screen the window opens on: its parent window's, else its own.
    static QScreen *screenOf(const QWidget *window);

    // A frameless, see-through area around `content` that asks for the content's whole size,
    // so the window shows all of it where the screen has room and scrolls it up and down where
    // it has not. The area takes `content`.
    static QScrollArea *scrolling(QWidget *content);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ScreenFit(QWidget *window);
    void fit(const QScreen *screen, bool move);

    QWidget *m_window;
    bool m_fitting = false;
};

} // namespace markora
