#include "screens/force_update_screen.h"

#include "common/app_info.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/material_icon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace markora {

ForceUpdateScreen::ForceUpdateScreen(AppContext context, VersionCheckResult result,
                                     QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_result(std::move(result))
{
    setObjectName(QStringLiteral("forceUpdateScreen"));
    setAutoFillBackground(true);
    const AppTheme &theme = ActiveTheme::instance().theme();

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("system_update"), 64, theme.primary,
                                         devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(QStringLiteral("Critical Update Required"));
    title->setFont(AppFonts::inter(24, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    auto *versions = new QLabel(QStringLiteral("Your Version: ") + appVersionLabel()
                                + QStringLiteral("    Required: v") + m_result.minSupportedVersion);
    versions->setAlignment(Qt::AlignCenter);
    auto *noticeTitle = new QLabel(QStringLiteral("Important Notice:"));
    noticeTitle->setFont(AppFonts::inter(13, QFont::Bold));
    noticeTitle->setAlignment(Qt::AlignCenter);
    auto *notice = new QLabel(m_result.message.value_or(m_result.releaseNotes));
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignCenter);
    notice->setMaximumWidth(520);
    for (QWidget *w : {static_cast<QWidget *>(icon), static_cast<QWidget *>(title),
                       static_cast<QWidget *>(versions), static_cast<QWidget *>(noticeTitle),
                       static_cast<QWidget *>(notice)})
        layout->addWidget(w, 0, Qt::AlignHCenter);
}

} // namespace markora
