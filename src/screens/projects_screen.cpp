#include "screens/projects_screen.h"

#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/grid_background.h"

#include <QLabel>
#include <QVBoxLayout>

namespace markora {

ProjectsScreen::ProjectsScreen(AppContext context, VersionCheckResult updateResult,
                               QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_updateResult(std::move(updateResult))
{
    setObjectName(QStringLiteral("projectsScreen"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *title = new QLabel(QStringLiteral("Markora"));
    title->setFont(AppFonts::inter(28, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addStretch();
    auto *background = new GridBackground(content, std::nullopt, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
}

} // namespace markora
