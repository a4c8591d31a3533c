#pragma once

#include <QString>

class QKeyEvent;

namespace markora {

// One binding of the viewer's key table: an action, its label and the key combination that
// triggers it. Keys are Qt key codes (Qt::Key); only Ctrl and Shift take part in a binding.
struct ShortcutKey final
{
    QString action;
    QString label;
    int key = 0;
    bool ctrl = false;
    bool shift = false;

    // Both modifier flags must be equal, so Ctrl+Shift+Z does not trigger a Ctrl+Z binding;
    // Alt and the system key are not looked at.
    bool matches(int eventKey, bool ctrlHeld, bool shiftHeld) const;
    bool matches(const QKeyEvent &event) const;
    // "Ctrl + Shift + P"
    QString displayName() const;
    ShortcutKey copyWith(bool newCtrl, int newKey, bool newShift) const;

    static QString keyName(int key);

    bool operator==(const ShortcutKey &) const = default;
};

} // namespace markora
