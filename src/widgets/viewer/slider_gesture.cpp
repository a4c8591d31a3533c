#include "widgets/viewer/slider_gesture.h"

#include <QAbstractSlider>
#include <QKeyEvent>
#include <QMouseEvent>

namespace markora {

SliderGesture::SliderGesture(QAbstractSlider *slider)
    : QObject(slider)
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(runPause);
    connect(&m_pause, &QTimer::timeout, this, &SliderGesture::finish);
    slider->installEventFilter(this);
}

SliderGesture::~SliderGesture()
{
    // A gesture never stays open behind a slider that is gone.
    if (m_active)
        Q_EMIT finished();
}

void SliderGesture::begin()
{
    if (m_active)
        return;
    m_active = true;
    Q_EMIT started();
}

void SliderGesture::finish()
{
    m_pause.stop();
    m_pressed = false;
    if (!m_active)
        return;
    m_active = false;
    Q_EMIT finished();
}

bool SliderGesture::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // A press ends a run of steps and starts its own gesture.
            finish();
            m_pressed = true;
            begin();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_pressed && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The release may still move the slider; the gesture ends once it has.
            QTimer::singleShot(0, this, [this] {
                if (m_pressed)
                    finish();
            });
        }
        break;
    case QEvent::Wheel:
    case QEvent::KeyPress:
        if (!m_pressed) {
            begin();
            m_pause.start();
        }
        break;
    case QEvent::FocusOut:
    case QEvent::Hide:
        finish();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace markora
