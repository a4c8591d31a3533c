#include "main/backup_flow.h"

#include "common/error.h"
#include "common/logging.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/backup_service.h"
#include "widgets/app_toast.h"
#include "widgets/message_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTimer>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace markora {

namespace {

// The outcome of a worker step: its value, or the text of the error it raised.
template<typename T> struct Outcome
{
    T value {};
    QString error;
};

template<typename Work> auto captured(Work work) -> Outcome<decltype(work())>
{
    try {
        return {work(), {}};
    } catch (const Error &e) {
        return {{}, e.message()};
    } catch (const std::exception &e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}

// Runs on the flow's own worker thread: it yields the processor to the interface. Qt's thread
// priorities do nothing for ordinary threads on Linux, where a thread has a nice value of its
// own instead.
void yieldToInterface()
{
#ifdef Q_OS_LINUX
    setpriority(PRIO_PROCESS, 0, 10);
#endif
}

// The share done, written by the worker and shown by the interface thread.
using SharedPercent = std::shared_ptr<std::atomic_int>;

BackupService::Progress reporterInto(const SharedPercent &percent)
{
    return [percent](int value) { percent->store(value); };
}

// An info toast that stays while the work runs and shows its progress in percent.
class ProgressToast final
{
public:
    ProgressToast(
        QWidget *context, const QString &title, const QString &subtitle, SharedPercent percent)
        : m_subtitle(subtitle)
        , m_percent(std::move(percent))
    {
        AppToast::show(context, title, std::numeric_limits<int>::max(),
            ToastStyle::of(ToastType::info).defaultIcon, subtitle, ToastType::info);
        m_card = AppToast::current();
        m_timer.setInterval(100);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { refresh(); });
        m_timer.start();
    }
    // A run that ends without a message of its own (or whose flow has gone) takes its
    // progress along rather than leaving it on the screen for good.
    ~ProgressToast() { dismiss(); }
    Q_DISABLE_COPY_MOVE(ProgressToast)

    // For a run that ends without a message of its own (a cancelled save).
    void dismiss()
    {
        m_timer.stop();
        if (m_card && AppToast::current() == m_card)
            m_card->dismiss();
    }

private:
    void refresh()
    {
        const int value = m_percent->load();
        if (m_card && value >= 0 && value != m_shown) {
            m_shown = value;
            m_card->setSubtitle(u"%1 — %2 %"_s.arg(m_subtitle).arg(value));
        }
    }

    QString m_subtitle;
    SharedPercent m_percent;
    QPointer<ToastCard> m_card;
    QTimer m_timer;
    int m_shown = -1;
};

} // namespace

BackupFlow::BackupFlow(BackupService &backup, BackupDialogs &dialogs, QWidget *toastContext,
    Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_backup(backup)
    , m_dialogs(dialogs)
    , m_context(toastContext)
    , m_hooks(std::move(hooks))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setThreadPriority(QThread::LowPriority);
}

BackupFlow::~BackupFlow()
{
    m_pool.waitForDone();
    endRun();
}

void BackupFlow::endRun()
{
    if (std::exchange(m_running, false))
        m_backup.release();
}

bool BackupFlow::claim(const QString &failureTitle)
{
    if (m_backup.tryClaim()) {
        m_running = true;
        ++m_runs;
        return true;
    }
    AppToast::error(m_context, failureTitle,
        u"A backup or restore is already running; try again when it has finished."_s);
    return false;
}

void BackupFlow::createBackup()
{
    if (claim(u"Backup Failed"_s))
        runBackup();
}

void BackupFlow::restoreFrom(const QString &path)
{
    if (claim(u"Restore Failed"_s))
        runRestore(path);
}

QCoro::Task<> BackupFlow::runBackup()
{
    QPointer<BackupFlow> self(this);
    BackupService &backup = m_backup;
    // Whichever way the run ends, even by an exception.
    const auto release = qScopeGuard([self, run = m_runs] {
        if (self && self->m_runs == run)
            self->endRun();
    });
    const auto percent = std::make_shared<std::atomic_int>(-1);
    ProgressToast toast(
        m_context, u"Creating Backup..."_s, u"Packaging projects and database"_s, percent);

    // Futures are made before they are awaited: GCC 12 destroys temporaries of a co_await
    // expression twice.
    const BackupService::Progress progress = reporterInto(percent);
    QFuture<Outcome<QString>> writing = QtConcurrent::run(&m_pool, [&backup, progress] {
        yieldToInterface();
        return captured([&] { return backup.writeArchive(progress); });
    });
    const Outcome<QString> written = co_await writing;
    if (!self)
        co_return;
    bool succeeded = false;
    if (!written.error.isEmpty()) {
        AppToast::error(m_context, u"Backup Failed"_s, written.error);
    } else {
        const QString chosen
            = m_dialogs.saveFileName(u"Save Backup"_s, QFileInfo(written.value).fileName());
        if (!self)
            co_return;
        if (chosen.isEmpty()) {
            QFile::remove(written.value);
            toast.dismiss();
        } else {
            const QString from = written.value;
            QFuture<Outcome<bool>> saving = QtConcurrent::run(&m_pool, [&backup, from, chosen] {
                return captured([&] {
                    backup.saveArchive(from, chosen);
                    return true;
                });
            });
            const Outcome<bool> saved = co_await saving;
            if (!self)
                co_return;
            if (!saved.error.isEmpty()) {
                AppToast::error(m_context, u"Backup Failed"_s, saved.error);
            } else {
                // The name after the last separator of either kind.
                const QString name = chosen.section(u'/', -1).section(u'\\', -1);
                AppToast::golden(m_context, u"Backup Saved Successfully"_s, name);
                succeeded = true;
            }
        }
    }
    endRun();
    Q_EMIT finished(succeeded);
}

QCoro::Task<> BackupFlow::runRestore(QString path)
{
    QPointer<BackupFlow> self(this);
    BackupService &backup = m_backup;
    // Whichever way the run ends, even by an exception.
    const auto release = qScopeGuard([self, run = m_runs] {
        if (self && self->m_runs == run)
            self->endRun();
    });
    const auto percent = std::make_shared<std::atomic_int>(-1);
    ProgressToast toast(
        m_context, u"Restoring Backup..."_s, u"Reading archive and restoring database"_s, percent);

    const BackupService::Progress progress = reporterInto(percent);
    QFuture<Outcome<std::shared_ptr<BackupService::Staged>>> staging = QtConcurrent::run(
        &m_pool, [&backup, path, progress] {
            yieldToInterface();
            return captured([&] {
                return std::shared_ptr<BackupService::Staged>(backup.stageRestore(path, progress));
            });
        });
    auto staged = co_await staging;
    if (!self)
        co_return;
    if (!staged.error.isEmpty()) {
        AppToast::error(m_context, u"Restore Failed"_s, staged.error);
        endRun();
        Q_EMIT finished(false);
        co_return;
    }

    // A dialog still open was started by a screen that is about to go: let it close first.
    while (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        co_await QCoro::sleepFor(50ms);
        if (!self)
            co_return;
    }

    // One step, on this thread and without a pause: the old screens and holders go (nothing
    // of their state is written), the files move into place, and fresh holders read the
    // restored store. Nothing of the old run can write over the restored data afterwards.
    if (m_hooks.dropState)
        m_hooks.dropState();
    // Closing the store (its log is folded into the file) and moving the files wait for the
    // disk, so they run on the worker too. Nothing touches the store meanwhile: the screens
    // and holders are gone until the rebuild below.
    // The staged folders go on the worker as well: after a failed swap they hold every file of
    // the backup.
    QFuture<QString> swapping
        = QtConcurrent::run(&m_pool, [&backup, staged = std::move(staged.value)]() mutable {
              QString failure;
              try {
                  backup.swapIn(*staged);
              } catch (const Error &e) {
                  failure = e.message();
              }
              staged.reset();
              return failure;
          });
    const QString failure = co_await swapping;
    // The flow may have gone with the window while the files moved; then so have the screens
    // it would rebuild.
    if (!self)
        co_return;
    if (m_hooks.rebuildState)
        m_hooks.rebuildState();
    if (!self)
        co_return;

    endRun();
    if (!failure.isEmpty()) {
        qCWarning(lcBackup) << "Restore stopped while moving files into place:" << failure;
        AppToast::error(m_context, u"Restore Failed"_s, failure);
        Q_EMIT finished(false);
        co_return;
    }
    toast.dismiss();
    Q_EMIT finished(true);
    if (self)
        MessageDialog::inform(m_context,
            {.title = u"Restore Complete"_s,
                .icon = u"check_circle"_s,
                .iconColor = QColor::fromRgba(0xFF10B981),
                .text = u"Backup restored successfully.\n\nThe restored projects "
                        "are loaded and shown."_s,
                .confirmText = u"OK"_s,
                .confirmColor = QColor::fromRgba(0xFF10B981),
                .dismissible = false});
}

} // namespace markora
