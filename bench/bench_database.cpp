// Store and backup figures: reading and syncing a drawing with 500 ballooned characteristics,
// and the peak memory a backup of 200 MB of drawings adds. Run by hand:
//   build/bench/bench_database -median 15
#include "database/database_service.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/backup_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <time.h>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Both drawings in the store get this many balloons, and every check on a read or sync compares
// against it.
constexpr int balloonCount = 500;

// Builds a drawing's balloons with a filled inspection record each; the ids come from the drawing
// id, a fixed base and n, so repeated calls give the same ids and a sync rewrites the same rows.
// For n = 30 in drawing "d": id "d_1741170000030", x = 5/25 = 0.2, y = (30/25 = 1)/20 = 0.05;
// every seventh balloon carries the position symbol.
QList<Balloon> makeBalloons(const QString &drawingId)
{
    QList<Balloon> balloons;
    // Taken once, so all records share one inspection time and a calibration date one year later.
    const QDateTime now = QDateTime::currentDateTime();
    for (int n = 1; n <= balloonCount; ++n) {
        const QString id = drawingId + u'_' + QString::number(1741170000000LL + n);
        Balloon b {.id = id,
            .drawingId = drawingId,
            .normalizedX = (n % 25) / 25.0,
            .normalizedY = (n / 25) / 20.0,
            .number = n,
            .rectWidth = 0.03,
            .rectHeight = 0.01,
            .gdtSymbol = n % 7 == 0 ? std::optional(GdtSymbol::position) : std::nullopt};
        b.inspectionData = InspectionData {.id = id + u"_insp"_s,
            .balloonId = id,
            .dimensionValue = u"Ø%1 ±0.05"_s.arg(n),
            .tolerancePlus = u"0.05"_s,
            .toleranceMinus = u"-0.05"_s,
            .nominalValue = QString::number(n),
            .upperLimit = QString::number(n + 0.05),
            .lowerLimit = QString::number(n - 0.05),
            .featureDescription = u"Bore"_s,
            .measurementMethod = u"CMM"_s,
            .instrument = u"Bench CMM 7106"_s,
            .status = InspectionStatus::pass,
            .actualValue = QString::number(n + 0.01),
            .inspector = u"K. Ito"_s,
            .inspectedAt = now,
            .uom = u"mm"_s,
            .supplier1 = QString::number(n + 0.01),
            .supplier2 = QString::number(n - 0.01),
            .supplier3 = QString::number(n),
            .calibrationDue = now.addYears(1),
            .signOffInspector = true};
        balloons.append(b);
    }
    return balloons;
}

// Returns the first number after the named field of /proc/self/status, which for the memory lines
// is in kB, or -1 when the file cannot be read or the field is absent.
qint64 statusKb(const char *field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Answers every save dialog with one fixed path and every open dialog with an empty name, so the
// backup runs without any window.
class SaveInto final : public BackupDialogs
{
public:
    explicit SaveInto(QString path)
        : m_path(std::move(path))
    {
    }
    QString saveFileName(const QString &, const QString &) override { return m_path; }
    QString openFileName(const QString &) override { return {}; }

private:
    QString m_path;
};

// Wall time and this thread's processor time of one call, in milliseconds. The machine is shared
// with builds, so processor time shows the work itself when wall time is disturbed.
struct Run
{
    double wallMs = 0;
    double cpuMs = 0;
};

// Counts only this thread's processor time, so time the system gives other programs is left out.
double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Calls the function count times and pairs each call's wall time with its thread processor time,
// both in milliseconds.
template<typename F> QList<Run> measure(int count, F &&call)
{
    QList<Run> runs;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        const double cpu = threadCpuMs();
        timer.start();
        call();
        runs.append({timer.nsecsElapsed() / 1e6, threadCpuMs() - cpu});
    }
    return runs;
}

// Wall and processor times are sorted apart, so the two medians may come from different runs; with
// 31 runs index 15 is the middle one.
void printMedian(const char *what, const QList<Run> &runs)
{
    QList<double> wall;
    QList<double> cpu;
    for (const Run &r : runs) {
        wall.append(r.wallMs);
        cpu.append(r.cpuMs);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    qInfo("%s: median %.2f ms wall (min %.2f, max %.2f), median %.2f ms processor, %lld runs", what,
        wall[wall.size() / 2], wall.first(), wall.last(), cpu[cpu.size() / 2],
        qlonglong(runs.size()));
}

} // namespace

class BenchDatabase final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void getBalloonsForDrawing500();
    void syncBalloonsForDrawing500();
    void backupPeakMemory200MB();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
};

void BenchDatabase::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_db = std::make_unique<DatabaseService>(m_dir.filePath(u"markora.db"_s));
    // Another drawing's records share the table, as in a real store.
    m_db->syncBalloonsForDrawing(u"other"_s, makeBalloons(u"other"_s));
    // Synced after the other drawing, so reads of "d" must pick its 500 rows out of 1,000.
    m_db->syncBalloonsForDrawing(u"d"_s, makeBalloons(u"d"_s));
}

void BenchDatabase::getBalloonsForDrawing500()
{
    // An odd count of runs makes size / 2 the exact median.
    const QList<Run> runs = measure(31, [this] {
        const QList<Balloon> balloons = m_db->getBalloonsForDrawing(u"d"_s);
        QCOMPARE(balloons.size(), balloonCount);
    });
    printMedian("getBalloonsForDrawing, 500 balloons with records", runs);

    QList<Balloon> balloons;
    QBENCHMARK
    {
        balloons = m_db->getBalloonsForDrawing(u"d"_s);
    }
    QCOMPARE(balloons.size(), balloonCount);
}

void BenchDatabase::syncBalloonsForDrawing500()
{
    // Built once outside the timing, so each measured call is only the sync of the same 500
    // balloons.
    const QList<Balloon> balloons = makeBalloons(u"d"_s);
    const QList<Run> runs = measure(31, [&] { m_db->syncBalloonsForDrawing(u"d"_s, balloons); });
    printMedian("syncBalloonsForDrawing, 500 balloons with records", runs);

    QBENCHMARK
    {
        m_db->syncBalloonsForDrawing(u"d"_s, balloons);
    }
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).size(), balloonCount);
}

void BenchDatabase::backupPeakMemory200MB()
{
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    const QString documents = sandbox.filePath(u"docs"_s);
    // 200 MB of incompressible drawings, written a megabyte at a time.
    QRandomGenerator random(1);
    // One megabyte refilled with random words before every write, so no two megabytes repeat and
    // the archive cannot shrink them; 20 files of 10 MB in four project folders make 200 MB.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int f = 0; f < 20; ++f) {
        const QString path = documents + u"/drawings/p%1/sheet%2.pdf"_s.arg(f % 4).arg(f);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int mb = 0; mb < 10; ++mb) {
            random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            QCOMPARE(file.write(chunk), chunk.size());
        }
    }
    // Released before the baseline is read, so the buffer does not count in the memory before the
    // backup.
    chunk = QByteArray();

    BackupService backup(*m_db, documents, sandbox.filePath(u"tmp"_s));
    SaveInto dialogs(sandbox.filePath(u"saved.mkbak"_s));

    // Start the peak from the current size, so the figure is what the backup adds.
    QFile clearRefs(u"/proc/self/clear_refs"_s);
    // Writing "5" to clear_refs resets VmHWM to the present resident size on Linux; the reset
    // counts only if the file opened and its one byte was written.
    const bool peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    clearRefs.close();
    const qint64 rssBefore = statusKb("VmRSS:");
    const qint64 peakBefore = statusKb("VmHWM:");

    QElapsedTimer timer;
    timer.start();
    QVERIFY(backup.createBackup(dialogs));
    const qint64 elapsed = timer.elapsed();
    const qint64 peakAfter = statusKb("VmHWM:");

    // Without a reset the growth is measured from the earlier peak; with VmHWM 300,000 KB after
    // and VmRSS 250,000 KB before, a reset run reports 50,000 KB.
    const qint64 growth = peakAfter - (peakReset ? rssBefore : peakBefore);
    qInfo("createBackup of 200 MB: %lld ms, archive %lld MB, peak memory growth %lld KB "
          "(VmRSS before %lld KB, VmHWM after %lld KB, peak reset %s)",
        elapsed, QFileInfo(sandbox.filePath(u"saved.mkbak"_s)).size() >> 20, growth, rssBefore,
        peakAfter, peakReset ? "yes" : "no");
    // 64 MB, a third of the data, so a backup that reads whole files into memory fails here.
    QVERIFY2(growth < 64 * 1024, "the backup should stream its files");
}

QTEST_GUILESS_MAIN(BenchDatabase)
#include "bench_database.moc"
