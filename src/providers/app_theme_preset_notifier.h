#pragma once

#include "theme/app_theme_preset.h"

#include <QObject>
#include <QString>

namespace markora {

class Preferences;

// Holds the chosen colour preset and remembers it in the preferences store.
class AppThemePresetNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppThemePresetNotifier)

public:
    static QString presetKey() { return QStringLiteral("app_theme_preset_v2"); }
    static QString darkModeKey() { return QStringLiteral("isDarkMode"); }

    // Reads the stored preset at once: the preferences store is local and fast, and reading it
    // here spares the first frames a switch from the default preset to the stored one.
    explicit AppThemePresetNotifier(Preferences &preferences, QObject *parent = nullptr);

    AppThemePreset state() const { return m_state; }

    void load();
    void setPreset(AppThemePreset preset);
    void toggleDarkLight();

Q_SIGNALS:
    void changed();

private:
    void publish(AppThemePreset preset);

    Preferences &m_preferences;
    AppThemePreset m_state = AppThemePreset::aerospaceDark;
};

} // namespace markora
