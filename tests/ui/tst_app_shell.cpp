/*
 * Tests the application shell: splash timing against time moved by hand, the forced-update path,
 * text scale clamping and where the scale applies, navigator stack rules, and theme changes that
 * keep screens open. CheckAnswer gives the app a version check that records it was asked and then
 * suspends until the test emits answered, so each test decides when the check finishes relative to
 * timeline.advance. Splash tests wait for asked before answering, because the coroutine must
 * already be awaiting the signal or the emission would be lost. Standard paths run in test mode
 * for every test.
 */
#include "common/manual_timeline.h"
#include "common/preferences.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "main/text_scale.h"
#include "providers/app_theme_preset_notifier.h"
#include "screens/force_update_screen.h"
#include "screens/projects_screen.h"
#include "screens/splash_screen.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/theme_picker_dialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// A version check that answers when the test says so.
class CheckAnswer final : public QObject
{
    Q_OBJECT

public:
    bool asked = false;
    // Each call of the returned function sets asked and waits for the next answered signal,
    // returning its payload; the lambda holds this, so each test declares check before app to let
    // it outlive the app.
    std::function<QCoro::Task<VersionCheckResult>()> check()
    {
        return [this]() -> QCoro::Task<VersionCheckResult> {
            asked = true;
            const VersionCheckResult result = co_await qCoro(this, &CheckAnswer::answered);
            co_return result;
        };
    }

Q_SIGNALS:
    void answered(const markora::VersionCheckResult &result);
};

bool onSplash(MarkoraApp &app)
{
    return qobject_cast<SplashScreen *>(app.navigator()->top()) != nullptr;
}

} // namespace

class TestAppShell final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void splashLeadsToProjectsAfterItsMinimumTime();
    void splashWaitsForASlowCheck();
    void forcedUpdateReplacesTheApplication();
    void textScaleIsClamped_data();
    void textScaleIsClamped();
    void textScaleReachesInterfaceTextNotTheDrawing();
    void navigatorPushPopReplace();
    void themeChangeKeepsScreensOpen();
};

void TestAppShell::splashLeadsToProjectsAfterItsMinimumTime()
{
    ManualTimeline timeline;
    CheckAnswer check;
    MarkoraApp::Options options;
    options.checkVersion = check.check();
    MarkoraApp app(options, nullptr);
    app.resize(1000, 700);
    app.show();
    QVERIFY(onSplash(app));
    QTRY_VERIFY(check.asked);
    // An empty result means no update is needed, so the splash should lead on to the projects
    // screen.
    Q_EMIT check.answered({});

    // The check has answered at once; the splash still keeps its full minimum time.
    timeline.advance(SplashScreen::kMinimumShowMs - 1);
    QCoreApplication::processEvents();
    QVERIFY(onSplash(app));
    QCOMPARE(qobject_cast<SplashScreen *>(app.navigator()->top())->animationTime(),
        SplashScreen::kMinimumShowMs - 1);
    timeline.advance(1);
    // The final millisecond releases the splash; depth 1 shows the projects screen replaced it
    // instead of being pushed on top.
    QTRY_VERIFY(qobject_cast<ProjectsScreen *>(app.navigator()->top()));
    QCOMPARE(app.navigator()->depth(), 1);
}

void TestAppShell::splashWaitsForASlowCheck()
{
    ManualTimeline timeline;
    CheckAnswer check;
    MarkoraApp::Options options;
    options.checkVersion = check.check();
    MarkoraApp app(options, nullptr);
    app.resize(800, 600);
    app.show();
    QTRY_VERIFY(check.asked);

    // Long past its own minimum time, the splash waits for the check's answer.
    timeline.advance(SplashScreen::kMinimumShowMs + 5000);
    QCoreApplication::processEvents();
    QVERIFY(onSplash(app));
    Q_EMIT check.answered({});
    QTRY_VERIFY(qobject_cast<ProjectsScreen *>(app.navigator()->top()));
}

void TestAppShell::forcedUpdateReplacesTheApplication()
{
    ManualTimeline timeline;
    VersionCheckResult forced;
    forced.forceUpdate = true;
    forced.minSupportedVersion = u"1.2.0"_s;
    forced.releaseNotes = u"notes"_s;
    CheckAnswer check;
    MarkoraApp::Options options;
    options.checkVersion = check.check();
    MarkoraApp app(options, nullptr);
    app.resize(800, 600);
    app.show();
    QTRY_VERIFY(check.asked);
    // Answered before any time passes; the forced-update screen appears only once the minimum time
    // is reached.
    Q_EMIT check.answered(forced);
    timeline.advance(SplashScreen::kMinimumShowMs);
    QTRY_VERIFY(qobject_cast<ForceUpdateScreen *>(app.navigator()->top()));
    // It cannot be popped, so no screen sits beneath it to go back to.
    QVERIFY(!app.navigator()->canPop());
    QCOMPARE(qobject_cast<ForceUpdateScreen *>(app.navigator()->top())->result(), forced);
}

void TestAppShell::textScaleIsClamped_data()
{
    QTest::addColumn<double>("platform");
    QTest::addColumn<double>("applied");
    // The platform factor is held to 0.8–1.2, and no factor at all gives 1.0.
    QTest::newRow("large") << 2.0 << 1.2;
    QTest::newRow("small") << 0.5 << 0.8;
    QTest::newRow("inside") << 1.1 << 1.1;
    QTest::newRow("none") << -1.0 << 1.0;
}

void TestAppShell::textScaleIsClamped()
{
    QFETCH(double, platform);
    QFETCH(double, applied);
    // A negative row value stands for no platform factor and is passed as nullopt.
    const auto factor = platform < 0 ? std::nullopt : std::optional<double>(platform);
    QCOMPARE(clampedTextScale(factor), applied);
}

void TestAppShell::textScaleReachesInterfaceTextNotTheDrawing()
{
    // The text scale is global, so it is reset to 1.0 even if a check fails, leaving other tests
    // at the normal size.
    const auto restore = qScopeGuard([] { AppFonts::setTextScale(1.0); });
    MarkoraApp::Options options;
    options.showSplash = false;
    options.textScale = 1.2;
    MarkoraApp app(options, nullptr);
    // 13 × 1.2 = 15.6 rounds to 16 for the application font, and a 10 px interface font becomes
    // 12.
    QCOMPARE(QApplication::font().pixelSize(), 16); // 13 px
    QCOMPARE(AppFonts::inter(10).pixelSize(), 12);
    QVERIFY2(qApp->styleSheet().contains(u"font-size: 15.6px"_s), "the buttons' 13 px");
    QVERIFY(!qApp->styleSheet().contains(u"font-size: 13px"_s));
    // Balloon numbers and annotations are part of the drawing.
    QCOMPARE(AppFonts::canvasInter(10).pixelSize(), 10);
}

void TestAppShell::navigatorPushPopReplace()
{
    Navigator nav;
    nav.resize(400, 300);
    nav.show();
    // QPointer turns null once its widget is deleted, which the later QTRY checks wait for, since
    // popped or replaced screens are deleted later rather than at once.
    QPointer<QWidget> a = new QWidget;
    QPointer<QWidget> b = new QWidget;
    nav.push(a, Transition::none);
    nav.push(b);
    QCOMPARE(nav.top(), b.data());
    QVERIFY(nav.pop());
    QCOMPARE(nav.top(), a.data());
    QTRY_VERIFY(!b);
    // At depth 1 pop refuses and returns false.
    QVERIFY(!nav.pop()); // the root stays
    QPointer<QWidget> c = new QWidget;
    // Replacing the root leaves depth 1 and deletes the old root a.
    nav.replace(c);
    QCOMPARE(nav.depth(), 1);
    QTRY_VERIFY(!a);
    QVERIFY(c->isVisible());
}

void TestAppShell::themeChangeKeepsScreensOpen()
{
    MarkoraApp::Options options;
    options.showSplash = false;
    MarkoraApp app(options, nullptr);
    app.resize(800, 600);
    app.show();
    // The screen pushed here must still be the same object on top after the preset changes,
    // showing the theme recolours without rebuilding screens.
    auto *screen = new ProjectsScreen(app.context(), {});
    app.navigator()->push(screen, Transition::none);
    app.themePreset()->setPreset(AppThemePreset::blueprintLight);
    QCOMPARE(ActiveTheme::instance().theme().preset, AppThemePreset::blueprintLight);
    QCOMPARE(app.navigator()->top(), screen);

    // Picking a tile in the theme studio recolours at once and keeps the dialog open.
    ThemePickerDialog dialog(*app.themePreset(), &app);
    dialog.show();
    // Tiles are indexed by the preset's enum value.
    ThemePresetTile *crimson = dialog.tiles().at(int(AppThemePreset::crimsonDark));
    QTest::mouseClick(crimson, Qt::LeftButton);
    QCOMPARE(app.themePreset()->state(), AppThemePreset::crimsonDark);
    QVERIFY(crimson->isCurrent());
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
