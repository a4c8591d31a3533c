#pragma once

#include "main/app_context.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace markora {

class ViewerActions;
class ViewerSession;

// The drawing viewer's commands that act on the drawing and its balloons: editing through the
// session's rules (delete, undo, redo, escape, shapes, select all, turn, nudge, tools), the
// overflow menu's entries and their dialogs, and the recognition menu. Each is registered on
// the action registry with the toasts it reports through; the entries that are not built yet
// say "Coming soon" and are given their work with ViewerActions::setHandler.
//
// It also keeps the commands' enabled state in step with the session: a selection change
// touches only the actions, never a menu or the tool bar.
class ViewerEditCommands final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewerEditCommands)

public:
    // host: the viewer screen, parent of the dialogs and of the toasts.
    ViewerEditCommands(
        ViewerActions &actions, ViewerSession &session, AppContext context, QWidget *host);

    // The info toast of an entry that is not built yet.
    static void comingSoon(QWidget *host);
    // "3 Balloons Deleted", "1 Balloon Selected"
    static QString countedBalloons(qsizetype count, const QString &tail);

    // Deletes the given balloons and reports how many went (the bulk bar's delete).
    void deleteWithToast(const QStringList &ids);

private:
    void addEditing();
    void addMenu();
    void addRecognition();
    void followSession();
    void reportDeleted(qsizetype count);
    void openRenumberDialog();
    void openRevisionHistory();
    void openShortcuts();
    void openThemeStudio();
    // Dialogs hand the keys back to the screen when they close.
    void refocusHostOnClose(QWidget *dialog);

    ViewerActions &m_actions;
    ViewerSession &m_session;
    AppContext m_context;
    QPointer<QWidget> m_host;
};

} // namespace markora
