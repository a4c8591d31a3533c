/*
 * Provides the status filter row above the project list. FilterChip is a pill button painted by
 * hand, with an optional icon, a label and a count badge. StatusFilterBar puts an "All" chip and
 * one chip per ProjectStatus, in enumValues order, into a horizontally scrolling row. A click goes
 * through choose(), which updates the chips through setFilter and emits filterChanged; setFilter
 * on its own only updates the chips. Counts arrive through setCounts, and chip() and setFilter
 * find a status's chip by its integer value. That only matches when enumValues lists the statuses
 * in value order starting from zero.
 */
#include "widgets/projects/status_filter_bar.h"

#include "models/project_status_style.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

namespace markora {

namespace {
// Shared by each chip's fixed height and the bar's fixed height.
constexpr int kChipHeight = 34;
}

FilterChip::FilterChip(
    const QString &icon, const QString &label, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_label(label)
    , m_color(color)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setFixedHeight(kChipHeight);
}

// The badge's width depends on how many digits the count has, so the size hint changes and the
// layout must be told. setActive changes only colours and repaints.
void FilterChip::setCount(int count)
{
    m_count = count;
    updateGeometry();
    update();
}

void FilterChip::setActive(bool active)
{
    m_active = active;
    update();
}

// Mirrors paintEvent's layout: the frame and left inset, a 22 px icon slot when there is an icon,
// the label, an 8 px gap, the badge and a right margin. With no icon, a 20 px label and a
// one-digit count narrower than 8 px, the badge is 20 and the width is 14+20+8+20+10 = 72.
QSize FilterChip::sizeHint() const
{
    const QFontMetricsF label(AppFonts::inter(12.5, QFont::DemiBold));
    const QFontMetricsF badge(AppFonts::inter(10.5, QFont::Bold));
    const qreal w = 14 + (m_icon.isEmpty() ? 0 : 22) + label.horizontalAdvance(m_label) + 8
        + qMax<qreal>(20, badge.horizontalAdvance(QString::number(m_count)) + 12) + 10;
    return {qCeil(w), kChipHeight};
}

void FilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = ActiveTheme::instance().theme();
    // The 1 px inset keeps the 1.5 px active outline inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = m_color;
    fill.setAlphaF(0.18f);
    QColor faint = theme.text;
    faint.setAlphaF(0.14f);
    // An active chip is outlined in its colour over an 18% tint. An inactive chip gets a faint
    // outline, a faint fill on hover and otherwise the surface colour at alpha 200.
    if (m_active) {
        p.setPen(QPen(m_color, 1.5));
        p.setBrush(fill);
    } else {
        p.setPen(QPen(faint, 1));
        p.setBrush(underMouse()
                ? faint
                : QColor(theme.surface.red(), theme.surface.green(), theme.surface.blue(), 200));
    }
    // A radius of half the height gives fully rounded ends.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    qreal x = r.left() + 12;
    const QColor fg = m_active ? m_color : theme.text;
    if (!m_icon.isEmpty()) {
        MaterialIcon::paint(p, m_icon, QRectF(x, r.center().y() - 8, 16, 16),
            m_active ? m_color : m_color.lighter(110));
        x += 22;
    }
    const QFont labelFont = AppFonts::inter(12.5, QFont::DemiBold);
    p.setFont(labelFont);
    p.setPen(fg);
    const qreal labelWidth = QFontMetricsF(labelFont).horizontalAdvance(m_label);
    // The label rect is 2 px wider than the measured advance, so rounding cannot clip the last
    // glyph.
    p.drawText(
        QRectF(x, r.top(), labelWidth + 2, r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
    x += labelWidth + 8;

    const QFont badgeFont = AppFonts::inter(10.5, QFont::Bold);
    const QString count = QString::number(m_count);
    // The badge is at least 20 wide, so single digits sit in a round-ended 20×18 disc.
    const qreal badgeWidth
        = qMax<qreal>(20, QFontMetricsF(badgeFont).horizontalAdvance(count) + 12);
    const QRectF badge(x, r.center().y() - 9, badgeWidth, 18);
    QColor badgeFill = m_color;
    badgeFill.setAlphaF(m_active ? 0.35f : 0.16f);
    p.setPen(Qt::NoPen);
    p.setBrush(badgeFill);
    p.drawRoundedRect(badge, 9, 9);
    // In an active chip the badge text is white on dark themes and a darker shade of the chip
    // colour on light ones. Inactive chips reuse the label colour.
    p.setPen(m_active ? (theme.isDark ? QColor(Qt::white) : m_color.darker(140)) : fg);
    p.setFont(badgeFont);
    p.drawText(badge, Qt::AlignCenter, count);
}

StatusFilterBar::StatusFilterBar(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("statusFilterBar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(kChipHeight + 14);
    // Both the scroll area and its content widget are made transparent, so the row shows whatever
    // lies behind the bar.
    setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    // An empty icon name makes sizeHint and paintEvent skip the 22 px icon slot.
    m_all = new FilterChip({}, QStringLiteral("All"), QColor::fromRgba(0xFF00BCD4));
    m_all->setObjectName(QStringLiteral("chip_all"));
    connect(m_all, &QAbstractButton::clicked, this, [this] { choose(std::nullopt); });
    row->addWidget(m_all);
    for (const ProjectStatus status : enumValues<ProjectStatus>()) {
        const ProjectStatusStyle style = ProjectStatusStyle::of(status);
        auto *chip = new FilterChip(style.icon, style.label, style.color);
        chip->setObjectName(QStringLiteral("chip_") + enumName(status));
        connect(chip, &QAbstractButton::clicked, this, [this, status] {
            // Tapping the active chip again returns to all statuses.
            choose(m_filter == status ? std::nullopt : std::optional(status));
        });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    // The trailing stretch keeps the chips packed to the left when the bar is wider than they
    // need.
    row->addStretch(1);
    setWidget(content);
    // Starts with "All" active, without emitting filterChanged.
    setFilter(std::nullopt);
    // Chips read the theme each time they paint, so a repaint is enough to follow a theme change.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        m_all->update();
        for (FilterChip *chip : std::as_const(m_chips))
            chip->update();
    });
}

FilterChip *StatusFilterBar::chip(ProjectStatus status) const
{
    return m_chips.at(int(status));
}

// Only as many status chips as both lists cover are updated. Extra perStatus values are ignored,
// and chips beyond a short list keep their old counts.
void StatusFilterBar::setCounts(int all, const QList<int> &perStatus)
{
    m_all->setCount(all);
    for (int i = 0; i < m_chips.size() && i < perStatus.size(); ++i)
        m_chips.at(i)->setCount(perStatus.at(i));
}

// No signal is emitted here, so an owner can sync the bar to its own filter without a feedback
// loop.
void StatusFilterBar::setFilter(std::optional<ProjectStatus> filter)
{
    m_filter = filter;
    m_all->setActive(!filter);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips.at(i)->setActive(filter && int(*filter) == i);
}

// Emits even when nothing changed; clicking "All" while it is already active emits nullopt again.
void StatusFilterBar::choose(std::optional<ProjectStatus> status)
{
    setFilter(status);
    Q_EMIT filterChanged(status);
}

} // namespace markora
