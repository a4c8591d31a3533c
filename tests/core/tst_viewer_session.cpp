/*
 * Tests ViewerSession, which joins a ViewerNotifier, a BalloonsNotifier backed by a
 * RecordingStore, and one three-page drawing into the viewer's editing actions. These include
 * nudging, rotation, selecting all, pruning the multi-selection, deleting, cycling shapes,
 * stepping with Tab, Escape and the session's separate change signals. init fixes the clock and
 * builds the objects so each one exists before the next that takes it. cleanup destroys them in
 * reverse order and clears the clock source. Tests write balloons straight into the store's
 * database and then load the balloons notifier.
 */
#include "common/clock.h"
#include "common/preferences.h"
#include "providers/balloons_notifier.h"
#include "providers/viewer_notifier.h"
#include "providers/viewer_session.h"
#include "recording_store.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace markora;
using namespace markora::testing;
using namespace Qt::StringLiterals;

namespace {

const QString drawingId = u"d1"_s;

// A balloon as a test seeds it straight into the store; its id is "b" and its index.
struct Seed
{
    double x = 0.5;
    double y = 0.5;
    int page = 0;
    bool visible = true;
    // A box seed gets a rectangle size in seed(), and rotationWraps relies on that size to make
    // the balloon rotatable.
    bool box = false;
    std::optional<double> rotation = std::nullopt;
    // 0: the seed's position in the list plus one.
    int number = 0;
};

// Ids follow seed order, so index 2 gives b2; tests turn an id back into an index with mid(1).
QString idAt(int index)
{
    return u"b%1"_s.arg(index);
}

} // namespace

Q_DECLARE_METATYPE(Seed)

class TestViewerSession final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nudgeClampsToTheCanvas_data();
    void nudgeClampsToTheCanvas();
    void rotationWraps_data();
    void rotationWraps();
    void selectAllTakesOnlyThePageOnView_data();
    void selectAllTakesOnlyThePageOnView();
    void multiSelectionIsPruned_data();
    void multiSelectionIsPruned();
    void deletingTheSelectionIsOneUndoStep_data();
    void deletingTheSelectionIsOneUndoStep();
    void cycleShapeRestylesWhatIsSelected();
    void tabStepsThroughThePageByNumber_data();
    void tabStepsThroughThePageByNumber();
    void escapeLeavesEveryMode();
    void signalsStayNarrow();

private:
    void seed(const QList<Seed> &seeds);
    Balloon balloon(int index) const;

    std::unique_ptr<RecordingStore> m_store;
    std::unique_ptr<ViewerNotifier> m_viewer;
    std::unique_ptr<BalloonsNotifier> m_balloons;
    std::unique_ptr<ViewerSession> m_session;
};

void TestViewerSession::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestViewerSession::init()
{
    // Fixes the time Clock reports, so anything stamped with it during a test is the same on every
    // run.
    Clock::setSource([] { return QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22)); });
    m_store = std::make_unique<RecordingStore>();
    m_viewer = std::make_unique<ViewerNotifier>(Preferences::instance());
    m_balloons = std::make_unique<BalloonsNotifier>(*m_store, drawingId);
    const Drawing drawing {.id = drawingId,
        .projectId = u"p1"_s,
        .name = u"sheet"_s,
        .filePath = u"/tmp/sheet.pdf"_s,
        .pageCount = 3};
    m_session = std::make_unique<ViewerSession>(*m_viewer, *m_balloons, drawing, u"p1"_s);
}

void TestViewerSession::cleanup()
{
    m_session.reset();
    m_balloons.reset();
    m_viewer.reset();
    m_store.reset();
    Clock::setSource({});
}

// number falls back to position plus one, so three default seeds are numbered 1, 2 and 3. load()
// runs after every insert so the notifier starts with the whole seed.
void TestViewerSession::seed(const QList<Seed> &seeds)
{
    int index = 0;
    for (const Seed &s : seeds) {
        Balloon b {.id = idAt(index),
            .drawingId = drawingId,
            .normalizedX = s.x,
            .normalizedY = s.y,
            .number = s.number > 0 ? s.number : index + 1,
            .isVisible = s.visible,
            .pageIndex = s.page,
            .rotation = s.rotation};
        if (s.box) {
            b.rectWidth = 0.1;
            b.rectHeight = 0.05;
        }
        m_store->db().insertBalloon(b);
        ++index;
    }
    m_balloons->load();
}

// Reads the notifier's current state, not the store, so the balloon reflects the latest edit; an
// unknown id gives a default-constructed Balloon.
Balloon TestViewerSession::balloon(int index) const
{
    for (const Balloon &b : m_balloons->state()) {
        if (b.id == idAt(index))
            return b;
    }
    return {};
}

// One unit is 1/1200 of the width horizontally and 1/900 of the height vertically, so one unit
// right from 0.5 gives 0.5 + 1/1200, about 0.50083. Results clamp to [0, 1]: 0.999 + 5/1200 would
// be about 1.0032, so it stops at 1.0.
void TestViewerSession::nudgeClampsToTheCanvas_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("units");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("one unit right")
        << QPointF(0.5, 0.5) << QPointF(1, 0) << QPointF(0.5 + 1.0 / 1200, 0.5);
    QTest::newRow("five units up")
        << QPointF(0.5, 0.5) << QPointF(0, -5) << QPointF(0.5, 0.5 - 5.0 / 900);
    QTest::newRow("stops at the right edge")
        << QPointF(0.999, 0.5) << QPointF(5, 0) << QPointF(1.0, 0.5);
    QTest::newRow("stops at the top edge")
        << QPointF(0.5, 0.001) << QPointF(0, -5) << QPointF(0.5, 0.0);
    QTest::newRow("left at the edge stays")
        << QPointF(0.0, 0.5) << QPointF(-1, 0) << QPointF(0.0, 0.5);
}

void TestViewerSession::nudgeClampsToTheCanvas()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, units);
    QFETCH(QPointF, to);
    seed({{.x = from.x(), .y = from.y()}});
    // nudgeSelected returns whether it moved anything, and moves nothing while no balloon is
    // selected.
    QVERIFY(!m_session->nudgeSelected(units.x(), units.y())); // nothing selected yet
    m_session->selectBalloon(balloon(0));
    QVERIFY(m_session->nudgeSelected(units.x(), units.y()));
    QCOMPARE(balloon(0).normalizedX, to.x());
    QCOMPARE(balloon(0).normalizedY, to.y());
    // Stored, and one undo step.
    QCOMPARE(m_store->db().getBalloonsForDrawing(drawingId).first().normalizedX, to.x());
    m_session->undo();
    QCOMPARE(balloon(0).normalizedX, from.x());
}

// Angles wrap into [0, 360), and a missing rotation counts as 0. So -15 gives 345, 350 + 15 gives
// 5, and 345 + 15 lands on 0 rather than 360. The tiny row ends just below zero and must come out
// within 1e-9 of 0, not just under 360. Without a box the balloon cannot be rotated: both calls
// return false and rotation stays missing.
void TestViewerSession::rotationWraps_data()
{
    QTest::addColumn<bool>("box");
    QTest::addColumn<std::optional<double>>("rotation");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<std::optional<double>>("expected");
    QTest::newRow("from none") << true << std::optional<double>() << 15.0
                               << std::optional<double>(15.0);
    QTest::newRow("back past zero")
        << true << std::optional<double>() << -15.0 << std::optional<double>(345.0);
    QTest::newRow("past a full turn")
        << true << std::optional<double>(350.0) << 15.0 << std::optional<double>(5.0);
    QTest::newRow("onto a full turn")
        << true << std::optional<double>(345.0) << 15.0 << std::optional<double>(0.0);
    QTest::newRow("a tiny negative angle")
        << true << std::optional<double>(15.0 - 1e-14) << -15.0 << std::optional<double>(0.0);
    QTest::newRow("no box, no turn")
        << false << std::optional<double>() << 15.0 << std::optional<double>();
}

void TestViewerSession::rotationWraps()
{
    QFETCH(bool, box);
    QFETCH(std::optional<double>, rotation);
    QFETCH(double, degrees);
    QFETCH(std::optional<double>, expected);
    seed({{.box = box, .rotation = rotation}});
    m_session->selectBalloon(balloon(0));
    QCOMPARE(m_session->canRotateSelected(), box);
    QCOMPARE(m_session->rotateSelected(degrees), box);
    const std::optional<double> turned = balloon(0).rotation;
    QCOMPARE(turned.has_value(), expected.has_value());
    if (expected) {
        QVERIFY(*turned >= 0.0 && *turned < 360.0);
        QVERIFY(qAbs(*turned - *expected) < 1e-9);
    }
}

// In mixed, b0 and b3 are visible on page 0, b2 is hidden on page 0, b1 is on page 1 and b4 on
// page 2. Page 0 therefore selects b0 and b3, in list order.
void TestViewerSession::selectAllTakesOnlyThePageOnView_data()
{
    QTest::addColumn<QList<Seed>>("seeds");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("selected");
    const QList<Seed> mixed {
        {.page = 0}, {.page = 1}, {.page = 0, .visible = false}, {.page = 0}, {.page = 2}};
    QTest::newRow("first page, hidden left out") << mixed << 0 << QStringList {u"b0"_s, u"b3"_s};
    QTest::newRow("second page") << mixed << 1 << QStringList {u"b1"_s};
    QTest::newRow("empty page") << QList<Seed> {{.page = 0}} << 2 << QStringList {};
}

void TestViewerSession::selectAllTakesOnlyThePageOnView()
{
    QFETCH(QList<Seed>, seeds);
    QFETCH(int, page);
    QFETCH(QStringList, selected);
    seed(seeds);
    m_session->setPage(page);
    // selectAllOnPage returns the ids it picked, and that same list becomes the multi-selection.
    QCOMPARE(m_session->selectAllOnPage(), selected);
    QCOMPARE(m_session->multiSelection(), selected);
}

// b0, b1 and a balloon placed by hand, all on page 0, start out selected. Moving to page 1 prunes
// all three. Deleting b1 through the notifier prunes only b1, and undo removes the placed balloon.
// Page 7 is outside the three-page drawing and is ignored, so all three stay.
void TestViewerSession::multiSelectionIsPruned_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("page changes") << u"page"_s << QStringList {};
    QTest::newRow("page out of range is ignored")
        << u"bad page"_s << QStringList {u"b0"_s, u"b1"_s, u"b2"_s};
    QTest::newRow("one deleted elsewhere") << u"delete b1"_s << QStringList {u"b0"_s, u"b2"_s};
    QTest::newRow("undo takes one away") << u"undo"_s << QStringList {u"b0"_s, u"b1"_s};
}

void TestViewerSession::multiSelectionIsPruned()
{
    QFETCH(QString, event);
    QFETCH(QStringList, left);
    seed({{.x = 0.1}, {.x = 0.2}, {.page = 1}});
    // A third balloon on page 0 placed by hand, so an undo takes it away.
    const Balloon placed = m_session->placeBalloon(QPointF(0.3, 0.3));
    const QStringList all {u"b0"_s, u"b1"_s, placed.id};
    m_session->setMultiSelection(all);
    QCOMPARE(m_session->multiSelection(), all);
    QSignalSpy selection(m_session.get(), &ViewerSession::selectionChanged);
    if (event == u"page"_s)
        m_session->setPage(1);
    else if (event == u"bad page"_s)
        m_session->setPage(7);
    else if (event == u"delete b1"_s)
        m_balloons->deleteBalloon(u"b1"_s);
    else if (event == u"undo"_s)
        m_session->undo();
    QStringList expected = left;
    // Rows write b2 for the placed balloon, whose id is known only at run time.
    expected.replaceInStrings(u"b2"_s, placed.id);
    QCOMPARE(m_session->multiSelection(), expected);
    // selectionChanged fires when something was pruned and stays silent when nothing was.
    QCOMPARE(selection.isEmpty(), expected == all);
}

// A non-empty multi-selection is what gets deleted, even when a single balloon is also selected.
// Without one, the single selection is deleted. With neither, nothing is deleted and hasSelection
// is false.
void TestViewerSession::deletingTheSelectionIsOneUndoStep_data()
{
    QTest::addColumn<QStringList>("multi");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<qsizetype>("deleted");
    QTest::newRow("three of four")
        << QStringList {u"b0"_s, u"b2"_s, u"b3"_s} << QString() << qsizetype(3);
    QTest::newRow("the multi-selection wins") << QStringList {u"b1"_s} << u"b0"_s << qsizetype(1);
    QTest::newRow("the selected balloon") << QStringList {} << u"b2"_s << qsizetype(1);
    QTest::newRow("nothing selected") << QStringList {} << QString() << qsizetype(0);
}

void TestViewerSession::deletingTheSelectionIsOneUndoStep()
{
    QFETCH(QStringList, multi);
    QFETCH(QString, selected);
    QFETCH(qsizetype, deleted);
    seed({{.x = 0.1}, {.x = 0.2}, {.x = 0.3}, {.x = 0.4}});
    if (!selected.isEmpty())
        m_session->selectBalloon(balloon(selected.mid(1).toInt()));
    m_session->setMultiSelection(multi);
    QCOMPARE(m_session->hasSelection(), deleted > 0);
    // Kept so the empty case can show that deleting nothing adds no undo step.
    const int undoable = m_balloons->canUndo();
    const QList<Balloon> before = m_balloons->state();

    QCOMPARE(m_session->deleteSelection(), deleted);
    QCOMPARE(m_balloons->state().size(), 4 - deleted);
    QVERIFY(m_session->multiSelection().isEmpty());
    QVERIFY(!m_session->selectedBalloon());
    if (deleted == 0) {
        QCOMPARE(int(m_balloons->canUndo()), undoable);
        return;
    }
    // The rest are numbered 1… again; one undo brings every deleted balloon back.
    for (qsizetype i = 0; i < m_balloons->state().size(); ++i)
        QCOMPARE(m_balloons->state().at(i).number, int(i + 1));
    m_session->undo();
    QCOMPARE(m_balloons->state(), before);
}

// Shapes cycle circle, square, triangle, hexagon and back to circle. The next shape follows the
// previous result, not the balloons' own shape: b1 and b2 are circles, yet they become triangles
// after square. With only a single selection, only that balloon is restyled. The viewer's selected
// shape ends back at circle.
void TestViewerSession::cycleShapeRestylesWhatIsSelected()
{
    seed({{.x = 0.1}, {.x = 0.2}, {.x = 0.3}});
    m_viewer->setShape(BalloonShape::circle);
    m_session->selectBalloon(balloon(0));
    QCOMPARE(m_session->cycleShape(), BalloonShape::square);
    QCOMPARE(balloon(0).shape, BalloonShape::square);
    QCOMPARE(balloon(1).shape, BalloonShape::circle);
    // With a multi-selection, it restyles all of it and not the single selection.
    m_session->setMultiSelection({u"b1"_s, u"b2"_s});
    QCOMPARE(m_session->cycleShape(), BalloonShape::triangle);
    QCOMPARE(balloon(0).shape, BalloonShape::square);
    QCOMPARE(balloon(1).shape, BalloonShape::triangle);
    QCOMPARE(balloon(2).shape, BalloonShape::triangle);
    QCOMPARE(m_session->cycleShape(), BalloonShape::hexagon);
    QCOMPARE(m_session->cycleShape(), BalloonShape::circle);
    QCOMPARE(m_viewer->state().selectedShape, BalloonShape::circle);
}

void TestViewerSession::tabStepsThroughThePageByNumber_data()
{
    // Page 0 holds, in list order: b0 no. 3, b1 no. 1, b2 no. 2 (hidden), b3 no. 5, b4 no. 4;
    // b5 no. 2 lies on page 1. So page 0 walks b1, b0, b4, b3.
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("to"); // "" : past the end, the selection ends
    QTest::newRow("nothing selected, Tab: the lowest number") << u""_s << true << u"b1"_s;
    QTest::newRow("nothing selected, Shift+Tab: the highest") << u""_s << false << u"b3"_s;
    QTest::newRow("by number, not by list order") << u"b1"_s << true << u"b0"_s;
    QTest::newRow("a hidden balloon is skipped") << u"b0"_s << true << u"b4"_s;
    QTest::newRow("backwards") << u"b4"_s << false << u"b0"_s;
    QTest::newRow("Tab past the last leaves") << u"b3"_s << true << u""_s;
    QTest::newRow("Shift+Tab before the first leaves") << u"b1"_s << false << u""_s;
    QTest::newRow("selected on another page: start afresh") << u"b5"_s << true << u"b1"_s;
    QTest::newRow("balloon layer hidden") << u"hide"_s << true << u""_s;
}

void TestViewerSession::tabStepsThroughThePageByNumber()
{
    QFETCH(QString, from);
    QFETCH(bool, forward);
    QFETCH(QString, to);
    seed({{.number = 3}, {.number = 1}, {.visible = false, .number = 2}, {.number = 5},
        {.number = 4}, {.page = 1, .number = 2}});
    if (from == u"hide"_s) {
        m_viewer->toggleLayer(LayerType::balloon);
    } else if (!from.isEmpty()) {
        m_session->selectBalloon(balloon(from.mid(1).toInt()));
    }
    // A multi-selection is set before stepping to show that a step always clears it.
    m_session->setMultiSelection({u"b0"_s, u"b4"_s});
    QSignalSpy selection(m_session.get(), &ViewerSession::selectionChanged);

    // stepSelection returns whether a balloon ends up selected. Stepping past either end, or with
    // the balloon layer hidden, leaves nothing selected. A selection on another page makes the
    // step start again from the page on view. Each case emits selectionChanged exactly once.
    QCOMPARE(m_session->stepSelection(forward), !to.isEmpty());
    const std::optional<Balloon> selected = m_session->selectedBalloon();
    QCOMPARE(selected ? selected->id : QString(), to);
    QVERIFY(m_session->multiSelection().isEmpty());
    QCOMPARE(selection.size(), 1);
}

// A single Escape turns off continuous scan, clears both the multi-selection and the single
// selection, and goes back to the select tool. It emits selectionChanged and modesChanged once
// each, however many of these it reset.
void TestViewerSession::escapeLeavesEveryMode()
{
    seed({{.x = 0.1}, {.x = 0.2}});
    m_session->setTool(ToolMode::scanRegion);
    m_session->setContinuousScan(true);
    m_session->selectAllOnPage();
    m_session->selectBalloon(balloon(1));
    QSignalSpy selection(m_session.get(), &ViewerSession::selectionChanged);
    QSignalSpy modes(m_session.get(), &ViewerSession::modesChanged);
    m_session->escape();
    QVERIFY(!m_session->isContinuousScan());
    QVERIFY(m_session->multiSelection().isEmpty());
    QVERIFY(!m_session->selectedBalloon());
    QCOMPARE(m_session->tool(), ToolMode::select);
    QCOMPARE(selection.size(), 1);
    QCOMPARE(modes.size(), 1);
    // Switching recognition off leaves the scan tool.
    m_session->setTool(ToolMode::scanRegion);
    m_session->setRecognitionEnabled(false);
    QCOMPARE(m_session->tool(), ToolMode::select);
}

// The counts trace each signal: moving the unselected b1 raises only balloons. Selecting b0 raises
// selection to 1, and moving b0 raises selection and balloons to 2 each. The shape change, the
// leader-line toggle and the page change together add one each to placement, layers and page.
// setTool then adds one to tool and one to selection.
void TestViewerSession::signalsStayNarrow()
{
    seed({{.x = 0.1}, {.x = 0.2}});
    QSignalSpy selection(m_session.get(), &ViewerSession::selectionChanged);
    QSignalSpy page(m_session.get(), &ViewerSession::pageChanged);
    QSignalSpy tool(m_session.get(), &ViewerSession::toolChanged);
    QSignalSpy placement(m_session.get(), &ViewerSession::placementChanged);
    QSignalSpy layers(m_session.get(), &ViewerSession::layersChanged);
    QSignalSpy balloons(m_session.get(), &ViewerSession::balloonsChanged);
    const auto counts = [&] {
        return QList<qsizetype> {selection.size(), page.size(), tool.size(), placement.size(),
            layers.size(), balloons.size()};
    };

    // A drag step of an unselected balloon is a list change only.
    m_balloons->moveBalloon(u"b1"_s, 0.25, 0.2);
    QCOMPARE(counts(), (QList<qsizetype> {0, 0, 0, 0, 0, 1}));
    // Of the selected one, it also changes what the selection shows.
    m_session->selectBalloon(balloon(0));
    m_balloons->moveBalloon(u"b0"_s, 0.15, 0.1);
    QCOMPARE(counts(), (QList<qsizetype> {2, 0, 0, 0, 0, 2}));
    m_viewer->setShape(ViewerSession::nextShape(m_viewer->state().selectedShape));
    m_viewer->toggleLeaderLines();
    m_session->setPage(2);
    QCOMPARE(counts(), (QList<qsizetype> {2, 1, 0, 1, 1, 2}));
    // A new tool ends the selection: both are told.
    m_session->setTool(ToolMode::pan);
    QCOMPARE(counts(), (QList<qsizetype> {3, 1, 1, 1, 1, 2}));
    // Writes any pending save before cleanup destroys the notifiers and the store.
    m_balloons->flushPendingSave();
}

QTEST_GUILESS_MAIN(TestViewerSession)
#include "tst_viewer_session.moc"
