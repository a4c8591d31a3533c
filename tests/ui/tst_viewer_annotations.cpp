/*
 * Each test gets a fresh ViewerTestApp from init, which inserts a one-page drawing and pushes a
 * DrawingViewerScreen for it with the select tool active. Tests map canvas coordinates to widget
 * points through the screen's transformation, send synthetic mouse and key input, then compare
 * notifier state with what the test database returns. Ctrl+Z on the screen drives undo. cleanup
 * clears the raw screen pointer before the app that holds the screen is reset.
 */
#include "common/clock.h"
#include "controllers/transformation_controller.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/annotations_notifier.h"
#include "providers/balloons_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/viewer_notifier.h"
#include "screens/drawing_viewer_screen.h"
#include "viewer_test_app.h"
#include "widgets/canvas/annotation_overlay.h"
#include "widgets/canvas/balloon_overlay.h"
#include "widgets/message_dialog.h"
#include "widgets/viewer/number_box.h"
#include "widgets/viewer/position_panel.h"
#include "widgets/viewer/shape_color_panel.h"
#include "widgets/viewer/viewer_icon_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

// The annotation layer and the side panels as they work inside the drawing viewer: what the
// user does reaches the state holders and the store.
class TestViewerAnnotations final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void annotationsAreDrawnHiddenAndDeleted();
    void sliderDragIsUndoneInOneStep();
    void positionPanelEditsTheSelectedBalloon();

private:
    void open();
    // Maps a canvas point through the screen's current canvas-to-view transform, so input lands on
    // that content whatever the zoom or pan.
    QPoint onView(QPointF canvas) const;
    // Looked up by the current drawing id, so open must have run first.
    AnnotationsNotifier &annotations() const;
    BalloonsNotifier &balloons() const;
    ViewerNotifier &viewer() const { return m_env->app->providers()->viewerProvider(); }
    template<typename T> T *find(const QString &name) const
    {
        return m_screen->findChild<T *>(name);
    }

    // Rebuilt for each test in init and reset in cleanup.
    std::unique_ptr<ViewerTestApp> m_env;
    Drawing m_drawing;
    // Not owned; pushed onto the app's navigator.
    DrawingViewerScreen *m_screen = nullptr;
};

void TestViewerAnnotations::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestViewerAnnotations::init()
{
    m_env = std::make_unique<ViewerTestApp>();
    // The window must be exposed before opening, so that input reaches it.
    QVERIFY(m_env->exposed());
    open();
}

void TestViewerAnnotations::cleanup()
{
    m_screen = nullptr;
    m_env.reset();
}

void TestViewerAnnotations::open()
{
    const Project project = m_env->addProject();
    // No file: the sample page, so nothing waits for a render.
    m_drawing = Drawing {.id = QUuid::createUuid().toString(QUuid::WithoutBraces),
        .projectId = project.id,
        .name = u"Bracket sheet"_s,
        .type = DrawingType::pdf,
        .pageCount = 1,
        .importedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0))};
    // The drawing goes into the database before the screen that reads it is built.
    m_env->db->insertDrawing(m_drawing);
    m_screen = new DrawingViewerScreen(m_env->app->context(), m_drawing, project.id);
    m_env->app->navigator()->push(m_screen, Transition::none);
    // Keyboard shortcuts such as Ctrl+Z need the screen to hold focus.
    QTRY_VERIFY(m_screen->hasFocus());
    viewer().setTool(ToolMode::select);
}

QPoint TestViewerAnnotations::onView(QPointF canvas) const
{
    return m_screen->transformation().canvasToView().map(canvas).toPoint();
}

AnnotationsNotifier &TestViewerAnnotations::annotations() const
{
    return m_env->app->providers()->annotationsProvider(m_drawing.id);
}

BalloonsNotifier &TestViewerAnnotations::balloons() const
{
    return m_env->app->providers()->balloonsProvider(m_drawing.id);
}

void TestViewerAnnotations::annotationsAreDrawnHiddenAndDeleted()
{
    AnnotationOverlay *layer = m_screen->annotationOverlay();
    QTest::mouseClick(find<QWidget>(u"highlightTool"_s), Qt::LeftButton);
    QCOMPARE(viewer().state().activeTool, ToolMode::annotateHighlight);
    const QPoint from = onView({300, 300});
    const QPoint to = onView({420, 380});
    // Dragging from (300, 300) to (420, 380) on the canvas, with a midpoint move between, draws
    // one highlight.
    QTest::mousePress(layer, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(layer, (from + to) / 2);
    QTest::mouseMove(layer, to);
    QTest::mouseRelease(layer, Qt::LeftButton, Qt::NoModifier, to);

    QCOMPARE(annotations().state().size(), 1);
    const DrawingAnnotation added = annotations().state().first();
    QCOMPARE(added.type, AnnotationType::highlight);
    // Annotation ids are prefixed with the drawing id and "_ann_".
    QVERIFY(added.id.startsWith(m_drawing.id + u"_ann_"_s));
    // The database already matches the notifier right after the drag.
    QCOMPARE(m_env->db->getAnnotationsForDrawing(m_drawing.id), annotations().state());
    QVERIFY(balloons().state().isEmpty()); // the balloon layer took nothing

    // The "Annotations" switch hides the layer, and a hidden layer offers no deletion.
    QTest::mouseClick(find<QWidget>(u"selectTool"_s), Qt::LeftButton);
    auto *tabs = find<QTabBar>(u"rightTabs"_s);
    // Tab index 1 is where the annotation layer switch lives.
    tabs->setCurrentIndex(1);
    QWidget *layerSwitch = find<QWidget>(u"annotationLayerSwitch"_s);
    QTest::mouseClick(layerSwitch, Qt::LeftButton);
    QVERIFY(!viewer().state().showAnnotationLayer);
    QVERIFY(!layer->isVisible());
    // (360, 340) lies inside the highlight; with the layer hidden, the tap opens no confirmation.
    QTest::mouseClick(m_screen->overlay(), Qt::LeftButton, Qt::NoModifier, onView({360, 340}));
    QCoreApplication::processEvents();
    QVERIFY(!QApplication::activeModalWidget());

    // Shown again, a tap on it in the select tool asks before deleting (later than a double
    // click, which would switch to the pan tool).
    QTest::mouseClick(layerSwitch, Qt::LeftButton);
    m_env->clock += 1000;
    QVERIFY(layer->isVisible());
    QTest::mouseClick(m_screen->overlay(), Qt::LeftButton, Qt::NoModifier, onView({360, 340}));
    MessageDialog *dialog = nullptr;
    // Captures the confirmation dialog once it is found and visible.
    QTRY_VERIFY((dialog = m_env->app->findChild<MessageDialog *>()) && dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton *>(u"confirmButton"_s), Qt::LeftButton);
    // Confirming removes the annotation from both the notifier and the database.
    QVERIFY(annotations().state().isEmpty());
    QVERIFY(m_env->db->getAnnotationsForDrawing(m_drawing.id).isEmpty());
}

void TestViewerAnnotations::sliderDragIsUndoneInOneStep()
{
    // The selected balloon is what the shape tile's panel edits.
    const Balloon placed = balloons().addBalloon({.color = 0xFFEF4444, .x = 0.4, .y = 0.4});
    viewer().selectBalloon(placed);
    QTest::mouseClick(find<ViewerIconButton>(u"shapeTile"_s), Qt::LeftButton);
    auto *panel = find<ShapeColorPanel>(u"shapeColorPanel"_s);
    // Waits until the panel is visible and wider than 150 pixels before its slider is used.
    QTRY_VERIFY(panel->isVisible() && panel->width() > 150);
    QSlider *slider = panel->scaleSlider();

    // A style option built from the slider's range and value lets the style report where the
    // handle is drawn, giving a press point on it.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->value();
    option.sliderValue = slider->value();
    const QPoint from
        = slider->style()
              ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
              .center();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    QList<double> seen;
    // Six moves of 10 pixels, sampling the balloon's scale after each to show it updates during
    // the drag.
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(slider, from + QPoint(i * 10, 0));
        seen.append(balloons().state().first().scale);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 0));
    // The gesture ends only on release; the checks below rely on it being closed.
    QTRY_VERIFY(!balloons().inGesture());

    // The balloon followed the slider live.
    QVERIFY(seen.first() > 1.0);
    QVERIFY(seen.last() > seen.first());
    // The store holds the last value seen during the drag.
    QCOMPARE(m_env->db->getBalloonsForDrawing(m_drawing.id).first().scale, seen.last());

    // One Ctrl+Z reverts the whole drag to 1.0, and the panel label follows.
    QTest::keyClick(m_screen, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(balloons().state().first().scale, 1.0);
    QCOMPARE(panel->scaleLabel()->text(), u"1.0×"_s);
    // The placement is the next step back.
    QTest::keyClick(m_screen, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(balloons().state().isEmpty());
}

void TestViewerAnnotations::positionPanelEditsTheSelectedBalloon()
{
    const Balloon placed = balloons().addBalloon({.x = 0.4, .y = 0.4});
    viewer().selectBalloon(placed);
    QTest::mouseClick(find<ViewerIconButton>(u"positionTile"_s), Qt::LeftButton);
    auto *panel = find<PositionPanel>(u"positionPanel"_s);
    QTRY_VERIFY(panel->isVisible());

    auto *width = panel->findChild<NumberBox *>(u"widthBox"_s);
    width->field()->selectAll();
    QTest::keyClicks(width->field(), u"240"_s);
    QTest::keyClick(width->field(), Qt::Key_Return);
    // Entering 240 gives a normalized width of 0.2, a full width of 1200; notifier, database and
    // selection all hold it.
    QCOMPARE(*balloons().state().first().rectWidth, 0.2);
    QCOMPARE(*m_env->db->getBalloonsForDrawing(m_drawing.id).first().rectWidth, 0.2);
    QCOMPARE(*viewer().state().selectedBalloon->rectWidth, 0.2);

    QTest::mouseClick(panel->findChild<QWidget *>(u"nudgeDown"_s), Qt::LeftButton);
    // One nudge moves the balloon down by 2 / 900 of the normalized height.
    QCOMPARE(balloons().state().first().normalizedY, 0.4 + 2.0 / 900.0);
    // Each press is its own undo step.
    QTest::keyClick(m_screen, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(balloons().state().first().normalizedY, 0.4);
    // Undoing the nudge leaves the earlier width edit in place.
    QCOMPARE(*balloons().state().first().rectWidth, 0.2);
}

QTEST_MAIN(TestViewerAnnotations)
#include "tst_viewer_annotations.moc"
