// The project detail screen with 40 PDF drawings of 20 A3 vector pages each:
//  - the first painted frame, and the time until every card shows its thumbnail, on a first
//    start (no cache) and on a second start (memory empty, disk cache warm); medians of 5 runs;
//  - rendering one 72-dpi thumbnail page (QBENCHMARK; run with -median 11).
// Usage: bench_project_detail [-median 11]
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/project_detail_screen.h"
#include "services/drawings/page_renderer.h"
#include "services/thumbnails/page_thumbnail_cache.h"
#include "widgets/canvas/demo_drawing_canvas.h"
#include "widgets/project_detail/drawing_grid_view.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

constexpr int kDrawings = 40;
constexpr int kPages = 20;
constexpr int kRuns = 5;
const QString sharedDrawings = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

// An A3 landscape sheet of vector work: the sample bracket, a section hatch, a border grid
// and a few hundred dimension texts, close to what a CAD export puts on a page.
void writeA3Pdf(const QString &path, int pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A3));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72);
    QPainter p(&writer);
    const QRectF page(0, 0, writer.width(), writer.height());
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        p.save();
        const qreal s = qMin(page.width() / 1200.0, page.height() / 900.0);
        p.scale(s, s);
        DemoDrawingCanvas::paintPage(p);
        p.restore();
        p.setPen(QPen(Qt::black, 0.3));
        for (int k = 0; k < 600; ++k) // section hatch
            p.drawLine(QPointF(700 + k * 0.5, 500), QPointF(760 + k * 0.5, 560));
        for (int k = 0; k < 40; ++k) { // zone grid
            p.drawLine(QPointF(20 + k * 29, 20), QPointF(20 + k * 29, 30));
            p.drawLine(
                QPointF(20 + k * 29, page.height() - 30), QPointF(20 + k * 29, page.height() - 20));
        }
        p.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 5));
        for (int k = 0; k < 300; ++k)
            p.drawText(QPointF(40 + (k % 20) * 55, 620 + (k / 20) * 12),
                QStringLiteral("Ø%1.%2 ±0.05").arg(10 + k % 40).arg(k % 100, 2, 10, QChar(u'0')));
    }
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

class BenchProjectDetail final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openAndFillThumbnails();
    void renderOneThumbnail_data();
    void renderOneThumbnail();
    void thumbnailPipeline_data();
    void thumbnailPipeline();
    void warmThumbnail_data();
    void warmThumbnail();

private:
    struct Times
    {
        qint64 firstFrame = 0; // the screen painted, cards without pictures yet
        qint64 visible = 0; // every card in view shows its thumbnail
        qint64 all = 0; // all 40 cards have theirs
    };
    // Opens the screen and waits for the thumbnails; times in ms from the start.
    Times openOnce();

    QTemporaryDir m_dir;
    QString m_a3;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    Project m_project;
};

void BenchProjectDetail::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("TMPDIR", m_dir.filePath(u"tmp"_s).toLocal8Bit());
    QDir().mkpath(m_dir.filePath(u"tmp"_s));
    m_a3 = m_dir.filePath(u"a3.pdf"_s);
    writeA3Pdf(m_a3, kPages);

    m_db = std::make_unique<DatabaseService>(m_dir.filePath(u"bench.db"_s));
    MarkoraApp::Options options;
    options.showSplash = false;
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1280, 800);
    m_app->show();
    m_project = Project {.id = u"bench-project"_s,
        .name = u"Bench"_s,
        .createdAt = QDateTime::currentDateTime(),
        .updatedAt = QDateTime::currentDateTime()};
    m_app->providers()->projectsProvider().addProject(m_project);
    for (int i = 0; i < kDrawings; ++i) {
        // Every drawing its own copy, as imports make them: no two cards share a page.
        const QString copy = m_dir.filePath(u"drawing_%1.pdf"_s.arg(i));
        QVERIFY(QFile::copy(m_a3, copy));
        m_db->insertDrawing({.id = u"d%1"_s.arg(i, 2, 10, QChar(u'0')),
            .projectId = m_project.id,
            .name = u"Sheet %1"_s.arg(i),
            .filePath = copy,
            .type = DrawingType::pdf,
            .pageCount = kPages,
            .importedAt = QDateTime::currentDateTime()});
    }
}

BenchProjectDetail::Times BenchProjectDetail::openOnce()
{
    QElapsedTimer clock;
    clock.start();
    auto *screen = new ProjectDetailScreen(m_app->context(), m_project);
    m_app->navigator()->replace(screen, Transition::none);
    (void)m_app->grab(); // the first painted frame
    Times times;
    times.firstFrame = clock.elapsed();
    DrawingGridView *grid = screen->grid();
    const auto visibleReady = [&] {
        const QRectF view = grid->viewport()->rect();
        const QList<Drawing> drawings = grid->drawings();
        for (int i = 0; i < drawings.size(); ++i) {
            if (grid->cardRect(i).intersects(view)
                && grid->thumbnailState(drawings.at(i).id) == DrawingGridView::Thumbnail::loading)
                return false;
        }
        return !drawings.isEmpty();
    };
    QDeadlineTimer deadline(120000);
    while (!visibleReady() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.visible = clock.elapsed();
    while (!grid->thumbnailsSettled() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    times.all = clock.elapsed();
    if (screen->drawings().size() != kDrawings || !grid->thumbnailsSettled())
        qFatal("the thumbnails did not all arrive");
    for (const Drawing &drawing : screen->drawings()) {
        if (grid->thumbnailState(drawing.id) != DrawingGridView::Thumbnail::page)
            qFatal("a thumbnail failed");
    }
    return times;
}

void BenchProjectDetail::openAndFillThumbnails()
{
    PageThumbnailCache &cache = PageThumbnailCache::instance();
    QList<Times> cold, warm;
    for (int run = 0; run < kRuns; ++run) {
        // First start: no disk cache, nothing in memory.
        QDir(PageThumbnailCache::diskFolder()).removeRecursively();
        cache.clearMemory();
        cold.append(openOnce());
    }
    for (int run = 0; run < kRuns; ++run) {
        // Second start: the disk cache is there, memory is empty.
        cache.clearMemory();
        const int renders = cache.renderCount();
        warm.append(openOnce());
        if (cache.renderCount() != renders)
            qFatal("a warm start rendered a page");
    }
    const auto report = [](const char *label, const QList<Times> &runs) {
        QList<qint64> frame, visible, all;
        for (const Times &t : runs) {
            frame.append(t.firstFrame);
            visible.append(t.visible);
            all.append(t.all);
        }
        std::printf("  %s first frame %lld, cards in view filled %lld, all %d filled %lld\n", label,
            median(frame), median(visible), kDrawings, median(all));
    };
    std::printf(
        "RESULT project detail, %d PDFs x %d A3 pages, 1280x800 window (median of %d, ms):\n",
        kDrawings, kPages, kRuns);
    report("first start: ", cold);
    report("second start:", warm);
}

void BenchProjectDetail::renderOneThumbnail_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("page");
    QTest::newRow("generated A3 vector sheet") << m_a3 << 0;
    QTest::newRow("nist_ftc_10 p1 (Letter)")
        << sharedDrawings + u"/nist/nist_ftc_10_asme1_rb.pdf"_s << 0;
    QTest::newRow("nist_ftc_07 p1 (Letter)")
        << sharedDrawings + u"/nist/nist_ftc_07_asme1_rd.pdf"_s << 0;
    QTest::newRow("elevator_bottom (A4)") << sharedDrawings + u"/edocr2/elevator_bottom.pdf"_s << 0;
}

void BenchProjectDetail::renderOneThumbnail()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // What a thumbnail worker does for a page not yet cached: open the document and render
    // the page at 72 dpi (encoding and the disk write are not counted).
    QBENCHMARK
    {
        const QImage image = PageRenderer::instance().render(bytes, page, PageThumbnailCache::kDpi);
        if (image.isNull())
            QFAIL("nothing rendered");
    }
}

void BenchProjectDetail::thumbnailPipeline_data()
{
    renderOneThumbnail_data();
}

void BenchProjectDetail::thumbnailPipeline()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    // The whole way of an uncached thumbnail: render, PNG encoding, disk write, decoding, and
    // the delivery back on the interface thread.
    const QString diskFile = PageThumbnailCache::diskFile(PageThumbnailCache::cacheKey(path, page));
    QBENCHMARK
    {
        QFile::remove(diskFile);
        PageThumbnailCache cache;
        bool done = false;
        QObject receiver;
        cache.request(path, page, {}, &receiver, [&](const QImage &image) {
            done = true;
            if (image.isNull())
                qFatal("nothing rendered");
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BenchProjectDetail::warmThumbnail_data()
{
    renderOneThumbnail_data();
}

void BenchProjectDetail::warmThumbnail()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    // A card's picture on a second start: the disk copy read, decoded and fitted to a card,
    // in one worker, delivered on the interface thread.
    {
        PageThumbnailCache cache;
        bool done = false;
        QObject receiver;
        cache.request(path, page, {}, &receiver, [&](const QImage &) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QBENCHMARK
    {
        PageThumbnailCache cache;
        bool done = false;
        QObject receiver;
        cache.request(path, page, {320, 256}, &receiver, [&](const QImage &image) {
            done = true;
            if (image.isNull())
                qFatal("nothing decoded");
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (cache.renderCount() != 0)
            qFatal("rendered instead of reading the disk copy");
    }
}

QTEST_MAIN(BenchProjectDetail)
#include "bench_project_detail.moc"
