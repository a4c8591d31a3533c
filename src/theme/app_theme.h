#pragma once

#include "theme/app_theme_preset.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace markora {

// The complete look of one preset: the colour roles every screen reads, the widget palette
// and the application style sheet.
struct AppTheme
{
    AppThemePreset preset = AppThemePreset::aerospaceDark;
    bool isDark = true;

    QColor accent; // the scheme's secondary colour
    QColor background; // screen background
    QColor border; // dividers, card and outlined-button borders
    QColor container; // primary container
    QColor onPrimary; // text on primary-coloured buttons
    QColor text; // body text (on-surface)
    QColor button; // filled-button background
    QColor primary; // focused field border, tab indicator, selected tab label
    QColor surface; // cards and tooltips
    QColor error;
    QColor displayText; // large titles
    QColor titleBar; // title bar background
    QColor titleBarText;
    QColor inputFill;
    QColor inputBorder;
    QColor hintText;
    QColor outlinedButtonText;
    QColor unselectedTab;
    qreal cardBorderWidth = 1.2;
    int cardElevation = 0;

    static AppTheme buildTheme(AppThemePreset preset);

    QPalette palette() const;
    QString styleSheet() const;

    // The keyboard focus ring: the primary colour where it stands out from both the screen
    // background and the cards by at least 3:1, else the body text colour.
    QColor focusRing() const;
    // Black or white, whichever stands out more from the focus ring: drawn either side of a
    // ring on the drawing, where the ground under it is not the theme's.
    QColor focusRingHalo() const;
};

// WCAG contrast ratio of two opaque colours (1 … 21).
qreal contrastRatio(const QColor &a, const QColor &b);

// The typeface of every interface text.
inline QString interfaceFontFamily()
{
    return QStringLiteral("Inter");
}

// "#AARRGGBB" → "rgba(r, g, b, a)" for style sheets, which read #AARRGGBB differently.
QString cssColor(const QColor &color);

} // namespace markora
