// Benchmarks of the drawing viewer screen. Run as: bench_viewer [-median 5]
//   openFirstFrame  opening a 20-page PDF drawing: the first frame that shows the rendering
//                   cover (median of 11 openings, each of its own copy of the file so no cache
//                   helps)
//   openPageVisible the same openings until the page is on screen
//   arrowRepeat     one arrow-key repeat on a selected balloon (60 balloons on the page): the
//                   key handled, the move stored and what it left dirty repainted (the whole
//                   window repainted is printed beside it; BENCH_PAINTS=1 lists which
//                   widgets one repeat repaints); also prints the
//                   slowest of 120 repeats, two seconds of a held key, and the store's share
//                   (one updateBalloon alone), which varies with the disk's sync time
//   dragStep        one pointer move while a balloon is dragged (60 balloons on the page):
//                   the move handled by the screen and what it left dirty repainted
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "models/project.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_notifier.h"
#include "screens/drawing_viewer_screen.h"
#include "services/update/version_check_result.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/drawing_canvas.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<VersionCheckResult> noCheck()
{
    co_return VersionCheckResult {};
}

// A 20-page A3 landscape drawing in vector: a frame, a title block, outlines, circles and
// dimension texts, about what a dense engineering sheet holds.
void writeDrawing(const QString &path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A3));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setResolution(300);
    QPainter p(&writer);
    QRandomGenerator random(11);
    const QRect page = p.viewport();
    for (int i = 0; i < 20; ++i) {
        if (i > 0)
            writer.newPage();
        p.setPen(QPen(Qt::black, 6));
        p.drawRect(page.adjusted(60, 60, -60, -60));
        p.setPen(QPen(Qt::black, 3));
        for (int k = 0; k < 400; ++k) {
            const QPoint a(
                random.bounded(100, page.width() - 100), random.bounded(100, page.height() - 100));
            p.drawLine(a, a + QPoint(random.bounded(-400, 400), random.bounded(-400, 400)));
        }
        for (int k = 0; k < 80; ++k) {
            p.drawEllipse(QPoint(random.bounded(200, page.width() - 200),
                              random.bounded(200, page.height() - 200)),
                random.bounded(20, 160), random.bounded(20, 160));
        }
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(34);
        p.setFont(font);
        for (int k = 0; k < 120; ++k) {
            p.drawText(QPoint(random.bounded(100, page.width() - 400),
                           random.bounded(100, page.height() - 60)),
                u"Ø%1 ±0.%2"_s.arg(random.bounded(2, 90)).arg(random.bounded(1, 9)));
        }
        p.drawText(page.adjusted(0, 0, -120, -120), Qt::AlignRight | Qt::AlignBottom,
            u"SHEET %1 OF 20"_s.arg(i + 1));
    }
}

// Which widgets a step repaints, and for how long each.
class PaintProbe final : public QObject
{
public:
    PaintProbe() { qApp->installEventFilter(this); }
    ~PaintProbe() override { qApp->removeEventFilter(this); }
    void print() const
    {
        for (auto it = m_lines.cbegin(); it != m_lines.cend(); ++it)
            qInfo("painted %s", qPrintable(*it));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(watched);
            const QRect r = static_cast<QPaintEvent *>(event)->region().boundingRect();
            m_lines.append(
                u"%1 %2 %3x%4"_s
                    .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                    .arg(r.width())
                    .arg(r.height()));
        }
        return false;
    }

private:
    QStringList m_lines;
};

// Delivers what a step left behind (queued signals, the window's update request), so the
// dirty region is painted as the event loop paints it before the next input.
void paintPending()
{
    QCoreApplication::processEvents();
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

class BenchViewer final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void openFirstFrame();
    void openPageVisible();
    void arrowRepeat();
    void dragStep();

private:
    void measureOpenings();
    DrawingViewerScreen *openWithBalloons(const QString &id);

    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    Project m_project;
    QList<double> m_firstFrame;
    QList<double> m_pageVisible;
};

void BenchViewer::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_db = std::make_unique<DatabaseService>(m_dir.filePath(u"bench.db"_s));
    MarkoraApp::Options options;
    options.checkVersion = noCheck;
    options.showSplash = false;
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1600, 1000);
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    m_project = Project {.id = u"bench"_s,
        .name = u"Bench"_s,
        .createdAt = QDateTime::currentDateTime(),
        .updatedAt = QDateTime::currentDateTime()};
    m_app->providers()->projectsProvider().addProject(m_project);
    writeDrawing(m_dir.filePath(u"sheet.pdf"_s));
    measureOpenings();
}

void BenchViewer::cleanupTestCase()
{
    m_app.reset();
    m_db.reset();
}

void BenchViewer::measureOpenings()
{
    for (int run = 0; run < 11; ++run) {
        const QString path = m_dir.filePath(u"sheet_%1.pdf"_s.arg(run));
        QFile::copy(m_dir.filePath(u"sheet.pdf"_s), path);
        const Drawing drawing {.id = u"open_%1"_s.arg(run),
            .projectId = m_project.id,
            .name = u"sheet_%1.pdf"_s.arg(run),
            .filePath = path,
            .type = DrawingType::pdf,
            .pageCount = 20,
            .importedAt = QDateTime::currentDateTime()};
        m_db->insertDrawing(drawing);
        QElapsedTimer clock;
        clock.start();
        auto *screen = new DrawingViewerScreen(m_app->context(), drawing, m_project.id);
        m_app->navigator()->push(screen, Transition::none);
        QVERIFY(QTest::qWaitFor([screen] { return screen->isRendering(); }, 5000));
        m_app->repaint();
        m_firstFrame.append(double(clock.nsecsElapsed()) / 1e6);
        auto *canvas = qobject_cast<DrawingCanvas *>(screen->page());
        QVERIFY(QTest::qWaitFor(
            [&] { return !canvas->pageImage().isNull() && !screen->isRendering(); }, 10000));
        m_app->repaint();
        m_pageVisible.append(double(clock.nsecsElapsed()) / 1e6);
        m_app->navigator()->pop();
        QTest::qWait(50);
    }
}

void BenchViewer::openFirstFrame()
{
    qInfo("first frame with the cover: median %.1f ms, slowest %.1f ms", median(m_firstFrame),
        *std::max_element(m_firstFrame.cbegin(), m_firstFrame.cend()));
    QTest::setBenchmarkResult(median(m_firstFrame), QTest::WalltimeMilliseconds);
}

void BenchViewer::openPageVisible()
{
    qInfo("page visible: median %.1f ms, slowest %.1f ms", median(m_pageVisible),
        *std::max_element(m_pageVisible.cbegin(), m_pageVisible.cend()));
    QTest::setBenchmarkResult(median(m_pageVisible), QTest::WalltimeMilliseconds);
}

DrawingViewerScreen *BenchViewer::openWithBalloons(const QString &id)
{
    const Drawing drawing {.id = id,
        .projectId = m_project.id,
        .name = id,
        .filePath = m_dir.filePath(u"sheet.pdf"_s),
        .type = DrawingType::pdf,
        .pageCount = 20,
        .importedAt = QDateTime::currentDateTime()};
    BalloonsNotifier &balloons = m_app->providers()->balloonsProvider(drawing.id);
    // A benchmark function may run more than once: the drawing and its balloons are made once.
    if (balloons.state().isEmpty())
        m_db->insertDrawing(drawing);
    QRandomGenerator random(3);
    for (int i = int(balloons.state().size()); i < 60; ++i) {
        (void)balloons.addBalloon({.x = 0.05 + 0.9 * random.generateDouble(),
            .y = 0.05 + 0.9 * random.generateDouble(),
            .shape = BalloonShape(i % 4)});
    }
    auto *screen = new DrawingViewerScreen(m_app->context(), drawing, m_project.id);
    m_app->navigator()->push(screen, Transition::none);
    auto *canvas = qobject_cast<DrawingCanvas *>(screen->page());
    if (!QTest::qWaitFor([&] { return !canvas->pageImage().isNull(); }, 10000))
        qWarning("the page did not render");
    QTest::qWait(600);
    return screen;
}

void BenchViewer::arrowRepeat()
{
    auto *screen = openWithBalloons(u"arrows"_s);
    BalloonsNotifier &balloons = m_app->providers()->balloonsProvider(u"arrows"_s);
    m_app->providers()->viewerProvider().selectBalloon(balloons.state().at(10));

    QList<double> stores;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer clock;
        clock.start();
        balloons.updateBalloon(balloons.state().at(20).copyWith({.normalizedX = 0.3 + i * 0.001}));
        stores.append(double(clock.nsecsElapsed()) / 1e6);
    }
    qInfo("updateBalloon alone: median %.2f ms", median(stores));
    QList<double> repeats;
    QList<double> keys;
    QList<double> whole;
    for (int i = 0; i < 240; ++i) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(screen, i % 2 ? Qt::Key_Left : Qt::Key_Right);
        keys.append(double(clock.nsecsElapsed()) / 1e6);
        // Every other repeat repaints the whole window, the cost before repaints were narrowed.
        if (i % 4 < 2) {
            paintPending();
            repeats.append(double(clock.nsecsElapsed()) / 1e6);
        } else {
            m_app->repaint();
            whole.append(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    qInfo("arrow repeat: median %.2f ms (key and store %.2f ms), slowest of 120 %.2f ms; "
          "with the whole window repainted %.2f ms",
        median(repeats), median(keys), *std::max_element(repeats.cbegin(), repeats.cend()),
        median(whole));
    if (qEnvironmentVariableIsSet("BENCH_PAINTS")) {
        PaintProbe probe;
        QTest::keyClick(screen, Qt::Key_Right);
        paintPending();
        probe.print();
    }
    QBENCHMARK
    {
        QTest::keyClick(screen, Qt::Key_Right);
        paintPending();
        QTest::keyClick(screen, Qt::Key_Left);
        paintPending();
    }
    m_app->navigator()->pop();
}

void BenchViewer::dragStep()
{
    auto *screen = openWithBalloons(u"drag"_s);
    BalloonsNotifier &balloons = m_app->providers()->balloonsProvider(u"drag"_s);
    // Every run starts the balloon at the middle, so a rerun never pushes it against the edge.
    balloons.moveBalloonNormalized(balloons.state().at(10).id, 0.45, 0.45);
    balloons.flushPendingSave();
    const Balloon target = balloons.state().at(10);
    m_app->providers()->viewerProvider().selectBalloon(target);
    m_app->repaint();
    QWidget *overlay = screen->overlay();
    const QPoint grab = screen->transformation()
                            .canvasToView()
                            .map(QPointF(target.normalizedX * 1200, target.normalizedY * 900))
                            .toPoint();
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, grab);
    int step = 0;
    QList<double> steps;
    QList<double> whole;
    for (int i = 0; i < 240; ++i) {
        ++step;
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(overlay, grab + QPoint(step % 50, (step / 2) % 30));
        if (i % 4 < 2) {
            paintPending();
            steps.append(double(clock.nsecsElapsed()) / 1e6);
        } else {
            m_app->repaint();
            whole.append(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    const QList<Balloon> now = balloons.state();
    const bool moved = std::any_of(now.cbegin(), now.cend(),
        [&](const Balloon &b) { return b.id == target.id && b.normalizedX != target.normalizedX; });
    if (!moved)
        qWarning("the balloon did not move");
    qInfo("drag step: median %.2f ms, slowest of 120 %.2f ms; with the whole window "
          "repainted %.2f ms",
        median(steps), *std::max_element(steps.cbegin(), steps.cend()), median(whole));
    QBENCHMARK
    {
        ++step;
        QTest::mouseMove(overlay, grab + QPoint(step % 50, (step / 2) % 30));
        paintPending();
    }
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, grab);
    m_app->navigator()->pop();
}

QTEST_MAIN(BenchViewer)
#include "bench_viewer.moc"
