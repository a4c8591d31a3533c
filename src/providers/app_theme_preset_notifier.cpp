/*
 * Holds the current theme preset, reads it from preferences at construction and writes it back on
 * each change.
 */
#include "providers/app_theme_preset_notifier.h"

#include "common/preferences.h"

namespace markora {

AppThemePresetNotifier::AppThemePresetNotifier(Preferences &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    load();
}

void AppThemePresetNotifier::load()
{
    if (const auto stored
        = enumFromName<AppThemePreset>(m_preferences.value(presetKey()).toString())) {
        publish(*stored);
        return;
    }
    // Settings from before the presets existed only know dark or light.
    const QVariant dark = m_preferences.value(darkModeKey());
    // A missing dark-mode setting counts as dark, so with neither setting stored the theme is
    // aerospaceDark.
    const bool isDark = !dark.isValid() || dark.toBool();
    publish(isDark ? AppThemePreset::aerospaceDark : AppThemePreset::blueprintLight);
}

void AppThemePresetNotifier::setPreset(AppThemePreset preset)
{
    publish(preset);
    m_preferences.setValue(presetKey(), enumName(preset));
    // The dark-mode flag is kept in step so that settings read only as dark or light still agree
    // with the preset.
    m_preferences.setValue(darkModeKey(), !isLightPreset(preset));
}

void AppThemePresetNotifier::toggleDarkLight()
{
    setPreset(
        isLightPreset(m_state) ? AppThemePreset::aerospaceDark : AppThemePreset::blueprintLight);
}

void AppThemePresetNotifier::publish(AppThemePreset preset)
{
    // Setting the same preset again emits nothing, but setPreset still writes both settings.
    if (preset == m_state)
        return;
    m_state = preset;
    Q_EMIT changed();
}

} // namespace markora
