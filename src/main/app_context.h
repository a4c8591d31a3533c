#pragma once

#include "services/update/version_check_result.h"

#include <QCoroTask>

#include <functional>

namespace markora {

class AppThemePresetNotifier;
class Navigator;
class Providers;

// What screens receive from the application object: navigation and the shared state holders.
struct AppContext
{
    Navigator *navigator = nullptr;
    Providers *providers = nullptr;
    AppThemePresetNotifier *themePreset = nullptr;
    // The update check; replaceable so tests and tools need no network.
    std::function<QCoro::Task<VersionCheckResult>()> checkVersion;
};

} // namespace markora
