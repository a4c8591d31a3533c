// Benchmarks of the balloon list of a drawing with 1,000 balloons, each with a filled
// inspection record, in a real SQLite file. Run with -median 21 for medians; on a busy machine
// add -perf -perfcounter task-clock to count this process's CPU time only.
//   addBalloon including its reload, and the reload alone
//   one undo (the sync of the whole list)
//   deleting balloon 1, which renumbers the other 999
//   one drag step (no store write until the drag ends), with and without a watcher that keeps
//   its own copy of the list
#include "database/database_service.h"
#include "providers/balloons_notifier.h"
#include "providers/database_workspace_store.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

constexpr int balloonCount = 1000;
const QString drawingId = u"bench"_s;

QList<Balloon> drawingWithBalloons()
{
    QList<Balloon> balloons;
    balloons.reserve(balloonCount);
    for (int i = 0; i < balloonCount; ++i) {
        const QString id = drawingId + u'_' + QString::number(1700000000000LL + i);
        InspectionData data;
        data.id = id + u"_insp"_s;
        data.balloonId = id;
        data.dimensionValue = u"Ø12.5 ±0.1"_s;
        data.nominalValue = u"12.5"_s;
        data.tolerancePlus = u"0.1"_s;
        data.toleranceMinus = u"-0.1"_s;
        data.upperLimit = u"12.6"_s;
        data.lowerLimit = u"12.4"_s;
        data.measurementMethod = u"CMM"_s;
        data.supplier1 = u"12.51"_s;
        data.supplier2 = u"12.49"_s;
        balloons.append(Balloon {
            .id = id,
            .drawingId = drawingId,
            .normalizedX = (i % 40) / 40.0,
            .normalizedY = (i / 40) / 25.0,
            .number = i + 1,
            .pageIndex = i / 250,
            .inspectionData = data,
        });
    }
    return balloons;
}

// A drawing of 1,000 balloons in a fresh database file, and its balloon list.
struct Fixture
{
    Fixture()
        : db(dir.filePath(u"markora.db"_s))
        , store(db)
        , notifier(store, drawingId)
    {
        db.syncBalloonsForDrawing(drawingId, drawingWithBalloons());
        notifier.load();
    }

    QTemporaryDir dir;
    DatabaseService db;
    DatabaseWorkspaceStore store;
    BalloonsNotifier notifier;
};

} // namespace

class BenchBalloons final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void addBalloon();
    void reload();
    void undo();
    void deleteFirst();
    void dragStep_data();
    void dragStep();
};

void BenchBalloons::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void BenchBalloons::addBalloon()
{
    Fixture f;
    double x = 0.0;
    QBENCHMARK_ONCE
    {
        f.notifier.addBalloon({.color = 0xFFF44336, .x = x, .y = 0.5});
    }
    QCOMPARE(f.notifier.state().size(), balloonCount + 1);
}

void BenchBalloons::reload()
{
    Fixture f;
    QBENCHMARK_ONCE
    {
        f.notifier.load();
    }
    QCOMPARE(f.notifier.state().size(), balloonCount);
}

void BenchBalloons::undo()
{
    Fixture f;
    f.notifier.bulkUpdateColor({f.notifier.state().first().id}, 0xFF2196F3);
    QBENCHMARK_ONCE
    {
        f.notifier.undo();
    }
    QCOMPARE(f.db.getBalloonsForDrawing(drawingId).first().color, QRgb(0xFFFFEB3B));
}

void BenchBalloons::deleteFirst()
{
    Fixture f;
    const QString first = f.notifier.state().first().id;
    QBENCHMARK_ONCE
    {
        f.notifier.deleteBalloon(first);
    }
    QCOMPARE(f.notifier.state().size(), balloonCount - 1);
    QCOMPARE(f.notifier.state().last().number, balloonCount - 1);
}

void BenchBalloons::dragStep_data()
{
    QTest::addColumn<bool>("watcherKeepsCopy");
    QTest::newRow("no watcher") << false;
    QTest::newRow("watcher keeps the list") << true;
}

void BenchBalloons::dragStep()
{
    QFETCH(bool, watcherKeepsCopy);
    Fixture f;
    QList<Balloon> watcherCopy;
    if (watcherKeepsCopy) {
        connect(&f.notifier, &BalloonsNotifier::changed, this,
            [&] { watcherCopy = f.notifier.state(); });
    }
    const QString id = f.notifier.state().at(500).id;
    const double startX = f.notifier.state().at(500).normalizedX;
    double x = 0.0;
    QBENCHMARK
    {
        x += 1e-6;
        f.notifier.moveBalloonNormalized(id, x, 0.5);
    }
    // Nothing reached the store while the pointer moved; the write comes when the drag ends.
    // (The reruns of a benchmark function make waiting for the 250 ms timer too slow here;
    // the tests cover the timer.)
    const auto storedX = [&] {
        for (const Balloon &b : f.db.getBalloonsForDrawing(drawingId)) {
            if (b.id == id)
                return b.normalizedX;
        }
        return -1.0;
    };
    QCOMPARE(storedX(), startX);
    f.notifier.flushPendingSave();
    QCOMPARE(storedX(), x);
}

QTEST_GUILESS_MAIN(BenchBalloons)
#include "bench_balloons.moc"
