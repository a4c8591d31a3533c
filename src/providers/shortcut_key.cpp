/*
 * Tests key events against one binding and renders the binding as text for display.
 */
#include "providers/shortcut_key.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace markora {

bool ShortcutKey::matches(int eventKey, bool ctrlHeld, bool shiftHeld) const
{
    return eventKey == key && ctrlHeld == ctrl && shiftHeld == shift;
}

bool ShortcutKey::matches(const QKeyEvent &event) const
{
    // Only the Ctrl and Shift bits of the event's modifiers are passed on.
    return matches(event.key(), event.modifiers().testFlag(Qt::ControlModifier),
        event.modifiers().testFlag(Qt::ShiftModifier));
}

QString ShortcutKey::displayName() const
{
    // Parts always come in the order Ctrl, Shift, key. For example, ctrl and shift with Qt::Key_P
    // give "Ctrl + Shift + P".
    QStringList parts;
    if (ctrl)
        parts.append(u"Ctrl"_s);
    if (shift)
        parts.append(u"Shift"_s);
    parts.append(keyName(key));
    return parts.join(u" + "_s);
}

ShortcutKey ShortcutKey::copyWith(bool newCtrl, int newKey, bool newShift) const
{
    // Keeps action and label. The parameters come in the order ctrl, key, shift, which differs
    // from the field order.
    return ShortcutKey {
        .action = action, .label = label, .key = newKey, .ctrl = newCtrl, .shift = newShift};
}

QString ShortcutKey::keyName(int key)
{
    switch (key) {
    case Qt::Key_Delete:
        return u"Delete"_s;
    case Qt::Key_Backspace:
        return u"Backspace"_s;
    case Qt::Key_Escape:
        return u"Esc"_s;
    default:
        break;
    }
    // Qt's letter key codes equal the uppercase ASCII codes, so QChar(key) yields "A" to "Z".
    // Every other key uses the platform's native key text.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(key));
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace markora
