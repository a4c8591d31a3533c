/*
 * Tests how CanvasInteractionWrapper splits pointer input between a BalloonOverlay in a
 * CanvasLayerStack and the CanvasInteractionController. The controller changes the
 * TransformationController's view transform. init chains them as transform, controller, stack with
 * the overlay, then the 800 x 600 wrapper, with one balloon at normalized (0.5, 0.5) and callbacks
 * that log moves and marquees. The tests check which drags pan and which move the balloon, that
 * Ctrl+wheel zooms about the pointer, and that clicks hit balloons through a zoomed and moved
 * view.
 */
#include "controllers/canvas_interaction_controller.h"
#include "controllers/transformation_controller.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/canvas/canvas_interaction_wrapper.h"
#include "widgets/canvas/canvas_layer_stack.h"

#include <QTest>
#include <QWheelEvent>

using namespace markora;
using namespace Qt::StringLiterals;

class TestCanvasWrapper final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void dragsThatPan_data();
    void dragsThatPan();
    void wheelOverALayerReachesTheController();
    void layersDrawThroughTheView();

private:
    // The view transform's translation in view pixels.
    QPointF translation() const { return {m_transform->value().dx(), m_transform->value().dy()}; }

    TransformationController *m_transform = nullptr;
    CanvasInteractionController *m_controller = nullptr;
    CanvasInteractionWrapper *m_wrapper = nullptr;
    BalloonOverlay *m_overlay = nullptr;
    QStringList m_log;
};

void TestCanvasWrapper::init()
{
    m_transform = new TransformationController;
    m_controller = new CanvasInteractionController(*m_transform);
    auto *stack = new CanvasLayerStack;
    m_overlay = new BalloonOverlay;
    m_overlay->setTransformationController(m_transform);
    stack->addLayer(m_overlay);
    // The wrapper gets the stack as its content and the controller it forwards input to.
    m_wrapper = new CanvasInteractionWrapper(*m_controller, false, stack);
    m_wrapper->resize(800, 600);
    m_log.clear();
    BalloonOverlay::Callbacks callbacks;
    callbacks.onMove = [this](const QString &id, QPointF) { m_log << u"move:"_s + id; };
    callbacks.onMarqueeSelect = [this](const QStringList &) { m_log << u"marquee"_s; };
    m_overlay->setCallbacks(callbacks);
    // At the unzoomed scale this anchor is canvas (600, 450).
    m_overlay->setBalloons({Balloon {.id = u"a"_s, .normalizedX = 0.5, .normalizedY = 0.5}});
    m_wrapper->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_wrapper));
}

void TestCanvasWrapper::cleanup()
{
    // Deletes in reverse construction order: the wrapper before the controller it was given, and
    // the controller before the transform it was given.
    delete m_wrapper;
    delete m_controller;
    delete m_transform;
}

void TestCanvasWrapper::dragsThatPan_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("panTool");
    QTest::addColumn<bool>("space");
    QTest::addColumn<bool>("pans");
    QTest::newRow("middle button in any tool") << int(Qt::MiddleButton) << false << false << true;
    QTest::newRow("primary button in the select tool")
        << int(Qt::LeftButton) << false << false << false;
    QTest::newRow("primary button in the pan tool") << int(Qt::LeftButton) << true << false << true;
    QTest::newRow("primary button with Space held") << int(Qt::LeftButton) << false << true << true;
}

void TestCanvasWrapper::dragsThatPan()
{
    QFETCH(int, button);
    QFETCH(bool, panTool);
    QFETCH(bool, space);
    QFETCH(bool, pans);
    const auto b = Qt::MouseButton(button);
    m_wrapper->setPanTool(panTool);
    m_overlay->setTool(panTool ? ToolMode::pan : ToolMode::select);
    // The Space key goes to the wrapper before the press, so the wrapper treats the whole drag as
    // held Space.
    if (space)
        QTest::keyPress(m_wrapper, Qt::Key_Space);

    // Starts on the balloon at the centre of the unzoomed canvas (600, 450).
    const QPoint from(600, 450);
    QTest::mousePress(m_overlay, b, Qt::NoModifier, from);
    // Four steps of (-30, -20) add up to (-120, -80); a pan must move the view by exactly that.
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(m_overlay, from + QPoint(-30 * i, -20 * i));
    QTest::mouseRelease(m_overlay, b, Qt::NoModifier, from + QPoint(-120, -80));
    if (space)
        QTest::keyRelease(m_wrapper, Qt::Key_Space);

    if (pans) {
        QCOMPARE(translation(), QPointF(-120, -80));
        QVERIFY(!m_log.contains(u"move:a"_s));
    } else {
        QCOMPARE(translation(), QPointF());
        QVERIFY(m_log.contains(u"move:a"_s));
    }
}

void TestCanvasWrapper::wheelOverALayerReachesTheController()
{
    const QPointF at(200, 150);
    QWheelEvent wheel(at, m_overlay->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_overlay, &wheel);
    // One notch (120 angle units) with Ctrl multiplies the scale by 1.12.
    QVERIFY(qFuzzyCompare(m_transform->scale(), 1.12));
    // Zoomed about the pointer.
    QCOMPARE(m_transform->canvasToView().map(QPointF(200, 150)), QPointF(200, 150));
}

void TestCanvasWrapper::layersDrawThroughTheView()
{
    // Zoomed 2x and moved: the balloon at canvas (600, 450) is hit where it is drawn.
    m_transform->setValue(QTransform::fromScale(2, 2) * QTransform::fromTranslate(-800, -600));
    QStringList selected;
    BalloonOverlay::Callbacks callbacks;
    callbacks.onSelect = [&selected](const Balloon &b) { selected << b.id; };
    // Replaces the init callbacks, so only selections are recorded.
    m_overlay->setCallbacks(callbacks);
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
    QCOMPARE(selected, QStringList {u"a"_s});
    // 30 view pixels away is 15 canvas units: still within the hit radius.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(430, 300));
    QCOMPARE(selected.size(), 2);
    // 60 view pixels is 30 canvas units, beyond the hit radius, so no further selection is
    // recorded.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(460, 300));
    QCOMPARE(selected.size(), 2);
}

QTEST_MAIN(TestCanvasWrapper)
#include "tst_canvas_wrapper.moc"
