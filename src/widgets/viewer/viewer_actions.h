#pragma once

#include "main/app_export.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace markora {

class ShortcutsNotifier;

// The ids of the drawing viewer's commands. The menu's entries keep the values the menu has
// always passed (export_pdf, renumber, …); new commands add their id here.
namespace ViewerCommand {
// Overflow menu.
inline const QString exportPdf = QStringLiteral("export_pdf");
inline const QString exportExcel = QStringLiteral("export_excel");
inline const QString exportAs9102 = QStringLiteral("export_as9102");
inline const QString exportCsv = QStringLiteral("export_csv");
inline const QString exportNcr = QStringLiteral("export_ncr");
inline const QString print = QStringLiteral("print");
// Checked: every report covers all drawings of the project, not only the open one.
inline const QString exportProjectWide = QStringLiteral("export_project_wide");
inline const QString autoBalloon = QStringLiteral("auto_balloon");
inline const QString renumber = QStringLiteral("renumber");
inline const QString apiKeys = QStringLiteral("api_keys");
inline const QString revisionHistory = QStringLiteral("revision_history");
inline const QString shortcuts = QStringLiteral("shortcuts");
inline const QString themeStudio = QStringLiteral("theme_studio");
// App bar.
inline const QString turnCcw = QStringLiteral("turn_ccw");
inline const QString turnCw = QStringLiteral("turn_cw");
inline const QString toggleMinimap = QStringLiteral("toggle_minimap");
inline const QString zoomOut = QStringLiteral("zoom_out");
inline const QString zoomIn = QStringLiteral("zoom_in");
inline const QString fit = QStringLiteral("fit");
inline const QString togglePanel = QStringLiteral("toggle_panel");
inline const QString toggleRecognition = QStringLiteral("toggle_recognition");
// Tool bar's recognition menu.
inline const QString scanRegion = QStringLiteral("scan_region");
inline const QString fullPageScan = QStringLiteral("full_page_scan");
// Editing.
inline const QString deleteSelection = QStringLiteral("delete");
inline const QString undo = QStringLiteral("undo");
inline const QString redo = QStringLiteral("redo");
inline const QString escape = QStringLiteral("escape");
inline const QString cycleShape = QStringLiteral("cycle_shape");
inline const QString selectAll = QStringLiteral("select_all");
inline const QString rotateBalloonCw = QStringLiteral("rotate_balloon_cw");
inline const QString rotateBalloonCcw = QStringLiteral("rotate_balloon_ccw");
inline const QString nudgeLeft = QStringLiteral("nudge_left");
inline const QString nudgeRight = QStringLiteral("nudge_right");
inline const QString nudgeUp = QStringLiteral("nudge_up");
inline const QString nudgeDown = QStringLiteral("nudge_down");
inline const QString nudgeLeftFar = QStringLiteral("nudge_left_far");
inline const QString nudgeRightFar = QStringLiteral("nudge_right_far");
inline const QString nudgeUpFar = QStringLiteral("nudge_up_far");
inline const QString nudgeDownFar = QStringLiteral("nudge_down_far");
// Tools chosen by key (the tool bar's buttons choose without a toast).
inline const QString toolSelect = QStringLiteral("tool_select");
inline const QString toolBalloon = QStringLiteral("tool_balloon");
inline const QString toolScan = QStringLiteral("tool_scan");
inline const QString toolArrow = QStringLiteral("tool_arrow");
inline const QString toolText = QStringLiteral("tool_text");
inline const QString toolHighlight = QStringLiteral("tool_highlight");
} // namespace ViewerCommand

// Every command of the drawing viewer as one QAction, owned here and shared by the app bar,
// the overflow menu, the tool bar and the keys: its text, icon, tooltip and enabled state
// live on the action, its shortcut follows the current key binding of the shortcuts table.
//
// Adding a command:
//     actions.add(ViewerCommand::exportCsv, u"Export CSV"_s, u"description"_s, [this] { … });
// Giving an existing command its real work (the export and recognition entries start as
// "Coming soon"):
//     actions.setHandler(ViewerCommand::exportCsv, [this] { … });
// Reaching it: action(id) for a menu or a button (bindButton keeps a button's tooltip and
// enabled state in step), trigger(id) from code.
//
// Every handler runs inside the shared failure guard: a failure ends in the error toast
// "Operation Failed" over the guard's widget. An unknown or disabled command cannot be
// triggered.
class MARKORA_APP_EXPORT ViewerActions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerActions)

public:
    using Handler = std::function<void()>;

    // guardContext: where failure toasts appear (the viewer screen).
    ViewerActions(ShortcutsNotifier &shortcuts, QWidget *guardContext, QObject *parent = nullptr);
    ~ViewerActions() override;

    // Registers a command (replacing one of the same id). binding names the entry of the
    // shortcuts table whose key the action takes ("export_pdf" for Print); fixedKeys are
    // built-in keys that no binding changes. Returns the action, owned by the registry.
    QAction *add(const QString &id, const QString &text, const QString &icon, Handler handler,
        const QString &binding = {}, const QList<QKeySequence> &fixedKeys = {});
    // The action of a command, or nullptr when there is none.
    QAction *action(const QString &id) const;
    bool contains(const QString &id) const { return m_entries.contains(id); }
    // Every id, in the order registered.
    QStringList ids() const { return m_order; }
    // Gives a command new work; false when the id is unknown.
    bool setHandler(const QString &id, Handler handler);
    // Runs the command; false when it is unknown or disabled (failures inside still count as
    // run: the guard has reported them).
    bool trigger(const QString &id);
    void setEnabled(const QString &id, bool enabled);
    bool isEnabled(const QString &id) const;
    // A button that runs the command and shows its tooltip and enabled state.
    void bindButton(QAbstractButton *button, const QString &id);
    // Icons are drawn in the given colour (the menu's text colour of the theme).
    void setIconColor(const QColor &color);

    // The viewer's keys. Returns whether the key was used. Keys reach this only when no
    // focused field took them, which is why a text field with focus wins.
    bool handleKey(int key, bool ctrl, bool shift);

Q_SIGNALS:
    // A command was registered or its handler replaced.
    void registryChanged();

private:
    struct Entry
    {
        QAction *action = nullptr;
        QString icon;
        QString binding;
        QList<QKeySequence> fixedKeys;
        Handler handler;
    };

    void applyShortcuts();
    // Triggers a command when it exists and is enabled.
    bool run(const QString &id);

    ShortcutsNotifier &m_shortcuts;
    QPointer<QWidget> m_context;
    QHash<QString, Entry> m_entries;
    QStringList m_order;
    QColor m_iconColor = Qt::white;
};

} // namespace markora
