/*
 * Tests the app's toast cards: one toast at a time, timing by type, tap to dismiss, and where
 * cards are placed. Each test uses a ManualTimeline, whose advance calls move time in
 * milliseconds, so lifetimes and the 250 ms exit are checked exactly. A new 800 x 600 window
 * serves as the overlay layer, and AppToast::current() gives the one card on show. Removed cards
 * are deleted later, so tests flush deferred deletes or use QTRY before checking that a QPointer
 * became null.
 */
#include "common/manual_timeline.h"
#include "widgets/app_toast.h"

#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

class TestToasts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondToastReplacesTheFirstAtOnce();
    void oldTimerNeverRemovesItsSuccessor();
    void durationsByType_data();
    void durationsByType();
    void emptySubtitleShowsTitleOnly();
    void tapDismisses();
    void noOverlayShowsNothing();
    void dialogToastsGoToTheMainWindow();

private:
    std::unique_ptr<ManualTimeline> m_timeline;
    // Cards are children of this window, so deleting it in cleanup also removes any card left on
    // screen.
    QWidget *m_window = nullptr;
};

void TestToasts::init()
{
    m_timeline = std::make_unique<ManualTimeline>();
    m_window = new QWidget;
    m_window->resize(800, 600);
    AppToast::setOverlayLayer(m_window);
    m_window->show();
}

void TestToasts::cleanup()
{
    delete m_window;
    m_window = nullptr;
    m_timeline.reset();
}

void TestToasts::secondToastReplacesTheFirstAtOnce()
{
    AppToast::info(m_window, u"First"_s);
    QPointer<ToastCard> first = AppToast::current();
    QVERIFY(first);
    AppToast::error(m_window, u"Second"_s, u"why"_s);
    // The first card is either gone already or hidden by the time the second is shown.
    QVERIFY(!first || !first->isVisible());
    QCOMPARE(AppToast::current()->title(), u"Second"_s);
    // The old card is deleted later, so QTRY waits for the QPointer to clear.
    QTRY_VERIFY(!first);
    QCOMPARE(m_window->findChildren<ToastCard *>().size(), 1);
}

void TestToasts::oldTimerNeverRemovesItsSuccessor()
{
    AppToast::show(m_window, u"Short"_s, 50, u"info"_s, {}, ToastType::info);
    // Shown straight after the 50 ms toast, so the first toast's timer is still running.
    AppToast::show(m_window, u"Long"_s, 5000, u"info"_s, {}, ToastType::info);
    QPointer<ToastCard> second = AppToast::current();
    // 400 ms would end the first toast and its exit; its timer must not touch the second card.
    m_timeline->advance(400); // well past the first toast's lifetime and exit
    // Runs pending deleteLater calls now, so a wrongly removed card would be gone at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(second);
    QCOMPARE(AppToast::current(), second.data());
    QVERIFY(!second->isLeaving());

    // Its own timer still ends it, entrance and exit included.
    m_timeline->advance(5000 - 400);
    // At 5000 ms in total the second card starts leaving; 250 ms more ends its exit.
    QVERIFY(second->isLeaving());
    m_timeline->advance(250);
    QTRY_VERIFY(!second);
    QVERIFY(!AppToast::current());
}

void TestToasts::durationsByType_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("duration");
    // Info and golden toasts last 2200 ms, error toasts 2800 ms.
    QTest::newRow("info") << 0 << 2200;
    QTest::newRow("error") << 1 << 2800;
    QTest::newRow("golden") << 2 << 2200;
}

void TestToasts::durationsByType()
{
    QFETCH(int, kind);
    QFETCH(int, duration);
    if (kind == 0)
        AppToast::info(m_window, u"t"_s);
    else if (kind == 1)
        AppToast::error(m_window, u"t"_s);
    else
        AppToast::golden(m_window, u"t"_s);
    QPointer<ToastCard> card = AppToast::current();
    QCOMPARE(card->durationMs(), duration);
    // One millisecond short of the duration the card has not started leaving; the next millisecond
    // starts it.
    m_timeline->advance(duration - 1);
    QVERIFY(!card->isLeaving());
    m_timeline->advance(1);
    QVERIFY(card->isLeaving());
}

void TestToasts::emptySubtitleShowsTitleOnly()
{
    AppToast::info(m_window, u"Title only"_s);
    const int titleOnly = AppToast::current()->height();
    AppToast::info(m_window, u"Title"_s, u"and subtitle"_s);
    // A subtitle adds height, so an empty one must show only the title line.
    QVERIFY(AppToast::current()->height() > titleOnly);

    // The card keeps to its width bounds.
    AppToast::info(m_window, QString(300, u'W'));
    QVERIFY(AppToast::current()->height() > 0);
    // A 300-character title must not make the card more than 44 px wider than 480.
    const int glow = (AppToast::current()->width() - 480);
    QVERIFY(glow <= 44);
}

void TestToasts::tapDismisses()
{
    // A 60 s lifetime makes sure only the tap ends this card.
    AppToast::show(m_window, u"Tap me"_s, 60000, u"info"_s, {}, ToastType::info);
    QPointer<ToastCard> card = AppToast::current();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->rect().center());
    QVERIFY(card->isLeaving());
    // The exit lasts 250 ms: at 249 the card is still shown even after deferred deletes run.
    m_timeline->advance(249);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(card && card->isVisible()); // still fading out
    m_timeline->advance(1);
    QTRY_VERIFY(!card);
    QVERIFY(!AppToast::current());
}

void TestToasts::noOverlayShowsNothing()
{
    QWidget lonely;
    // This widget is not under the overlay window, so no card is made.
    AppToast::info(&lonely, u"Nowhere"_s);
    QVERIFY(!AppToast::current());
}

void TestToasts::dialogToastsGoToTheMainWindow()
{
    QWidget dialog(m_window, Qt::Dialog);
    dialog.show();
    // A toast from a dialog that is a child of the window is put on the window itself.
    AppToast::info(&dialog, u"From a dialog"_s);
    QVERIFY(AppToast::current());
    QCOMPARE(AppToast::current()->parentWidget(), m_window);
}

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
