/*
 * Checks how the canvas view responds to fitting, zoom buttons, scroll and ctrl-scroll, animated
 * zoom onto a point, quarter turns and revealing a rectangle. Each test builds a
 * TransformationController and hands it to a CanvasInteractionController, drives the controller,
 * then reads the resulting matrix back from the transform. The expected values assume a 1200 x 900
 * canvas, the size fitRect returns for a matching 4:3 image. Zoom checks map a remembered canvas
 * point back through canvasToView to confirm it stayed fixed on screen.
 */
#include "controllers/canvas_geometry.h"
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace markora;

namespace {

// Scales first and then translates, so a point p lands at p·scale + (tx, ty) and the translation
// is also the view position of the canvas origin.
QTransform view(double scale, double tx = 0.0, double ty = 0.0)
{
    return QTransform::fromScale(scale, scale) * QTransform::fromTranslate(tx, ty);
}

// Compares per axis with an absolute tolerance of 1e-6, because mapped points go through floating
// matrix products and are rarely bit-exact.
bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

} // namespace

class TestCanvasInteraction final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitRule_data();
    void fitRule();
    void zoomButtons_data();
    void zoomButtons();
    void wheelRules_data();
    void wheelRules();
    void ctrlWheelZoomsAboutThePointerOfAMovedView();
    void wheelEventsUseTheWheelDirection();
    void fitToScreen_data();
    void fitToScreen();
    void fitIgnoresAnEmptyArea();
    void zoomOntoAnimatesAndTheNewestWins();
    void zoomOntoCentresTheBalloonOfATurnedCanvas();
    void pointerPositionsStayInUnturnedCanvasUnits();
    void revealPansTheLeastThatShowsTheTarget_data();
    void revealPansTheLeastThatShowsTheTarget();
};

// The image is scaled uniformly into 1200 x 900 and centred: 600 x 900 already fills the height,
// leaving (1200 − 600) / 2 = 300 on each side; 2400 x 600 halves to 1200 x 300, centred at y =
// 300.
void TestCanvasInteraction::fitRule_data()
{
    QTest::addColumn<QSizeF>("image");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("4:3 fills") << QSizeF(2400, 1800) << QRectF(0, 0, 1200, 900);
    QTest::newRow("portrait leaves bands left and right")
        << QSizeF(600, 900) << QRectF(300, 0, 600, 900);
    QTest::newRow("wide leaves bands above and below")
        << QSizeF(2400, 600) << QRectF(0, 300, 1200, 300);
    // A zero-sized image gives a null rectangle rather than a division by zero.
    QTest::newRow("empty image") << QSizeF(0, 0) << QRectF();
}

void TestCanvasInteraction::fitRule()
{
    QFETCH(QSizeF, image);
    QFETCH(QRectF, expected);
    QCOMPARE(CanvasGeometry::fitRect(image), expected);
}

void TestCanvasInteraction::zoomButtons_data()
{
    QTest::addColumn<double>("startScale");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<double>("expectedScale");
    QTest::newRow("in") << 1.0 << true << 1.12;
    QTest::newRow("out") << 1.0 << false << 1.0 / 1.12;
    QTest::newRow("in at the maximum stays") << 10.0 << true << 10.0;
    QTest::newRow("out at the minimum stays") << 0.05 << false << 0.05;
    QTest::newRow("in near the maximum clamps") << 9.5 << true << 10.0;
}

void TestCanvasInteraction::zoomButtons()
{
    QFETCH(double, startScale);
    QFETCH(bool, zoomIn);
    QFETCH(double, expectedScale);
    TransformationController transform;
    CanvasInteractionController controller(transform);
    // A non-zero translation makes sure the fixed point is computed from the current view, not
    // from the canvas origin.
    transform.setValue(view(startScale, -40.0, 25.0));
    // The fixed point of the buttons is the view point (600, 450).
    const QPointF canvasAtCentre = transform.toCanvas(CanvasInteractionController::zoomCentre);
    zoomIn ? controller.zoomIn() : controller.zoomOut();
    QVERIFY(qFuzzyCompare(transform.scale(), expectedScale));
    QVERIFY(near(
        transform.canvasToView().map(canvasAtCentre), CanvasInteractionController::zoomCentre));
}

// Without ctrl, pans in these rows are −0.6 times the delta on the scrolled axis: (0, 10) pans (0,
// −6), (−20, 0) pans (12, 0), and shift moves a vertical scroll onto x. Deltas of 0.3 and a
// sideways 1 count as noise and do nothing.
void TestCanvasInteraction::wheelRules_data()
{
    QTest::addColumn<double>("startScale");
    QTest::addColumn<QPointF>("delta");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<double>("expectedScale");
    QTest::addColumn<QPointF>("expectedPan");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    QTest::newRow("ctrl up at 9.5 clamps to 10")
        << 9.5 << QPointF(0, -10) << ctrl << 10.0 << QPointF();
    QTest::newRow("ctrl up at 10 does nothing")
        << 10.0 << QPointF(0, -10) << ctrl << 10.0 << QPointF();
    QTest::newRow("ctrl down zooms out")
        << 1.0 << QPointF(0, 10) << ctrl << 1.0 / 1.12 << QPointF();
    QTest::newRow("ctrl down at 0.05 does nothing")
        << 0.05 << QPointF(0, 10) << ctrl << 0.05 << QPointF();
    QTest::newRow("ctrl noise") << 1.0 << QPointF(0, 0.3) << ctrl << 1.0 << QPointF();
    QTest::newRow("dx 3 dy 4 is mainly horizontal")
        << 1.0 << QPointF(3, 4) << none << 1.0 << QPointF(-2.4, 0);
    QTest::newRow("vertical") << 1.0 << QPointF(0, 10) << none << 1.0 << QPointF(0, -6);
    QTest::newRow("shift turns a vertical scroll sideways")
        << 1.0 << QPointF(0, 10) << shift << 1.0 << QPointF(-6, 0);
    QTest::newRow("horizontal") << 1.0 << QPointF(-20, 0) << none << 1.0 << QPointF(12, 0);
    QTest::newRow("noise 0.3") << 1.0 << QPointF(0, 0.3) << none << 1.0 << QPointF();
    QTest::newRow("horizontal at most 1 is not horizontal")
        << 1.0 << QPointF(1, 0.3) << none << 1.0 << QPointF();
    QTest::newRow("shift noise") << 1.0 << QPointF(0.2, 0.4) << shift << 1.0 << QPointF();
}

void TestCanvasInteraction::wheelRules()
{
    QFETCH(double, startScale);
    QFETCH(QPointF, delta);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(double, expectedScale);
    QFETCH(QPointF, expectedPan);

    TransformationController transform;
    CanvasInteractionController controller(transform);
    // The start view has no translation, so when the scale is unchanged its dx and dy are exactly
    // the pan the scroll produced.
    transform.setValue(view(startScale));
    const QPointF pointer(300, 200);
    const QPointF canvasUnderPointer = transform.toCanvas(pointer);

    controller.handleScroll(delta, pointer, modifiers);

    QVERIFY2(qFuzzyCompare(transform.scale(), expectedScale),
        qPrintable(QString::number(transform.scale())));
    // A row either zooms or pans, never both, so only one of the two checks applies.
    if (expectedScale != startScale) {
        // Zooming keeps the canvas point under the pointer where it was.
        QVERIFY(near(transform.canvasToView().map(canvasUnderPointer), pointer));
    } else {
        QVERIFY(near(QPointF(transform.value().dx(), transform.value().dy()), expectedPan));
    }
}

void TestCanvasInteraction::ctrlWheelZoomsAboutThePointerOfAMovedView()
{
    // Already zoomed and panned, as after any real use: the point under the pointer must stay
    // under it, not the canvas point that happens to share the pointer's coordinates.
    TransformationController transform;
    CanvasInteractionController controller(transform);
    // With scale 2 and offset (−300, −150), the pointer (640, 360) shows canvas point (470, 255),
    // not (640, 360).
    transform.setValue(view(2.0, -300.0, -150.0));
    const QPointF pointer(640, 360);
    const QPointF under = transform.toCanvas(pointer);
    // A negative dy with ctrl zooms in, matching the "ctrl up" rows.
    controller.handleScroll(QPointF(0, -5), pointer, Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(transform.scale(), 2.0 * 1.12));
    QVERIFY(near(transform.canvasToView().map(under), pointer));
}

// With handleScroll a positive dy pans the content up, yet a wheel event with a positive angle
// delta must give a positive dy, so the event's sign is opposite to handleScroll's delta.
void TestCanvasInteraction::wheelEventsUseTheWheelDirection()
{
    TransformationController transform;
    CanvasInteractionController controller(transform);
    // A notch away from the user scrolls up: the content moves down.
    const QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    controller.handlePointerSignal(up);
    QVERIFY(transform.value().dy() > 0.0);
    const QWheelEvent zoomIn(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120),
        Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // The same positive angle delta with ctrl zooms in by one step from the default scale.
    controller.handlePointerSignal(zoomIn);
    QVERIFY(qFuzzyCompare(transform.scale(), 1.12));
}

// Unturned: s0 ≈ 0.7917 shows the canvas at about 950 x 712.5, centred at (25, 43.75). Turned
// once: s1 ≈ 0.6333 gives 570 x 760 at (215, 20). Three turns have the same outline as one.
void TestCanvasInteraction::fitToScreen_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<QRectF>("expectedCanvasInView");
    // Available 1000 x 800. Unturned: s = min(1000/1200, 800/900) · 0.95.
    const double s0 = 1000.0 / 1200.0 * 0.95;
    QTest::newRow("unturned") << 0
                              << QRectF((1000 - 1200 * s0) / 2, (800 - 900 * s0) / 2, 1200 * s0,
                                     900 * s0);
    // Turned once the canvas is 900 x 1200: s = min(1000/900, 800/1200) · 0.95.
    const double s1 = 800.0 / 1200.0 * 0.95;
    QTest::newRow("turned once") << 1
                                 << QRectF((1000 - 900 * s1) / 2, (800 - 1200 * s1) / 2, 900 * s1,
                                        1200 * s1);
    QTest::newRow("turned three times")
        << 3 << QRectF((1000 - 900 * s1) / 2, (800 - 1200 * s1) / 2, 900 * s1, 1200 * s1);
}

void TestCanvasInteraction::fitToScreen()
{
    QFETCH(int, turns);
    QFETCH(QRectF, expectedCanvasInView);
    TransformationController transform;
    // The turn is set before the controller exists, so the fit must read it from the transform.
    transform.setQuarterTurns(turns);
    CanvasInteractionController controller(transform);
    controller.fitToScreen(QSizeF(1000, 800));
    // Only corners are compared, since the mapped canvas of a turned view is still an axis-aligned
    // rectangle.
    const QRectF shown = transform.canvasToView().mapRect(CanvasGeometry::rect());
    QVERIFY2(near(shown.topLeft(), expectedCanvasInView.topLeft())
            && near(shown.bottomRight(), expectedCanvasInView.bottomRight()),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(shown.x())
                       .arg(shown.y())
                       .arg(shown.width())
                       .arg(shown.height())));
}

// Scale 3 with offset (5, 5) is set first, so any fit that went ahead would show up as a change
// signal.
void TestCanvasInteraction::fitIgnoresAnEmptyArea()
{
    TransformationController transform;
    CanvasInteractionController controller(transform);
    transform.setValue(view(3.0, 5.0, 5.0));
    QSignalSpy changed(&transform, &TransformationController::changed);
    // A window too small for the panels around the canvas.
    controller.fitToScreen(CanvasInteractionController::availableArea(QSizeF(300, 400), 260.0, 0));
    // A zero height counts as an empty area as well as one reduced to nothing by the panels.
    controller.fitToScreen(QSizeF(500, 0));
    QCOMPARE(changed.count(), 0);
}

// The second call starts while the first animation runs; only its target (0.9, 0.8) decides the
// final view.
void TestCanvasInteraction::zoomOntoAnimatesAndTheNewestWins()
{
    TransformationController transform;
    CanvasInteractionController controller(transform);
    const QSizeF area(1000, 800);
    // zoomOnto reports true when it accepts the target, which it must for a usable area.
    QVERIFY(controller.zoomOnto(area, QPointF(0.1, 0.1)));
    QVERIFY(controller.isAnimating());
    QVERIFY(controller.zoomOnto(area, QPointF(0.9, 0.8)));
    QTRY_VERIFY(!controller.isAnimating());

    // z = clamp(fit · 0.95 · 3.2, 2.5, 6): fit 0.8333 gives 2.533.
    const double z = std::clamp(std::min(1000.0 / 1200, 800.0 / 900) * 0.95 * 3.2, 2.5, 6.0);
    QVERIFY(qFuzzyCompare(transform.scale(), z));
    // The fraction is of the unturned canvas: (0.9 · 1200, 0.8 · 900) = (1080, 720) must end at
    // the area's centre (500, 400).
    QVERIFY(near(transform.canvasToView().map(QPointF(0.9 * 1200, 0.8 * 900)), QPointF(500, 400)));
}

void TestCanvasInteraction::zoomOntoCentresTheBalloonOfATurnedCanvas()
{
    TransformationController transform;
    transform.setQuarterTurns(1);
    CanvasInteractionController controller(transform);
    // zoomOntoMatrix returns the end matrix without animating, so the test can apply it at once;
    // the last argument is the number of quarter turns.
    const auto target
        = CanvasInteractionController::zoomOntoMatrix(QSizeF(1000, 800), QPointF(0.2, 0.7), 1);
    QVERIFY(target);
    transform.setValue(*target);
    // Even turned, the target is given in unturned canvas fractions, here (240, 630), and must
    // land at the centre.
    QVERIFY(near(transform.canvasToView().map(QPointF(0.2 * 1200, 0.7 * 900)), QPointF(500, 400)));
}

void TestCanvasInteraction::pointerPositionsStayInUnturnedCanvasUnits()
{
    TransformationController transform;
    transform.setValue(view(0.5, 10, 20));
    // Every turn from 0 to 3 must round-trip through canvasToView and toCanvas unchanged.
    for (int turns = 0; turns < 4; ++turns) {
        transform.setQuarterTurns(turns);
        const QPointF canvasPoint(1000, 100);
        const QPointF onScreen = transform.canvasToView().map(canvasPoint);
        QVERIFY(near(transform.toCanvas(onScreen), canvasPoint));
        // The turned canvas starts at the view transform's origin.
        const QRectF turned = transform.canvasToView().mapRect(CanvasGeometry::rect());
        // The turn is applied so the turned canvas's bounding rectangle starts at (10, 20), the
        // view translation, rather than swinging round that point.
        QVERIFY(near(turned.topLeft(), QPointF(10, 20)));
    }
}

// The expected delta is the smallest shift that brings the target into the room: a right edge of
// 1140 moves to 950 (−190); a top-left of (−200, −20) moves to (50, 50), giving (250, 70); a
// bottom of 570 moves to 550 (−20).
void TestCanvasInteraction::revealPansTheLeastThatShowsTheTarget_data()
{
    // A 1000 x 600 viewport with a margin of 50 leaves 50…950 across and 50…550 down.
    QTest::addColumn<QRectF>("target");
    QTest::addColumn<QPointF>("delta");
    QTest::newRow("inside: no pan") << QRectF(400, 300, 40, 40) << QPointF();
    QTest::newRow("off the right") << QRectF(1100, 300, 40, 40) << QPointF(-190, 0);
    QTest::newRow("off the top left") << QRectF(-200, -20, 40, 40) << QPointF(250, 70);
    QTest::newRow("in the margin below") << QRectF(400, 530, 40, 40) << QPointF(0, -20);
    // A target 1200 wide cannot fit in 900, so its left edge is aligned to 50 instead, a shift of
    // −550.
    QTest::newRow("larger than the room: its corner")
        << QRectF(600, 100, 1200, 40) << QPointF(-550, 0);
}

void TestCanvasInteraction::revealPansTheLeastThatShowsTheTarget()
{
    QFETCH(QRectF, target);
    QFETCH(QPointF, delta);
    const QRectF viewport(0, 0, 1000, 600);
    QCOMPARE(CanvasInteractionController::revealDelta(viewport, target, 50.0), delta);

    TransformationController transform;
    transform.setValue(view(0.5, 10, 20));
    CanvasInteractionController controller(transform);
    // reveal returns true only when it actually pans.
    QCOMPARE(controller.reveal(viewport, target, 50.0), !delta.isNull());
    // The pan adds the delta to the view translation directly, whatever the scale: origin (10, 20)
    // becomes (10, 20) + delta.
    QVERIFY(near(transform.value().map(QPointF(0, 0)), QPointF(10, 20) + delta));
}

// Runs without a GUI application; wheel events are only constructed and passed in, never
// delivered.
QTEST_GUILESS_MAIN(TestCanvasInteraction)
#include "tst_canvas_interaction.moc"
