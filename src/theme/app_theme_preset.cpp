/*
 * Gives each AppThemePreset its light or dark class, the name shown to the user and the two swatch
 * colours of its tile in the theme picker. Every switch lists all nine enumerators without a
 * default, so the empty value after each one is returned only for a value outside the enumeration.
 */
#include "theme/app_theme_preset.h"

namespace markora {

bool isLightPreset(AppThemePreset preset)
{
    // Only these two presets are light; buildTheme uses this to choose between its two colour
    // tables, so a light preset also needs a row in kLightRows and a dark one a row in kDarkRows.
    return preset == AppThemePreset::blueprintLight || preset == AppThemePreset::goldLight;
}

QString presetLabel(AppThemePreset preset)
{
    switch (preset) {
    case AppThemePreset::aerospaceDark:
        return QStringLiteral("Aerospace Cyan");
    case AppThemePreset::twentyFirstDark:
        return QStringLiteral("21st Darkmatter");
    case AppThemePreset::goldDark:
        return QStringLiteral("Precision Gold (Dark)");
    case AppThemePreset::emeraldDark:
        return QStringLiteral("Emerald Matrix");
    case AppThemePreset::cobaltDark:
        return QStringLiteral("Cobalt Midnight");
    case AppThemePreset::crimsonDark:
        return QStringLiteral("Crimson Foundry");
    case AppThemePreset::amethystDark:
        return QStringLiteral("Amethyst Nebula");
    case AppThemePreset::blueprintLight:
        return QStringLiteral("Blueprint (Light)");
    case AppThemePreset::goldLight:
        return QStringLiteral("Champagne Gold (Light)");
    }
    // An out-of-range value gets an empty label.
    return {};
}

// The swatch colours are literals here, not read from buildTheme's tables, so changing a preset's
// table does not change its tile.
QColor presetPreviewBackground(AppThemePreset preset)
{
    switch (preset) {
    case AppThemePreset::aerospaceDark:
        return QColor::fromRgba(0xFF090D16);
    case AppThemePreset::twentyFirstDark:
        return QColor::fromRgba(0xFF121113);
    case AppThemePreset::goldDark:
        return QColor::fromRgba(0xFF12100A);
    case AppThemePreset::emeraldDark:
        return QColor::fromRgba(0xFF061412);
    case AppThemePreset::cobaltDark:
        return QColor::fromRgba(0xFF080D1A);
    case AppThemePreset::crimsonDark:
        return QColor::fromRgba(0xFF140A0E);
    case AppThemePreset::amethystDark:
        return QColor::fromRgba(0xFF0E0A18);
    case AppThemePreset::blueprintLight:
        return QColor::fromRgba(0xFFF8FAFC);
    case AppThemePreset::goldLight:
        return QColor::fromRgba(0xFFFDFBF7);
    }
    // An out-of-range value gets an invalid QColor.
    return {};
}

// Same rule as the background swatch: each accent is a literal kept apart from the built theme.
QColor presetPreviewAccent(AppThemePreset preset)
{
    switch (preset) {
    case AppThemePreset::aerospaceDark:
        return QColor::fromRgba(0xFF38BDF8);
    case AppThemePreset::twentyFirstDark:
        return QColor::fromRgba(0xFFE78A53);
    case AppThemePreset::goldDark:
        return QColor::fromRgba(0xFFFFD700);
    case AppThemePreset::emeraldDark:
        return QColor::fromRgba(0xFF10B981);
    case AppThemePreset::cobaltDark:
        return QColor::fromRgba(0xFF60A5FA);
    case AppThemePreset::crimsonDark:
        return QColor::fromRgba(0xFFFB7185);
    case AppThemePreset::amethystDark:
        return QColor::fromRgba(0xFFC084FC);
    case AppThemePreset::blueprintLight:
        return QColor::fromRgba(0xFF0284C7);
    case AppThemePreset::goldLight:
        return QColor::fromRgba(0xFFD97706);
    }
    return {};
}

} // namespace markora
