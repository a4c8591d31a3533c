#pragma once

#include "providers/keyboard_shortcuts.h"

#include <QObject>
#include <QString>

namespace markora {

// The key table of the run; the viewer reads it at every key event, so changes apply at once.
class ShortcutsNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShortcutsNotifier)

public:
    explicit ShortcutsNotifier(QObject *parent = nullptr);

    KeyboardShortcuts state() const { return m_state; }

    void update(const QString &action, const ShortcutKey &key);
    void reset();

Q_SIGNALS:
    void changed();

private:
    void publish(KeyboardShortcuts shortcuts);

    KeyboardShortcuts m_state;
};

} // namespace markora
