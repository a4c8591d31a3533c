#pragma once

#include "main/app_context.h"
#include "models/project.h"

#include <QWidget>

namespace markora {

// One project's drawings.
class ProjectDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectDetailScreen)

public:
    ProjectDetailScreen(AppContext context, Project project, QWidget *parent = nullptr);

    const Project &project() const { return m_project; }

private:
    AppContext m_context;
    Project m_project;
};

} // namespace markora
