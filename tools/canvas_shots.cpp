// Renders the page canvas pieces offscreen to PNG files for review without a display:
//   markora_canvas_shots <out-dir>
// Writes: demo-balloons, demo-leaders-off, demo-zoomed, demo-turned, pdf-page,
// raster-portrait, missing-file, load-error, undecodable, band-select, band-balloon,
// band-scan (.png).
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "models/drawing.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/canvas_interaction_wrapper.h"
#include "widgets/canvas/canvas_layer_stack.h"
#include "widgets/canvas/demo_drawing_canvas.h"
#include "widgets/canvas/drawing_canvas.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// The size of every shot's window and of the wrapper inside it; the page is also fitted to it, so
// each PNG is 1400 × 1000.
const QSize windowSize(1400, 1000);

// Builds a point balloon from a position in canvas pixels, dividing by 1200 and 900 to get the
// fractions the Balloon stores. For example, (330, 210) becomes 0.275 and 0.2333. The leader ends
// 30 right of and 35 below the balloon, and the id is "b" followed by the number.
Balloon plain(int number, QPointF canvas, BalloonShape shape, QRgb color, double scale = 1.0)
{
    return Balloon {.id = u"b%1"_s.arg(number),
        .normalizedX = canvas.x() / 1200.0,
        .normalizedY = canvas.y() / 900.0,
        .leaderEndDx = 30,
        .leaderEndDy = 35,
        .number = number,
        .shape = shape,
        .color = color,
        .scale = scale};
}

// A balloon that also covers a box. The box's top-left gives the position, and its size is
// normalized the same way, so 110 × 40 becomes about 0.0917 × 0.0444. The leader is flipped to
// point up and to the left.
Balloon region(int number, QRectF box, double rotation, QRgb color)
{
    Balloon b = plain(number, box.topLeft(), BalloonShape::circle, color);
    b.rectWidth = box.width() / 1200.0;
    b.rectHeight = box.height() / 900.0;
    b.leaderEndDx = -40;
    b.leaderEndDy = -50;
    // Rotation is written only when it is nonzero, so an unturned region keeps the Balloon's own
    // default.
    if (rotation != 0.0)
        b.rotation = rotation;
    return b;
}

// Thirteen balloons covering all four shapes, two regions (one turned 30°), two scales (0.6 and
// 1.6), a faded one and a three-digit number.
QList<Balloon> sampleBalloons()
{
    QList<Balloon> list {
        plain(1, {330, 210}, BalloonShape::circle, 0xFFF44336),
        plain(2, {560, 210}, BalloonShape::square, 0xFF2196F3),
        plain(3, {740, 205}, BalloonShape::triangle, 0xFF4CAF50),
        plain(4, {900, 330}, BalloonShape::hexagon, 0xFF9C27B0),
        plain(5, {350, 440}, BalloonShape::circle, 0xFFF44336), // selected
        plain(6, {700, 600}, BalloonShape::square, 0xFF009688), // multi-selected
        plain(7, {800, 600}, BalloonShape::hexagon, 0xFF795548), // multi-selected
        region(8, {520, 395, 110, 40}, 0.0, 0xFFE91E63),
        region(9, {840, 420, 150, 50}, 30.0, 0xFF3F51B5),
        plain(10, {210, 600}, BalloonShape::circle, 0xFFFF5722, 0.6),
        plain(11, {300, 700}, BalloonShape::triangle, 0xFF607D8B, 1.6),
        plain(12, {500, 720}, BalloonShape::circle, 0xFFF44336), // faded
        plain(123, {600, 780}, BalloonShape::hexagon, 0xFF00BCD4),
    };
    // Index 11 is balloon 12, the one marked faded; it is drawn at half opacity.
    list[11].opacity = 0.5;
    return list;
}

// One window holding a page layer and a balloon overlay in a layer stack, both driven by the same
// TransformationController, with a wrapper that feeds input to the interaction controller. Members
// are destroyed in reverse order: the window goes first, then the controller, then the transform
// it was built on.
struct View
{
    std::unique_ptr<TransformationController> transform
        = std::make_unique<TransformationController>();
    std::unique_ptr<CanvasInteractionController> controller
        = std::make_unique<CanvasInteractionController>(*transform);
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    CanvasLayerStack *stack = nullptr;
    BalloonOverlay *overlay = nullptr;

    // The page becomes the bottom layer, and turns is the number of quarter turns applied before
    // the view is fitted.
    explicit View(QWidget *page, int turns = 0)
    {
        window->resize(windowSize);
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, ActiveTheme::instance().theme().background);
        window->setPalette(palette);
        stack = new CanvasLayerStack;
        // Only a page that is a CanvasLayer is given the transform; any other widget is stacked as
        // it is.
        if (auto *layer = qobject_cast<CanvasLayer *>(page))
            layer->setTransformationController(transform.get());
        stack->addLayer(page);
        overlay = new BalloonOverlay;
        overlay->setTransformationController(transform.get());
        stack->addLayer(overlay);
        auto *wrapper = new CanvasInteractionWrapper(*controller, false, stack, window.get());
        wrapper->setGeometry(QRect(QPoint(), windowSize));
        // The turn is set before fitToScreen, so the fit is computed with the turn already in
        // place.
        transform->setQuarterTurns(turns);
        controller->fitToScreen(QSizeF(windowSize));
        window->show();
    }

    void save(const QString &file)
    {
        // Pending paint and layout events are run first, so the grab shows the state the caller
        // just set on the overlay.
        QApplication::processEvents();
        // A failed write is only reported on stderr; the run goes on, and main still returns 0.
        if (!window->grab().save(file))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
};

// Polls for up to 30 seconds until the canvas shows an error, is marked undecodable or has a page
// image. After that it waits another 400 ms.
void waitFor(DrawingCanvas *canvas)
{
    (void)QTest::qWaitFor(
        [canvas] {
            // Any one of the three ends the wait. On a timeout the result is ignored, and the shot
            // shows whatever state the canvas reached.
            return !canvas->errorText().isEmpty() || canvas->isUndecodable()
                || !canvas->pageImage().isNull();
        },
        30000);
    // The sharp copy of the page follows once the view rests.
    QTest::qWait(400);
}

// Draws an 850 × 1100 white page (taller than wide) with a frame, two circles and a caption, and
// saves it as portrait.png in the given folder. The path is returned even if the save fails.
QString makePortraitPage(const QString &dir)
{
    QImage page(850, 1100, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 3));
    p.drawRect(QRectF(20, 20, 810, 1060));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPointF(425, 420), 160, 160);
    p.drawEllipse(QPointF(425, 420), 60, 60);
    p.setFont(AppFonts::inter(28, QFont::Bold));
    p.drawText(QRectF(20, 900, 810, 80), Qt::AlignCenter, u"PORTRAIT SCAN  Ø320"_s);
    p.end();
    const QString path = dir + u"/portrait.png"_s;
    page.save(path);
    return path;
}

} // namespace

int main(int argc, char *argv[])
{
    // This is set before QApplication is built, because the platform plugin is chosen when the
    // application starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Test mode points the standard locations at test folders, so the run does not touch the
    // user's real data.
    QStandardPaths::setTestModeEnabled(true);
    AppFonts::registerEmbedded();
    const QStringList args = QCoreApplication::arguments();
    // With no argument, the shots go to a "shots" folder in the working directory.
    const QString out = args.size() > 1 ? args.at(1) : u"shots"_s;
    QDir().mkpath(out);
    // scratch holds the generated portrait page and the broken files, and it is deleted when main
    // returns.
    QTemporaryDir scratch;
    // MARKORA_SHARED_DIR is a string literal given at build time, joined here with the fixtures
    // path.
    const QString drawings = QStringLiteral(MARKORA_SHARED_DIR "/fixtures/drawings");

    const QList<Balloon> balloons = sampleBalloons();
    // Index 4 (balloon 5) becomes the single selection and indices 5 and 6 (balloons 6 and 7) the
    // multi-selection, matching the marks in sampleBalloons.
    const auto decorate = [&balloons](View &view) {
        view.overlay->setBalloons(balloons);
        view.overlay->setSelectedBalloon(balloons[4]);
        view.overlay->setSelectedIds({balloons[5].id, balloons[6].id});
    };

    {
        // Each block builds its own View, and its window and controllers are destroyed when the
        // block ends.
        View view(new DemoDrawingCanvas);
        decorate(view);
        view.save(out + u"/demo-balloons.png"_s);
        view.overlay->setShowLeaderLines(false);
        view.save(out + u"/demo-leaders-off.png"_s);
        // Leader lines are switched back on before the zoomed shot, so that shot is not taken with
        // them off.
        view.overlay->setShowLeaderLines(true);
        // Zoomed onto the turned region balloon: everything must stay sharp.
        view.transform->setValue(
            QTransform::fromScale(4, 4) * QTransform::fromTranslate(-3300, -1500));
        view.save(out + u"/demo-zoomed.png"_s);
    }
    {
        // Same decoration with one quarter turn.
        View view(new DemoDrawingCanvas, 1);
        decorate(view);
        view.save(out + u"/demo-turned.png"_s);
    }
    {
        // Page 0 of a fixture PDF. The canvas is made before the View, which stacks it and sets
        // its transform.
        auto *canvas
            = new DrawingCanvas(Drawing {.id = u"d"_s,
                                    .filePath = drawings + u"/nist/nist_ftc_06_asme1_rd.pdf"_s,
                                    .type = DrawingType::pdf},
                0, {}, {});
        View view(canvas);
        // The wait follows the View's construction, because the canvas loads in the background and
        // the shot needs the page image.
        waitFor(canvas);
        decorate(view);
        view.save(out + u"/pdf-page.png"_s);
    }
    {
        auto *canvas = new DrawingCanvas(Drawing {.id = u"d"_s,
                                             .filePath = makePortraitPage(scratch.path()),
                                             .type = DrawingType::png},
            0, {}, {});
        View view(canvas);
        waitFor(canvas);
        view.overlay->setBalloons({plain(1, {60, 450}, BalloonShape::circle, 0xFFF44336),
            plain(2, {600, 450}, BalloonShape::square, 0xFF2196F3)});
        view.save(out + u"/raster-portrait.png"_s);
    }
    {
        // A path that does not exist on the machine, so the canvas shows its missing-file state.
        // There is no wait, since nothing is loaded.
        auto *canvas = new DrawingCanvas(
            Drawing {.id = u"d"_s,
                .filePath = u"/home/inspector/Documents/drawings/bracket_rev_b.pdf"_s,
                .type = DrawingType::pdf},
            0, {}, {});
        View view(canvas);
        view.save(out + u"/missing-file.png"_s);
    }
    {
        // A PDF header with no body, which should end in a load error rather than a page.
        const QString broken = scratch.path() + u"/broken.pdf"_s;
        QFile f(broken);
        // If the file cannot be opened, nothing is written, and the canvas shot shows whatever a
        // missing path gives.
        if (f.open(QIODevice::WriteOnly))
            f.write("%PDF-1.4 truncated");
        f.close();
        auto *canvas = new DrawingCanvas(
            Drawing {.id = u"d"_s, .filePath = broken, .type = DrawingType::pdf}, 0, {}, {});
        View view(canvas);
        waitFor(canvas);
        view.save(out + u"/load-error.png"_s);
    }
    {
        // Text bytes under a .png name, so the file exists but cannot be decoded.
        const QString garbage = scratch.path() + u"/scan.png"_s;
        QFile f(garbage);
        if (f.open(QIODevice::WriteOnly))
            f.write("not an image");
        f.close();
        auto *canvas = new DrawingCanvas(
            Drawing {.id = u"d"_s, .filePath = garbage, .type = DrawingType::png}, 0, {}, {});
        View view(canvas);
        waitFor(canvas);
        view.save(out + u"/undecodable.png"_s);
    }
    // The same drag is shot under three tools to show each tool's band.
    const QList<std::pair<ToolMode, QString>> bands {{ToolMode::select, u"band-select"_s},
        {ToolMode::addBalloon, u"band-balloon"_s}, {ToolMode::scanRegion, u"band-scan"_s}};
    for (const auto &[tool, name] : bands) {
        View view(new DemoDrawingCanvas);
        view.overlay->setBalloons(balloons);
        view.overlay->setTool(tool);
        // The drag ends are given in canvas pixels and mapped through the fitted view, so the band
        // covers the same part of the page in each shot.
        const QTransform toView = view.transform->canvasToView();
        const QPoint from = toView.map(QPointF(250, 250)).toPoint();
        const QPoint to = toView.map(QPointF(700, 560)).toPoint();
        QTest::mousePress(view.overlay, Qt::LeftButton, Qt::NoModifier, from);
        // A midpoint move comes first, so the overlay sees the pointer travel before reaching the
        // end.
        QTest::mouseMove(view.overlay, (from + to) / 2);
        QTest::mouseMove(view.overlay, to);
        // The shot is taken while the button is still held, so the band is on screen.
        view.save(out + u"/"_s + name + u".png"_s);
        // The gesture is cancelled before the release, so the release does not finish it (for
        // example, by placing a balloon) on a view that is about to be destroyed.
        view.overlay->cancelGesture();
        QTest::mouseRelease(view.overlay, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Always 0; a failed file write shows up only as a message on stderr.
    return 0;
}
