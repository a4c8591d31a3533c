// Benchmarks of backup and restore with 200 MB of drawing copies. Run as: bench_backup
//   backupMemory    peak memory growth of a backup (archive written and saved)
//   restoreMemory   peak memory growth of restoring that archive
//   backupFlow / restoreFlow
//                   the flows as the projects screen runs them: the longest stretch the
//                   interface thread was kept from its event loop, and the whole duration
// Peak memory is the process's high-water mark (VmHWM), reset before each step.
#include "database/database_service.h"
#include "models/project.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/backup_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
#ifdef MARKORA_BENCH_ASYNC_FLOWS
    void backupFlow();
    void restoreFlow();
#endif

private:
    QTemporaryDir m_dir;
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
    m_db->insertProject(Project{.id = u"p"_s, .name = u"Bench"_s, .createdAt = now,
                                .updatedAt = now});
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

QTEST_GUILESS_MAIN(BenchBackup)
#include "bench_backup.moc"
