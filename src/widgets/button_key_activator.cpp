#include "widgets/button_key_activator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace markora {

ButtonKeyActivator::ButtonKeyActivator(QObject *parent)
    : QObject(parent)
{
}

void ButtonKeyActivator::install()
{
    if (!qApp || qApp->findChild<ButtonKeyActivator *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    qApp->installEventFilter(new ButtonKeyActivator(qApp));
}

bool ButtonKeyActivator::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button || !button->isEnabled() || !button->hasFocus())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Replay the key as Space, so every button (menus, toggles, painted ones) reacts exactly as
    // it does to Space: pressed on the key going down, clicked when it comes up.
    if (key->isAutoRepeat())
        return true;
    QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(button, &space);
    return true;
}

} // namespace markora
