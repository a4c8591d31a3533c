/*
 * Paints the title bars and their round icon buttons. IconButton draws everything itself: a hover
 * disc, a focus ring, the Material icon and an optional glowing dot. Its colour is an explicit
 * override, else the title bar text colour when its parent carries the onTitleBar property, else
 * the theme's text colour. TitleBar sets that property on itself and on each action it adds, lays
 * out back button, icon, title row and actions, and re-applies theme colours whenever ActiveTheme
 * changes.
 */
#include "widgets/title_bar.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRadialGradient>

namespace markora {

IconButton::IconButton(const QString &icon, const QString &tooltip, QWidget *parent)
    : QToolButton(parent)
    , m_icon(icon)
{
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    // Tab focus only: a mouse click does not focus the button, so the focus ring shows only for
    // keyboard navigation.
    setFocusPolicy(Qt::TabFocus);
}

// The constructor sets the first name; this keeps it in step with every later setToolTip.
bool IconButton::event(QEvent *event)
{
    // An icon-only button is known to assistive technology by its tooltip, also where the
    // tooltip follows the button's state ("Show Navigator Minimap" / "Hide …").
    if (event->type() == QEvent::ToolTipChange)
        setAccessibleName(toolTip());
    return QToolButton::event(event);
}

void IconButton::setIcon(const QString &icon)
{
    m_icon = icon;
    update();
}

void IconButton::setIconColor(const QColor &color)
{
    m_iconColor = color;
    update();
}

void IconButton::setDot(bool dot, const QColor &color)
{
    m_dot = dot;
    m_dotColor = color;
    update();
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    // An IconButton placed straight in the bar sees the bar's own property. One inside an action
    // widget sees the property addAction set on that widget.
    const QColor fg = m_iconColor.value_or(
        parentWidget() && parentWidget()->property("onTitleBar").toBool() ? theme.titleBarText
                                                                          : theme.text);
    // A faint disc in the icon colour, stronger while pressed (alpha 0.18) than on hover (0.10).
    if (underMouse() || isDown()) {
        QColor hover = fg;
        hover.setAlphaF(isDown() ? 0.18f : 0.10f);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    if (hasFocus()) {
        // The ring takes the icon's colour, which the presets keep readable on the bar.
        p.setPen(QPen(fg, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    QColor iconColor = fg;
    if (!isEnabled())
        iconColor.setAlphaF(0.38f);
    const qreal s = 22;
    // A 22 px icon centred in the button; at the 38 × 38 size hint it starts at (8, 8).
    MaterialIcon::paint(p, m_icon, QRectF((width() - s) / 2, (height() - s) / 2, s, s), iconColor);
    if (m_dot) {
        // The dot sits up and to the right of the icon: at 38 × 38 the centre (19, 19) becomes
        // (26, 11). A radius-7 glow fades from 60 % alpha to transparent under a solid core of
        // radius 3.5.
        const QPointF c(width() / 2.0 + 7, height() / 2.0 - 8);
        QRadialGradient glow(c, 7);
        QColor g = m_dotColor;
        g.setAlphaF(0.6f);
        glow.setColorAt(0, g);
        g.setAlphaF(0.0f);
        glow.setColorAt(1, g);
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 7, 7);
        p.setBrush(m_dotColor);
        p.drawEllipse(c, 3.5, 3.5);
    }
}

TitleBar::TitleBar(const QString &icon, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_iconName(icon)
{
    setObjectName(QStringLiteral("titleBar"));
    setProperty("onTitleBar", true);
    setFixedHeight(56);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);

    m_back = new IconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this);
    // Hidden until setBackVisible(true); its clicks are forwarded as backRequested.
    m_back->setVisible(false);
    connect(m_back, &QToolButton::clicked, this, &TitleBar::backRequested);
    row->addWidget(m_back);

    m_icon = new QLabel(this);
    row->addWidget(m_icon);
    m_titleRow = new QHBoxLayout;
    m_titleRow->setSpacing(10);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("titleText"));
    m_title->setFont(AppFonts::inter(16, QFont::DemiBold));
    m_titleRow->addWidget(m_title);
    row->addLayout(m_titleRow);
    // The stretch pushes the actions layout to the right edge.
    row->addStretch(1);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(2);
    row->addLayout(m_actions);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &TitleBar::applyTheme);
    applyTheme();
}

void TitleBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void TitleBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

void TitleBar::addAction(QWidget *action)
{
    // Lets IconButtons inside the action widget pick the title bar text colour.
    action->setProperty("onTitleBar", true);
    m_actions->addWidget(action);
}

void TitleBar::addTitleWidget(QWidget *widget)
{
    m_titleRow->addWidget(widget);
}

void TitleBar::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    // The accent is baked into the pixmap, so it has to be rebuilt on every theme change, at the
    // widget's device pixel ratio.
    m_icon->setPixmap(MaterialIcon::pixmap(m_iconName, 24, theme.accent, devicePixelRatioF()));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.titleBarText)));
    update();
}

void TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = ActiveTheme::instance().theme();
    p.fillRect(rect(), theme.titleBar);
    // The bottom 1 px line uses the border colour on dark themes; on light themes it is the bar
    // colour, so no line shows.
    p.fillRect(QRect(0, height() - 1, width(), 1), theme.isDark ? theme.border : theme.titleBar);
}

} // namespace markora
