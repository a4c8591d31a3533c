/*
 * Builds each preset's AppTheme from colour tables and derives from it the widget palette, the
 * style sheet and the focus-ring colours. buildTheme copies one table row into the preset's own
 * colour roles and fills the rest with rules shared by all light or all dark presets. palette()
 * and styleSheet() only read those roles, while focusRing() checks the primary colour with
 * contrastRatio before using it. styleSheet() fills %name% tokens in one template with text from
 * cssColor.
 */
#include "theme/app_theme.h"

#include <cmath>

namespace markora {

namespace {

// The colours a dark preset sets itself, in the order the kDarkRows initialisers list them;
// buildTheme derives every other role of a dark theme.
struct DarkRow
{
    AppThemePreset preset;
    QRgb accent, background, border, container, onPrimary, text, button, primary, surface;
};

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Rows are found by matching their preset, not by position, so their order here does not matter.
constexpr DarkRow kDarkRows[] = {
    {AppThemePreset::aerospaceDark, 0xFF00D4FF, 0xFF090D16, 0xFF263554, 0xFF1A2640, kWhite,
        0xFFF1F5F9, 0xFF0284C7, 0xFF38BDF8, 0xFF131D31},
    {AppThemePreset::twentyFirstDark, 0xFF5F8787, 0xFF121113, 0xFF2E2C33, 0xFF222125, 0xFF121113,
        0xFFE4E4E7, 0xFFE78A53, 0xFFFBCB97, 0xFF1A191C},
    {AppThemePreset::goldDark, 0xFFFFE066, 0xFF100E0A, 0xFF3D3422, 0xFF241F16, kBlack, 0xFFFDF7E7,
        0xFFD4AF37, 0xFFFFD700, 0xFF1B1711},
    {AppThemePreset::emeraldDark, 0xFF34D399, 0xFF061412, 0xFF1B453E, 0xFF122E2A, kBlack,
        0xFFECFDF5, 0xFF059669, 0xFF10B981, 0xFF0C221F},
    {AppThemePreset::cobaltDark, 0xFF38BDF8, 0xFF080D1A, 0xFF20345E, 0xFF152240, kWhite, 0xFFEFF6FF,
        0xFF2563EB, 0xFF60A5FA, 0xFF0F182E},
    {AppThemePreset::crimsonDark, 0xFFFDA4AF, 0xFF140A0E, 0xFF45202E, 0xFF2B161F, kWhite,
        0xFFFFF1F2, 0xFFE11D48, 0xFFFB7185, 0xFF201017},
    {AppThemePreset::amethystDark, 0xFFE879F9, 0xFF0E0A18, 0xFF37295E, 0xFF221A3B, kWhite,
        0xFFFAF5FF, 0xFF9333EA, 0xFFC084FC, 0xFF171128},
};

// A light preset sets only these five colours; buildTheme gives all light themes the same
// remaining roles.
struct LightRow
{
    AppThemePreset preset;
    QRgb accent, background, border, text, primary;
};

constexpr LightRow kLightRows[] = {
    {AppThemePreset::blueprintLight, 0xFF00D4FF, 0xFFF8FAFC, 0xFFE2E8F0, 0xFF0F172A, 0xFF0284C7},
    {AppThemePreset::goldLight, 0xFFF59E0B, 0xFFFDFBF7, 0xFFEFE4D0, 0xFF1C1917, 0xFFB45309},
};

QColor c(QRgb rgba)
{
    return QColor::fromRgba(rgba);
}

} // namespace

// Each channel is linearised (values up to 0.04045 divided by 12.92, larger ones raised to 2.4)
// and weighted into a luminance; adding 0.05 to both keeps the ratio finite. Black against white
// gives (1 + 0.05) / (0 + 0.05) = 21, a colour against itself gives 1.
qreal contrastRatio(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto channel
            = [](qreal v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF())
            + 0.0722 * channel(c.blueF());
    };
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // The larger luminance always goes on top, so the argument order does not change the result.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor AppTheme::focusRing() const
{
    const QColor ring = primary.toRgb();
    // All three grounds must pass: the style sheet draws the ring around buttons on the background
    // and on cards, and around input fields filled with inputFill; failing any one falls back to
    // the body text colour.
    if (contrastRatio(ring, background) >= 3 && contrastRatio(ring, surface) >= 3
        && contrastRatio(ring, inputFill) >= 3)
        return ring;
    return text;
}

QColor AppTheme::focusRingHalo() const
{
    const QColor ring = focusRing();
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // On a tie black is chosen.
    return contrastRatio(ring, black) >= contrastRatio(ring, white) ? black : white;
}

QString cssColor(const QColor &color)
{
    // The alpha is written as the 0–255 integer QColor::alpha gives, not as a fraction.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

AppTheme AppTheme::buildTheme(AppThemePreset preset)
{
    AppTheme t;
    t.preset = preset;
    t.error = c(0xFFEF4444);

    // Light presets return from inside this branch; the dark rules below never apply to them.
    if (isLightPreset(preset)) {
        for (const auto &row : kLightRows) {
            if (row.preset != preset)
                continue;
            t.isDark = false;
            t.accent = c(row.accent);
            t.background = c(row.background);
            t.border = c(row.border);
            t.text = c(row.text);
            t.primary = c(row.primary);
        }
        // Every light theme has white cards, containers and input fields, and its filled buttons
        // take the preset's primary colour.
        t.surface = t.container = t.inputFill = c(kWhite);
        t.onPrimary = c(kWhite);
        t.button = t.primary;
        t.displayText = t.text;
        // The title bar stays dark on light themes too, which is why its text is white.
        t.titleBar = c(0xFF0F172A);
        t.titleBarText = c(kWhite);
        t.inputBorder = t.border;
        t.hintText = c(0xFF94A3B8);
        t.outlinedButtonText = t.primary;
        t.unselectedTab = c(0xFF64748B);
        // Light cards get a thinner border and an elevation of 1; dark cards below get a 1.2
        // border and none.
        t.cardBorderWidth = 1.0;
        t.cardElevation = 1;
        return t;
    }

    for (const auto &row : kDarkRows) {
        if (row.preset != preset)
            continue;
        t.accent = c(row.accent);
        t.background = c(row.background);
        t.border = c(row.border);
        t.container = c(row.container);
        t.onPrimary = c(row.onPrimary);
        t.text = c(row.text);
        t.button = c(row.button);
        t.primary = c(row.primary);
        t.surface = c(row.surface);
    }
    // Set after the loop, so it holds for every preset reaching this point, even one with no row.
    t.isDark = true;
    t.displayText = c(kWhite);
    // Dark themes draw the title bar and input fields in the screen background, so a field stands
    // apart only by inputBorder.
    t.titleBar = t.background;
    t.titleBarText = c(kWhite);
    t.inputFill = t.background;
    t.inputBorder = t.border;
    t.hintText = QColor(Qt::gray);
    t.outlinedButtonText = c(0xFF94A3B8);
    t.unselectedTab = c(0xFF94A3B8);
    t.cardBorderWidth = 1.2;
    t.cardElevation = 0;
    return t;
}

QPalette AppTheme::palette() const
{
    QPalette p;
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, inputFill);
    p.setColor(QPalette::AlternateBase, surface);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, hintText);
    // Buttons take surface in the palette; filled buttons get the button colour only through the
    // style sheet.
    p.setColor(QPalette::Button, surface);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, displayText);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::ToolTipBase, surface);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, primary);
    p.setColor(QPalette::Mid, border);
    // darker(130) divides the border's brightness by 1.3 and lighter(120) multiplies the surface's
    // by 1.2.
    p.setColor(QPalette::Dark, border.darker(130));
    p.setColor(QPalette::Light, surface.lighter(120));
    // Disabled text in the three text roles is the body text colour at 38% opacity; the other
    // disabled roles keep the palette's own.
    QColor disabled = text;
    disabled.setAlphaF(0.38f);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    return p;
}

QString AppTheme::styleSheet() const
{
    // Font sizes are written as "font-size: Npx", the form AppFonts::scaledStyleSheet multiplies;
    // a %token% not listed in roles below would stay in the sheet as written.
    const QString tpl = QStringLiteral(R"css(
* { font-family: "Inter"; }
QWidget { color: %text%; }
QToolTip { background: %surface%; color: %text%; border: 1px solid %border%; border-radius: 6px;
           padding: 4px 8px; font-size: 11px; }
QPushButton { background: %button%; color: %onPrimary%; border: none; border-radius: 8px;
              padding: 8px 16px; font-size: 13px; font-weight: 600; }
QPushButton:hover { background: %buttonHover%; }
QPushButton:disabled { background: %border%; color: %hint%; }
QPushButton:focus { border: 2px solid %focusRing%; padding: 6px 14px; }
QPushButton[outlined="true"] { background: transparent; color: %outlined%;
              border: 1px solid %border%; }
QPushButton[outlined="true"]:hover { background: %hoverFill%; }
QPushButton[outlined="true"]:focus { border: 2px solid %focusRing%; padding: 7px 15px; }
QPushButton[flat="true"] { background: transparent; color: %primary%; border: none; }
QPushButton[flat="true"]:focus { border: 2px solid %focusRing%; padding: 6px 14px; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QComboBox, QDateEdit {
    background: %inputFill%; color: %text%; border: 1px solid %inputBorder%; border-radius: 8px;
    padding: 6px 10px; font-size: 13px; selection-background-color: %primary%;
    selection-color: %onPrimary%; }
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QComboBox:focus, QDateEdit:focus { border: 1.5px solid %focusRing%; }
QFrame[card="true"] { background: %surface%; border: %cardBorder%px solid %border%;
                      border-radius: 10px; }
QFrame[divider="true"] { background: %border%; max-height: 1px; min-height: 1px; border: none; }
QTabBar::tab { background: transparent; color: %unselectedTab%; padding: 8px 14px;
               border-bottom: 2px solid transparent; font-weight: 600; }
QTabBar::tab:selected { color: %primary%; border-bottom: 2px solid %primary%; }
QMenu { background: %surface%; color: %text%; border: 1px solid %border%; border-radius: 8px;
        padding: 4px; }
QMenu::item { padding: 6px 18px; border-radius: 6px; }
QMenu::item:selected { background: %hoverFill%; }
QMenu::separator { height: 1px; background: %border%; margin: 4px 6px; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }
QScrollBar::handle:vertical { background: %border%; border-radius: 4px; min-height: 24px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }
QScrollBar::handle:horizontal { background: %border%; border-radius: 4px; min-width: 24px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QDialog { background: %surface%; }
)css");
    // The hover fill for outlined buttons and menu items is the primary colour at 10% opacity.
    QColor hover = primary;
    hover.setAlphaF(0.10f);
    QString s = tpl;
    // buttonHover brightens a dark theme's button by 15% and darkens a light one's by 10%, so
    // hovering moves away from the screen background either way.
    const std::pair<QString, QString> roles[] = {
        {QStringLiteral("%text%"), cssColor(text)},
        {QStringLiteral("%surface%"), cssColor(surface)},
        {QStringLiteral("%border%"), cssColor(border)},
        {QStringLiteral("%button%"), cssColor(button)},
        {QStringLiteral("%buttonHover%"),
            cssColor(isDark ? button.lighter(115) : button.darker(110))},
        {QStringLiteral("%onPrimary%"), cssColor(onPrimary)},
        {QStringLiteral("%hint%"), cssColor(hintText)},
        {QStringLiteral("%outlined%"), cssColor(outlinedButtonText)},
        {QStringLiteral("%hoverFill%"), cssColor(hover)},
        {QStringLiteral("%primary%"), cssColor(primary)},
        {QStringLiteral("%focusRing%"), cssColor(focusRing())},
        {QStringLiteral("%inputFill%"), cssColor(inputFill)},
        {QStringLiteral("%inputBorder%"), cssColor(inputBorder)},
        {QStringLiteral("%cardBorder%"), QString::number(cardBorderWidth)},
        {QStringLiteral("%unselectedTab%"), cssColor(unselectedTab)},
    };
    // replace changes every occurrence of a token; no value contains a percent sign, so a
    // replacement can never form another token and the order of roles does not matter.
    for (const auto &[key, value] : roles)
        s.replace(key, value);
    return s;
}

} // namespace markora
