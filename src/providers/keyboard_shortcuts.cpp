/*
 * Builds the viewer's key table from a fixed list of default bindings and answers lookups by
 * action id. defaults() turns that list into a hash keyed by action, and copyWithAction() returns
 * a new table with one entry replaced. get() falls back to the default list for any action the
 * table lacks. all() walks the default list, so its result follows the list's order whatever the
 * hash holds.
 */
#include "providers/keyboard_shortcuts.h"

#include <Qt>

using namespace Qt::StringLiterals;

namespace markora {

const QList<ShortcutKey> &KeyboardShortcuts::defaultBindings()
{
    // Built once, on the first call, as a function-local static. Field order is action, label,
    // key, ctrl, shift. Two pairs share a key and differ only by Shift: Ctrl+Z against
    // Ctrl+Shift+Z, and Ctrl+P against Ctrl+Shift+P. ShortcutKey::matches() tells them apart
    // because it requires both flags to be equal.
    static const QList<ShortcutKey> bindings {
        {deleteAction(), u"Delete balloon"_s, Qt::Key_Delete, false, false},
        {undoAction(), u"Undo"_s, Qt::Key_Z, true, false},
        {redoAction(), u"Redo"_s, Qt::Key_Y, true, false},
        {redoAltAction(), u"Redo (alt)"_s, Qt::Key_Z, true, true},
        {escapeAction(), u"Deselect / Select tool"_s, Qt::Key_Escape, false, false},
        {toggleShapeAction(), u"Cycle Balloon Shape (Box/Circle)"_s, Qt::Key_S, true, false},
        {quickPositionAction(), u"Position & Renumber Dialog"_s, Qt::Key_P, true, false},
        {exportExcelAction(), u"Export AS9102 Excel Report"_s, Qt::Key_E, true, false},
        {exportPdfAction(), u"Print & PDF Export"_s, Qt::Key_P, true, true},
        {toolSelectAction(), u"Select / Pointer Tool"_s, Qt::Key_V, false, false},
        {toolBalloonAction(), u"Add Balloon Tool"_s, Qt::Key_B, false, false},
        {toolScanAction(), u"Scan Region (AI OCR) Tool"_s, Qt::Key_R, false, false},
        {toolArrowAction(), u"Arrow Annotation Tool"_s, Qt::Key_A, false, false},
        {toolTextAction(), u"Text Annotation Tool"_s, Qt::Key_T, false, false},
        {toolHighlightAction(), u"Highlight Area Tool"_s, Qt::Key_H, false, false},
    };
    return bindings;
}

KeyboardShortcuts KeyboardShortcuts::defaults()
{
    QHash<QString, ShortcutKey> bindings;
    // insert() replaces on a repeated action id. The ids above are distinct, so the hash gets one
    // entry per listed binding.
    for (const ShortcutKey &binding : defaultBindings())
        bindings.insert(binding.action, binding);
    return KeyboardShortcuts(std::move(bindings));
}

KeyboardShortcuts::KeyboardShortcuts(QHash<QString, ShortcutKey> bindings)
    : m_bindings(std::move(bindings))
{
}

QList<ShortcutKey> KeyboardShortcuts::all() const
{
    QList<ShortcutKey> bindings;
    // The result always has exactly as many entries as the default list. A binding stored under an
    // action id that is not in that list is never returned here.
    bindings.reserve(defaultBindings().size());
    for (const ShortcutKey &binding : defaultBindings())
        bindings.append(get(binding.action));
    return bindings;
}

KeyboardShortcuts KeyboardShortcuts::copyWithAction(
    const QString &action, const ShortcutKey &key) const
{
    // The copy leaves this table unchanged. An existing id is replaced. An id outside the default
    // list is still stored and reachable through get(), but all() does not list it.
    QHash<QString, ShortcutKey> bindings = m_bindings;
    bindings.insert(action, key);
    return KeyboardShortcuts(std::move(bindings));
}

ShortcutKey KeyboardShortcuts::get(const QString &action) const
{
    // The lookup order is this table first, then the default list, then a blank binding.
    if (const auto it = m_bindings.constFind(action); it != m_bindings.constEnd())
        return *it;
    for (const ShortcutKey &binding : defaultBindings()) {
        if (binding.action == action)
            return binding;
    }
    // The blank binding keeps the asked-for action but has no label, key code 0 and neither
    // modifier. It only matches an event whose key() is 0 and that has neither Ctrl nor Shift
    // held.
    return ShortcutKey {.action = action, .label = {}, .key = 0, .ctrl = false, .shift = false};
}

} // namespace markora
