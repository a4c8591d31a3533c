#pragma once

#include "providers/shortcut_key.h"

#include <QHash>
#include <QList>
#include <QString>

namespace markora {

// The viewer's key table: one binding per named action. Held in memory for the run only, so
// every start begins with the defaults. Immutable; a change builds a new table.
class KeyboardShortcuts final
{
public:
    // The action ids, in the order the shortcuts dialog lists them.
    static QString deleteAction() { return QStringLiteral("delete"); }
    static QString undoAction() { return QStringLiteral("undo"); }
    static QString redoAction() { return QStringLiteral("redo"); }
    static QString redoAltAction() { return QStringLiteral("redo_alt"); }
    static QString escapeAction() { return QStringLiteral("escape"); }
    static QString toggleShapeAction() { return QStringLiteral("toggle_shape"); }
    static QString quickPositionAction() { return QStringLiteral("quick_position"); }
    static QString exportExcelAction() { return QStringLiteral("export_excel"); }
    static QString exportPdfAction() { return QStringLiteral("export_pdf"); }
    static QString toolSelectAction() { return QStringLiteral("tool_select"); }
    static QString toolBalloonAction() { return QStringLiteral("tool_balloon"); }
    static QString toolScanAction() { return QStringLiteral("tool_scan"); }
    static QString toolArrowAction() { return QStringLiteral("tool_arrow"); }
    static QString toolTextAction() { return QStringLiteral("tool_text"); }
    static QString toolHighlightAction() { return QStringLiteral("tool_highlight"); }

    // The default bindings of all fifteen actions, in dialog order.
    static const QList<ShortcutKey> &defaultBindings();
    static KeyboardShortcuts defaults();

    KeyboardShortcuts() = default;
    explicit KeyboardShortcuts(QHash<QString, ShortcutKey> bindings);

    QHash<QString, ShortcutKey> bindings() const { return m_bindings; }

    ShortcutKey deleteBalloon() const { return get(deleteAction()); }
    ShortcutKey undo() const { return get(undoAction()); }
    ShortcutKey redo() const { return get(redoAction()); }
    ShortcutKey redoAlt() const { return get(redoAltAction()); }
    ShortcutKey escape() const { return get(escapeAction()); }
    ShortcutKey toggleShape() const { return get(toggleShapeAction()); }
    ShortcutKey quickPosition() const { return get(quickPositionAction()); }
    ShortcutKey exportExcel() const { return get(exportExcelAction()); }
    ShortcutKey exportPdf() const { return get(exportPdfAction()); }
    ShortcutKey selectTool() const { return get(toolSelectAction()); }
    ShortcutKey balloonTool() const { return get(toolBalloonAction()); }
    ShortcutKey scanTool() const { return get(toolScanAction()); }
    ShortcutKey arrowTool() const { return get(toolArrowAction()); }
    ShortcutKey textTool() const { return get(toolTextAction()); }
    ShortcutKey highlightTool() const { return get(toolHighlightAction()); }

    // The bindings of the fifteen actions in dialog order.
    QList<ShortcutKey> all() const;
    KeyboardShortcuts copyWithAction(const QString &action, const ShortcutKey &key) const;

    bool operator==(const KeyboardShortcuts &) const = default;

private:
    // The action's binding, or its default when the table has none.
    ShortcutKey get(const QString &action) const;

    QHash<QString, ShortcutKey> m_bindings;
};

} // namespace markora
