/*
 * Shows a notification card over a dimmed backdrop that covers its whole parent widget. The
 * constructor sizes the panel to the parent, follows the parent's resizes through an event filter,
 * fills the card with rebuild and animates m_progress from 0 to 1. layoutCard and paintEvent both
 * read m_progress, so the card slides down while the backdrop darkens. setContent swaps the
 * content and rebuilds the card in place. An outside click, Escape, the close button, Update Now
 * or Check for updates runs the reverse animation once, then the panel emits closed and deletes
 * itself.
 */
#include "widgets/projects/notifications_panel.h"

#include "common/app_info.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"
#include "widgets/title_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace markora {

namespace {

constexpr int kMaxWidth = 460;

// Word-wrapped label with a transparent background so the tinted section fill shows through.
QLabel *label(const QString &text, qreal size, QFont::Weight weight, const QColor &color)
{
    auto *l = new QLabel(text);
    l->setFont(AppFonts::inter(size, weight));
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color)));
    l->setWordWrap(true);
    return l;
}

// Pill-shaped label: text and border use the colour, the fill is the same colour at 18% opacity.
QLabel *badge(const QString &text, const QColor &color)
{
    auto *l = new QLabel(text);
    l->setFont(AppFonts::inter(9.5, QFont::Bold));
    QColor fill = color;
    fill.setAlphaF(0.18f);
    l->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1;"
                                    "border-radius: 8px; padding: 1px 7px;")
                         .arg(cssColor(color), cssColor(fill)));
    return l;
}

// Tinted rounded frame, 8% fill on dark themes and 6% on light ones. The id selector limits the
// rule to this frame: QLabel derives from QFrame, so a bare QFrame selector would also border
// every label inside.
QFrame *section(const QColor &accent)
{
    auto *frame = new QFrame;
    const AppTheme &theme = ActiveTheme::instance().theme();
    QColor fill = accent;
    fill.setAlphaF(theme.isDark ? 0.08f : 0.06f);
    QColor edge = accent;
    edge.setAlphaF(0.35f);
    frame->setStyleSheet(QStringLiteral("QFrame#section { background: %1; border: 1px solid %2;"
                                        "border-radius: 10px; }")
                             .arg(cssColor(fill), cssColor(edge)));
    frame->setObjectName(QStringLiteral("section"));
    return frame;
}

} // namespace

NotificationsPanel::NotificationsPanel(const NotificationsContent &content, QWidget *overlay)
    : QWidget(overlay)
    , m_content(content)
{
    setObjectName(QStringLiteral("notificationsPanel"));
    // Covering the whole overlay lets the panel paint the backdrop and catch clicks outside the
    // card; the event filter keeps it the overlay's size.
    setGeometry(overlay->rect());
    overlay->installEventFilter(this);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("notificationsCard"));
    // Without this attribute a plain QWidget ignores the stylesheet background and border set in
    // rebuild.
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(18, 14, 18, 16);
    m_cardLayout->setSpacing(12);
    // m_progress is still 0 here, so the layoutCard call at the end of rebuild places the card
    // slightly above its resting position, ready to slide down.
    rebuild();

    auto *in = new QVariantAnimation(this);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    in->setDuration(260);
    in->setEasingCurve(QEasingCurve::OutCubic);
    connect(in, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        layoutCard();
        update();
    });
    // Raised above the overlay's other children and focused so Escape reaches keyPressEvent.
    raise();
    show();
    in->start();
    setFocus();
}

void NotificationsPanel::setContent(const NotificationsContent &content)
{
    m_content = content;
    rebuild();
}

void NotificationsPanel::rebuild()
{
    // Empties the card. Widgets go through deleteLater, so a button whose click leads to
    // setContent is not destroyed while its clicked signal is still being delivered.
    while (QLayoutItem *item = m_cardLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        if (QLayout *l = item->layout())
            delete l;
        delete item;
    }
    const AppTheme &theme = ActiveTheme::instance().theme();
    const QColor cyan = QColor::fromRgba(0xFF00D4FF);
    const QColor green = QColor::fromRgba(0xFF10B981);
    QColor muted = theme.text;
    muted.setAlphaF(0.65f);
    // Reapplied on every rebuild, so the card takes the theme active at that moment.
    m_card->setStyleSheet(
        QStringLiteral("QWidget#notificationsCard { background: %1; border: 1px solid %2;"
                       "border-radius: 14px; }")
            .arg(cssColor(theme.surface), cssColor(theme.border)));

    // Header.
    auto *header = new QWidget;
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto *bell = new QLabel;
    bell->setPixmap(MaterialIcon::pixmap(
        QStringLiteral("notifications"), 22, theme.primary, devicePixelRatioF()));
    headerRow->addWidget(bell);
    headerRow->addWidget(label(QStringLiteral("Notifications"), 16, QFont::Bold, theme.text));
    // The NEW badge and the Mark read button appear only while hasUnread is set; the button only
    // emits markReadRequested, and the badge goes away only through a later setContent.
    if (m_content.hasUnread) {
        auto *isNew = badge(QStringLiteral("NEW"), cyan);
        isNew->setObjectName(QStringLiteral("newBadge"));
        headerRow->addWidget(isNew);
    }
    headerRow->addStretch(1);
    if (m_content.hasUnread) {
        auto *markRead = new QPushButton(QStringLiteral("Mark read"));
        markRead->setObjectName(QStringLiteral("markReadButton"));
        markRead->setProperty("flat", true);
        connect(markRead, &QPushButton::clicked, this, &NotificationsPanel::markReadRequested);
        headerRow->addWidget(markRead);
    }
    auto *closeButton = new IconButton(QStringLiteral("close"), QStringLiteral("Close"));
    closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(closeButton, &QToolButton::clicked, this, &NotificationsPanel::close);
    headerRow->addWidget(closeButton);
    m_cardLayout->addWidget(header);

    if (m_content.update) {
        auto *card = section(cyan);
        card->setObjectName(QStringLiteral("section"));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        auto *titleRow = new QHBoxLayout;
        titleRow->addWidget(label(
            QStringLiteral("Markora v") + m_content.update->version, 14, QFont::Bold, theme.text));
        titleRow->addStretch(1);
        // SEEN in the muted colour once the update has been read, UPDATE READY otherwise.
        titleRow->addWidget(m_content.updateRead ? badge(QStringLiteral("SEEN"), muted)
                                                 : badge(QStringLiteral("UPDATE READY"), cyan));
        column->addLayout(titleRow);
        column->addWidget(label(
            QStringLiteral("A new version is available for download."), 12, QFont::Normal, muted));
        // Empty or whitespace-only release notes fall back to a fixed text.
        const QString notes = m_content.update->releaseNotes.trimmed().isEmpty()
            ? QStringLiteral("Performance optimizations and engineering dimension upgrades.")
            : m_content.update->releaseNotes;
        column->addWidget(label(notes, 12, QFont::Normal, theme.text));
        auto *updateNow = new QPushButton(QStringLiteral("Update Now"));
        updateNow->setObjectName(QStringLiteral("updateNowButton"));
        // Emits before close, which only starts the fade-out, so listeners get the request while
        // the panel is still alive.
        connect(updateNow, &QPushButton::clicked, this, [this] {
            Q_EMIT updateNowRequested();
            close();
        });
        column->addWidget(updateNow, 0, Qt::AlignLeft);
        m_cardLayout->addWidget(card);
    }
    if (m_content.announcement) {
        auto *card = section(QColor::fromRgba(0xFFF59E0B));
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        auto *titleRow = new QHBoxLayout;
        auto *icon = new QLabel;
        icon->setPixmap(MaterialIcon::pixmap(
            QStringLiteral("campaign"), 18, QColor::fromRgba(0xFFF59E0B), devicePixelRatioF()));
        titleRow->addWidget(icon);
        titleRow->addWidget(
            label(QStringLiteral("System Announcement"), 14, QFont::Bold, theme.text), 1);
        column->addLayout(titleRow);
        auto *text = label(*m_content.announcement, 12, QFont::Normal, theme.text);
        text->setObjectName(QStringLiteral("announcementText"));
        column->addWidget(text);
        m_cardLayout->addWidget(card);
    }
    // With neither an update nor an announcement, a single all-clear section takes their place, so
    // the card never holds just a header and footer.
    if (!m_content.update && !m_content.announcement) {
        auto *card = section(green);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(14, 16, 14, 16);
        column->setSpacing(4);
        auto *icon = new QLabel;
        icon->setPixmap(
            MaterialIcon::pixmap(QStringLiteral("check_circle"), 30, green, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        auto *title = label(QStringLiteral("All systems up to date"), 14, QFont::Bold, theme.text);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *line = label(
            QStringLiteral("Markora ") + appVersionLabel() + QStringLiteral(" • Latest release"),
            12, QFont::Normal, muted);
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        m_cardLayout->addWidget(card);
    }

    auto *footer = new QHBoxLayout;
    footer->addWidget(
        label(QStringLiteral("Current: ") + appVersionLabel(), 11.5, QFont::Medium, muted));
    footer->addStretch(1);
    auto *check = new QPushButton(QStringLiteral("Check for updates"));
    check->setObjectName(QStringLiteral("checkForUpdatesLink"));
    check->setProperty("flat", true);
    check->setCursor(Qt::PointingHandCursor);
    connect(check, &QPushButton::clicked, this, [this] {
        Q_EMIT checkForUpdatesRequested();
        close();
    });
    footer->addWidget(check);
    m_cardLayout->addLayout(footer);
    // adjustSize runs first so layoutCard reads the height of the new contents.
    m_card->adjustSize();
    layoutCard();
}

void NotificationsPanel::layoutCard()
{
    // The card is at most 460 wide and otherwise keeps 16 px on each side. In a 400 px panel it is
    // 368 wide at x = 16; in a wide panel it sits 16 px in from the right edge.
    const int w = qMin(kMaxWidth, width() - 32);
    m_card->setFixedWidth(w);
    m_card->adjustSize();
    const int h = m_card->sizeHint().height();
    const int restY = 64;
    // Slides by 5% of the card's height: a 300 px card is at y = 64 − 15 = 49 when m_progress is 0
    // and rests at 64 when it is 1.
    const int y = restY - qRound((1.0 - m_progress) * 0.05 * h);
    m_card->move(width() - w - 16, y);
}

void NotificationsPanel::close()
{
    // Repeated calls, such as a second Escape or a click during the fade, start only one fade-out.
    if (m_closing)
        return;
    m_closing = true;
    auto *out = new QVariantAnimation(this);
    // Starts from the current progress, so closing while the panel is still opening reverses from
    // where it is rather than jumping.
    out->setStartValue(m_progress);
    out->setEndValue(0.0);
    out->setDuration(180);
    connect(out, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        layoutCard();
        update();
    });
    // After closed is emitted the panel hides and is deleted from the event loop; holders of a
    // pointer to it should drop it on closed.
    connect(out, &QVariantAnimation::finished, this, [this] {
        Q_EMIT closed();
        hide();
        deleteLater();
    });
    out->start();
}

void NotificationsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Backdrop alpha follows progress, reaching about 89 of 255 when fully shown.
    p.fillRect(rect(), QColor(0, 0, 0, qRound(0.35 * 255 * m_progress)));
}

void NotificationsPanel::mousePressEvent(QMouseEvent *event)
{
    // Presses on the card's own empty area are not taken by the card and also arrive here, so the
    // geometry test keeps them from closing the panel. The card is a direct child, so its geometry
    // is already in panel coordinates.
    if (!m_card->geometry().contains(event->position().toPoint()))
        close();
}

void NotificationsPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void NotificationsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCard();
}

bool NotificationsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Matches the overlay's new size; the event is passed on, not consumed.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace markora
