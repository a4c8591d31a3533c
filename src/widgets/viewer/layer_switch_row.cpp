/*
 * Paints one switch row of the layers panel: a hover or focus highlight, the icon, a word-wrapped
 * title and a pill-shaped switch whose knob sits at the right while on and at the left while off.
 * The only state is m_on, which changes solely through setOn. Clicks reach listeners through
 * QAbstractButton's clicked signal and leave m_on as it is.
 */
#include "widgets/viewer/layer_switch_row.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QPainter>

namespace markora {

namespace {

constexpr int kRowHeight = 42;
constexpr QSizeF kTrack(34, 18);

} // namespace

LayerSwitchRow::LayerSwitchRow(
    const QString &icon, const QString &title, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_title(title)
    , m_color(color)
{
    setToolTip(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LayerSwitchRow::setOn(bool on)
{
    // An unchanged state skips the repaint.
    if (m_on == on)
        return;
    m_on = on;
    update();
}

QSize LayerSwitchRow::sizeHint() const
{
    return {220, kRowHeight};
}

void LayerSwitchRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor grey = QColor::fromRgba(0xFF8A94A6);

    // The highlight shows on hover or on keyboard focus; WA_Hover makes the row repaint as the
    // mouse enters and leaves.
    if (underMouse() || hasFocus()) {
        QColor hover = theme.text;
        hover.setAlphaF(0.05f);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 8, 8);
    }

    const qreal iconSize = 18;
    MaterialIcon::paint(p, m_icon, QRectF(8, (height() - iconSize) / 2.0, iconSize, iconSize),
        m_on ? m_color : grey);

    // The track is right-aligned with an 8 px gap and centred vertically. At the 42 px row height
    // its top is (42 − 18) / 2 = 12.
    const QRectF track(width() - kTrack.width() - 8, (height() - kTrack.height()) / 2.0,
        kTrack.width(), kTrack.height());
    QColor text = theme.text;
    if (!m_on)
        text.setAlphaF(0.7f);
    p.setPen(text);
    p.setFont(AppFonts::inter(12.5, QFont::Medium));
    // The column is narrow: a long title takes a second line rather than losing its end.
    const QRectF textRect(8 + iconSize + 10, 0, track.left() - (8 + iconSize + 10) - 8, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_title);

    // The switch.
    QColor trackColor = m_on ? m_color : theme.border;
    if (m_on)
        trackColor.setAlphaF(0.55f);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2.0, track.height() / 2.0);
    // The knob is inset 2 px on every side, giving a 14 px knob in an 18 px track.
    const qreal knob = track.height() - 4;
    const QPointF knobCentre(
        m_on ? track.right() - 2 - knob / 2.0 : track.left() + 2 + knob / 2.0, track.center().y());
    p.setBrush(m_on ? QColor(Qt::white)
                    : (theme.isDark ? QColor::fromRgba(0xFFCBD5E1) : QColor(Qt::white)));
    // On a light theme the off knob gets a thin outline.
    if (!m_on && !theme.isDark)
        p.setPen(QPen(QColor::fromRgba(0xFFCBD5E1), 1.0));
    p.drawEllipse(knobCentre, knob / 2.0, knob / 2.0);
}

} // namespace markora
