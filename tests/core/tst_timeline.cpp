/*
 * Tests ManualTimeline, which replaces Timeline::current() for as long as it exists, so
 * single-shot callbacks and Qt animations move forward only when the test calls advance().
 * Callbacks run in order of due time, including ones scheduled from inside another callback, and
 * are dropped when their context object is destroyed. The system timeline comes back once the
 * manual one is gone.
 */
#include "common/manual_timeline.h"

#include <QTest>
#include <QVariantAnimation>

using namespace markora;

class TestTimeline final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callbacksRunInDueOrderAndOnlyWhileTheirContextLives();
    void animationsFollowTheTimeline();
    void theSystemTimelineComesBack();
};

// Callbacks are scheduled at 30, 10, 20, 15 (with a context that is then deleted) and 40 (with no
// context). The 10 ms callback adds another 10 ms callback, which falls due at 20.
void TestTimeline::callbacksRunInDueOrderAndOnlyWhileTheirContextLives()
{
    ManualTimeline timeline;
    QStringList ran;
    auto *gone = new QObject;
    QObject kept;
    Timeline &t = Timeline::current();
    t.singleShot(30, &kept, [&] { ran << QStringLiteral("30"); });
    t.singleShot(10, &kept, [&] {
        ran << QStringLiteral("10");
        // Falls due inside the same advance, after the one already waiting at 20.
        t.singleShot(10, &kept, [&] { ran << QStringLiteral("10+10"); });
    });
    t.singleShot(20, &kept, [&] { ran << QStringLiteral("20"); });
    t.singleShot(15, gone, [&] { ran << QStringLiteral("gone"); });
    t.singleShot(40, nullptr, [&] { ran << QStringLiteral("free"); });
    delete gone;
    // The count is four, not five: deleting gone removed its callback before anything ran.
    QCOMPARE(timeline.pendingCount(), 4);

    timeline.advance(29);
    QCOMPARE(
        ran, QStringList({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("10+10")}));
    QCOMPARE(timeline.elapsedMs(), 29);
    // advance(11) reaches 40 and runs both 30 and the context-free 40; a null context does not
    // stop a callback from running.
    timeline.advance(11);
    QCOMPARE(ran.mid(3), QStringList({QStringLiteral("30"), QStringLiteral("free")}));
    QCOMPARE(timeline.pendingCount(), 0);
}

// A 300 ms QVariantAnimation is driven by the manual timeline: advance(150) puts its current time
// at exactly 150, and another 150 finishes it at the end value.
void TestTimeline::animationsFollowTheTimeline()
{
    ManualTimeline timeline;
    QVariantAnimation animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(300);
    bool finished = false;
    connect(&animation, &QVariantAnimation::finished, this, [&] { finished = true; });
    animation.start();
    timeline.advance(150);
    QCOMPARE(animation.currentTime(), 150);
    QVERIFY(!finished);
    timeline.advance(150);
    QVERIFY(finished);
    QCOMPARE(animation.currentValue().toDouble(), 1.0);
}

void TestTimeline::theSystemTimelineComesBack()
{
    Timeline *manual = nullptr;
    {
        ManualTimeline timeline;
        manual = &Timeline::current();
        QCOMPARE(manual, static_cast<Timeline *>(&timeline));
    }
    QVERIFY(&Timeline::current() != manual);
    bool ran = false;
    // With the manual timeline gone, a zero-delay shot needs the real event loop, which
    // QTRY_VERIFY keeps running until the callback fires.
    Timeline::current().singleShot(0, this, [&] { ran = true; });
    QTRY_VERIFY(ran);
}

QTEST_GUILESS_MAIN(TestTimeline)
#include "tst_timeline.moc"
