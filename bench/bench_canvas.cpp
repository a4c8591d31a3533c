// Benchmarks of the page canvas. Run with -median 21 for medians.
//   renderPage   one drawing page rendered at 150 dpi, as the background worker does it, with
//                the document kept from the last render and opened afresh
//   panFrame     a 1920 x 1080 frame of the page and 300 balloons while the view pans
//   zoomFrame    the same while the view zooms (the page drawn quickly until it rests)
//   dragStep     a pointer move on a dragged balloon → the repainted frame, 300 balloons
//   annotationFrame  a 1920 x 1080 frame of the annotation layer alone while the view pans,
//                    40 annotations of which 10 are texts with their glow
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "models/drawing.h"
#include "services/drawings/page_renderer.h"
#include "services/inspection/inspection_colors.h"
#include "widgets/canvas/annotation_overlay.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/canvas_layer_stack.h"
#include "widgets/canvas/drawing_canvas.h"

#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// The shared drawings lie beside the repository; MARKORA_DRAWINGS points elsewhere.
const QString drawingsDir = qEnvironmentVariableIsSet("MARKORA_DRAWINGS")
    ? qEnvironmentVariable("MARKORA_DRAWINGS")
    : QFileInfo(QStringLiteral(__FILE__)).absolutePath() + u"/../../shared/fixtures/drawings"_s;
const QSize frameSize(1920, 1080);

// 300 balloons over the page: every shape, scales 0.8…1.4, 50 with a box (a third of them
// turned), 20 faded (half of them with a box).
QList<Balloon> manyBalloons()
{
    QRandomGenerator random(7);
    QList<Balloon> list;
    const QList<QRgb> colors {0xFFF44336, 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0,
        0xFF009688, 0xFF795548, 0xFF607D8B};
    for (int i = 0; i < 300; ++i) {
        Balloon b {.id = u"d_%1"_s.arg(i),
            .drawingId = u"d"_s,
            .normalizedX = 0.04 + random.generateDouble() * 0.9,
            .normalizedY = 0.04 + random.generateDouble() * 0.9,
            .leaderEndDx = double(random.bounded(-30, 30)),
            .leaderEndDy = double(random.bounded(20, 50)),
            .number = i + 1,
            .shape = BalloonShape(i % 4),
            .color = colors[i % colors.size()],
            .scale = 0.8 + 0.6 * random.generateDouble()};
        if (i % 6 == 0 && i < 300) {
            b.rectWidth = 0.03 + random.generateDouble() * 0.08;
            b.rectHeight = 0.02 + random.generateDouble() * 0.05;
            b.leaderEndDx = -40;
            b.leaderEndDy = -50;
            if (i % 18 == 0)
                b.rotation = 30.0;
        }
        if (i % 15 == 3)
            b.opacity = 0.6;
        list.append(b);
    }
    return list;
}

// Ten of each type spread over the page; the texts are of typical note length.
QList<DrawingAnnotation> manyAnnotations()
{
    QRandomGenerator random(11);
    QList<DrawingAnnotation> list;
    for (int i = 0; i < 40; ++i) {
        const double x = 0.05 + random.generateDouble() * 0.8;
        const double y = 0.08 + random.generateDouble() * 0.8;
        const auto type = AnnotationType(i % 4);
        list.append(DrawingAnnotation {.id = u"d_ann_%1"_s.arg(i),
            .drawingId = u"d"_s,
            .type = type,
            .x1 = x,
            .y1 = y,
            .x2 = type == AnnotationType::text ? x : x + 0.1,
            .y2 = type == AnnotationType::text ? y : y + 0.06,
            .text = type == AnnotationType::text
                ? std::optional<QString>(u"Deburr all edges, note %1"_s.arg(i))
                : std::nullopt});
    }
    return list;
}

struct Scene
{
    TransformationController transform;
    CanvasInteractionController controller {transform};
    std::unique_ptr<CanvasLayerStack> stack = std::make_unique<CanvasLayerStack>();
    DrawingCanvas *page = nullptr;
    BalloonOverlay *overlay = nullptr;
    QList<Balloon> balloons = manyBalloons();
    QImage frame {frameSize, QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        page = new DrawingCanvas(Drawing {.id = u"d"_s,
                                     .filePath = drawingsDir + u"/nist/nist_ftc_10_asme1_rb.pdf"_s,
                                     .type = DrawingType::pdf},
            0, {}, {});
        page->setTransformationController(&transform);
        overlay = new BalloonOverlay;
        overlay->setTransformationController(&transform);
        overlay->setBalloons(balloons);
        overlay->setSelectedBalloon(balloons[10]);
        overlay->setSelectedIds({balloons[20].id, balloons[21].id, balloons[22].id});
        BalloonOverlay::Callbacks callbacks;
        // As the balloon list does on a drag step: a new list with the one balloon replaced.
        callbacks.onMove = [this](const QString &id, QPointF p) {
            for (qsizetype i = 0; i < balloons.size(); ++i) {
                if (balloons[i].id != id)
                    continue;
                QList<Balloon> next = balloons;
                Balloon &b = next[i];
                if (b.rectWidth) {
                    b.leaderEndDx = p.x();
                    b.leaderEndDy = p.y();
                } else {
                    b.normalizedX = p.x();
                    b.normalizedY = p.y();
                }
                balloons = next;
                overlay->setBalloons(balloons);
                return;
            }
        };
        overlay->setCallbacks(callbacks);
        stack->addLayer(page);
        stack->addLayer(overlay);
        stack->resize(frameSize);
        stack->show();
        controller.fitToScreen(QSizeF(frameSize));
        if (!QTest::qWaitFor([this] { return !page->pageImage().isNull(); }, 30000))
            qFatal("the page did not render");
        settle();
    }

    void paint() { stack->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren); }

    // Paints until the page is drawn from its sharp copy.
    void settle()
    {
        paint();
        const bool sharp = QTest::qWaitFor(
            [this] {
                paint();
                return page->isPageSharp();
            },
            10000);
        if (!sharp)
            qWarning("the page never became sharp");
    }
};

} // namespace

class BenchCanvas final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderPage_data();
    void renderPage();
    void panFrame_data();
    void panFrame();
    void zoomFrame();
    void dragStep();
    void resultColoursFrame_data();
    void resultColoursFrame();
    void annotationFrame_data();
    void annotationFrame();
};

void BenchCanvas::renderPage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("kept");
    const QList<std::pair<const char *, QString>> files {
        {"nist_ftc_10 (Letter)", u"/nist/nist_ftc_10_asme1_rb.pdf"_s},
        {"nist_ftc_07 (Letter, dense)", u"/nist/nist_ftc_07_asme1_rd.pdf"_s},
        {"aufspannung (A4)", u"/edocr2/aufspannung.pdf"_s},
    };
    // Opened each time is what every render cost before documents were kept.
    for (const auto &[name, file] : files) {
        QTest::addRow("%s, kept document", name) << file << true;
        QTest::addRow("%s, opened each time", name) << file << false;
    }
}

void BenchCanvas::renderPage()
{
    QFETCH(QString, file);
    QFETCH(bool, kept);
    const QString path = drawingsDir + file;
    const auto reuse = kept ? PageRenderer::Reuse::keep : PageRenderer::Reuse::once;
    QBENCHMARK
    {
        const QImage page
            = PageRenderer::instance().open(path, reuse).render(0, DrawingCanvas::renderDpi);
        QVERIFY(!page.isNull());
    }
}

void BenchCanvas::panFrame_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("fitted") << 1.0;
    QTest::newRow("zoomed 3x") << 3.0;
}

void BenchCanvas::panFrame()
{
    QFETCH(double, zoom);
    Scene scene;
    for (int i = 0; i < 4 && zoom > 1.0; ++i)
        scene.controller.zoomToPointer(QPointF(960, 540), std::pow(zoom, 0.25));
    scene.settle();
    int step = 0;
    QBENCHMARK
    {
        // Back and forth, so the view stays within the page's sharp copy as a pan does.
        const double d = (step++ % 40) < 20 ? 3.0 : -3.0;
        scene.controller.pan(QPointF(d, d * 0.5));
        scene.paint();
    }
    QVERIFY(scene.page->isPageSharp());
}

void BenchCanvas::zoomFrame()
{
    Scene scene;
    int step = 0;
    QBENCHMARK
    {
        const double r = (step++ % 20) < 10 ? 1.01 : 1.0 / 1.01;
        scene.controller.zoomToPointer(QPointF(800, 500), r);
        scene.paint();
    }
}

void BenchCanvas::dragStep()
{
    Scene scene;
    // Grab the selected balloon, which the hit test prefers over any it overlaps.
    const Balloon target = scene.balloons[10];
    QVERIFY(!target.rectWidth);
    const QPoint grab = scene.transform.canvasToView()
                            .map(QPointF(target.normalizedX * 1200, target.normalizedY * 900))
                            .toPoint();
    QTest::mousePress(scene.overlay, Qt::LeftButton, Qt::NoModifier, grab);
    int step = 0;
    QBENCHMARK
    {
        ++step;
        QTest::mouseMove(scene.overlay, grab + QPoint(step % 50, (step / 2) % 30));
        scene.paint();
    }
    QTest::mouseRelease(scene.overlay, Qt::LeftButton, Qt::NoModifier, grab);
    QVERIFY(scene.balloons[10].normalizedX != target.normalizedX
        || scene.balloons[10].normalizedY != target.normalizedY);
}

void BenchCanvas::resultColoursFrame_data()
{
    QTest::addColumn<bool>("resultColours");
    QTest::newRow("own colours") << false;
    QTest::newRow("result colours") << true;
}

// A list change and the frame after it, as on every drag step, with the switch off and on.
void BenchCanvas::resultColoursFrame()
{
    QFETCH(bool, resultColours);
    Scene scene;
    for (qsizetype i = 0; i < scene.balloons.size(); ++i) {
        scene.balloons[i].inspectionData = InspectionData {.id = scene.balloons[i].id + u"_insp"_s,
            .balloonId = scene.balloons[i].id,
            .status = InspectionStatus(i % 4)};
    }
    QVERIFY(scene.balloons.size() >= 300);
    // The switch itself changes every balloon's look once; the frames after it are measured.
    scene.overlay->setBalloons(
        resultColours ? inspection::withResultColours(scene.balloons) : scene.balloons);
    scene.settle();
    QTest::qWait(600);
    scene.paint();
    int step = 0;
    QBENCHMARK
    {
        QList<Balloon> next = scene.balloons;
        next[10].normalizedX = 0.3 + 0.001 * (step++ % 50);
        scene.overlay->setBalloons(resultColours ? inspection::withResultColours(next) : next);
        scene.paint();
    }
}

void BenchCanvas::annotationFrame_data()
{
    panFrame_data();
}

void BenchCanvas::annotationFrame()
{
    QFETCH(double, zoom);
    TransformationController transform;
    CanvasInteractionController controller {transform};
    AnnotationOverlay layer;
    layer.setTransformationController(&transform);
    layer.setAnnotations(manyAnnotations());
    layer.resize(frameSize);
    layer.show();
    controller.fitToScreen(QSizeF(frameSize));
    for (int i = 0; i < 4 && zoom > 1.0; ++i)
        controller.zoomToPointer(QPointF(960, 540), std::pow(zoom, 0.25));
    QImage frame(frameSize, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    QBENCHMARK
    {
        const double d = (step++ % 40) < 20 ? 3.0 : -3.0;
        controller.pan(QPointF(d, d * 0.5));
        frame.fill(Qt::transparent);
        layer.render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
    }
}

QTEST_MAIN(BenchCanvas)
#include "bench_canvas.moc"
