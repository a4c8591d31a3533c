// Benchmarks of the application shell. Run with -median 21 for medians.
//   grid background frame at 1920 × 1080 (the repaint of what moves, and a full repaint)
//   process start → first splash frame of the real program
#include "widgets/grid_background.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <algorithm>

using namespace markora;

class BenchShell final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void gridAnimationFrame();
    void gridFullRepaint();
    void startToFirstFrame();
};

void BenchShell::gridAnimationFrame()
{
    GridBackground grid;
    grid.resize(1920, 1080);
    // The first frame is painted at time 0 over the whole target, so later clipped paints draw
    // onto a complete picture, as a window repaints only its dirty region.
    grid.setAnimationTime(0);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter warm(&target);
        grid.paintFrame(warm, QRegion(grid.rect()), 0);
    }
    // What one tick invalidates: the gear train, the turbine and the bubbles' neighbourhoods.
    grid.setAnimationTime(-1);
    // Each iteration advances 16 ms, about one frame at 60 Hz, so the first timed frame is at t =
    // 16.
    qint64 t = 0;
    QBENCHMARK
    {
        t += 16;
        QPainter p(&target);
        const QRegion dirty = grid.movingRegion(t);
        p.setClipRegion(dirty);
        grid.paintFrame(p, dirty, t);
    }
}

void BenchShell::gridFullRepaint()
{
    GridBackground grid;
    grid.resize(1920, 1080);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // Every iteration paints the whole 1920 × 1080 rect, the cost the clipped repaint is compared
    // against.
    qint64 t = 0;
    QBENCHMARK
    {
        t += 16;
        QPainter p(&target);
        grid.paintFrame(p, QRegion(grid.rect()), t);
    }
}

void BenchShell::startToFirstFrame()
{
    const QString program = QCoreApplication::applicationDirPath() + u"/../host/markora";
    if (!QFile::exists(program))
        QSKIP("markora is not built");
    QList<qint64> times;
    for (int i = 0; i < 15; ++i) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform needs no display; the second variable is set on every run.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("MARKORA_EXIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        process.start(program, {});
        // The time is read when the first output arrives, or after 10 s if none does.
        process.waitForReadyRead(10000);
        const qint64 elapsed = clock.elapsed();
        process.waitForFinished(10000);
        // Only runs whose output holds "first-frame" are kept, so a start that failed or timed out
        // adds no time.
        if (process.readAll().contains("first-frame"))
            times.append(elapsed);
    }
    std::sort(times.begin(), times.end());
    // Checked before at(), which needs a non-empty list; with 15 kept runs the median is index 7,
    // the eighth sorted time.
    QVERIFY(!times.isEmpty());
    qInfo("process start -> first splash frame: median %lld ms (min %lld, max %lld, n=%lld)",
        times.at(times.size() / 2), times.first(), times.last(), qint64(times.size()));
}

QTEST_MAIN(BenchShell)
#include "bench_shell.moc"
