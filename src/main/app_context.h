#pragma once

#include "services/update/version_check_result.h"

#include <QCoroTask>

#include <functional>

class QWidget;

namespace markora {

class AiBalloonService;
class AppThemePresetNotifier;
class BackupFlow;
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
    // Backup and restore of all data (restoreFrom takes the archive's path).
    BackupFlow *backupFlow = nullptr;
    // The recognition client the drawing viewer asks; the application's own when null.
    AiBalloonService *recognition = nullptr;
};

} // namespace markora
