/*
 * Drives backup and restore end to end against a real database in a temporary directory. init
 * builds a fresh directory, database and MarkoraApp for each test, with the splash off, a version
 * check that answers at once, and file dialogs answered by AnswerDialogs, then pushes a projects
 * screen; cleanup tears them down app first. The tests create backups, restore them, feed a cut
 * archive, open a backup as a program argument, and hook BackupService renames to hold or fail the
 * file swap. Each then checks the finished signal, the toasts, the dialog titles, the navigator,
 * the balloon holders and what the database holds.
 */
#include "common/error.h"
#include "database/database_service.h"
#include "main/backup_flow.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/projects_screen.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/backup_service.h"
#include "widgets/app_toast.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <filesystem>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Answers the save and open file pickers with preset paths instead of showing them; an unset
// answer is an empty string.
class AnswerDialogs final : public BackupDialogs
{
public:
    QString saveAnswer;
    QString openAnswer;
    QString saveFileName(const QString &, const QString &) override { return saveAnswer; }
    QString openFileName(const QString &) override { return openAnswer; }
};

// The real move used inside rename hooks; a filesystem failure becomes an Error carrying the
// system message.
void renameForReal(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(
        QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
    if (error)
        throw Error(QString::fromStdString(error.message()));
}

QCoro::Task<VersionCheckResult> noCheck()
{
    co_return VersionCheckResult {};
}

// Accepts the modal dialogs a flow opens (their event loop runs inside the flow), and keeps
// their titles.
class DialogCloser final : public QObject
{
public:
    QStringList titles;
    DialogCloser()
    {
        // Polls every 20 ms because a modal dialog runs its own event loop inside the flow, so the
        // test can only reach it from a timer firing within that loop.
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                // The title comes from a label named dialogTitle when the dialog has one,
                // otherwise from the window title.
                titles.append(dialog->findChild<QLabel *>(u"dialogTitle"_s)
                        ? dialog->findChild<QLabel *>(u"dialogTitle"_s)->text()
                        : dialog->windowTitle());
                dialog->accept();
            }
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

} // namespace

class TestBackupFlow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void restoreIsOneStepAndUndoCannotReachIt();
    void refusedRestoreKeepsEverythingAndSaysWhy();
    void openingABackupFileAsksThenRestores();
    void flowGoneDuringTheSwapTouchesNothing();
    void failedSwapSaysSoAndRebuildsOnTheEarlierData();

private:
    void makeDrawingWithBalloons(int count);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    AnswerDialogs m_dialogs;
    std::unique_ptr<MarkoraApp> m_app;
};

void TestBackupFlow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"support/markora.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = m_db.get();
    options.documentsFolder = m_dir->filePath(u"docs"_s);
    options.backupDialogs = &m_dialogs;
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1000, 700);
    m_app->show();
    m_app->navigator()->push(new ProjectsScreen(m_app->context(), std::nullopt), Transition::none);
}

// The app goes first since it uses the database and the dialogs; the database goes before the
// directory that holds its file.
void TestBackupFlow::cleanup()
{
    m_app.reset();
    m_db.reset();
    m_dir.reset();
}

// Adds project p through its provider, drawing d straight into the database, and count balloons at
// x 0.1, 0.2 and so on through the drawing's holder.
void TestBackupFlow::makeDrawingWithBalloons(int count)
{
    const QDateTime now = QDateTime::currentDateTime();
    m_app->providers()->projectsProvider().addProject(
        Project {.id = u"p"_s, .name = u"Bracket"_s, .createdAt = now, .updatedAt = now});
    m_db->insertDrawing(Drawing {.id = u"d"_s,
        .projectId = u"p"_s,
        .name = u"d"_s,
        .filePath = m_dir->filePath(u"docs/drawings/p/d.pdf"_s),
        .importedAt = now});
    BalloonsNotifier &balloons = m_app->providers()->balloonsProvider(u"d"_s);
    for (int i = 0; i < count; ++i)
        balloons.addBalloon({.x = 0.1 + 0.1 * i, .y = 0.5});
}

void TestBackupFlow::restoreIsOneStepAndUndoCannotReachIt()
{
    makeDrawingWithBalloons(6);
    BackupFlow *flow = m_app->backupFlow();
    QSignalSpy finished(flow, &BackupFlow::finished);

    m_dialogs.saveAnswer = m_dir->filePath(u"six.mkbak"_s);
    flow->createBackup();
    // Waits up to 10 seconds for the worker; the first argument of finished is success.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(AppToast::current()->title(), u"Backup Saved Successfully"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"six.mkbak"_s);

    // After the backup: five balloons go, so the list's undo history holds the six.
    BalloonsNotifier *before = &m_app->providers()->balloonsProvider(u"d"_s);
    QStringList ids;
    for (const Balloon &b : before->state())
        ids.append(b.id);
    // Deletes all but the first of the six balloons, so one is left and undo could bring the
    // others back.
    before->deleteBalloons(ids.mid(1));
    QCOMPARE(before->state().size(), 1);
    QVERIFY(before->canUndo());
    auto *oldScreen = m_app->navigator()->top();
    // Guards the old screen so the test can see it was deleted by the restore.
    QPointer<QWidget> oldScreenGuard(oldScreen);

    DialogCloser closer;
    // Restores straight from the file just saved; the closer accepts the dialogs the restore
    // opens, and only the completion dialog is expected.
    flow->restoreFrom(m_dialogs.saveAnswer);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QTRY_COMPARE(closer.titles, QStringList {u"Restore Complete"_s});

    // The application started over on the restored store: a fresh projects screen and fresh
    // holders that read six balloons and have nothing to undo.
    QVERIFY(oldScreenGuard.isNull());
    auto *screen = qobject_cast<ProjectsScreen *>(m_app->navigator()->top());
    QVERIFY(screen);
    QCOMPARE(m_app->navigator()->depth(), 1);
    QCOMPARE(screen->visibleProjects().size(), 1);
    BalloonsNotifier &after = m_app->providers()->balloonsProvider(u"d"_s);
    QCOMPARE(after.state().size(), 6);
    // Undo finds no history, so the restored six stay six both in the holder and in the database.
    QVERIFY(!after.canUndo());
    after.undo();
    QCOMPARE(after.state().size(), 6);
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).size(), 6);
    for (const Balloon &b : m_db->getBalloonsForDrawing(u"d"_s))
        QVERIFY(b.inspectionData);
}

void TestBackupFlow::refusedRestoreKeepsEverythingAndSaysWhy()
{
    makeDrawingWithBalloons(2);
    BalloonsNotifier *holder = &m_app->providers()->balloonsProvider(u"d"_s);
    QWidget *screen = m_app->navigator()->top();
    const QString path = m_dir->filePath(u"cut.mkbak"_s);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The start of a ZIP archive whose rest never arrived.
        file.write(QByteArray("PK\x03\x04", 4) + QByteArray(600, '\x01'));
    }
    QSignalSpy finished(m_app->backupFlow(), &BackupFlow::finished);
    m_app->backupFlow()->restoreFrom(path);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).toBool(), false);

    ToastCard *toast = AppToast::current();
    QVERIFY(toast);
    QCOMPARE(toast->title(), u"Restore Failed"_s);
    QVERIFY2(toast->subtitle().contains(u"damaged or truncated"_s), qPrintable(toast->subtitle()));
    // The whole reason fits: the card grows instead of cutting the text.
    QVERIFY(toast->height() > 62 + 44);

    // A refused restore leaves the same screen, the same holder object and both balloons in memory
    // and in the database.
    QCOMPARE(m_app->navigator()->top(), screen);
    QCOMPARE(&m_app->providers()->balloonsProvider(u"d"_s), holder);
    QCOMPARE(holder->state().size(), 2);
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).size(), 2);
}

void TestBackupFlow::openingABackupFileAsksThenRestores()
{
    makeDrawingWithBalloons(3);
    BackupFlow *flow = m_app->backupFlow();
    QSignalSpy finished(flow, &BackupFlow::finished);
    // The upper-case extension is still recognised when the file is opened through openFiles
    // below.
    m_dialogs.saveAnswer = m_dir->filePath(u"Three Balloons.MKBAK"_s);
    flow->createBackup();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    BalloonsNotifier &before = m_app->providers()->balloonsProvider(u"d"_s);
    // Deleting one balloon after the backup makes 2, so a successful restore shows as 3 again.
    before.deleteBalloons({before.state().at(0).id});
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).size(), 2);

    // As the file manager starts the program: other arguments and missing files are passed
    // over, the backup is offered with its name, and the restore runs once confirmed.
    QString confirmText;
    QTimer asker;
    asker.setInterval(20);
    // Records the labels of the first dialog only, the confirmation, and accepts every dialog that
    // follows as well.
    connect(&asker, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (confirmText.isEmpty()) {
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                confirmText += label->text() + u'\n';
        }
        dialog->accept();
    });
    asker.start();
    m_app->openFiles({u"--verbose"_s, m_dir->filePath(u"absent.mkbak"_s), m_dialogs.saveAnswer});
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished.at(1).at(0).toBool(), true);
    QVERIFY2(confirmText.contains(u"Restore Backup"_s), qPrintable(confirmText));
    QVERIFY2(confirmText.contains(u"\"Three Balloons.MKBAK\""_s), qPrintable(confirmText));
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).size(), 3);
}

void TestBackupFlow::flowGoneDuringTheSwapTouchesNothing()
{
    makeDrawingWithBalloons(2);
    // A separate service on the same database and folders, so the test can set its rename hook and
    // write an archive without the app's flow.
    BackupService backup(*m_db, m_dir->filePath(u"docs"_s), m_dir->filePath(u"tmp"_s));
    const QString archive = backup.writeArchive();
    // The swap holds at its first rename until the flow is being deleted.
    std::atomic_bool swapping = false;
    QSemaphore proceed;
    // exchange lets only the first rename block on the semaphore; later renames run straight
    // through.
    backup.setRename([&](const QString &from, const QString &to) {
        if (!swapping.exchange(true))
            proceed.acquire();
        renameForReal(from, to);
    });
    int rebuilt = 0;
    // Its callbacks only count, so any rebuild after the flow is gone would show in rebuilt.
    auto *flow = new BackupFlow(
        backup, m_dialogs, m_app.get(), {.dropState = [] {}, .rebuildState = [&] { ++rebuilt; }});
    flow->restoreFrom(archive);
    // Once swapping is set, the worker is held inside the first rename.
    QTRY_VERIFY_WITH_TIMEOUT(swapping.load(), 10000);
    // The window closes while the files move: its flow goes (waiting for the swap to end),
    // and the run then finds it gone.
    proceed.release();
    const QPointer<ToastCard> progress = AppToast::current();
    QVERIFY(progress);
    QCOMPARE(progress->title(), u"Restoring Backup..."_s);
    delete flow;
    // The flow lets go of the service as it goes; a later run may claim it at once.
    QVERIFY(backup.tryClaim());
    // The abandoned run ends when its worker step reports back: it takes its progress along
    // and leaves the later run's claim alone.
    QTRY_VERIFY_WITH_TIMEOUT(!progress || progress->isLeaving(), 10000);
    // The claim taken just above still holds after the abandoned run ends, and is released by
    // hand.
    QVERIFY(!backup.tryClaim());
    backup.release();
    QCOMPARE(rebuilt, 0);
    // The database still shows one project and two balloons, as before the restore began.
    QCOMPARE(m_db->getAllProjects().size(), 1);
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).size(), 2);
}

void TestBackupFlow::failedSwapSaysSoAndRebuildsOnTheEarlierData()
{
    makeDrawingWithBalloons(2);
    {
        // A drawing file is written so the archive holds a drawings folder that the swap has to
        // move.
        QDir().mkpath(m_dir->filePath(u"docs/drawings/p"_s));
        QFile drawing(m_dir->filePath(u"docs/drawings/p/d.pdf"_s));
        QVERIFY(drawing.open(QIODevice::WriteOnly));
        drawing.write("%PDF-1.4 d");
    }
    BackupService backup(*m_db, m_dir->filePath(u"docs"_s), m_dir->filePath(u"tmp"_s));
    const QString archive = backup.writeArchive();
    // A project added after the archive was written, so the count of 2 below shows the earlier
    // data came back rather than the backup's single project.
    m_db->insertProject(Project {.id = u"later"_s,
        .name = u"Made after the backup"_s,
        .createdAt = QDateTime::currentDateTime(),
        .updatedAt = QDateTime::currentDateTime()});
    // Fails only the move of the new drawings folder into place, letting every other rename
    // through.
    backup.setRename([](const QString &from, const QString &to) {
        if (to.endsWith(u"/drawings"_s) && from.contains(u"/new/"_s))
            throw Error(u"the disk refused"_s);
        renameForReal(from, to);
    });
    int dropped = 0;
    int rebuilt = 0;
    BackupFlow flow(backup, m_dialogs, m_app.get(),
        {.dropState = [&] { ++dropped; }, .rebuildState = [&] { ++rebuilt; }});
    QSignalSpy finished(&flow, &BackupFlow::finished);
    flow.restoreFrom(archive);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 10000);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // The failed swap still drops state once and rebuilds it once on the data put back.
    QCOMPARE(dropped, 1);
    QCOMPARE(rebuilt, 1);
    ToastCard *toast = AppToast::current();
    QVERIFY(toast);
    QCOMPARE(toast->title(), u"Restore Failed"_s);
    QVERIFY2(toast->subtitle().contains(u"the disk refused"_s), qPrintable(toast->subtitle()));
    QVERIFY2(toast->subtitle().contains(u"put back as they were"_s), qPrintable(toast->subtitle()));
    QCOMPARE(m_db->getAllProjects().size(), 2);
}

QTEST_MAIN(TestBackupFlow)
#include "tst_backup_flow.moc"
