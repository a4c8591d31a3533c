/*
 * Holds the single application theme, starting from the aerospaceDark preset, and emits changed()
 * after every replacement.
 */
#include "theme/active_theme.h"

namespace markora {

ActiveTheme &ActiveTheme::instance()
{
    static ActiveTheme theme;
    return theme;
}

ActiveTheme::ActiveTheme()
    : m_theme(AppTheme::buildTheme(AppThemePreset::aerospaceDark))
{
}

void ActiveTheme::setTheme(const AppTheme &theme)
{
    m_theme = theme;
    Q_EMIT changed();
}

} // namespace markora
