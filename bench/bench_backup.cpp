// Benchmarks of backup and restore with 200 MB of drawing copies. Run as: bench_backup
//   backupMemory    peak memory growth of a backup (archive written and saved)
//   restoreMemory   peak memory growth of restoring that archive
//   restoreManySmallEntries
//                   the whole restore of an archive of 50,000 small drawing files (set
//                   MARKORA_BENCH_ENTRIES for another count), from opening it to the store
//                   open on the restored file; run it alone: bench_backup restoreManySmallEntries
//   backupFlow / restoreFlow
//                   the flows as the projects screen runs them: the longest the interface
//                   thread was away from its event loop (a 1 ms timer's longest gap, which
//                   also counts time the system gave the processor to others; idleGap shows
//                   that floor; the same gap in the thread's own processor time is printed
//                   beside it), the peak memory growth and the whole duration
// Peak memory is the process's high-water mark (VmHWM), reset before each step.
#include "database/database_service.h"
#include "main/backup_flow.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/project.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/projects_screen.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/backup_service.h"
#include "services/backup/zip_archive_writer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>
#include <ctime>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

constexpr int kFiles = 40;
constexpr qint64 kFileSize = 5 << 20; // 40 × 5 MB = 200 MB

class AnswerDialogs final : public BackupDialogs
{
public:
    QString saveAnswer;
    QString openAnswer;
    QString saveFileName(const QString &, const QString &) override { return saveAnswer; }
    QString openFileName(const QString &) override { return openAnswer; }
};

qint64 statusField(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets the high-water mark to the current resident size (Linux), and returns it in kB.
qint64 resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusField("VmRSS:");
}

double peakGrowthMb(qint64 baseKb)
{
    return double(statusField("VmHWM:") - baseKb) / 1024.0;
}

} // namespace

class BenchBackup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void backupMemory();
    void restoreMemory();
    void restoreManySmallEntries();
    void idleGap();
    void backupFlow();
    void restoreFlow();
    void cleanupTestCase();

private:
    // Runs one flow to its end and reports the longest time the interface thread spent away
    // from its event loop, measured by a 1 ms timer.
    static qint64 threadCpuNs();
    void measureFlow(const char *what, const std::function<void()> &start);

    QTemporaryDir m_dir;
    std::unique_ptr<MarkoraApp> m_app;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<BackupService> m_backup;
    AnswerDialogs m_dialogs;
};

void BenchBackup::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_db = std::make_unique<DatabaseService>(m_dir.filePath(u"support/markora.db"_s));
    m_backup = std::make_unique<BackupService>(
        *m_db, m_dir.filePath(u"docs"_s), m_dir.filePath(u"tmp"_s));
    const QDateTime now = QDateTime::currentDateTime();
    m_db->insertProject(
        Project {.id = u"p"_s, .name = u"Bench"_s, .createdAt = now, .updatedAt = now});
    MarkoraApp::Options options;
    options.checkVersion = []() -> QCoro::Task<VersionCheckResult> { co_return {}; };
    options.showSplash = false;
    options.database = m_db.get();
    options.documentsFolder = m_dir.filePath(u"docs"_s);
    options.backupDialogs = &m_dialogs;
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1200, 800);
    m_app->show();
    m_app->navigator()->push(new ProjectsScreen(m_app->context(), std::nullopt), Transition::none);
    // Drawings do not compress much (PDF streams and PNG are compressed already).
    QRandomGenerator random(5);
    QByteArray block(kFileSize, Qt::Uninitialized);
    for (int i = 0; i < kFiles; ++i) {
        const QString path = m_dir.filePath(u"docs/drawings/p/sheet_%1.pdf"_s.arg(i));
        QDir().mkpath(QFileInfo(path).absolutePath());
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(block), block.size());
    }
}

void BenchBackup::backupMemory()
{
    m_dialogs.saveAnswer = m_dir.filePath(u"saved.mkbak"_s);
    const qint64 base = resetPeak();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_backup->createBackup(m_dialogs));
    const double ms = double(clock.elapsed());
    qInfo("backup of 200 MB: peak memory growth %.1f MB, %.0f ms", peakGrowthMb(base), ms);
    QTest::setBenchmarkResult(peakGrowthMb(base), QTest::BytesAllocated);
}

void BenchBackup::restoreMemory()
{
    m_dialogs.openAnswer = m_dir.filePath(u"saved.mkbak"_s);
    QVERIFY(QFile::exists(m_dialogs.openAnswer));
    const qint64 base = resetPeak();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(m_backup->restoreBackup(m_dialogs));
    const double ms = double(clock.elapsed());
    qInfo("restore of 200 MB: peak memory growth %.1f MB, %.0f ms", peakGrowthMb(base), ms);
    QTest::setBenchmarkResult(peakGrowthMb(base), QTest::BytesAllocated);
    QCOMPARE(m_db->getAllProjects().size(), 1);
}

void BenchBackup::restoreManySmallEntries()
{
    const int count = qEnvironmentVariableIsSet("MARKORA_BENCH_ENTRIES")
        ? qEnvironmentVariableIntValue("MARKORA_BENCH_ENTRIES")
        : 50000;
    QTemporaryDir dir;
    DatabaseService db(dir.filePath(u"support/markora.db"_s));
    BackupService backup(db, dir.filePath(u"docs"_s), dir.filePath(u"tmp"_s));
    const QDateTime now = QDateTime::currentDateTime();
    db.insertProject(Project {.id = u"p"_s, .name = u"Many"_s, .createdAt = now, .updatedAt = now});
    db.close();
    const QString archive = dir.filePath(u"many.mkbak"_s);
    {
        ZipArchiveWriter writer(archive);
        writer.addFile(db.dbPath(), u"markora.db"_s);
        QRandomGenerator random(11);
        for (int i = 0; i < count; ++i) {
            // A hundred folders of small files, each a little different so they do not all
            // pack down to nothing.
            QByteArray bytes(240, Qt::Uninitialized);
            for (char &c : bytes)
                c = char('a' + random.bounded(26));
            writer.addBytes(u"drawings/p%1/note_%2.txt"_s.arg(i % 100).arg(i), bytes);
        }
        writer.close();
    }
    QElapsedTimer clock;
    clock.start();
    backup.restoreFromFile(archive);
    const qint64 ms = clock.elapsed();
    qInfo("restore of %d small entries (archive %.1f MB): %lld ms", count,
        double(QFileInfo(archive).size()) / 1048576.0, ms);
    QTest::setBenchmarkResult(double(ms), QTest::WalltimeMilliseconds);
    QCOMPARE(db.getAllProjects().size(), 1);
    QVERIFY(QFile::exists(dir.filePath(u"docs/drawings/p7/note_%1.txt"_s.arg(count - 93))));
}

void BenchBackup::measureFlow(const char *what, const std::function<void()> &start)
{
    QSignalSpy finished(m_app->backupFlow(), &BackupFlow::finished);
    // The restore ends with its dialog; it is closed as soon as it shows.
    QTimer closer;
    closer.setInterval(10);
    connect(&closer, &QTimer::timeout, this, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    closer.start();
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // The same gap in the interface thread's own processor time: its own work, without the
    // time the system gave the processor to other programs.
    double longestOwn = 0;
    qint64 lastTickCpu = threadCpuNs();
    connect(&ticker, &QTimer::timeout, this, [&] {
        longest = qMax(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        const qint64 cpu = threadCpuNs();
        longestOwn = qMax(longestOwn, double(cpu - lastTickCpu) / 1e6);
        lastTickCpu = cpu;
    });
    const qint64 base = resetPeak();
    QElapsedTimer clock;
    clock.start();
    sinceTick.start();
    ticker.start();
    start();
    longest = qMax(longest, double(sinceTick.nsecsElapsed()) / 1e6);
    sinceTick.restart();
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 1; }, 120000));
    ticker.stop();
    QVERIFY(finished.at(0).at(0).toBool());
    qInfo("%s flow of 200 MB: interface thread away from its loop at most %.1f ms (in its own "
          "processor time %.1f ms), peak memory growth %.1f MB, "
          "%lld ms in all",
        what, longest, longestOwn, peakGrowthMb(base), clock.elapsed());
    QTest::setBenchmarkResult(longest, QTest::WalltimeMilliseconds);
}

qint64 BenchBackup::threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void BenchBackup::idleGap()
{
    // The same measure with nothing running: how long the system itself keeps the thread
    // from running under the present load.
    QElapsedTimer sinceTick;
    double longest = 0;
    QTimer ticker;
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, this, [&] {
        longest = qMax(longest, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    QTest::qWait(3000);
    qInfo("idle: interface thread away from its loop at most %.1f ms in 3 s", longest);
}

void BenchBackup::backupFlow()
{
    m_dialogs.saveAnswer = m_dir.filePath(u"flow.mkbak"_s);
    measureFlow("backup", [this] { m_app->backupFlow()->createBackup(); });
}

void BenchBackup::restoreFlow()
{
    measureFlow(
        "restore", [this] { m_app->backupFlow()->restoreFrom(m_dir.filePath(u"flow.mkbak"_s)); });
    QCOMPARE(m_app->providers()->projectsProvider().state().size(), 1);
}

void BenchBackup::cleanupTestCase()
{
    m_app.reset();
}

QTEST_MAIN(BenchBackup)
#include "bench_backup.moc"
