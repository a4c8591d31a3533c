#include "widgets/viewer/viewer_actions.h"

#include "providers/keyboard_shortcuts.h"
#include "providers/shortcuts_notifier.h"
#include "widgets/app_toast.h"
#include "widgets/failure_guard.h"
#include "widgets/material_icon.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QWidget>

#include <initializer_list>

namespace markora {

namespace {

QKeySequence sequenceOf(const ShortcutKey &binding)
{
    Qt::KeyboardModifiers modifiers;
    if (binding.ctrl)
        modifiers |= Qt::ControlModifier;
    if (binding.shift)
        modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(binding.key)));
}

ShortcutKey bindingOf(const KeyboardShortcuts &table, const QString &action)
{
    for (const ShortcutKey &binding : table.all()) {
        if (binding.action == action)
            return binding;
    }
    return {};
}

} // namespace

ViewerActions::ViewerActions(ShortcutsNotifier &shortcuts, QWidget *guardContext, QObject *parent)
    : QObject(parent)
    , m_shortcuts(shortcuts)
    , m_context(guardContext)
{
    connect(&m_shortcuts, &ShortcutsNotifier::changed, this, &ViewerActions::applyShortcuts);
}

ViewerActions::~ViewerActions() = default;

QAction *ViewerActions::add(const QString &id, const QString &text, const QString &icon,
    Handler handler, const QString &binding, const QList<QKeySequence> &fixedKeys)
{
    Entry entry;
    if (const auto existing = m_entries.constFind(id); existing != m_entries.cend()) {
        entry.action = existing->action;
    } else {
        entry.action = new QAction(this);
        entry.action->setObjectName(id);
        entry.action->setData(id);
        // The keys are matched by handleKey in the viewer's fixed order, not by Qt's shortcut
        // map (which would try a key before a focused field and know no order between two
        // commands on one key). The shortcut stays on the action for menus: in widget
        // context it acts only inside a menu that has the focus.
        entry.action->setShortcutContext(Qt::WidgetShortcut);
        connect(entry.action, &QAction::triggered, this, [this, id] {
            const auto found = m_entries.constFind(id);
            if (found == m_entries.cend() || !found->handler)
                return;
            const Handler work = found->handler;
            guarded(m_context, operationFailedTitle(), work);
        });
        m_order.append(id);
    }
    entry.action->setText(text);
    entry.action->setToolTip(text);
    entry.icon = icon;
    entry.binding = binding;
    entry.fixedKeys = fixedKeys;
    entry.handler = std::move(handler);
    if (!icon.isEmpty())
        entry.action->setIcon(MaterialIcon::icon(icon, m_iconColor, 18));
    QAction *action = entry.action;
    m_entries.insert(id, std::move(entry));
    applyShortcuts();
    Q_EMIT registryChanged();
    return action;
}

QAction *ViewerActions::action(const QString &id) const
{
    const auto found = m_entries.constFind(id);
    return found == m_entries.cend() ? nullptr : found->action;
}

bool ViewerActions::setHandler(const QString &id, Handler handler)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return false;
    found->handler = std::move(handler);
    Q_EMIT registryChanged();
    return true;
}

bool ViewerActions::run(const QString &id)
{
    QAction *target = action(id);
    if (!target || !target->isEnabled())
        return false;
    target->trigger();
    return true;
}

bool ViewerActions::trigger(const QString &id)
{
    return run(id);
}

void ViewerActions::setEnabled(const QString &id, bool enabled)
{
    if (QAction *target = action(id))
        target->setEnabled(enabled);
}

bool ViewerActions::isEnabled(const QString &id) const
{
    const QAction *target = action(id);
    return target && target->isEnabled();
}

void ViewerActions::bindButton(QAbstractButton *button, const QString &id)
{
    QAction *target = action(id);
    if (!button || !target)
        return;
    const auto follow = [button, target] {
        button->setToolTip(target->toolTip());
        button->setEnabled(target->isEnabled());
    };
    follow();
    connect(target, &QAction::changed, button, follow);
    connect(button, &QAbstractButton::clicked, this, [this, id] { trigger(id); });
}

void ViewerActions::setIconColor(const QColor &color)
{
    if (color == m_iconColor)
        return;
    m_iconColor = color;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (!entry.icon.isEmpty())
            entry.action->setIcon(MaterialIcon::icon(entry.icon, m_iconColor, 18));
    }
}

void ViewerActions::applyShortcuts()
{
    const KeyboardShortcuts table = m_shortcuts.state();
    for (const Entry &entry : std::as_const(m_entries)) {
        QList<QKeySequence> keys;
        if (!entry.binding.isEmpty()) {
            const ShortcutKey binding = bindingOf(table, entry.binding);
            if (binding.key != 0)
                keys.append(sequenceOf(binding));
        }
        keys.append(entry.fixedKeys);
        if (entry.action->shortcuts() != keys)
            entry.action->setShortcuts(keys);
    }
}

bool ViewerActions::handleKey(int key, bool ctrl, bool shift)
{
    // Tab and Shift+Tab never arrive here: CanvasKeyboardFocus walks the balloons with them
    // before Qt would move the focus. Read at every key, so a binding changed in the shortcuts
    // dialog applies at once.
    const KeyboardShortcuts keys = m_shortcuts.state();
    const auto matches
        = [&](const ShortcutKey &binding) { return binding.matches(key, ctrl, shift); };

    // The checks run in this order and the first that applies ends the handling. Where a
    // check's command is disabled, the delete key, R and the arrows pass on to the next check
    // (nothing to delete, no box to turn, nothing to move), while undo, redo and the rest
    // keep the key even when there is nothing to do.
    // 1. Delete, or the built-in Ctrl+D.
    if ((matches(keys.deleteBalloon()) || (ctrl && !shift && key == Qt::Key_D))
        && run(ViewerCommand::deleteSelection)) {
        return true;
    }
    // 2-8. Bound commands that always keep their key.
    const std::initializer_list<std::pair<ShortcutKey, QString>> bound {
        {keys.undo(), ViewerCommand::undo},
        {keys.redo(), ViewerCommand::redo},
        {keys.redoAlt(), ViewerCommand::redo},
        {keys.escape(), ViewerCommand::escape},
        {keys.toggleShape(), ViewerCommand::cycleShape},
        {keys.quickPosition(), ViewerCommand::renumber},
        {keys.exportPdf(), ViewerCommand::print},
        {keys.exportExcel(), ViewerCommand::exportAs9102},
    };
    for (const auto &[binding, command] : bound) {
        if (matches(binding)) {
            run(command);
            return true;
        }
    }
    // 9. Tools, only without modifiers; each names itself in a toast.
    if (!ctrl && !shift) {
        const std::initializer_list<std::tuple<ShortcutKey, QString, QString>> tools {
            {keys.selectTool(), ViewerCommand::toolSelect, QStringLiteral("Select Tool (V)")},
            {keys.balloonTool(), ViewerCommand::toolBalloon,
                QStringLiteral("Add Balloon Tool (B)")},
            {keys.scanTool(), ViewerCommand::toolScan, QStringLiteral("Scan Region AI Tool (R)")},
            {keys.arrowTool(), ViewerCommand::toolArrow, QStringLiteral("Arrow Tool (A)")},
            {keys.textTool(), ViewerCommand::toolText, QStringLiteral("Text Annotation Tool (T)")},
            {keys.highlightTool(), ViewerCommand::toolHighlight,
                QStringLiteral("Highlight Tool (H)")},
        };
        for (const auto &[binding, command, toast] : tools) {
            if (matches(binding)) {
                if (run(command) && m_context)
                    AppToast::info(m_context, toast);
                return true;
            }
        }
    }
    // 10. Every balloon of the page.
    if (ctrl && key == Qt::Key_A) {
        run(ViewerCommand::selectAll);
        return true;
    }
    // 11. Turn a box balloon (enabled only while one is selected).
    if (!ctrl && key == Qt::Key_R
        && run(shift ? ViewerCommand::rotateBalloonCcw : ViewerCommand::rotateBalloonCw)) {
        return true;
    }
    // 12-15. Nudge the selected balloon (enabled only while one is selected); other keys
    // pass on.
    switch (key) {
    case Qt::Key_Left:
        return run(shift ? ViewerCommand::nudgeLeftFar : ViewerCommand::nudgeLeft);
    case Qt::Key_Right:
        return run(shift ? ViewerCommand::nudgeRightFar : ViewerCommand::nudgeRight);
    case Qt::Key_Up:
        return run(shift ? ViewerCommand::nudgeUpFar : ViewerCommand::nudgeUp);
    case Qt::Key_Down:
        return run(shift ? ViewerCommand::nudgeDownFar : ViewerCommand::nudgeDown);
    default:
        return false;
    }
}

} // namespace markora
