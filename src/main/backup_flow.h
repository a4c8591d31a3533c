#pragma once

#include "main/app_export.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <QCoroTask>

#include <functional>

namespace markora {

class BackupDialogs;
class BackupService;

// The backup and restore as the user runs them: the heavy work on a worker thread with its
// progress in percent on a toast, the outcome as a toast or dialog. A restore ends as one
// step of the application: the old screens and state holders are dropped before the
// unpacked files move into place, and fresh ones are built on the restored store.
class MARKORA_APP_EXPORT BackupFlow final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupFlow)

public:
    struct Hooks
    {
        // Drops every screen and state holder without writing anything more; the store is
        // not used again until rebuildState.
        std::function<void()> dropState;
        // Builds fresh state holders on the (restored) store and shows the projects screen.
        std::function<void()> rebuildState;
    };

    // toastContext: the widget toasts and dialogs of the flows appear over.
    BackupFlow(BackupService &backup, BackupDialogs &dialogs, QWidget *toastContext, Hooks hooks,
        QObject *parent = nullptr);
    ~BackupFlow() override;

    BackupDialogs &dialogs() const { return m_dialogs; }
    bool isRunning() const { return m_running; }

    // Writes the archive, asks where to save it and saves it.
    void createBackup();
    // Restores the archive at path; the caller has asked the user to confirm.
    void restoreFrom(const QString &path);

Q_SIGNALS:
    // After every run, whatever its outcome (tests and tools wait for it).
    void finished(bool succeeded);

private:
    QCoro::Task<> runBackup();
    QCoro::Task<> runRestore(QString path);
    bool claim(const QString &failureTitle);
    // Lets go of the service at the end of a run. A run whose flow has gone (the window closed
    // while a worker step ran) ends later without touching it: the flow let go as it went,
    // and the service may by then belong to another run.
    void endRun();

    BackupService &m_backup;
    BackupDialogs &m_dialogs;
    QPointer<QWidget> m_context;
    Hooks m_hooks;
    // One thread of low priority for the heavy steps, so the interface keeps the processor
    // whenever it needs it.
    QThreadPool m_pool;
    bool m_running = false;
    // Counts the runs, so that a run ending late cannot end the next one.
    quint64 m_runs = 0;
};

} // namespace markora
