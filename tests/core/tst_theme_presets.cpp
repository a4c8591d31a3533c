/*
 * Tests how the theme preset is chosen from stored preferences at start-up, how choosing or
 * toggling a preset writes back to those preferences, and that every preset builds a complete
 * theme. Every test goes through the shared Preferences singleton. init clears the preset and
 * dark-mode keys before each test, so each row starts from nothing stored. prefs.reset() sits
 * between writing and checking so the checks see what was read back from the file. A notifier is
 * always built after the preferences are prepared, because the tests observe the state it loads
 * when it is constructed.
 */
#include "common/preferences.h"
#include "providers/app_theme_preset_notifier.h"
#include "theme/app_theme.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

class TestThemePresets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt's test mode points QStandardPaths at test-only locations, so the preferences written here
    // stay out of the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Runs before every test function and every data row, so one row's stored preset cannot carry
    // into the next.
    void init()
    {
        auto &prefs = Preferences::instance();
        prefs.remove(AppThemePresetNotifier::presetKey());
        prefs.remove(AppThemePresetNotifier::darkModeKey());
    }

    void loadRule_data();
    void loadRule();
    void setPresetStoresNameAndMode();
    void toggleGoesToTheDefaultOfTheOtherMode();
    void everyPresetBuildsACompleteTheme();
};

// A missing preset falls back to the dark-mode flag: false gives blueprintLight, while true or a
// missing flag gives aerospaceDark. A recognised name wins even when the flag disagrees, as
// goldLight does with dark set to true. An unknown name such as neonDark counts as missing, so
// with the flag false it ends at blueprintLight.
void TestThemePresets::loadRule_data()
{
    QTest::addColumn<QVariant>("storedPreset");
    QTest::addColumn<QVariant>("storedDarkMode");
    QTest::addColumn<AppThemePreset>("expected");
    QTest::newRow("nothing stored") << QVariant() << QVariant() << AppThemePreset::aerospaceDark;
    QTest::newRow("older file, light")
        << QVariant() << QVariant(false) << AppThemePreset::blueprintLight;
    QTest::newRow("older file, dark")
        << QVariant() << QVariant(true) << AppThemePreset::aerospaceDark;
    QTest::newRow("preset wins over mode")
        << QVariant(u"goldLight"_s) << QVariant(true) << AppThemePreset::goldLight;
    QTest::newRow("unknown preset falls back to mode")
        << QVariant(u"neonDark"_s) << QVariant(false) << AppThemePreset::blueprintLight;
}

void TestThemePresets::loadRule()
{
    QFETCH(QVariant, storedPreset);
    QFETCH(QVariant, storedDarkMode);
    QFETCH(AppThemePreset, expected);
    auto &prefs = Preferences::instance();
    // An invalid QVariant in a row leaves that key unwritten, like an older file that lacks it.
    if (storedPreset.isValid())
        prefs.setValue(AppThemePresetNotifier::presetKey(), storedPreset);
    if (storedDarkMode.isValid())
        prefs.setValue(AppThemePresetNotifier::darkModeKey(), storedDarkMode);
    prefs.reset(); // read back from the file, as a new run would

    AppThemePresetNotifier notifier(prefs);
    QCOMPARE(notifier.state(), expected);
}

// setPreset emits changed once and stores both the preset name and a dark flag derived from it:
// goldLight writes false and crimsonDark writes true.
void TestThemePresets::setPresetStoresNameAndMode()
{
    auto &prefs = Preferences::instance();
    AppThemePresetNotifier notifier(prefs);
    QSignalSpy spy(&notifier, &AppThemePresetNotifier::changed);
    notifier.setPreset(AppThemePreset::goldLight);
    QCOMPARE(spy.count(), 1);
    prefs.reset();
    QCOMPARE(prefs.value(AppThemePresetNotifier::presetKey()).toString(), u"goldLight"_s);
    QCOMPARE(prefs.value(AppThemePresetNotifier::darkModeKey()).toBool(), false);

    notifier.setPreset(AppThemePreset::crimsonDark);
    prefs.reset();
    QCOMPARE(prefs.value(AppThemePresetNotifier::darkModeKey()).toBool(), true);
}

// Toggling does not look for a matching preset in the other mode; it jumps to that mode's default.
// emeraldDark goes to blueprintLight, which goes back to aerospaceDark, and goldLight also goes to
// aerospaceDark.
void TestThemePresets::toggleGoesToTheDefaultOfTheOtherMode()
{
    AppThemePresetNotifier notifier(Preferences::instance());
    notifier.setPreset(AppThemePreset::emeraldDark);
    notifier.toggleDarkLight();
    QCOMPARE(notifier.state(), AppThemePreset::blueprintLight);
    notifier.toggleDarkLight();
    QCOMPARE(notifier.state(), AppThemePreset::aerospaceDark);
    notifier.setPreset(AppThemePreset::goldLight);
    notifier.toggleDarkLight();
    QCOMPARE(notifier.state(), AppThemePreset::aerospaceDark);
}

void TestThemePresets::everyPresetBuildsACompleteTheme()
{
    // enumValues yields every AppThemePreset, so a preset added later is checked without editing
    // this loop.
    for (const AppThemePreset preset : enumValues<AppThemePreset>()) {
        const AppTheme theme = AppTheme::buildTheme(preset);
        QCOMPARE(theme.isDark, !isLightPreset(preset));
        // Each listed colour must be valid and fully opaque; the preset name is the failure
        // message, so the failing preset is shown.
        for (const QColor &c : {theme.accent, theme.background, theme.border, theme.text,
                 theme.primary, theme.surface, theme.button, theme.onPrimary})
            QVERIFY2(c.isValid() && c.alpha() == 255, qPrintable(enumName(preset)));
        QVERIFY(!theme.styleSheet().contains(u'%'));
        // The focus ring stands out from every surface a focusable control sits on.
        for (const QColor &under : {theme.background, theme.surface, theme.inputFill})
            QVERIFY2(contrastRatio(theme.focusRing(), under) >= 3.0, qPrintable(enumName(preset)));
    }
    // Black on white gives the largest possible ratio, so rounding to 21 anchors contrastRatio to
    // the 1 to 21 scale that the 3.0 threshold above assumes.
    QCOMPARE(qRound(contrastRatio(Qt::black, Qt::white)), 21);
    // Spot checks against the published colours of two presets.
    QCOMPARE(AppTheme::buildTheme(AppThemePreset::twentyFirstDark).onPrimary.rgba(), 0xFF121113u);
    QCOMPARE(AppTheme::buildTheme(AppThemePreset::goldLight).primary.rgba(), 0xFFB45309u);
    QCOMPARE(AppTheme::buildTheme(AppThemePreset::goldLight).titleBar.rgba(), 0xFF0F172Au);
}

QTEST_GUILESS_MAIN(TestThemePresets)
#include "tst_theme_presets.moc"
