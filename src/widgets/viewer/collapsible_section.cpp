/*
 * Builds a header row (icon, wrapping title, optional control slot, chevron) above a clip widget
 * that holds the body. A click on the header reaches eventFilter, which calls toggle and so
 * setOpen. setOpen slides the clip's maximum height with a QVariantAnimation; when the slide
 * finishes, a closed clip is hidden and an open one loses its height cap. applyTheme redraws the
 * icon, title colour and chevron; it runs on theme changes and on every open or close, since the
 * chevron follows m_open.
 */
#include "widgets/viewer/collapsible_section.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace markora {

CollapsibleSection::CollapsibleSection(const QString &icon, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_titleText(title)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setMinimumHeight(34);
    // Header clicks are caught through this filter rather than by a header subclass.
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(2, 0, 0, 0);
    row->setSpacing(7);
    m_iconLabel = new QLabel;
    row->addWidget(m_iconLabel);
    m_title = new QLabel(title.toUpper());
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    m_title->setFont(AppFonts::inter(10.5, QFont::Bold, 0.7));
    // In the narrowest panel a long title takes a second line rather than widening it.
    m_title->setWordWrap(true);
    row->addWidget(m_title, 1);
    m_controlSlot = new QWidget;
    auto *slot = new QHBoxLayout(m_controlSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    // Hidden until setHeaderControl adds something, so an empty slot adds no spacing to the row.
    m_controlSlot->setVisible(false);
    row->addWidget(m_controlSlot);
    m_chevron = new QLabel;
    m_chevron->setObjectName(QStringLiteral("sectionChevron"));
    m_chevron->setFixedSize(22, 22);
    m_chevron->setAlignment(Qt::AlignCenter);
    // The chevron is part of the header: a tap on it toggles as well.
    m_chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_chevron);
    column->addWidget(m_header);

    m_clip = new QWidget;
    m_clip->setObjectName(QStringLiteral("sectionBody"));
    auto *clipLayout = new QVBoxLayout(m_clip);
    clipLayout->setContentsMargins(0, 2, 0, 10);
    clipLayout->setSpacing(0);
    column->addWidget(m_clip);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(slideMs);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_clip->setMaximumHeight(value.toInt()); });
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_clip->setVisible(m_open);
        // Open, the body takes the height it needs, also when its content grows later.
        if (m_open)
            m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &CollapsibleSection::applyTheme);
    applyTheme();
}

void CollapsibleSection::setBody(QWidget *body)
{
    // Only one body at a time: a previous body is scheduled for deletion before the new one is
    // added.
    if (m_body)
        m_body->deleteLater();
    m_body = body;
    m_clip->layout()->addWidget(body);
}

void CollapsibleSection::setHeaderControl(QWidget *control)
{
    // Each call appends another control to the slot's row.
    m_controlSlot->layout()->addWidget(control);
    m_controlSlot->setVisible(true);
}

int CollapsibleSection::bodyHeight() const
{
    // The layout's size hint includes the clip's 2 and 10 px margins, so the slide ends exactly at
    // the open height.
    return m_clip->layout()->sizeHint().height();
}

void CollapsibleSection::setOpen(bool open, bool animated)
{
    // Repeating the current state does nothing and emits no signal.
    if (m_open == open)
        return;
    m_open = open;
    // Re-themed here so the chevron flips between expand_more and expand_less.
    applyTheme();
    // Stopping a running slide lets a reversed toggle continue from the height reached so far.
    m_slide->stop();
    // A hidden section has no height to slide from, so it jumps straight to the final state.
    if (!animated || !isVisible()) {
        m_clip->setMaximumHeight(open ? QWIDGETSIZE_MAX : 0);
        m_clip->setVisible(open);
    } else {
        // Closing halfway through opening, with the clip at 120 px, slides from 120 to 0; opening
        // from closed starts at 0.
        const int from = m_clip->isVisible() ? m_clip->height() : 0;
        m_clip->setMaximumHeight(from);
        m_clip->setVisible(true);
        m_slide->setStartValue(from);
        m_slide->setEndValue(open ? bodyHeight() : 0);
        m_slide->start();
    }
    Q_EMIT toggled(open);
}

bool CollapsibleSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The release counts only inside the header, so a press dragged off the header and
        // released there does not toggle.
        if (mouse->button() == Qt::LeftButton
            && m_header->rect().contains(mouse->position().toPoint())) {
            toggle();
            return true;
        }
    }
    if (watched == m_header && event->type() == QEvent::MouseButtonPress) {
        // Taken here, so the release comes back to the header.
        event->accept();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CollapsibleSection::applyTheme()
{
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor muted = theme.text;
    // Title and chevron use the theme text at 62 % opacity; the icon uses the primary colour.
    muted.setAlphaF(0.62f);
    // Pixmaps are rendered at the widget's device pixel ratio so icons stay sharp on high-density
    // screens.
    const qreal dpr = devicePixelRatioF();
    m_iconLabel->setPixmap(MaterialIcon::pixmap(m_icon, 15, theme.primary, dpr));
    m_title->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(cssColor(muted)));
    m_chevron->setPixmap(MaterialIcon::pixmap(
        m_open ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 18, muted, dpr));
}

} // namespace markora
