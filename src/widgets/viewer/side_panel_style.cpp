/*
 * Supplies the shared pieces of the side panels: a theme-derived style sheet whose rules are
 * chosen by dynamic properties, a scrolling column to hold controls, a factory for small panel
 * buttons, and the current-mark switch for those buttons. Buttons made by button() carry the
 * panelButton and current properties that the sheet's selectors match. setCurrent repolishes a
 * button so the sheet is applied to it again.
 */
#include "widgets/viewer/side_panel_style.h"

#include "theme/app_theme.h"
#include "widgets/app_fonts.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace markora {

QString SidePanelStyle::styleSheet(const AppTheme &theme)
{
    QColor fill = theme.text;
    // Tints of the text colour are slightly stronger on dark themes.
    fill.setAlphaF(theme.isDark ? 0.05f : 0.035f);
    QColor hover = theme.text;
    hover.setAlphaF(theme.isDark ? 0.10f : 0.07f);
    QColor accentFill = QColor::fromRgba(accent);
    accentFill.setAlphaF(theme.isDark ? 0.22f : 0.12f);
    const QColor accentText
        = theme.isDark ? QColor::fromRgba(0xFF7DD3FC) : QColor::fromRgba(accent);
    QColor muted = theme.text;
    muted.setAlphaF(0.6f);
    QColor groove = theme.text;
    groove.setAlphaF(theme.isDark ? 0.16f : 0.12f);
    // Placeholders are reused: %2 colours both button text and value labels, and %7, the accent,
    // draws the current border, the filled part of the groove and the handle's ring. The handle's
    // -6px margin centres a 16px handle on the 4px groove: (16 - 4) / 2 = 6.
    return QStringLiteral(
        "QPushButton[panelButton=\"true\"] { background: %1; color: %2; border: 1px solid %3;"
        " border-radius: 7px; padding: 5px 3px; min-height: 16px; }"
        "QPushButton[panelButton=\"true\"]:hover { background: %4; }"
        "QPushButton[panelButton=\"true\"][current=\"true\"] { background: %5; color: %6;"
        " border: 1.5px solid %7; }"
        "QLabel[panelCaption=\"true\"] { color: %8; }"
        "QLabel[panelValue=\"true\"] { color: %2; }"
        "QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %9; }"
        "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %7; }"
        "QSlider::handle:horizontal { width: 16px; height: 16px; margin: -6px 0;"
        " border-radius: 8px; background: white; border: 2px solid %7; }")
        .arg(cssColor(fill), cssColor(theme.text), cssColor(theme.border), cssColor(hover),
            cssColor(accentFill), cssColor(accentText), cssColor(QColor::fromRgba(accent)),
            cssColor(muted), cssColor(groove));
}

QWidget *SidePanelStyle::scrollingColumn(QWidget *panel)
{
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, so with the horizontal bar off the column never
    // scrolls sideways.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    // With neither the viewport nor the content filling its background, the panel behind shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    // Callers cast this layout back to QVBoxLayout, so it must stay one.
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(4);
    scroll->setWidget(content);
    // setWidget turns the background filling on.
    content->setAutoFillBackground(false);
    return content;
}

QPushButton *SidePanelStyle::button(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setProperty("panelButton", true);
    // current starts false, so the selector has a value to match and isCurrent reads false.
    button->setProperty("current", false);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppFonts::inter(11.5, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rows of these share the panel's width, also at its narrowest.
    button->setMinimumWidth(1);
    return button;
}

void SidePanelStyle::setCurrent(QPushButton *button, bool current)
{
    // Nothing is repolished when the mark is already right.
    if (isCurrent(button) == current)
        return;
    button->setProperty("current", current);
    // Property selectors are matched when the style is applied.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

bool SidePanelStyle::isCurrent(const QPushButton *button)
{
    // A button without the property reads as not current.
    return button->property("current").toBool();
}

} // namespace markora
