/*
 * Lists the theme presets, their text names for EnumTraits, and the helpers that classify, label
 * and preview them.
 */
#pragma once

#include "models/enum_names.h"

#include <QColor>
#include <QString>

namespace markora {

enum class AppThemePreset {
    aerospaceDark,
    twentyFirstDark,
    goldDark,
    emeraldDark,
    cobaltDark,
    crimsonDark,
    amethystDark,
    blueprintLight,
    goldLight,
};

template<> struct EnumTraits<AppThemePreset>
{
    static constexpr std::u16string_view typeName = u"AppThemePreset";
    // Names are given in enumerator order, nine for nine; a new preset needs its name at the same
    // position.
    static constexpr std::array<std::u16string_view, 9> names {
        u"aerospaceDark",
        u"twentyFirstDark",
        u"goldDark",
        u"emeraldDark",
        u"cobaltDark",
        u"crimsonDark",
        u"amethystDark",
        u"blueprintLight",
        u"goldLight",
    };
};

bool isLightPreset(AppThemePreset preset);
QString presetLabel(AppThemePreset preset);

// The swatch colours of a preset's tile in the theme picker.
QColor presetPreviewBackground(AppThemePreset preset);
QColor presetPreviewAccent(AppThemePreset preset);

} // namespace markora
