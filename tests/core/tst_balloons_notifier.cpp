/*
 * Exercises BalloonsNotifier against a RecordingStore that counts each named store call and can be
 * told to throw on one, with the clock pinned to a single instant. Each test gets a fresh store
 * and notifier from init, seeds or places balloons, runs notifier operations, then compares the
 * notifier's in-memory list (state) with what the store really holds. The tests pin down
 * numbering, the undo/redo history (its cap, how edits merge into steps, gestures and open steps),
 * delayed drag writes, and that a failing store call leaves list, store and history as they were.
 */
#include "common/clock.h"
#include "common/error.h"
#include "common/manual_timeline.h"
#include "providers/balloons_notifier.h"
#include "recording_store.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace markora;
using namespace markora::testing;
using namespace Qt::StringLiterals;

namespace {

// All balloons belong to this one drawing; seeded ids and the expected placement id are built from
// it, as in "d1_seed0" or "d1_" followed by the clock's milliseconds.
const QString drawing = u"d1"_s;
// Every Clock read returns this instant during a test, so a placement's id is predictable and all
// placements within one test share the same millisecond.
const QDateTime fixedNow(QDate(2024, 5, 1), QTime(14, 3, 22), Qt::LocalTime);

// A balloon as a test seeds it straight into the store.
struct Seed
{
    // The defaults describe a visible balloon at the page centre of page 0, numbered 1; rows
    // override only the fields they vary through designated initializers.
    double x = 0.5;
    double y = 0.5;
    int page = 0;
    bool visible = true;
    int number = 1;
};

// Keeps list order, so a comparison checks both the numbers and the order in which the store
// returns the balloons.
QList<int> numbersOf(const QList<Balloon> &balloons)
{
    QList<int> numbers;
    for (const Balloon &b : balloons)
        numbers.append(b.number);
    return numbers;
}

QStringList idsOf(const QList<Balloon> &balloons)
{
    QStringList ids;
    for (const Balloon &b : balloons)
        ids.append(b.id);
    return ids;
}

// Returns a pointer into the given list, or nullptr when no balloon has that id; the pointer is
// valid only while that list lives, so callers keep the list in a named local first.
const Balloon *findById(const QList<Balloon> &balloons, const QString &id)
{
    const auto it = std::find_if(
        balloons.cbegin(), balloons.cend(), [&](const Balloon &b) { return b.id == id; });
    return it == balloons.cend() ? nullptr : &*it;
}

} // namespace

// Registering Seed lets QList<Seed> serve as a column type in the data-driven rows below.
Q_DECLARE_METATYPE(Seed)

class TestBalloonsNotifier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newBalloonValues_data();
    void newBalloonValues();
    void balloonsPlacedInOneMillisecondAreAllKept();
    void fullPageScanNumbering();
    void undoKeepsAtMostFiftySnapshots();
    void snapshotsClearRedo_data();
    void snapshotsClearRedo();
    void undoRedoRoundTripThroughTheStore();
    void undoWithNothingToUndoWritesNothing();
    void deleteRenumbers_data();
    void deleteRenumbers();
    void deletingSeveralIsUndoneAtOnce();
    void deletingSeveralIsOneUndoStep();
    void everyEditIsOneStep_data();
    void everyEditIsOneStep();
    void typedFieldIsOneStepPerRun();
    void resultsUndoneBeforeBalloons();
    void openStepGathersEverything();
    void undoBringsBackDeletedBalloonsWithTheirRecords();
    void renumberByPosition_data();
    void renumberByPosition();
    void bulkUpdates_data();
    void bulkUpdates();
    void gestureIsOneUndoStep();
    void dragWritesOnceAfterRest();
    void dragRestIsCountedFromTheLastStep();
    void dragOfRectangleBalloonMovesOnlyCallout();
    void dragOfAnotherBalloonSavesTheFirst();
    void pendingDragIsSavedBeforeTheStoreIsRead();
    void failingStoreLeavesTheList_data();
    void failingStoreLeavesTheList();
    void failingUndoKeepsHistory();
    void failedDragWriteIsSilent();

private:
    Balloon place(double x, double y, int page = 0);
    void seed(const QList<Seed> &seeds);
    // Reads straight from the store's db and bypasses the notifier, so a test sees what was really
    // written.
    QList<Balloon> stored() { return m_store->db().getBalloonsForDrawing(drawing); }

    // The notifier is built on a reference to *m_store in init, which is why cleanup destroys the
    // notifier before the store.
    std::unique_ptr<RecordingStore> m_store;
    std::unique_ptr<BalloonsNotifier> m_notifier;
};

void TestBalloonsNotifier::initTestCase()
{
    // Test mode points QStandardPaths at test-only locations, so a run does not touch the user's
    // real directories.
    QStandardPaths::setTestModeEnabled(true);
}

void TestBalloonsNotifier::init()
{
    // Clock returns fixedNow until cleanup clears this source.
    Clock::setSource([] { return fixedNow; });
    m_store = std::make_unique<RecordingStore>();
    m_notifier = std::make_unique<BalloonsNotifier>(*m_store, drawing);
}

void TestBalloonsNotifier::cleanup()
{
    // The notifier goes first because it holds a reference to the store; the empty source then
    // removes the fixed clock set in init.
    m_notifier.reset();
    m_store.reset();
    Clock::setSource({});
}

Balloon TestBalloonsNotifier::place(double x, double y, int page)
{
    // Every placement uses the same colour and default shape, so only position and page vary
    // between calls.
    return m_notifier->addBalloon({.color = 0xFFF44336, .x = x, .y = y, .pageIndex = page});
}

void TestBalloonsNotifier::seed(const QList<Seed> &seeds)
{
    // Each seed's id ends in its index in the list, which deleteRenumbers and renumberByPosition
    // use to find a seed again.
    int i = 0;
    for (const Seed &s : seeds) {
        m_store->db().insertBalloon(Balloon {
            .id = drawing + u"_seed"_s + QString::number(i++),
            .drawingId = drawing,
            .normalizedX = s.x,
            .normalizedY = s.y,
            .number = s.number,
            .isVisible = s.visible,
            .pageIndex = s.page,
        });
    }
    // The seeded rows bypass the notifier, so load is needed for its state to see them; no undo
    // step results, as undoWithNothingToUndoWritesNothing shows.
    m_notifier->load();
}

void TestBalloonsNotifier::newBalloonValues_data()
{
    QTest::addColumn<std::optional<double>>("rectWidth");
    QTest::addColumn<std::optional<double>>("rectHeight");
    QTest::addColumn<std::optional<double>>("leaderDx");
    QTest::addColumn<std::optional<double>>("leaderDy");
    QTest::addColumn<double>("expectedDx");
    QTest::addColumn<double>("expectedDy");
    // none leaves rectangle and leader unset, so the notifier chooses the leader end itself.
    const std::optional<double> none;
    // A plain click puts the leader end at (0, 40); a rectangle without a leader puts it at (-40,
    // -50); a leader that is given is kept as passed.
    QTest::newRow("click") << none << none << none << none << 0.0 << 40.0;
    QTest::newRow("rectangle") << std::optional(0.1) << std::optional(0.05) << none << none << -40.0
                               << -50.0;
    QTest::newRow("rectangle with leader")
        << std::optional(0.1) << std::optional(0.05) << std::optional(12.0) << std::optional(-8.0)
        << 12.0 << -8.0;
}

void TestBalloonsNotifier::newBalloonValues()
{
    QFETCH(std::optional<double>, rectWidth);
    QFETCH(std::optional<double>, rectHeight);
    QFETCH(std::optional<double>, leaderDx);
    QFETCH(std::optional<double>, leaderDy);
    QFETCH(double, expectedDx);
    QFETCH(double, expectedDy);

    const Balloon added = m_notifier->addBalloon({.color = 0xFF2196F3,
        .x = 0.25,
        .y = 0.75,
        .pageIndex = 2,
        .shape = BalloonShape::hexagon,
        .rectWidth = rectWidth,
        .rectHeight = rectHeight,
        .leaderDx = leaderDx,
        .leaderDy = leaderDy});

    const QList<Balloon> inStore = stored();
    QCOMPARE(inStore.size(), 1);
    const Balloon &b = inStore.first();
    QCOMPARE(b, added);
    QCOMPARE(m_notifier->state(), inStore);
    // Being the first placement of the test, the id is the drawing id, an underscore and fixedNow
    // in milliseconds since the epoch.
    QCOMPARE(b.id, u"d1_"_s + QString::number(fixedNow.toMSecsSinceEpoch()));
    QCOMPARE(b.number, 1);
    QCOMPARE(b.normalizedX, 0.25);
    QCOMPARE(b.normalizedY, 0.75);
    QCOMPARE(b.pageIndex, 2);
    QCOMPARE(b.color, QRgb(0xFF2196F3));
    QCOMPARE(b.shape, BalloonShape::hexagon);
    QCOMPARE(b.leaderEndDx, expectedDx);
    QCOMPARE(b.leaderEndDy, expectedDy);
    QCOMPARE(b.rectWidth, rectWidth);
    QCOMPARE(b.rectHeight, rectHeight);
    QCOMPARE(b.scale, 1.0);
    QCOMPARE(b.opacity, 1.0);
    QVERIFY(b.isVisible);
    QVERIFY(!b.rotation && !b.gdtSymbol && !b.datumReference);

    // A new balloon comes with its own inspection record, whose id is the balloon id plus "_insp"
    // and whose other fields must equal a default InspectionData.
    QVERIFY(b.inspectionData);
    InspectionData fresh;
    fresh.id = b.id + u"_insp"_s;
    fresh.balloonId = b.id;
    QCOMPARE(*b.inspectionData, fresh); // minor, pending, no sign-offs, nothing else
}

void TestBalloonsNotifier::balloonsPlacedInOneMillisecondAreAllKept()
{
    // The clock stands still, as it does for a batch placed by recognition.
    place(0.1, 0.1);
    place(0.2, 0.2);
    place(0.3, 0.3);
    // With the clock frozen, an id made only of drawing and milliseconds would repeat; a set of
    // size 3 proves each placement got a distinct id while the numbers still run 1, 2, 3.
    QCOMPARE(numbersOf(stored()), (QList<int> {1, 2, 3}));
    const QStringList ids = idsOf(stored());
    QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), 3);
}

void TestBalloonsNotifier::fullPageScanNumbering()
{
    // Highest stored number is 200.
    seed({{.number = 200}});

    // The override sets where numbering starts, here 100, regardless of the 200 already stored.
    m_notifier->setNextNumberOverride(100);
    m_store->failOn(u"insertBalloon"_s);
    QVERIFY_THROWS_EXCEPTION(Error, place(0.5, 0.5));
    m_store->failOn(u"insertBalloon"_s, false);
    QCOMPARE(m_notifier->nextNumberOverride(), 100); // a failed placement uses up no number

    // These seven take 100 to 106, so the eighth gets 107: the override advances by one per
    // successful placement.
    for (int i = 0; i < 7; ++i)
        place(0.1 * i, 0.2);
    QCOMPARE(place(0.9, 0.9).number, 107);

    // Undoing the 107 placement also leaves no override, so numbering falls back to the highest
    // stored number plus one: 200 + 1 = 201.
    m_notifier->undo();
    QCOMPARE(m_notifier->nextNumberOverride(), std::nullopt);
    QCOMPARE(place(0.9, 0.9).number, 201);
}

void TestBalloonsNotifier::undoKeepsAtMostFiftySnapshots()
{
    // 51 placements take 51 snapshots, one more than the history keeps.
    for (int i = 0; i < 51; ++i)
        place(0.01 * i, 0.5);

    int undone = 0;
    while (m_notifier->canUndo()) {
        m_notifier->undo();
        ++undone;
    }
    QCOMPARE(undone, 50);
    // The oldest snapshot (the empty drawing) was dropped; the first balloon stays.
    QCOMPARE(numbersOf(m_notifier->state()), QList<int> {1});
    QCOMPARE(stored(), m_notifier->state());

    int redone = 0;
    while (m_notifier->canRedo()) {
        m_notifier->redo();
        ++redone;
    }
    QCOMPARE(redone, 50);
    // Redo replays all 50 kept steps, bringing the store back to all 51 balloons.
    QCOMPARE(stored().size(), 51);
}

void TestBalloonsNotifier::snapshotsClearRedo_data()
{
    QTest::addColumn<QString>("operation");
    // takesSnapshot is true in every row; the final check expects redo to be gone exactly when it
    // is true.
    QTest::addColumn<bool>("takesSnapshot");
    QTest::newRow("addBalloon") << u"addBalloon"_s << true;
    QTest::newRow("updateBalloon") << u"updateBalloon"_s << true;
    QTest::newRow("deleteBalloon") << u"deleteBalloon"_s << true;
    QTest::newRow("renumberByPosition") << u"renumberByPosition"_s << true;
    QTest::newRow("bulkUpdateColor") << u"bulkUpdateColor"_s << true;
    QTest::newRow("moveBalloon") << u"moveBalloon"_s << true;
    QTest::newRow("rotateBalloon") << u"rotateBalloon"_s << true;
    QTest::newRow("updateInspection") << u"updateInspection"_s << true;
}

void TestBalloonsNotifier::snapshotsClearRedo()
{
    QFETCH(QString, operation);
    QFETCH(bool, takesSnapshot);

    const Balloon first = place(0.1, 0.1);
    place(0.2, 0.2);
    place(0.3, 0.3);
    // One undo leaves a redo entry that each operation below must discard.
    m_notifier->undo();
    QVERIFY(m_notifier->canRedo());

    // The row's name selects the lambda; map::at throws std::out_of_range for a name that has no
    // entry.
    const std::map<QString, std::function<void()>> operations {
        {u"addBalloon"_s, [&] { place(0.4, 0.4); }},
        {u"updateBalloon"_s, [&] { m_notifier->updateBalloon(first.copyWith({.scale = 2.0})); }},
        {u"deleteBalloon"_s, [&] { m_notifier->deleteBalloon(first.id); }},
        {u"renumberByPosition"_s, [&] { m_notifier->renumberByPosition(0, 1); }},
        {u"bulkUpdateColor"_s, [&] { m_notifier->bulkUpdateColor({first.id}, 0xFF00FF00); }},
        {u"moveBalloon"_s, [&] { m_notifier->moveBalloon(first.id, 0.6, 0.6); }},
        {u"rotateBalloon"_s, [&] { m_notifier->rotateBalloon(first.id, 15.0); }},
        {u"updateInspection"_s,
            [&] {
                m_notifier->updateInspection(first.inspectionData->copyWith({.notes = u"x"_s}));
            }},
    };
    operations.at(operation)();
    QCOMPARE(m_notifier->canRedo(), !takesSnapshot);
}

void TestBalloonsNotifier::undoRedoRoundTripThroughTheStore()
{
    const Balloon a = place(0.1, 0.1);
    const Balloon b = place(0.2, 0.2);
    place(0.3, 0.3);
    // The note makes sure undo restores the deleted balloon's inspection record and not just its
    // balloon row.
    m_notifier->updateInspection(b.inspectionData->copyWith({.notes = u"bore"_s}));
    const QList<Balloon> beforeDelete = stored();

    // Deleting b, numbered 2, renumbers the third balloon from 3 to 2 and removes b's record from
    // the store.
    m_notifier->deleteBalloon(b.id);
    const QList<Balloon> afterDelete = stored();
    QCOMPARE(numbersOf(afterDelete), (QList<int> {1, 2}));
    QVERIFY(!m_store->db().getInspectionForBalloon(b.id));

    m_notifier->undo();
    QCOMPARE(m_notifier->state(), beforeDelete);
    QCOMPARE(stored(), beforeDelete); // numbers, ids and the deleted balloon's record are back
    QCOMPARE(m_store->db().getInspectionForBalloon(b.id)->notes, u"bore"_s);

    m_notifier->redo();
    QCOMPARE(m_notifier->state(), afterDelete);
    QCOMPARE(stored(), afterDelete);

    // This undo reverses the redone deletion again; the three after it walk further back through
    // history.
    m_notifier->undo();
    m_notifier->undo(); // before the note
    m_notifier->undo(); // before the third balloon
    m_notifier->undo(); // before the second
    QCOMPARE(idsOf(stored()), QStringList {a.id});
    QCOMPARE(m_notifier->state(), stored());
}

void TestBalloonsNotifier::undoWithNothingToUndoWritesNothing()
{
    // Seeding writes through the store and then loads, so the notifier starts with an empty
    // history.
    seed({{.number = 1}, {.number = 2}});
    const QList<Balloon> before = m_notifier->state();
    // Counts are reset so only writes caused by the undo and redo below are seen.
    m_store->resetCalls();
    QSignalSpy changed(m_notifier.get(), &BalloonsNotifier::changed);

    m_notifier->undo();
    m_notifier->redo();

    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_notifier->state(), before);
    // No syncBalloonsForDrawing call means neither the empty undo nor the empty redo wrote to the
    // store.
    QCOMPARE(m_store->calls(u"syncBalloonsForDrawing"_s), 0);
    QCOMPARE(stored(), before);
}

void TestBalloonsNotifier::deleteRenumbers_data()
{
    QTest::addColumn<QList<Seed>>("seeds");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QList<int>>("expected"); // the numbers of the remaining seeds, in seed order

    // Deleting seed 2 (number 3) out of five moves 4 and 5 down to 3 and 4.
    QTest::newRow("middle of five")
        << QList<Seed> {{.number = 1}, {.number = 2}, {.number = 3}, {.number = 4}, {.number = 5}}
        << 2 << QList<int> {1, 2, 3, 4};
    QTest::newRow("last leaves the rest")
        << QList<Seed> {{.number = 1}, {.number = 2}} << 1 << QList<int> {1};
    // Page order first: the balloons of page 0 are counted before those of page 1.
    QTest::newRow("pages in order") << QList<Seed> {{.page = 1, .number = 1},
        {.page = 0, .number = 2}, {.page = 0, .number = 4}, {.page = 1, .number = 5}}
                                    << 3 << QList<int> {3, 1, 2};
}

void TestBalloonsNotifier::deleteRenumbers()
{
    QFETCH(QList<Seed>, seeds);
    QFETCH(int, deleted);
    QFETCH(QList<int>, expected);

    seed(seeds);
    // Seeds are found by the same id scheme seed() uses. For "pages in order", seed 3 (page 1,
    // number 5) goes; the page 0 seeds numbered 2 and 4 become 1 and 2, and the page 1 seed
    // numbered 1 becomes 3, giving {3, 1, 2} in seed order.
    const QString deletedId = drawing + u"_seed"_s + QString::number(deleted);
    m_notifier->deleteBalloon(deletedId);

    QList<int> numbers;
    const QList<Balloon> inStore = stored();
    for (int i = 0; i < seeds.size(); ++i) {
        // The deleted seed is not found and is skipped, so numbers ends up one shorter than seeds.
        if (const Balloon *b = findById(inStore, drawing + u"_seed"_s + QString::number(i)))
            numbers.append(b->number);
    }
    QCOMPARE(numbers, expected);
    QCOMPARE(m_notifier->state(), inStore);
}

void TestBalloonsNotifier::deletingSeveralIsUndoneAtOnce()
{
    QList<Balloon> placed;
    for (int i = 0; i < 5; ++i)
        placed.append(place(0.1 * i, 0.5));
    const QList<Balloon> before = stored();

    // Removing the second and fourth of five renumbers the three left to 1, 2, 3 in their order.
    m_notifier->deleteBalloons({placed[1].id, placed[3].id});
    QCOMPARE(numbersOf(stored()), (QList<int> {1, 2, 3}));
    QCOMPARE(idsOf(stored()), (QStringList {placed[0].id, placed[2].id, placed[4].id}));

    m_notifier->undo();
    QCOMPARE(stored(), before);
    QCOMPARE(m_notifier->state(), before);
}

void TestBalloonsNotifier::deletingSeveralIsOneUndoStep()
{
    const Balloon first = place(0.1, 0.5);
    const Balloon second = place(0.2, 0.5);
    const Balloon third = place(0.3, 0.5);
    // All three go in one call, which must be a single undo step.
    m_notifier->deleteBalloons({first.id, second.id, third.id});
    QVERIFY(m_notifier->state().isEmpty());

    m_notifier->undo();
    QCOMPARE(m_notifier->state().size(), 3);
    // The next undo goes on to what came before the deletion: the third placement.
    m_notifier->undo();
    QCOMPARE(idsOf(m_notifier->state()), (QStringList {first.id, second.id}));
    QCOMPARE(stored(), m_notifier->state());
}

void TestBalloonsNotifier::everyEditIsOneStep_data()
{
    QTest::addColumn<QString>("step");
    for (const char *step : {"sample", "tolerance and limits", "group edit", "first record",
             "place", "move", "rotate", "delete", "renumber"}) {
        QTest::newRow(step) << QString::fromLatin1(step);
    }
}

// Each kind of edit is one step: one undo brings list and store back to what they were just
// before it, one redo to what it made, and the steps before it are left alone.
void TestBalloonsNotifier::everyEditIsOneStep()
{
    QFETCH(QString, step);
    // a, b (a rectangle balloon) and c go through the notifier, while "bare" below is written to
    // the store directly and picked up by load.
    const Balloon a = place(0.1, 0.1);
    const Balloon b = m_notifier->addBalloon(
        {.color = 0xFFF44336, .x = 0.2, .y = 0.2, .rectWidth = 0.1, .rectHeight = 0.05});
    const Balloon c = place(0.3, 0.3);
    // A balloon seeded without a record, as older drawings hold them.
    m_store->db().insertBalloon(Balloon {.id = u"bare"_s,
        .drawingId = drawing,
        .normalizedX = 0.9,
        .normalizedY = 0.9,
        .number = 4});
    m_notifier->load();
    // This edit of a is the step just before each row's edit, so the double undo at the end must
    // reach it and go no further.
    m_notifier->updateInspection(a.inspectionData->copyWith({.nominalValue = u"12.5"_s}));
    const QList<Balloon> before = stored();
    QCOMPARE(m_notifier->state(), before);

    const std::map<QString, std::function<void()>> steps {
        {u"sample"_s,
            [&] {
                m_notifier->updateInspection(a.inspectionData->copyWith(
                    {.nominalValue = u"12.5"_s, .supplier3 = u"12.62"_s}));
            }},
        {u"tolerance and limits"_s,
            [&] {
                m_notifier->updateInspection(
                    a.inspectionData->copyWith({.tolerancePlus = u"+0.100"_s,
                        .nominalValue = u"12.5"_s,
                        .upperLimit = u"12.600"_s}));
            }},
        {u"group edit"_s,
            [&] {
                m_notifier->updateInspections(
                    {b.inspectionData->copyWith({.criticality = Criticality::critical}),
                        c.inspectionData->copyWith({.criticality = Criticality::critical})});
            }},
        {u"first record"_s,
            [&] {
                // Creates a record for the balloon that had none.
                m_notifier->updateInspection(InspectionData {.id = u"insp_bare"_s,
                    .balloonId = u"bare"_s,
                    .status = InspectionStatus::pass});
            }},
        {u"place"_s, [&] { place(0.5, 0.5); }},
        {u"move"_s,
            [&] {
                // Two drag steps closed by finishDrag must count as one edit.
                m_notifier->moveBalloonNormalized(c.id, 0.6, 0.6);
                m_notifier->moveBalloonNormalized(c.id, 0.7, 0.7);
                m_notifier->finishDrag();
            }},
        {u"rotate"_s,
            [&] {
                // Two rotations of the same balloon in a row must undo together as one step.
                m_notifier->rotateBalloon(b.id, 15.0);
                m_notifier->rotateBalloon(b.id, 30.0);
            }},
        {u"delete"_s,
            [&] {
                m_notifier->deleteBalloons({a.id, c.id});
            }},
        {u"renumber"_s, [&] { m_notifier->renumberByPosition(0, 10); }},
    };
    steps.at(step)();
    const QList<Balloon> after = stored();
    // Guards against a row that changes nothing, which would let the undo and redo checks pass
    // without testing anything.
    QVERIFY(after != before);
    QCOMPARE(m_notifier->state(), after);

    m_notifier->undo();
    QCOMPARE(m_notifier->state(), before);
    QCOMPARE(stored(), before);
    m_notifier->redo();
    QCOMPARE(m_notifier->state(), after);
    QCOMPARE(stored(), after);
    // The edit before this one is the next undo, not a balloon of the drawing.
    m_notifier->undo();
    m_notifier->undo();
    QCOMPARE(idsOf(stored()), (QStringList {a.id, b.id, c.id, u"bare"_s}));
    // The second undo takes a back to its record without the nominal value, as it was right after
    // the placements and the load.
    QCOMPARE(stored().first().inspectionData, a.inspectionData);
}

void TestBalloonsNotifier::typedFieldIsOneStepPerRun()
{
    const Balloon a = place(0.1, 0.1);
    // Each update below builds on the untouched record, so each string stands for the field's
    // whole text after a keystroke.
    const InspectionData record = *a.inspectionData;
    // Keystrokes of one field, then a second typing run of the same field.
    for (const QString &text : {u"1"_s, u"12"_s, u"12.5"_s})
        m_notifier->updateInspection(record.copyWith({.nominalValue = text}), u"nominal:1"_s);
    for (const QString &text : {u"12.6"_s, u"12.62"_s})
        m_notifier->updateInspection(record.copyWith({.nominalValue = text}), u"nominal:2"_s);

    // The first undo drops the "nominal:2" run back to 12.5; the second drops the "nominal:1" run
    // back to the untouched record.
    m_notifier->undo();
    QCOMPARE(stored().first().inspectionData->nominalValue, u"12.5"_s);
    m_notifier->undo();
    QCOMPARE(stored().first().inspectionData, std::optional(record));
    QCOMPARE(stored().size(), 1); // the placement is a step of its own
    // A run broken by another step starts a new one.
    m_notifier->redo();
    m_notifier->updateInspection(record.copyWith({.notes = u"a"_s}), u"notes:1"_s);
    m_notifier->rotateBalloon(a.id, 10.0);
    m_notifier->updateInspection(record.copyWith({.notes = u"ab"_s}), u"notes:1"_s);
    // The steps are notes "a", the rotation, then notes "ab"; the rotation between them keeps "ab"
    // from merging into "a", so one undo removes only "ab".
    m_notifier->undo();
    QCOMPARE(stored().first().inspectionData->notes, u"a"_s);
    QCOMPARE(stored().first().rotation, 10.0);
    // The next undo removes only the rotation; notes "a" stays, being a step of its own before it.
    m_notifier->undo();
    QCOMPARE(stored().first().rotation, std::nullopt);
    QCOMPARE(stored().first().inspectionData->notes, u"a"_s);
}

// As an inspector met it: results typed after the balloons were placed, then undone. The
// results go, one per undo, and every balloon stays.
void TestBalloonsNotifier::resultsUndoneBeforeBalloons()
{
    QList<Balloon> placed;
    for (int i = 0; i < 3; ++i)
        placed.append(place(0.1 * (i + 1), 0.5));
    // Two result edits on different balloons are two separate steps.
    m_notifier->updateInspection(placed[0].inspectionData->copyWith({.supplier1 = u"10.01"_s}));
    m_notifier->updateInspection(
        placed[1].inspectionData->copyWith({.status = InspectionStatus::pass}));

    m_notifier->undo();
    m_notifier->undo();
    QCOMPARE(stored().size(), 3);
    QCOMPARE(m_notifier->state().size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(stored().at(i).inspectionData, placed[i].inspectionData);
    // The third undo reaches the placements and removes the last balloon.
    m_notifier->undo();
    QCOMPARE(stored().size(), 2);
}

void TestBalloonsNotifier::openStepGathersEverything()
{
    place(0.1, 0.1);
    // Between beginStep and endStep every placement and record update joins one step.
    m_notifier->beginStep();
    for (int i = 0; i < 3; ++i) {
        const Balloon added = place(0.2 + 0.1 * i, 0.5);
        m_notifier->updateInspection(added.inspectionData->copyWith({.nominalValue = u"5"_s}));
    }
    m_notifier->endStep();
    QCOMPARE(stored().size(), 4);
    m_notifier->undo();
    // One undo removes all three placements with their records, leaving only the balloon placed
    // before beginStep.
    QCOMPARE(stored().size(), 1);
    QCOMPARE(m_notifier->state(), stored());
    m_notifier->redo();
    QCOMPARE(stored().size(), 4);
    QCOMPARE(stored().at(3).inspectionData->nominalValue, u"5"_s);
}

void TestBalloonsNotifier::undoBringsBackDeletedBalloonsWithTheirRecords()
{
    place(0.1, 0.5);
    const Balloon second = place(0.2, 0.5);
    // A failed status and a reading make the restored record distinguishable from a fresh one.
    const InspectionData measured = second.inspectionData->copyWith(
        {.status = InspectionStatus::fail, .supplier1 = u"9.7"_s});
    m_notifier->updateInspection(measured);
    m_notifier->deleteBalloon(second.id);

    m_notifier->undo();
    QCOMPARE(m_notifier->state().size(), 2);
    // The second balloon comes back at index 1 carrying the measured record.
    QCOMPARE(m_notifier->state().at(1).inspectionData, std::optional(measured));
    QCOMPARE(stored(), m_notifier->state());
}

void TestBalloonsNotifier::renumberByPosition_data()
{
    QTest::addColumn<QList<Seed>>("seeds");
    QTest::addColumn<QList<int>>("expected"); // numbers afterwards, in seed order

    // First row: y differs by 0.02, within 0.03, so both share a row and x decides: seed 1 at x
    // 0.2 gets 10, seed 0 at 0.6 gets 11. Second row: y differs by 0.04, so y decides: seed 1 at
    // 0.50 gets 10.
    QTest::newRow("within 0.03 is one row, ordered by x")
        << QList<Seed> {{.x = 0.6, .y = 0.500, .number = 1}, {.x = 0.2, .y = 0.520, .number = 2}}
        << QList<int> {11, 10};
    QTest::newRow("further apart, ordered by y") << QList<Seed> {{.x = 0.2, .y = 0.54, .number = 1},
        {.x = 0.6, .y = 0.50, .number = 2}} << QList<int> {11, 10};
    // The upper row (y 0.10 and 0.12) comes first: x 0.3 gets 10 and x 0.9 gets 11; the lower row
    // (y 0.80 and 0.81) then gives x 0.1 12 and x 0.7 13.
    QTest::newRow("two rows of two")
        << QList<Seed> {{.x = 0.7, .y = 0.81, .number = 1}, {.x = 0.1, .y = 0.80, .number = 2},
               {.x = 0.9, .y = 0.10, .number = 3}, {.x = 0.3, .y = 0.12, .number = 4}}
        << QList<int> {13, 12, 11, 10};
    // Only visible page 0 balloons are renumbered: seed 3 at x 0.1 gets 10 and seed 0 at x 0.9
    // gets 11, while the page 1 seed and the hidden seed keep 2 and 3.
    QTest::newRow("other pages and hidden balloons keep their numbers") << QList<Seed> {
        {.x = 0.9, .y = 0.1, .number = 1}, {.x = 0.1, .y = 0.1, .page = 1, .number = 2},
        {.x = 0.5, .y = 0.1, .visible = false, .number = 3},
        {.x = 0.1, .y = 0.1, .number = 4}} << QList<int> {11, 2, 3, 10};
}

void TestBalloonsNotifier::renumberByPosition()
{
    QFETCH(QList<Seed>, seeds);
    QFETCH(QList<int>, expected);

    seed(seeds);
    const QList<Balloon> before = m_notifier->state();
    m_notifier->renumberByPosition(0, 10);

    QList<int> numbers;
    const QList<Balloon> inStore = stored();
    for (int i = 0; i < seeds.size(); ++i)
        numbers.append(findById(inStore, drawing + u"_seed"_s + QString::number(i))->number);
    QCOMPARE(numbers, expected);
    QCOMPARE(m_notifier->state(), inStore);

    // The whole renumbering undoes as one step.
    m_notifier->undo();
    QCOMPARE(stored(), before);
}

void TestBalloonsNotifier::bulkUpdates_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("shape") << u"shape"_s;
    QTest::newRow("color") << u"color"_s;
    QTest::newRow("scale") << u"scale"_s;
    QTest::newRow("opacity") << u"opacity"_s;
}

void TestBalloonsNotifier::bulkUpdates()
{
    QFETCH(QString, field);

    const Balloon a = place(0.1, 0.1);
    const Balloon b = place(0.2, 0.2);
    const Balloon c = place(0.3, 0.3);
    const QList<Balloon> before = stored();
    // "gone" matches no balloon and must not raise an error; b is left out of the list and must
    // stay untouched.
    const QStringList ids {c.id, u"gone"_s, a.id};

    if (field == u"shape")
        m_notifier->bulkUpdateShape(ids, BalloonShape::triangle);
    else if (field == u"color")
        m_notifier->bulkUpdateColor(ids, 0xFF4CAF50);
    else if (field == u"scale")
        m_notifier->bulkUpdateScale(ids, 1.5);
    else
        m_notifier->bulkUpdateOpacity(ids, 0.4);

    // Checks only the field of this row against the value applied above.
    const auto changed = [&](const Balloon &x) {
        if (field == u"shape")
            return x.shape == BalloonShape::triangle;
        if (field == u"color")
            return x.color == 0xFF4CAF50;
        if (field == u"scale")
            return x.scale == 1.5;
        return x.opacity == 0.4;
    };
    const QList<Balloon> after = stored();
    QVERIFY(changed(*findById(after, a.id)));
    QVERIFY(!changed(*findById(after, b.id)));
    QVERIFY(changed(*findById(after, c.id)));
    QCOMPARE(m_notifier->state(), after);

    m_notifier->undo(); // one snapshot for the whole call
    QCOMPARE(stored(), before);
}

void TestBalloonsNotifier::dragWritesOnceAfterRest()
{
    const Balloon a = place(0.1, 0.1);
    // Reset so only the drag's own writes are counted.
    m_store->resetCalls();
    QSignalSpy changed(m_notifier.get(), &BalloonsNotifier::changed);

    // Twenty drag steps move x from 0.11 up to 0.3.
    for (int i = 1; i <= 20; ++i)
        m_notifier->moveBalloonNormalized(a.id, 0.1 + 0.01 * i, 0.2);

    QCOMPARE(changed.count(), 20); // the list follows every step
    QCOMPARE(m_notifier->state().first().normalizedX, 0.3);
    // Nothing is written during the drag; QTRY_COMPARE then runs the event loop until the delayed
    // write fires once with the last position.
    QCOMPARE(m_store->calls(u"updateBalloon"_s), 0);
    QTRY_COMPARE(m_store->calls(u"updateBalloon"_s), 1);
    QCOMPARE(stored().first().normalizedX, 0.3);
    // The drag took a snapshot, so it can be undone, and it left no redo open.
    QVERIFY(!m_notifier->canRedo() && m_notifier->canUndo());

    // When the drag ends the position is written at once.
    m_notifier->moveBalloonNormalized(a.id, 0.7, 0.8);
    // flushPendingSave writes the pending position at once instead of waiting for the rest, giving
    // the second write.
    m_notifier->flushPendingSave();
    QCOMPARE(m_store->calls(u"updateBalloon"_s), 2);
    QCOMPARE(stored().first().normalizedY, 0.8);
}

void TestBalloonsNotifier::dragRestIsCountedFromTheLastStep()
{
    // Time moves only through advance, so the delayed write can fire only inside one of those
    // calls.
    ManualTimeline timeline;
    const Balloon a = place(0.1, 0.1);
    m_store->resetCalls();
    const auto writes = [&] { return m_store->calls(u"updateBalloon"_s); };

    m_notifier->moveBalloonNormalized(a.id, 0.2, 0.2);
    // 200 in, a second step restarts the wait.
    timeline.advance(200);
    // A step before the rest is over starts the rest again.
    m_notifier->moveBalloonNormalized(a.id, 0.3, 0.3);
    // At 249 after the second step nothing is written; at 250 the write fires. Counted from the
    // first step, it would already have fired at 250 in total.
    timeline.advance(249);
    QCOMPARE(writes(), 0);
    timeline.advance(1);
    QCOMPARE(writes(), 1);
    QCOMPARE(findById(stored(), a.id)->normalizedX, 0.3);
    // The written drag leaves nothing behind to write again.
    timeline.advance(1000);
    QCOMPARE(writes(), 1);
    // No timer is left scheduled once the write is done.
    QCOMPARE(timeline.pendingCount(), 0);
}

void TestBalloonsNotifier::dragOfRectangleBalloonMovesOnlyCallout()
{
    const Balloon boxed = m_notifier->addBalloon(
        {.color = 0xFFF44336, .x = 0.2, .y = 0.3, .rectWidth = 0.1, .rectHeight = 0.05});
    const Balloon plain = place(0.6, 0.6);

    // For a balloon with a rectangle, moveBalloon's two values become the leader end (25, -70) and
    // position and rectangle stay put; for the plain balloon they are its new normalized position.
    m_notifier->moveBalloon(boxed.id, 25.0, -70.0);
    m_notifier->moveBalloon(plain.id, 0.65, 0.7);
    // Writes both moves now rather than after the rest.
    m_notifier->flushPendingSave();

    const QList<Balloon> inStore = stored();
    const Balloon &b = *findById(inStore, boxed.id);
    QCOMPARE(b.leaderEndDx, 25.0);
    QCOMPARE(b.leaderEndDy, -70.0);
    QCOMPARE(b.normalizedX, 0.2);
    QCOMPARE(b.normalizedY, 0.3);
    QCOMPARE(b.rectWidth, 0.1);
    QCOMPARE(b.rectHeight, 0.05);
    const Balloon &p = *findById(inStore, plain.id);
    QCOMPARE(p.normalizedX, 0.65);
    QCOMPARE(p.normalizedY, 0.7);
    // The plain balloon keeps the click default leader end dy of 40.
    QCOMPARE(p.leaderEndDy, 40.0);
}

void TestBalloonsNotifier::dragOfAnotherBalloonSavesTheFirst()
{
    const Balloon a = place(0.1, 0.1);
    const Balloon b = place(0.2, 0.2);
    m_store->resetCalls();

    m_notifier->moveBalloonNormalized(a.id, 0.15, 0.15);
    m_notifier->moveBalloonNormalized(b.id, 0.25, 0.25);
    // Starting to drag b writes a's pending position at once, before b's own delayed write.
    QCOMPARE(m_store->calls(u"updateBalloon"_s), 1);
    QTRY_COMPARE(m_store->calls(u"updateBalloon"_s), 2);

    const QList<Balloon> inStore = stored();
    QCOMPARE(findById(inStore, a.id)->normalizedX, 0.15);
    QCOMPARE(findById(inStore, b.id)->normalizedX, 0.25);
}

void TestBalloonsNotifier::pendingDragIsSavedBeforeTheStoreIsRead()
{
    const Balloon a = place(0.1, 0.1);
    place(0.2, 0.2);

    // A reload right after a drag step still shows the balloon where it was dragged.
    m_notifier->moveBalloonNormalized(a.id, 0.5, 0.5);
    // The placement reloads from the store, and the pending drag is written before that, so both
    // list and store show 0.5.
    place(0.3, 0.3);
    QCOMPARE(findById(m_notifier->state(), a.id)->normalizedX, 0.5);
    QCOMPARE(findById(stored(), a.id)->normalizedX, 0.5);

    // An undo right after a drag step is not overwritten later by the drag's own write: the
    // drag is written first, then the undo puts the balloon back.
    m_notifier->moveBalloonNormalized(a.id, 0.9, 0.9);
    m_store->resetCalls();
    m_notifier->undo();
    // Two updateBalloon calls: the drag's write to 0.9, then the undo's write back to 0.5.
    QCOMPARE(m_store->calls(u"updateBalloon"_s), 2);
    QCOMPARE(findById(stored(), a.id)->normalizedX, 0.5);
    QCOMPARE(m_notifier->state(), stored());
}

void TestBalloonsNotifier::failingStoreLeavesTheList_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failingCall");
    // Each row pairs an operation with the store call made to throw inside it; "add, number" fails
    // while getting the next number, "add, record" on writing the new balloon's record.
    QTest::newRow("add, number") << u"addBalloon"_s << u"getNextBalloonNumber"_s;
    QTest::newRow("add, record") << u"addBalloon"_s << u"upsertInspection"_s;
    QTest::newRow("update") << u"updateBalloon"_s << u"updateBalloon"_s;
    QTest::newRow("inspection") << u"updateInspection"_s << u"upsertInspection"_s;
    QTest::newRow("delete") << u"deleteBalloon"_s << u"deleteBalloon"_s;
    // Fails on the updates that renumber the balloons after the deleted one.
    QTest::newRow("delete, renumber") << u"deleteBalloon"_s << u"updateBalloon"_s;
    QTest::newRow("by position") << u"renumberByPosition"_s << u"updateBalloon"_s;
    QTest::newRow("bulk") << u"bulkUpdateScale"_s << u"updateBalloon"_s;
    QTest::newRow("reload") << u"load"_s << u"getBalloonsForDrawing"_s;
    // Undoing the last placement needs a deleteBalloon, and redoing it needs an insertBalloon, so
    // those are the calls made to fail.
    QTest::newRow("undo") << u"undo"_s << u"deleteBalloon"_s;
    QTest::newRow("redo") << u"redo"_s << u"insertBalloon"_s;
}

void TestBalloonsNotifier::failingStoreLeavesTheList()
{
    QFETCH(QString, operation);
    QFETCH(QString, failingCall);

    // History: a and b placed, c placed then undone, d placed, which drops c's redo; for the redo
    // row one more undo leaves d to redo.
    const Balloon a = place(0.1, 0.1);
    place(0.2, 0.2);
    place(0.3, 0.3);
    m_notifier->undo();
    place(0.4, 0.4);
    if (operation == u"redo")
        m_notifier->undo();
    const QList<Balloon> before = m_notifier->state();
    QSignalSpy changed(m_notifier.get(), &BalloonsNotifier::changed);

    const std::map<QString, std::function<void()>> operations {
        {u"addBalloon"_s, [&] { place(0.5, 0.5); }},
        {u"updateBalloon"_s, [&] { m_notifier->updateBalloon(a.copyWith({.scale = 3.0})); }},
        {u"updateInspection"_s,
            [&] { m_notifier->updateInspection(a.inspectionData->copyWith({.notes = u"x"_s})); }},
        {u"deleteBalloon"_s, [&] { m_notifier->deleteBalloon(a.id); }},
        {u"renumberByPosition"_s, [&] { m_notifier->renumberByPosition(0, 5); }},
        {u"bulkUpdateScale"_s, [&] { m_notifier->bulkUpdateScale({a.id}, 2.0); }},
        {u"load"_s, [&] { m_notifier->load(); }},
        {u"undo"_s, [&] { m_notifier->undo(); }},
        {u"redo"_s, [&] { m_notifier->redo(); }},
    };
    m_store->failOn(failingCall);
    // The failure must reach the caller as an Error.
    QVERIFY_THROWS_EXCEPTION(Error, operations.at(operation)());

    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_notifier->state(), before);
    // The writes of one operation land together or not at all: a balloon without its record,
    // or a deletion without its renumbering, never stays behind.
    QCOMPARE(stored(), before);
}

void TestBalloonsNotifier::failingUndoKeepsHistory()
{
    place(0.1, 0.1);
    place(0.2, 0.2);
    const QList<Balloon> two = stored();

    // Undoing the second placement needs a deleteBalloon, which now fails.
    m_store->failOn(u"deleteBalloon"_s);
    QVERIFY_THROWS_EXCEPTION(Error, m_notifier->undo());
    // After the failed undo its step stays on the undo side and nothing moves to redo.
    QVERIFY(m_notifier->canUndo());
    QVERIFY(!m_notifier->canRedo());
    QCOMPARE(stored(), two);

    m_store->failOn(u"deleteBalloon"_s, false);
    m_notifier->undo();
    QCOMPARE(stored().size(), 1);
    m_notifier->redo();
    QCOMPARE(stored(), two);
}

void TestBalloonsNotifier::failedDragWriteIsSilent()
{
    const Balloon a = place(0.1, 0.1);
    // Every updateBalloon now throws, the delayed drag write included.
    m_store->failOn(u"updateBalloon"_s);

    m_notifier->moveBalloonNormalized(a.id, 0.4, 0.4);
    // The timed write is attempted, and its error does not reach the test.
    QTRY_COMPARE(m_store->calls(u"updateBalloon"_s), 1);
    m_notifier->moveBalloonNormalized(a.id, 0.5, 0.5);
    // With a failing store, flushPendingSave also returns normally.
    m_notifier->flushPendingSave();

    QCOMPARE(m_store->calls(u"updateBalloon"_s), 2);
    QCOMPARE(m_notifier->state().first().normalizedX, 0.5); // stays moved on screen
    QCOMPARE(stored().first().normalizedX, 0.1);
}

// Runs the slots under a QCoreApplication, which supplies the event loop that the QTRY checks and
// the drag timer rely on.
QTEST_GUILESS_MAIN(TestBalloonsNotifier)
void TestBalloonsNotifier::gestureIsOneUndoStep()
{
    place(0.5, 0.5);
    // Builds on the notifier's current first balloon, so each call starts from the last scale.
    const auto scaled = [&](double scale) {
        m_notifier->updateBalloon(m_notifier->state().at(0).copyWith({.scale = scale}));
    };
    const auto scale = [&] { return m_notifier->state().at(0).scale; };
    m_store->resetCalls();

    // Every step is stored and shown; only the first takes a snapshot.
    m_notifier->beginGesture();
    scaled(1.1);
    scaled(1.2);
    scaled(1.3);
    m_notifier->endGesture();
    // Three steps give three writes but only one snapshot, so one undo goes straight back to 1.0.
    QCOMPARE(m_store->calls(u"updateBalloon"_s), 3);
    QCOMPARE(stored().at(0).scale, 1.3);
    m_notifier->undo();
    QCOMPARE(scale(), 1.0);
    QCOMPARE(stored().at(0).scale, 1.0);
    QVERIFY(m_notifier->canUndo()); // the placement is still there to undo
    m_notifier->redo();
    QCOMPARE(scale(), 1.3);

    // An undo inside a gesture is kept: the next step starts a new undo step.
    m_notifier->beginGesture();
    scaled(1.4);
    // An undo inside the gesture reverts 1.4 to 1.3; the following 1.5 then takes a fresh snapshot
    // and clears redo.
    m_notifier->undo();
    QCOMPARE(scale(), 1.3);
    scaled(1.5);
    QVERIFY(!m_notifier->canRedo());
    m_notifier->endGesture();
    // Returns to the 1.3 snapshot taken just before 1.5.
    m_notifier->undo();
    QCOMPARE(scale(), 1.3);

    // After the gesture every update is its own step again.
    scaled(1.6);
    scaled(1.7);
    // 1.6 and 1.7 are separate steps, so one undo goes back only to 1.6.
    m_notifier->undo();
    QCOMPARE(scale(), 1.6);
    // The next three undos give 1.3, then 1.0 from before the first gesture, then the empty
    // drawing from before the placement, exhausting history.
    m_notifier->undo();
    m_notifier->undo();
    m_notifier->undo();
    QCOMPARE(idsOf(m_notifier->state()), QStringList {});
    QVERIFY(!m_notifier->canUndo());
}

#include "tst_balloons_notifier.moc"
