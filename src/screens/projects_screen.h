#pragma once

#include "main/app_context.h"
#include "services/update/version_check_result.h"

#include <QWidget>

namespace markora {

// The root screen after the splash: the user's projects.
class ProjectsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectsScreen)

public:
    ProjectsScreen(AppContext context, VersionCheckResult updateResult, QWidget *parent = nullptr);

    const VersionCheckResult &updateResult() const { return m_updateResult; }

private:
    AppContext m_context;
    VersionCheckResult m_updateResult;
};

} // namespace markora
