#include "widgets/canvas/held_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace markora {

HeldKeys::HeldKeys(QObject *parent)
    : QObject(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

HeldKeys &HeldKeys::instance()
{
    static QPointer<HeldKeys> keys;
    if (!keys) {
        // Lives as long as the application object that delivers the key events.
        Q_ASSERT(QCoreApplication::instance());
        keys = new HeldKeys(QCoreApplication::instance());
    }
    return *keys;
}

bool HeldKeys::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
            m_space = event->type() == QEvent::KeyPress;
        break;
    }
    case QEvent::ApplicationDeactivate:
        // The release would go to another application.
        m_space = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace markora
