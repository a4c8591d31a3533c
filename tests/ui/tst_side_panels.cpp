/*
 * Tests the position panel and the shape and colour panel of the viewer by driving their controls
 * and checking the Balloon they report. Balloons are built at the centre of the canvas with an
 * optional region, scaled to fractions of 1200 x 900 canvas units. Tests type into NumberBox
 * fields, click buttons found by object name and use menus, and compare each reported balloon with
 * the expected size, position and rotation, rounded back to canvas units. The last test connects
 * the colour panel to a BalloonsNotifier over a recording store to check that one slider gesture,
 * by drag, wheel or keys, is undone in a single step.
 */
#include "common/clock.h"
#include "providers/balloons_notifier.h"
#include "tests/core/recording_store.h"
#include "widgets/app_fonts.h"
#include "widgets/viewer/collapsible_section.h"
#include "widgets/viewer/number_box.h"
#include "widgets/viewer/palette_swatch.h"
#include "widgets/viewer/position_panel.h"
#include "widgets/viewer/shape_color_panel.h"
#include "widgets/viewer/shape_tile.h"
#include "widgets/viewer/side_panel_style.h"
#include "widgets/viewer/slider_gesture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// A balloon with a region of w x h canvas units (none when either is negative).
Balloon balloonWith(double w, double h, double x = 0.5, std::optional<double> rotation = {})
{
    // Id, drawing, y and number are fixed; only the region, x and rotation vary between rows.
    Balloon b {
        .id = u"b1"_s, .drawingId = u"drw"_s, .normalizedX = x, .normalizedY = 0.5, .number = 7};
    // A negative size leaves the field unset, which makes a freeform balloon; 100 x 50 stores
    // 100/1200 and 50/900.
    if (w >= 0)
        b.rectWidth = w / 1200.0;
    if (h >= 0)
        b.rectHeight = h / 900.0;
    b.rotation = rotation;
    return b;
}

// Types a value into a box and submits it with Enter.
void enter(NumberBox *box, const QString &text)
{
    // Selecting everything first makes the typed text replace the old value, not add to it.
    box->field()->selectAll();
    QTest::keyClicks(box->field(), text);
    QTest::keyClick(box->field(), Qt::Key_Return);
}

bool near(double a, double b)
{
    // Absolute tolerance, used because sizes come back through division by 1200 or 900 and
    // multiplication.
    return std::abs(a - b) < 1e-9;
}

// Gives the handle's centre under the current style, so a drag starts on the handle at any value
// or theme.
QPoint handleCentre(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    // Only the handle rectangle is asked for; the centre is in the slider's own coordinates.
    option.subControls = QStyle::SC_SliderHandle;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

} // namespace

class TestSidePanels final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void positionRules_data();
    void positionRules();
    void positionHeaderAndMarks();
    void sectionsCollapse();
    void shapeAndColour();
    void sliderGestureIsOneUndoStep_data();
    void sliderGestureIsOneUndoStep();
};

void TestSidePanels::initTestCase()
{
    // Test mode keeps standard paths away from the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
    // Registered once for all tests so that text in the panels is measured with the app's own
    // fonts.
    AppFonts::registerEmbedded();
}

void TestSidePanels::positionRules_data()
{
    QTest::addColumn<Balloon>("start");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("control"); // a box's object name, or a button's
    QTest::addColumn<QString>("typed"); // for a box; empty: the control is a button
    QTest::addColumn<double>("w"); // canvas units after the change, -1: no width
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("x"); // normalised
    QTest::addColumn<double>("rotation"); // -1: none

    // A 100 x 50 region at x 0.5 with no rotation; most rows start from it.
    const Balloon region = balloonWith(100, 50);
    const Balloon freeform = balloonWith(-1, -1);
    // With the lock, 2:1 is kept: W 200 gives H 200 / 2 = 100.
    QTest::newRow("lock: W 100 -> 200 makes H 100")
        << region << true << u"widthBox"_s << u"200"_s << 200.0 << 100.0 << 0.5 << -1.0;
    QTest::newRow("lock: H 50 -> 25 makes W 50")
        << region << true << u"heightBox"_s << u"25"_s << 50.0 << 25.0 << 0.5 << -1.0;
    // Width is held to 800 at most, and in the next row height to 10 at least.
    QTest::newRow("W 900 stores 800")
        << region << false << u"widthBox"_s << u"900"_s << 800.0 << 50.0 << 0.5 << -1.0;
    QTest::newRow("H 5 stores 10")
        << region << false << u"heightBox"_s << u"5"_s << 100.0 << 10.0 << 0.5 << -1.0;
    QTest::newRow("W on a freeform balloon sets the width only")
        << freeform << false << u"widthBox"_s << u"120"_s << 120.0 << -1.0 << 0.5 << -1.0;
    // A freeform balloon takes 60 x 27 as its size, so W 120 with the lock gives H 27 x 2 = 54.
    QTest::newRow("lock on a freeform balloon scales from 60 x 27")
        << freeform << true << u"widthBox"_s << u"120"_s << 120.0 << 54.0 << 0.5 << -1.0;
    // The path names the box first and its button second; the plus button adds the 2 px default
    // step.
    QTest::newRow("W plus button adds 2")
        << region << false << u"widthBox/plusButton"_s << QString() << 102.0 << 50.0 << 0.5 << -1.0;
    QTest::newRow("H minus button takes 2") << region << false << u"heightBox/minusButton"_s
                                            << QString() << 100.0 << 48.0 << 0.5 << -1.0;
    QTest::newRow("Square on 120 x 60") << balloonWith(120, 60) << false << u"squareButton"_s
                                        << QString() << 120.0 << 120.0 << 0.5 << -1.0;
    QTest::newRow("-10%") << region << false << u"shrinkButton"_s << QString() << 90.0 << 45.0
                          << 0.5 << -1.0;
    // Grows from 60 x 27: 66 x 29.7.
    QTest::newRow("+10% gives a freeform balloon a region")
        << freeform << false << u"growButton"_s << QString() << 66.0 << 29.7 << 0.5 << -1.0;
    // 780 x 590 grown by 10% would be 858 x 649, so both sides stop at 800 x 600.
    QTest::newRow("+10% stops at 800 x 600") << balloonWith(780, 590) << false << u"growButton"_s
                                             << QString() << 800.0 << 600.0 << 0.5 << -1.0;
    // 1300 canvas units is past the 1200 width, so x is held to 1.0.
    QTest::newRow("X 1300 stays on the canvas")
        << region << false << u"xBox"_s << u"1300"_s << 100.0 << 50.0 << 1.0 << -1.0;
    // 0.999 + 10/1200 is past the edge and stops at 1.0; the step is 10 px, chosen in
    // positionRules.
    QTest::newRow("nudging right at 0.999 by 10 stops at 1.0")
        << balloonWith(100, 50, 0.999) << false << u"nudgeRight"_s << QString() << 100.0 << 50.0
        << 1.0 << -1.0;
    // Angles are kept in 0 to 359: -30 + 360 = 330 and 725 - 720 = 5.
    QTest::newRow("rotation -30 stores 330")
        << region << false << u"rotationBox"_s << u"-30"_s << 100.0 << 50.0 << 0.5 << 330.0;
    QTest::newRow("rotation 725 stores 5")
        << region << false << u"rotationBox"_s << u"725"_s << 100.0 << 50.0 << 0.5 << 5.0;
    // The turn buttons move by 15 degrees: from none (taken as 0) left gives 345, and 350 right
    // gives 365 - 360 = 5.
    QTest::newRow("turning left from none gives 345")
        << region << false << u"rotateLeftButton"_s << QString() << 100.0 << 50.0 << 0.5 << 345.0;
    QTest::newRow("turning right from 350 gives 5")
        << balloonWith(100, 50, 0.5, 350.0) << false << u"rotateRightButton"_s << QString() << 100.0
        << 50.0 << 0.5 << 5.0;
    QTest::newRow("angle preset 270")
        << region << false << u"angle270"_s << QString() << 100.0 << 50.0 << 0.5 << 270.0;
}

void TestSidePanels::positionRules()
{
    QFETCH(Balloon, start);
    QFETCH(bool, locked);
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, x);
    QFETCH(double, rotation);

    PositionPanel panel;
    panel.resize(260, 900);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // The balloon is set before the lock is clicked, so the lock applies to the size the panel
    // already shows.
    panel.setBalloon(start);
    // The lock and the step are chosen as a user does: by the lock button and the chip's menu.
    if (locked)
        QTest::mouseClick(panel.findChild<QToolButton *>(u"aspectLockButton"_s), Qt::LeftButton);
    QCOMPARE(panel.isAspectLocked(), locked);
    const QList<QAction *> steps
        = panel.findChild<QToolButton *>(u"nudgeStepChip"_s)->menu()->actions();
    // The fourth menu entry is the 10 px step, so nudges in the rows move by 10.
    steps.at(3)->trigger();
    QCOMPARE(panel.nudgeStep(), 10);
    QCOMPARE(panel.findChild<QToolButton *>(u"nudgeStepChip"_s)->text(), u"±10px"_s);

    QList<Balloon> reports;
    // Collects every report so that one control change can be checked to give exactly one
    // balloonChanged.
    connect(&panel, &PositionPanel::balloonChanged, &panel,
        [&reports](const Balloon &b) { reports.append(b); });
    const QStringList path = control.split(u'/');
    if (typed.isEmpty()) {
        // For a path such as widthBox/plusButton the button is searched only inside the named box.
        QWidget *parent = path.size() > 1 ? panel.findChild<QWidget *>(path.first()) : &panel;
        auto *button = parent->findChild<QAbstractButton *>(path.last());
        QVERIFY2(button, qPrintable(control));
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        // Rows with typed text must name a NumberBox; the text is entered with Enter.
        auto *box = panel.findChild<NumberBox *>(control);
        QVERIFY2(box, qPrintable(control));
        enter(box, typed);
    }

    QCOMPARE(reports.size(), 1);
    const Balloon &b = reports.first();
    // A missing region must stay missing, and a present one must match in canvas units.
    QCOMPARE(b.rectWidth.has_value(), w >= 0);
    QCOMPARE(b.rectHeight.has_value(), h >= 0);
    if (w >= 0)
        QVERIFY2(near(*b.rectWidth * 1200, w), qPrintable(QString::number(*b.rectWidth * 1200)));
    if (h >= 0)
        QVERIFY2(near(*b.rectHeight * 900, h), qPrintable(QString::number(*b.rectHeight * 900)));
    QVERIFY(near(b.normalizedX, x));
    QCOMPARE(b.rotation.has_value(), rotation >= 0);
    if (rotation >= 0)
        QVERIFY(near(*b.rotation, rotation));
}

void TestSidePanels::positionHeaderAndMarks()
{
    PositionPanel panel;
    panel.resize(260, 900);
    panel.show();
    // Changes come back as the viewer sends them: the stored copy becomes the panel's balloon.
    connect(&panel, &PositionPanel::balloonChanged, &panel,
        [&panel](const Balloon &b) { panel.setBalloon(b); });
    auto *caption = panel.findChild<QLabel *>(u"positionSizeCaption"_s);
    auto *title = panel.findChild<QLabel *>(u"positionTitle"_s);

    // 96 x 27 with a leader end up and to the left of the balloon.
    Balloon b = balloonWith(96, 27);
    b.leaderEndDx = -40;
    b.leaderEndDy = -50;
    panel.setBalloon(b);
    QCOMPARE(title->text(), u"Balloon #7"_s);
    QCOMPARE(caption->text(), u"96×27 px"_s);
    const auto current = [&panel](const QString &name) {
        return SidePanelStyle::isCurrent(panel.findChild<QPushButton *>(name));
    };
    // Negative dx and dy mark the top-left leader preset, and no rotation marks angle 0.
    QVERIFY(current(u"leaderTopLeft"_s));
    QVERIFY(!current(u"leaderBottomRight"_s));
    QVERIFY(current(u"angle0"_s));

    // The fields follow the balloon when it changes from outside.
    b.leaderEndDx = 0;
    b.leaderEndDy = 40;
    // 90.4 is not a preset but still marks angle90; x 0.25 shows as 0.25 x 1200 = 300.
    b.rotation = 90.4;
    b.normalizedX = 0.25;
    panel.setBalloon(b);
    QCOMPARE(panel.findChild<NumberBox *>(u"xBox"_s)->field()->text(), u"300"_s);
    QCOMPARE(panel.findChild<NumberBox *>(u"leaderDyBox"_s)->field()->text(), u"40"_s);
    QVERIFY(!current(u"leaderTopLeft"_s) && !current(u"leaderBottomLeft"_s));
    QVERIFY(current(u"angle90"_s));
    QVERIFY(!current(u"angle0"_s));

    // Only W on a freeform balloon keeps it freeform until H is set too.
    panel.setBalloon(balloonWith(-1, -1));
    // A freeform balloon shows the 60 x 27 default in its boxes.
    QCOMPARE(caption->text(), u"Freeform anchor"_s);
    QCOMPARE(panel.findChild<NumberBox *>(u"widthBox"_s)->field()->text(), u"60"_s);
    QCOMPARE(panel.findChild<NumberBox *>(u"heightBox"_s)->field()->text(), u"27"_s);
    enter(panel.findChild<NumberBox *>(u"widthBox"_s), u"150"_s);
    // Width alone is not enough to give a region; the caption changes only once height is set too.
    QCOMPARE(caption->text(), u"Freeform anchor"_s);
    enter(panel.findChild<NumberBox *>(u"heightBox"_s), u"40"_s);
    QCOMPARE(caption->text(), u"150×40 px"_s);

    // Text that is not a whole number is ignored.
    QSignalSpy reports(&panel, &PositionPanel::balloonChanged);
    // setText is used, not typing, so the field's own input check cannot stop the text before
    // Enter.
    auto *x = panel.findChild<NumberBox *>(u"xBox"_s);
    x->field()->setText(u"12.5"_s);
    QTest::keyClick(x->field(), Qt::Key_Return);
    x->field()->setText(u"abc"_s);
    QTest::keyClick(x->field(), Qt::Key_Return);
    QCOMPARE(reports.count(), 0);

    auto *lock = panel.findChild<QToolButton *>(u"aspectLockButton"_s);
    // The tool tip follows the lock state.
    QCOMPARE(lock->toolTip(), u"Aspect Ratio Unlocked"_s);
    QTest::mouseClick(lock, Qt::LeftButton);
    QCOMPARE(lock->toolTip(), u"Aspect Ratio Locked (Proportional scaling)"_s);
}

void TestSidePanels::sectionsCollapse()
{
    PositionPanel panel;
    panel.resize(260, 900);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    const QList<CollapsibleSection *> sections = panel.findChildren<CollapsibleSection *>();
    // The panel has four sections, and all start open.
    QCOMPARE(sections.size(), 4);
    for (CollapsibleSection *section : sections)
        QVERIFY(section->isOpen());
    auto *rotation = panel.findChild<CollapsibleSection *>(u"rotationSection"_s);
    QSignalSpy toggled(rotation, &CollapsibleSection::toggled);
    // A click near the left of the header folds the section; the body hides after an animation, so
    // QTRY waits for it.
    QTest::mouseClick(rotation->header(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    QVERIFY(!rotation->isOpen());
    QTRY_VERIFY(!rotation->findChild<QWidget *>(u"sectionBody"_s)->isVisible());
    // A click on the chevron opens it again, and each change emits toggled once.
    QTest::mouseClick(rotation->header(), Qt::LeftButton, Qt::NoModifier,
        QPoint(rotation->header()->width() - 10, 17)); // the chevron
    QVERIFY(rotation->isOpen());
    QTRY_VERIFY(rotation->findChild<NumberBox *>(u"rotationBox"_s)->isVisible());
    QCOMPARE(toggled.count(), 2);

    // The step chip in the header opens its menu without folding the section.
    auto *position = panel.findChild<CollapsibleSection *>(u"positionSection"_s);
    // The chip sits in the position section's header but must not fold it.
    auto *chip = panel.findChild<QToolButton *>(u"nudgeStepChip"_s);
    QCOMPARE(chip->toolTip(), u"Nudge Step Speed"_s);
    QStringList entries;
    for (const QAction *action : chip->menu()->actions())
        entries << action->text();
    QCOMPARE(entries,
        (QStringList {
            u"1 px (Fine)"_s, u"2 px (Standard)"_s, u"5 px (Medium)"_s, u"10 px (Coarse)"_s}));
    // The default step is 2 px.
    QCOMPARE(chip->text(), u"±2px"_s);
    QVERIFY(position->isOpen());
}

void TestSidePanels::shapeAndColour()
{
    ShapeColorPanel panel;
    panel.resize(260, 700);
    panel.show();
    QList<Balloon> reports;
    // The lambda both records each report and feeds it back, so current marks follow the change.
    connect(&panel, &ShapeColorPanel::balloonChanged, &panel, [&](const Balloon &b) {
        reports.append(b);
        panel.setBalloon(b);
    });
    Balloon b = balloonWith(-1, -1);
    b.color = 0x80EF4444; // alpha 0.5
    b.scale = 1.5;
    panel.setBalloon(b);

    // Slider values follow value = min + steps x step, shown for alpha and scale beside each
    // check.
    QCOMPARE(panel.alphaSlider()->value(), 8); // 0.1 + 8 x 0.05 = 0.5
    QCOMPARE(panel.alphaLabel()->text(), u"50%"_s);
    QCOMPARE(panel.scaleSlider()->value(), 10); // 0.5 + 10 x 0.1 = 1.5
    QCOMPARE(panel.scaleLabel()->text(), u"1.5×"_s);
    // A balloon with no shape set shows the circle tile as current.
    QVERIFY(panel.findChild<ShapeTile *>(u"shapeTile_circle"_s)->isCurrent());
    for (PaletteSwatch *swatch : panel.findChildren<PaletteSwatch *>())
        QVERIFY(!swatch->isCurrent()); // no swatch has alpha 0.5

    QTest::mouseClick(panel.findChild<ShapeTile *>(u"shapeTile_hexagon"_s), Qt::LeftButton);
    QCOMPARE(reports.last().shape, BalloonShape::hexagon);
    QVERIFY(panel.findChild<ShapeTile *>(u"shapeTile_hexagon"_s)->isCurrent());

    // A swatch sets the full colour with alpha 255, so the alpha label shows 100%.
    auto *sky = panel.findChild<PaletteSwatch *>(u"markerSwatch2"_s);
    QTest::mouseClick(sky, Qt::LeftButton);
    QCOMPARE(reports.last().color, QRgb(0xFF38BDF8));
    QVERIFY(sky->isCurrent());
    QCOMPARE(panel.alphaLabel()->text(), u"100%"_s);

    // The alpha slider keeps the colour and changes only its alpha.
    panel.alphaSlider()->setFocus();
    // At 100% the slider sits at 18, since 0.1 + 18 x 0.05 = 1.0; one step left gives 0.95, and
    // 0.95 x 255 = 242.25 stores 242 with the RGB unchanged.
    QTest::keyClick(panel.alphaSlider(), Qt::Key_Left);
    QCOMPARE(reports.last().color, qRgba(0x38, 0xBD, 0xF8, 242)); // 0.95
    // Opacity is a separate field and stays 1.0.
    QCOMPARE(reports.last().opacity, 1.0);
    QCOMPARE(panel.alphaLabel()->text(), u"95%"_s);
    // Scale moves from 10 to 11 steps: 0.5 + 11 x 0.1 = 1.6.
    QTest::keyClick(panel.scaleSlider(), Qt::Key_Right);
    QCOMPARE(reports.last().scale, 1.6);
    QCOMPARE(panel.scaleLabel()->text(), u"1.6×"_s);
}

void TestSidePanels::sliderGestureIsOneUndoStep_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("drag from press to release") << u"drag"_s;
    QTest::newRow("a run of wheel steps") << u"wheel"_s;
    QTest::newRow("a run of key steps") << u"keys"_s;
}

void TestSidePanels::sliderGestureIsOneUndoStep()
{
    QFETCH(QString, how);
    testing::RecordingStore store;
    BalloonsNotifier balloons(store, u"drw"_s);
    // The balloon starts at scale 1.0; a square shape is set as a separate undo step before the
    // gesture.
    const Balloon placed = balloons.addBalloon({.color = 0xFFEF4444, .x = 0.4, .y = 0.4});
    balloons.updateBalloon(placed.copyWith({.shape = BalloonShape::square}));

    ShapeColorPanel panel;
    panel.resize(260, 700);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Wired as the viewer wires it.
    connect(&panel, &ShapeColorPanel::balloonChanged, &panel, [&](const Balloon &b) {
        // Each report is stored and then read back into the panel, as the viewer does, so the
        // panel always shows the stored balloon.
        balloons.updateBalloon(b);
        panel.setBalloon(balloons.state().at(0));
    });
    // A gesture's start and finish bracket the notifier's updates, which is what lets one undo
    // take back the whole run.
    connect(&panel, &ShapeColorPanel::gestureStarted, &balloons, &BalloonsNotifier::beginGesture);
    connect(&panel, &ShapeColorPanel::gestureFinished, &balloons, &BalloonsNotifier::endGesture);
    panel.setBalloon(balloons.state().at(0));
    QSlider *slider = panel.scaleSlider();
    QSignalSpy finished(&panel, &ShapeColorPanel::gestureFinished);
    // Clears the call count, so the check below counts only updates from the gesture.
    store.resetCalls();

    if (how == u"drag") {
        const QPoint from = handleCentre(slider);
        // Eight moves of 12 px drag the handle 96 px to the right before release.
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 8; ++i)
            QTest::mouseMove(slider, from + QPoint(i * 12, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, from + QPoint(96, 0));
    } else if (how == u"wheel") {
        for (int i = 0; i < 4; ++i) {
            // Four separate 120-unit wheel events, one notch each, sent straight to the slider at
            // its handle.
            QWheelEvent wheel(QPointF(handleCentre(slider)),
                slider->mapToGlobal(QPointF(handleCentre(slider))), QPoint(), QPoint(0, 120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(slider, &wheel);
        }
    } else {
        slider->setFocus();
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
    }
    // QTRY lets the event loop run, so a finish signal sent after the last event is still counted,
    // and more than one would fail.
    QTRY_COMPARE(finished.count(), 1);

    // The balloon followed every step, and the gesture is one undo step.
    QVERIFY(store.calls(u"updateBalloon"_s) >= 3);
    // The scale moved in several stored steps and ended past 1.25.
    QVERIFY(balloons.state().at(0).scale > 1.25);
    balloons.undo();
    // One undo returns scale to 1.0 while the square shape from the earlier update stays, so the
    // gesture was a single step.
    QCOMPARE(balloons.state().at(0).scale, 1.0);
    QCOMPARE(balloons.state().at(0).shape, BalloonShape::square);
}

QTEST_MAIN(TestSidePanels)
#include "tst_side_panels.moc"
