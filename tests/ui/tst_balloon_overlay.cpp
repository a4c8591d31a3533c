/*
 * Tests BalloonOverlay's mouse handling and repainting against FakeViewer, which applies each
 * callback to its own balloons, selection and tool and then publishes them back to the overlay.
 * Because of that round trip, every click sees the state the earlier callbacks left behind. init
 * builds a 1200 x 900 window with the overlay covering it, so a widget pixel is a canvas unit and
 * a normalized coordinate is the pixel over 1200 or 900. It also points Clock at m_now, so the
 * test decides how much time passes between clicks. Each test sets a tool and balloons, drives the
 * mouse through QTest, and checks the ordered callback log and the recorded arguments.
 */
#include "common/clock.h"
#include "widgets/canvas/balloon_overlay.h"

#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWindow>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// What a viewer would do with the overlay's callbacks, reduced to what the tests look at:
// the selection, the multi-selection, the tool and the balloon list follow the callbacks.
struct FakeViewer
{
    // Must be set before any callback or publish() runs; init sets it right after resetting the
    // viewer.
    BalloonOverlay *overlay = nullptr;
    QList<Balloon> balloons;
    QStringList multi;
    std::optional<Balloon> selected;
    ToolMode tool = ToolMode::select;
    // Callback names in call order; tests compare it with exact lists, so an extra or reordered
    // callback fails them.
    QStringList log;
    // Each tap's normalized point and, for a dragged box, its normalized size; a plain click
    // records no size.
    QList<std::pair<QPointF, std::optional<QSizeF>>> taps;
    QList<QRectF> aiRects;
    QList<QStringList> marquees;
    int doubleTaps = 0;
    int dragEnds = 0;

    // Pushes all four pieces of state at once, so inside the same mouse event the overlay already
    // sees what the callback just changed.
    void publish()
    {
        overlay->setBalloons(balloons);
        overlay->setSelectedIds(multi);
        overlay->setSelectedBalloon(selected);
        overlay->setTool(tool);
    }

    // Only a balloon with a rectWidth and whole == false has its leader end moved, as an offset in
    // canvas units; every other case moves the normalized anchor. An unknown id changes nothing,
    // but the state is still published.
    void move(const QString &id, QPointF p, bool whole)
    {
        for (Balloon &b : balloons) {
            if (b.id != id)
                continue;
            if (b.rectWidth && !whole) {
                b.leaderEndDx = p.x();
                b.leaderEndDy = p.y();
            } else {
                b.normalizedX = p.x();
                b.normalizedY = p.y();
            }
        }
        publish();
    }

    BalloonOverlay::Callbacks callbacks()
    {
        BalloonOverlay::Callbacks c;
        // In the select tool a tap on empty canvas clears both selections; the other tools keep
        // them.
        c.onTap = [this](QPointF p, std::optional<QSizeF> size) {
            log << u"tap"_s;
            taps.append({p, size});
            if (tool == ToolMode::select) {
                selected.reset();
                multi.clear();
                publish();
            }
        };
        c.onAiRect = [this](QRectF r) {
            log << u"aiRect"_s;
            aiRects.append(r);
        };
        // Selecting always puts the viewer back in the select tool.
        c.onSelect = [this](const Balloon &b) {
            log << u"select:"_s + b.id;
            selected = b;
            tool = ToolMode::select;
            publish();
        };
        // Adds the id if absent and removes it if present, keeping the order of addition: a then b
        // gives {a, b}, and toggling a again gives {b}.
        c.onToggleSelect = [this](const Balloon &b) {
            log << u"toggle:"_s + b.id;
            if (multi.contains(b.id))
                multi.removeAll(b.id);
            else
                multi.append(b.id);
            publish();
        };
        c.onMove = [this](const QString &id, QPointF p) {
            log << u"move:"_s + id;
            move(id, p, false);
        };
        c.onMoveNormalized = [this](const QString &id, QPointF p) {
            log << u"moveNormalized:"_s + id;
            move(id, p, true);
        };
        // A marquee replaces the multi-selection instead of adding to it.
        c.onMarqueeSelect = [this](const QStringList &ids) {
            log << u"marquee"_s;
            marquees.append(ids);
            multi = ids;
            publish();
        };
        // Clears both selections and flips pan to select; any tool other than pan becomes pan.
        c.onDoubleTap = [this] {
            log << u"doubleTap"_s;
            ++doubleTaps;
            selected.reset();
            multi.clear();
            tool = tool == ToolMode::pan ? ToolMode::select : ToolMode::pan;
            publish();
        };
        // Only counted; dragMovesTheRightThing expects exactly one per drag.
        c.onDragEnd = [this] {
            log << u"dragEnd"_s;
            ++dragEnds;
        };
        return c;
    }
};

// Turns a canvas point into normalized coordinates on the 1200 x 900 canvas: (300, 450) becomes
// (0.25, 0.5).
Balloon balloonAt(const QString &id, QPointF canvas)
{
    return Balloon {
        .id = id, .normalizedX = canvas.x() / 1200.0, .normalizedY = canvas.y() / 900.0};
}

// The box's top-left corner becomes the anchor and its size is normalized. The bubble sits (-40,
// -50) canvas units from the anchor: a box at (300, 300) has its bubble at (260, 250).
Balloon regionAt(const QString &id, QRectF box)
{
    Balloon b = balloonAt(id, box.topLeft());
    b.rectWidth = box.width() / 1200.0;
    b.rectHeight = box.height() / 900.0;
    b.leaderEndDx = -40;
    b.leaderEndDy = -50;
    return b;
}

// A drag in small steps, as a hand makes it.
void drag(QWidget *w, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::mousePress(w, Qt::LeftButton, modifiers, from);
    // The six moves land on from + (to - from) * i / 6, so the last move and the release fall
    // exactly on to.
    const int steps = 6;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps);
    QTest::mouseRelease(w, Qt::LeftButton, modifiers, to);
}

// The union of what a widget was asked to paint since the last clear().
class PaintedRegion final : public QObject
{
public:
    // Watches only the given widget; the filter stays installed for this object's lifetime.
    explicit PaintedRegion(QWidget *widget)
        : m_widget(widget)
    {
        widget->installEventFilter(this);
    }
    const QRegion &region() const { return m_region; }
    void clear() { m_region = QRegion(); }

protected:
    // Returns false, so the paint still reaches the widget; the filter only adds each requested
    // region to the union.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *m_widget;
    QRegion m_region;
};

// An absolute tolerance of 1e-9 checks the normalized arithmetic exactly, not merely within a
// pixel.
bool near(QPointF a, QPointF b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

} // namespace

class TestBalloonOverlay final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void clickPlacesABalloonInTheBalloonTool();
    void draggedBoxInTheBalloonTool_data();
    void draggedBoxInTheBalloonTool();
    void scanRegionNeedsAMovedBoxAndRecognition();
    void ctrlClickTogglesMultiSelection();
    void marqueeSelectsByAnchor();
    void doubleClickTogglesThePanTool();
    void clearingClickDoesNotStartADoubleClick();
    void dragMovesTheRightThing_data();
    void dragMovesTheRightThing();
    void bubbleDragStopsInsideTheEdge();
    void panToolCursors();
    void annotationToolTakesNoInput();
    void capturingActsAsSelectWithoutSelection();
    void changesRepaintOnlyWhatTheyTouch_data();
    void changesRepaintOnlyWhatTheyTouch();

private:
    QWidget *m_window = nullptr;
    BalloonOverlay *m_overlay = nullptr;
    // Its callbacks capture the address of this member, which stays the same when init assigns a
    // fresh FakeViewer.
    FakeViewer m_viewer;
    // Clicks happen at this time unless a test moves it, so double clicks do not depend on
    // how fast the machine runs the test.
    qint64 m_now = 1'000'000;
};

void TestBalloonOverlay::init()
{
    // Each test starts from the same clock value; m_now += n later advances the time the overlay
    // reads, because the source lambda reads m_now on every call.
    m_now = 1'000'000;
    Clock::setSource([this] { return QDateTime::fromMSecsSinceEpoch(m_now); });
    m_window = new QWidget;
    m_window->resize(1200, 900);
    m_overlay = new BalloonOverlay(m_window);
    // No view transform: one widget pixel is one canvas unit.
    m_overlay->setGeometry(0, 0, 1200, 900);
    // A fresh viewer empties the log, counters and balloons left by the previous test.
    m_viewer = FakeViewer {};
    m_viewer.overlay = m_overlay;
    m_overlay->setCallbacks(m_viewer.callbacks());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestBalloonOverlay::cleanup()
{
    // Deleting the window also deletes the overlay, which is its child.
    delete m_window;
    m_window = nullptr;
    // Resets the clock source, so nothing calls the lambda that reads this test's m_now after the
    // test has ended.
    Clock::setSource({});
}

void TestBalloonOverlay::clickPlacesABalloonInTheBalloonTool()
{
    m_viewer.tool = ToolMode::addBalloon;
    m_viewer.publish();
    // (300, 450) on the 1200 x 900 canvas is normalized (0.25, 0.5).
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(300, 450));
    QCOMPARE(m_viewer.log, QStringList {u"tap"_s});
    QVERIFY(near(m_viewer.taps[0].first, QPointF(0.25, 0.5)));
    QVERIFY(!m_viewer.taps[0].second);
}

// Every row drags from (200, 300). An 8-unit width places nothing at all, 12 by 40 places a box,
// and a 3-by-3 movement still counts as a click.
void TestBalloonOverlay::draggedBoxInTheBalloonTool_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QStringList>("expected");
    // From (200, 300).
    QTest::newRow("8 x 40 places nothing") << QPoint(208, 340) << QStringList {};
    QTest::newRow("12 x 40 places a box")
        << QPoint(212, 340) << QStringList {u"tap"_s, u"aiRect"_s};
    QTest::newRow("dragged up and left") << QPoint(150, 250) << QStringList {u"tap"_s, u"aiRect"_s};
    QTest::newRow("within 5 units places a plain balloon")
        << QPoint(203, 303) << QStringList {u"tap"_s};
}

void TestBalloonOverlay::draggedBoxInTheBalloonTool()
{
    QFETCH(QPoint, to);
    QFETCH(QStringList, expected);
    m_viewer.tool = ToolMode::addBalloon;
    m_viewer.publish();
    const QPoint from(200, 300);
    drag(m_overlay, from, to);
    QCOMPARE(m_viewer.log, expected);
    if (expected.isEmpty())
        return;
    // Only reached when the log is non-empty, so taps[0] exists.
    const auto [point, size] = m_viewer.taps[0];
    if (expected.size() == 1) {
        QVERIFY(near(point, QPointF(200 / 1200.0, 300 / 900.0)));
        QVERIFY(!size);
        return;
    }
    // Normalized so a drag up and to the left gives the same box as the reverse drag: (200, 300)
    // to (150, 250) is the box (150, 250, 50, 50), tapped at its top-left (0.125, 0.2778).
    const QRectF box = QRectF(QPointF(from), QPointF(to)).normalized();
    QVERIFY(near(point, QPointF(box.left() / 1200, box.top() / 900)));
    QVERIFY(size);
    QVERIFY(near(
        QPointF(size->width(), size->height()), QPointF(box.width() / 1200, box.height() / 900)));
    QCOMPARE(m_viewer.aiRects[0],
        QRectF(box.left() / 1200, box.top() / 900, box.width() / 1200, box.height() / 900));
}

// In the scanRegion tool only a drag both wide and tall enough reports a rect. A click or a
// 9-unit-wide drag reports nothing, and nothing in this tool reaches the viewer's logged
// callbacks.
void TestBalloonOverlay::scanRegionNeedsAMovedBoxAndRecognition()
{
    QList<QRectF> scans;
    BalloonOverlay::Callbacks callbacks = m_viewer.callbacks();
    callbacks.onScanRect = [&scans](QRectF r) { scans.append(r); };
    m_overlay->setCallbacks(callbacks);
    m_viewer.tool = ToolMode::scanRegion;
    m_viewer.publish();

    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    drag(m_overlay, QPoint(100, 100), QPoint(109, 300));
    QVERIFY(scans.isEmpty());
    drag(m_overlay, QPoint(100, 100), QPoint(400, 280));
    // The drag from (100, 100) to (400, 280) becomes the normalized rect 300 by 180 units wide and
    // tall.
    QCOMPARE(scans, QList<QRectF> {QRectF(100 / 1200.0, 100 / 900.0, 300 / 1200.0, 180 / 900.0)});

    // Recognition switched off: the viewer leaves the callback empty.
    callbacks.onScanRect = nullptr;
    m_overlay->setCallbacks(callbacks);
    // With onScanRect empty the same drag reports nothing and does not fall back to tap or aiRect.
    drag(m_overlay, QPoint(100, 100), QPoint(400, 280));
    QCOMPARE(scans.size(), 1);
    QVERIFY(m_viewer.log.isEmpty());
}

void TestBalloonOverlay::ctrlClickTogglesMultiSelection()
{
    m_viewer.balloons
        = {balloonAt(u"a"_s, QPointF(300, 300)), balloonAt(u"b"_s, QPointF(600, 300))};
    m_viewer.publish();
    // The clicks land a few units off each anchor and still hit it; with Ctrl held they toggle
    // without selecting.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::ControlModifier, QPoint(305, 298));
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::ControlModifier, QPoint(600, 310));
    QCOMPARE(m_viewer.multi, (QStringList {u"a"_s, u"b"_s}));
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::ControlModifier, QPoint(300, 300));
    QCOMPARE(m_viewer.multi, QStringList {u"b"_s});
    QVERIFY(!m_viewer.selected);
    // A plain click selects instead.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(m_viewer.selected->id, u"a"_s);
}

// Dragging from (200, 180) to (480, 500) keeps anchors on the left edge and drops those on the
// right edge. boxOnly's anchor at x = 190 lies left of the marquee, so it is dropped. The ids come
// in balloon-list order.
void TestBalloonOverlay::marqueeSelectsByAnchor()
{
    m_viewer.balloons = {
        balloonAt(u"onLeftEdge"_s, QPointF(200, 260)),
        balloonAt(u"inside"_s, QPointF(240, 230)),
        balloonAt(u"onRightEdge"_s, QPointF(480, 260)),
        balloonAt(u"outside"_s, QPointF(600, 600)),
        // Its box lies mostly inside the marquee, its top-left anchor does not.
        regionAt(u"boxOnly"_s, QRectF(190, 300, 150, 150)),
    };
    m_viewer.publish();
    drag(m_overlay, QPoint(200, 180), QPoint(480, 500));
    QCOMPARE(m_viewer.marquees, QList<QStringList> {(QStringList {u"onLeftEdge"_s, u"inside"_s})});
    QCOMPARE(m_viewer.multi, (QStringList {u"onLeftEdge"_s, u"inside"_s}));
}

void TestBalloonOverlay::doubleClickTogglesThePanTool()
{
    // The clicks are 20 and 10 units apart at the same clock time, so they count as a double
    // click.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(520, 510));
    QCOMPARE(m_viewer.doubleTaps, 1);
    QCOMPARE(m_overlay->tool(), ToolMode::pan);
    // The pan tool counts clicks on balloons too.
    m_viewer.balloons = {balloonAt(u"a"_s, QPointF(700, 500))};
    m_viewer.publish();
    // Two clicks on a balloon in the pan tool make a double tap, switch back to select and select
    // nothing.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
    QCOMPARE(m_viewer.doubleTaps, 2);
    QCOMPARE(m_overlay->tool(), ToolMode::select);
    QVERIFY(!m_viewer.log.contains(u"select:a"_s));

    // Too slow, or too far apart, is two single clicks.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // 450 ms between clicks is too slow; the next click is 100 ms later but 40 units away, which
    // is too far.
    m_now += 450;
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    m_now += 100;
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(140, 100));
    QCOMPARE(m_viewer.doubleTaps, 2);
}

// A click that clears a selection cannot be the first half of a double click.
void TestBalloonOverlay::clearingClickDoesNotStartADoubleClick()
{
    m_viewer.balloons = {balloonAt(u"a"_s, QPointF(300, 300))};
    m_viewer.selected = m_viewer.balloons[0];
    m_viewer.publish();
    // The empty click logs a tap followed by a marquee, and the tap clears the selection.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    QCOMPARE(m_viewer.log, (QStringList {u"tap"_s, u"marquee"_s}));
    QVERIFY(!m_viewer.selected);
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    QCOMPARE(m_viewer.doubleTaps, 0);
    // With nothing selected any more, the next quick click completes a double click.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(800, 600));
    QCOMPARE(m_viewer.doubleTaps, 1);
}

// Every row drags by (60, 45). A plain balloon's anchor moves from 300/1200, 300/900 to 360/1200,
// 345/900. A box's bubble offset moves from (-40, -50) to (20, -5) while its anchor stays put.
// With leader lines off, the whole box moves through onMoveNormalized.
void TestBalloonOverlay::dragMovesTheRightThing_data()
{
    QTest::addColumn<bool>("region");
    QTest::addColumn<bool>("leaderLines");
    QTest::addColumn<QString>("callback");
    QTest::addColumn<QPointF>("expected");
    // Dragged by (60, 45) from its hit centre.
    QTest::newRow("plain balloon")
        << false << true << u"move:b"_s << QPointF((300 + 60) / 1200.0, (300 + 45) / 900.0);
    QTest::newRow("bubble of a box") << true << true << u"move:b"_s << QPointF(-40 + 60, -50 + 45);
    QTest::newRow("box with leader lines off") << true << false << u"moveNormalized:b"_s
                                               << QPointF((300 + 60) / 1200.0, (300 + 45) / 900.0);
}

void TestBalloonOverlay::dragMovesTheRightThing()
{
    QFETCH(bool, region);
    QFETCH(bool, leaderLines);
    QFETCH(QString, callback);
    QFETCH(QPointF, expected);
    const Balloon b = region ? regionAt(u"b"_s, QRectF(300, 300, 100, 80))
                             : balloonAt(u"b"_s, QPointF(300, 300));
    m_viewer.balloons = {b};
    m_viewer.publish();
    m_overlay->setShowLeaderLines(leaderLines);
    // The bubble of a box with leader lines sits at anchor + (-40, -50) = (260, 250); otherwise
    // the grab point is the anchor.
    const QPoint grab = region && leaderLines ? QPoint(260, 250) : QPoint(300, 300);
    drag(m_overlay, grab, grab + QPoint(60, 45));

    // Pressing an unselected balloon selects it before the first move.
    QCOMPARE(m_viewer.log.first(), u"select:b"_s);
    QCOMPARE(m_viewer.log.last(), u"dragEnd"_s);
    QCOMPARE(m_viewer.dragEnds, 1);
    // Each drag step may report a move, so only one or more is required.
    QVERIFY(m_viewer.log.count(callback) >= 1);
    const Balloon &moved = m_viewer.balloons[0];
    const QPointF got = region && leaderLines ? QPointF(moved.leaderEndDx, moved.leaderEndDy)
                                              : QPointF(moved.normalizedX, moved.normalizedY);
    QVERIFY2(near(got, expected), qPrintable(QStringLiteral("%1,%2").arg(got.x()).arg(got.y())));
    if (region && leaderLines)
        QCOMPARE(moved.normalizedX, b.normalizedX);
}

// A dragged bubble stops 20 units inside each canvas edge. Dragging to (1199, 899) leaves its
// centre at (1180, 880), and dragging to (2, 2) leaves it at (20, 20).
void TestBalloonOverlay::bubbleDragStopsInsideTheEdge()
{
    // Anchor (1000, 700): the bubble starts at (960, 650).
    m_viewer.balloons = {regionAt(u"r"_s, QRectF(1000, 700, 100, 100))};
    m_viewer.publish();
    drag(m_overlay, QPoint(960, 650), QPoint(1199, 899));
    const Balloon &moved = m_viewer.balloons[0];
    // The bubble centre is the anchor (1000, 700) plus the leader-end offset.
    QCOMPARE(QPointF(1000 + moved.leaderEndDx, 700 + moved.leaderEndDy), QPointF(1180, 880));
    drag(m_overlay, QPoint(1180, 880), QPoint(2, 2));
    QCOMPARE(
        QPointF(1000 + m_viewer.balloons[0].leaderEndDx, 700 + m_viewer.balloons[0].leaderEndDy),
        QPointF(20, 20));
}

void TestBalloonOverlay::panToolCursors()
{
    QCOMPARE(m_overlay->cursor().shape(), Qt::ArrowCursor);
    m_viewer.tool = ToolMode::pan;
    m_viewer.publish();
    QCOMPARE(m_overlay->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    QTest::mouseMove(m_overlay, QPoint(430, 420));
    // The open hand becomes a closed hand only while the button is held and the pointer moves.
    QCOMPARE(m_overlay->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(430, 420));
    QCOMPARE(m_overlay->cursor().shape(), Qt::OpenHandCursor);
    // Panning never moves, places or selects anything.
    QVERIFY(m_viewer.log.isEmpty());
}

// Sent through the window, so whichever widget is under the pointer receives each event. In
// annotateArrow neither a click on a balloon nor a drag over it reaches any overlay callback;
// after switching back to select, the same click selects.
void TestBalloonOverlay::annotationToolTakesNoInput()
{
    m_viewer.balloons = {balloonAt(u"a"_s, QPointF(300, 300))};
    m_viewer.tool = ToolMode::annotateArrow;
    m_viewer.publish();
    // Through the window, so the events go where the pointer is, as a real pointer's do.
    QWindow *window = m_window->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(window, QPoint(250, 250));
    QTest::mouseMove(window, QPoint(400, 400));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 400));
    QVERIFY(m_viewer.log.isEmpty());
    m_viewer.tool = ToolMode::select;
    m_viewer.publish();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QCOMPARE(m_viewer.log, QStringList {u"select:a"_s});
}

void TestBalloonOverlay::capturingActsAsSelectWithoutSelection()
{
    m_viewer.balloons = {balloonAt(u"a"_s, QPointF(300, 300))};
    m_viewer.selected = m_viewer.balloons[0];
    m_viewer.tool = ToolMode::addBalloon;
    m_viewer.publish();
    // Capturing makes the addBalloon tool behave like select with nothing selected: the empty
    // click logs no tap, and the selection set before stays.
    m_overlay->setCapturing(true);
    // As select with nothing selected: an empty click places nothing and clears nothing.
    QTest::mouseClick(m_overlay, Qt::LeftButton, Qt::NoModifier, QPoint(800, 800));
    QVERIFY(m_viewer.log.isEmpty());
}

// Each row names a change, the balloons whose old and new bubbles must be repainted, whether the
// whole overlay must repaint, and whether the focus ring is shown.
void TestBalloonOverlay::changesRepaintOnlyWhatTheyTouch_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("touched");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<bool>("ring"); // the keyboard's focus ring on the selected balloon
    QTest::newRow("drag step") << u"move a"_s << QStringList {u"a"_s} << false << false;
    QTest::newRow("selection moves")
        << u"select b"_s << QStringList {u"a"_s, u"b"_s} << false << false;
    QTest::newRow("multi-selection grows")
        << u"multi c"_s << QStringList {u"c"_s} << false << false;
    QTest::newRow("record saved, same look elsewhere")
        << u"same list, then move b"_s << QStringList {u"b"_s} << false << false;
    QTest::newRow("a balloon added") << u"add"_s << QStringList {} << true << false;
    QTest::newRow("many moved") << u"move all"_s << QStringList {} << true << false;
    QTest::newRow("focus ring follows Tab")
        << u"select b"_s << QStringList {u"a"_s, u"b"_s} << false << true;
    QTest::newRow("focus ring follows a nudge")
        << u"move a"_s << QStringList {u"a"_s} << false << true;
}

// Balloons a to j sit in a row at y = 150, 60 units apart from x = 100, and "far" sits at (1100,
// 800). a starts selected. Only the paint caused by the change is recorded.
void TestBalloonOverlay::changesRepaintOnlyWhatTheyTouch()
{
    QFETCH(QString, change);
    QFETCH(QStringList, touched);
    QFETCH(bool, whole);
    QFETCH(bool, ring);
    m_overlay->setKeyboardFocus(ring);
    m_overlay->setFocusRingShown(ring);
    // Ten balloons in a row; "far" sits in the opposite corner from every change.
    for (int i = 0; i < 10; ++i)
        m_viewer.balloons.append(balloonAt(QString(QChar(u'a' + i)), QPointF(100 + 60 * i, 150)));
    m_viewer.balloons.append(balloonAt(u"far"_s, QPointF(1100, 800)));
    m_viewer.selected = m_viewer.balloons.first();
    m_viewer.publish();
    PaintedRegion painted(m_overlay);
    // Waits for the first paint after showing, then clears it so it is not counted as part of the
    // change.
    QTRY_VERIFY(!painted.region().isEmpty());
    painted.clear();
    const QList<Balloon> before = m_viewer.balloons;

    if (change == u"move a"_s) {
        m_viewer.move(u"a"_s, QPointF(110 / 1200.0, 165 / 900.0), true);
    } else if (change == u"select b"_s) {
        m_viewer.selected = m_viewer.balloons.at(1);
        m_viewer.publish();
    } else if (change == u"multi c"_s) {
        m_viewer.multi = {u"c"_s};
        m_viewer.publish();
    } else if (change == u"same list, then move b"_s) {
        // Publishing an unchanged list must repaint nothing beyond b's later move.
        m_viewer.publish();
        m_viewer.move(u"b"_s, QPointF(170 / 1200.0, 120 / 900.0), true);
    } else if (change == u"add"_s) {
        m_viewer.balloons.append(balloonAt(u"new"_s, QPointF(600, 600)));
        m_viewer.publish();
    } else {
        for (Balloon &b : m_viewer.balloons)
            b.normalizedY += 0.01;
        m_viewer.publish();
    }
    // Waits until the change has caused a paint.
    QTRY_VERIFY(!painted.region().isEmpty());
    const QRegion region = painted.region();

    // An 80 x 80 square around "far"; only a whole repaint reaches it.
    const QRect far(1060, 760, 80, 80);
    QCOMPARE(region.intersects(far), whole);
    // What is on screen now matches a full repaint: nothing of the old look is left behind.
    const QImage shown = m_window->screen()->grabWindow(m_window->winId()).toImage();
    const QImage fresh = m_window->grab().toImage();
    QCOMPARE(
        shown.convertToFormat(QImage::Format_RGB32), fresh.convertToFormat(QImage::Format_RGB32));
    if (whole)
        return;
    // The old and the new look of each touched balloon are repainted, so nothing is left behind.
    for (const QString &id : touched) {
        // Checks the balloon's bubble in both the list before the change and the list after it.
        for (const QList<Balloon> &list : {before, m_viewer.balloons}) {
            const auto b = std::find_if(
                list.cbegin(), list.cend(), [&](const Balloon &x) { return x.id == id; });
            const QPointF centre(b->normalizedX * 1200, b->normalizedY * 900);
            // A 48 x 48 square around the anchor, converted back from normalized to pixels.
            const QRect bubble = QRectF(centre - QPointF(24, 24), QSizeF(48, 48)).toRect();
            QVERIFY2(region.contains(bubble), qPrintable(id));
        }
    }
    // Balloons the change does not touch are not repainted whole.
    const QRect untouched = QRectF(QPointF(100 + 60 * 8 - 10, 140), QSizeF(20, 20)).toRect();
    QVERIFY(!region.contains(untouched));
}

QTEST_MAIN(TestBalloonOverlay)
#include "tst_balloon_overlay.moc"
