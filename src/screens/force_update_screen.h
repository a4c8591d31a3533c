#pragma once

#include "main/app_context.h"
#include "services/update/version_check_result.h"

#include <QWidget>

namespace markora {

// Replaces the whole application when the installed version may no longer run.
class ForceUpdateScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForceUpdateScreen)

public:
    ForceUpdateScreen(AppContext context, VersionCheckResult result, QWidget *parent = nullptr);

    const VersionCheckResult &result() const { return m_result; }

private:
    AppContext m_context;
    VersionCheckResult m_result;
};

} // namespace markora
