#pragma once

#include "services/update/version_check_result.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace markora {

class AppThemePresetNotifier;
class BackupDialogs;
class BackupService;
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
    // Opens the update dialog for a result (modal); replaceable for tests.
    std::function<void(QWidget *parent, const VersionCheckResult &result)> openUpdateDialog;
    BackupService *backup = nullptr;
    BackupDialogs *backupDialogs = nullptr;
};

} // namespace markora
