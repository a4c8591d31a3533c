/*
 * Shows a full-window screen that blocks the app until it is updated: an icon, a title, two chips
 * comparing the installed and the minimum supported version, a notice with the server's message,
 * and two buttons. The store button opens the store page through the current environment. The
 * in-app button opens one AppUpdateDialog, which is kept in a QPointer and reused while it stays
 * open. Escape and Back are swallowed, and applyTheme restyles every part on construction and
 * again on each theme change.
 */
#include "screens/force_update_screen.h"

#include "common/app_info.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

const QColor kStoreBlue = QColor::fromRgba(0xFF0078D4);
const QColor kCritical = QColor::fromRgba(0xFFF59E0B);

// Takes the colour by value, so the caller's colour keeps its own alpha. The alpha runs from 0 to
// 1; withAlpha(kCritical, 0.45) keeps the same RGB at 45% opacity.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The object name is how applyTheme's style sheets and tests tell the two chips apart. The fixed
// 30 px height with the 14 px radius set in applyTheme gives nearly round ends.
QLabel *makeChip(const QString &name, const QString &text)
{
    auto *chip = new QLabel(text);
    chip->setObjectName(name);
    chip->setFont(AppFonts::inter(13, QFont::DemiBold));
    chip->setAlignment(Qt::AlignCenter);
    chip->setFixedHeight(30);
    return chip;
}

} // namespace

// The environment starts as the system one; setEnvironment can swap it before either button is
// used.
ForceUpdateScreen::ForceUpdateScreen(AppContext context, VersionCheckResult result, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_result(std::move(result))
    , m_environment(AppUpdateDialog::Environment::system())
{
    setObjectName(u"forceUpdateScreen"_s);
    setFocusPolicy(Qt::StrongFocus);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 32, 32, 32);
    // The stretches above here and below the column (added at the end) centre the column
    // vertically.
    outer->addStretch(1);

    auto *column = new QWidget;
    column->setObjectName(u"forceUpdateColumn"_s);
    // The 580 px cap keeps the wrapped notice readable on wide windows; the side stretches take
    // the rest.
    column->setMaximumWidth(580);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_icon = new QLabel;
    m_icon->setObjectName(u"updateIcon"_s);
    // 96 px square with the 48 px border radius from applyTheme draws a circle.
    m_icon->setFixedSize(96, 96);
    m_icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(22);

    m_title = new QLabel(u"Critical Update Required"_s);
    m_title->setObjectName(u"title"_s);
    m_title->setFont(AppFonts::inter(28, QFont::Bold, -0.3));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    layout->addSpacing(16);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(10);
    chips->addStretch(1);
    m_yourVersion = makeChip(u"yourVersionChip"_s, u"Your Version: "_s + appVersionLabel());
    // The "v" is prefixed here, so minSupportedVersion is expected without it.
    m_required = makeChip(u"requiredChip"_s, u"Required: v"_s + m_result.minSupportedVersion);
    chips->addWidget(m_yourVersion);
    chips->addWidget(m_required);
    chips->addStretch(1);
    layout->addLayout(chips);
    layout->addSpacing(26);

    auto *notice = new QFrame;
    notice->setObjectName(u"notice"_s);
    m_notice = notice;
    auto *noticeLayout = new QVBoxLayout(notice);
    noticeLayout->setContentsMargins(20, 16, 20, 18);
    noticeLayout->setSpacing(8);
    auto *noticeHeader = new QHBoxLayout;
    noticeHeader->setSpacing(8);
    m_noticeIcon = new QLabel;
    m_noticeIcon->setObjectName(u"noticeIcon"_s);
    noticeHeader->addWidget(m_noticeIcon);
    m_noticeTitle = new QLabel(u"Important Notice:"_s);
    m_noticeTitle->setObjectName(u"noticeTitle"_s);
    m_noticeTitle->setFont(AppFonts::inter(14, QFont::Bold));
    noticeHeader->addWidget(m_noticeTitle, 1);
    noticeLayout->addLayout(noticeHeader);
    // The server's message wins when it is present; otherwise the release notes fill the notice.
    m_noticeText = new QLabel(m_result.message.value_or(m_result.releaseNotes));
    m_noticeText->setObjectName(u"noticeText"_s);
    m_noticeText->setFont(AppFonts::inter(13));
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    noticeLayout->addWidget(m_noticeText);
    layout->addWidget(notice);
    layout->addSpacing(28);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    m_storeButton = new QPushButton(u"Update in Store"_s);
    m_storeButton->setObjectName(u"storeButton"_s);
    m_inAppButton = new QPushButton(u"In-App Update"_s);
    m_inAppButton->setObjectName(u"inAppUpdateButton"_s);
    for (QPushButton *b : {m_storeButton, m_inAppButton}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(19, 19));
        b->setMinimumHeight(44);
        b->setMinimumWidth(190);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // Clicking In-App Update ignores the dialog pointer that openUpdateDialog returns.
    connect(m_storeButton, &QPushButton::clicked, this, &ForceUpdateScreen::launchStore);
    connect(m_inAppButton, &QPushButton::clicked, this, &ForceUpdateScreen::openUpdateDialog);

    // Stretches either side rather than an alignment: an aligned widget only gets its size
    // hint, which leaves the wrapped notice too narrow for its own height.
    auto *centre = new QHBoxLayout;
    centre->addStretch(1);
    // A stretch of 100 against 1 on each side gives the column nearly all the width up to its 580
    // px cap.
    centre->addWidget(column, 100);
    centre->addStretch(1);
    outer->addLayout(centre);
    outer->addStretch(1);

    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, &ForceUpdateScreen::applyTheme);
    applyTheme();
}

// Only later store launches and newly created dialogs see the new environment; a dialog already
// open keeps the one it was built with.
void ForceUpdateScreen::setEnvironment(AppUpdateDialog::Environment environment)
{
    m_environment = std::move(environment);
}

void ForceUpdateScreen::launchStore()
{
    AppUpdateDialog::openStorePage(this, m_environment);
}

// While a dialog is open, a second click returns that same dialog. WA_DeleteOnClose deletes it
// when it closes, the QPointer drops to null, and the next click builds a fresh one.
AppUpdateDialog *ForceUpdateScreen::openUpdateDialog()
{
    if (m_dialog)
        return m_dialog;
    m_dialog = new AppUpdateDialog(m_result, true, m_environment, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog window-modal and returns at once, so the constructor's caller is not
    // blocked.
    m_dialog->open();
    return m_dialog;
}

void ForceUpdateScreen::keyPressEvent(QKeyEvent *event)
{
    // Nothing lies behind this screen: the back keys have nowhere to go.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        return;
    }
    // Every other key takes the normal QWidget path.
    QWidget::keyPressEvent(event);
}

void ForceUpdateScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The screen paints its own background from the theme, so a theme switch must repaint it,
    // hence update() in applyTheme.
    p.fillRect(rect(), ActiveTheme::instance().theme().background);
}

void ForceUpdateScreen::applyTheme()
{
    // The device pixel ratio is read on each call so the icon pixmaps stay sharp on high-density
    // screens.
    const AppTheme &theme = ActiveTheme::instance().theme();
    const qreal dpr = devicePixelRatioF();
    const QColor muted = theme.isDark ? QColor::fromRgba(0xFFCBD5E1) : QColor::fromRgba(0xFF475569);
    const QColor red = theme.isDark ? QColor::fromRgba(0xFFF87171) : QColor::fromRgba(0xFFDC2626);
    const QColor green = theme.isDark ? QColor::fromRgba(0xFF4ADE80) : QColor::fromRgba(0xFF16A34A);

    m_icon->setPixmap(MaterialIcon::pixmap(u"system_update"_s, 50, kCritical, dpr));
    m_icon->setStyleSheet(
        u"QLabel { background: %1; border: 1.5px solid %2; border-radius: 48px; }"_s.arg(
            cssColor(withAlpha(kCritical, theme.isDark ? 0.14 : 0.12)),
            cssColor(withAlpha(kCritical, 0.45))));
    m_title->setStyleSheet(u"color: %1;"_s.arg(cssColor(theme.displayText)));

    // One tone drives each chip: full strength for text, 12% for the fill, 40% for the border.
    const auto chipStyle = [](const QColor &tone) {
        return u"QLabel { color: %1; background: %2; border: 1px solid %3; border-radius: 14px;"
               " padding: 0 14px; }"_s.arg(cssColor(tone), cssColor(withAlpha(tone, 0.12)),
                   cssColor(withAlpha(tone, 0.40)));
    };
    m_yourVersion->setStyleSheet(chipStyle(red));
    m_required->setStyleSheet(chipStyle(green));

    m_notice->setStyleSheet(u"QFrame#notice { background: %1; border: 1px solid %2;"
                            " border-radius: 12px; }"_s.arg(
                                cssColor(theme.surface), cssColor(withAlpha(kCritical, 0.45))));
    m_noticeIcon->setPixmap(MaterialIcon::pixmap(u"warning_amber"_s, 20, kCritical, dpr));
    m_noticeTitle->setStyleSheet(
        u"color: %1; background: transparent;"_s.arg(cssColor(theme.displayText)));
    m_noticeText->setStyleSheet(u"color: %1; background: transparent;"_s.arg(cssColor(muted)));

    m_storeButton->setIcon(MaterialIcon::icon(u"storefront"_s, Qt::white, 19));
    m_storeButton->setStyleSheet(AppFonts::scaledStyleSheet(
        u"QPushButton { background: %1; color: white; border-radius: 10px;"
        " padding: 10px 22px; font-size: 14px; }"
        " QPushButton:hover { background: %2; }"_s.arg(
            cssColor(kStoreBlue), cssColor(kStoreBlue.lighter(112)))));
    // Outlined, so the two ways on do not read as one blue block.
    m_inAppButton->setIcon(MaterialIcon::icon(u"download"_s, theme.primary, 19));
    m_inAppButton->setStyleSheet(AppFonts::scaledStyleSheet(
        u"QPushButton { background: transparent; color: %1;"
        " border: 1.5px solid %1; border-radius: 10px;"
        " padding: 10px 22px; font-size: 14px; }"
        " QPushButton:hover { background: %2; }"_s.arg(
            cssColor(theme.primary), cssColor(withAlpha(theme.primary, 0.10)))));
    // Repaints the background that paintEvent fills from the theme.
    update();
}

} // namespace markora
