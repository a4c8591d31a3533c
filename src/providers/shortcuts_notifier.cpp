#include "providers/shortcuts_notifier.h"

namespace markora {

// Starts from the default table. update() and reset() build a whole new table, and publish() emits
// changed() every time, even when the new table equals the old one.
ShortcutsNotifier::ShortcutsNotifier(QObject *parent)
    : QObject(parent)
    , m_state(KeyboardShortcuts::defaults())
{
}

void ShortcutsNotifier::update(const QString &action, const ShortcutKey &key)
{
    publish(m_state.copyWithAction(action, key));
}

void ShortcutsNotifier::reset()
{
    publish(KeyboardShortcuts::defaults());
}

void ShortcutsNotifier::publish(KeyboardShortcuts shortcuts)
{
    m_state = std::move(shortcuts);
    Q_EMIT changed();
}

} // namespace markora
