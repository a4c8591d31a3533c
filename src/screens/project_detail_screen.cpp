#include "screens/project_detail_screen.h"

#include "main/navigator.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"
#include "widgets/app_fonts.h"
#include "widgets/grid_background.h"
#include "widgets/title_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace markora {

ProjectDetailScreen::ProjectDetailScreen(AppContext context, Project project, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_project(std::move(project))
{
    setObjectName(QStringLiteral("projectDetailScreen"));
    if (m_context.providers)
        m_context.providers->selectedProjectProvider().setState(m_project);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new TitleBar(QStringLiteral("folder_open"), m_project.name);
    bar->setBackVisible(true);
    connect(bar, &TitleBar::backRequested, this, [this] {
        if (m_context.navigator)
            m_context.navigator->pop();
    });
    layout->addWidget(bar);
    auto *body = new QLabel(QStringLiteral("Drawings of ") + m_project.name);
    body->setAlignment(Qt::AlignCenter);
    body->setFont(AppFonts::inter(15, QFont::Medium));
    layout->addWidget(new GridBackground(body), 1);
}

} // namespace markora
