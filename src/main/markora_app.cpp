#include "main/markora_app.h"

#include "common/preferences.h"
#include "main/navigator.h"
#include "main/text_scale.h"
#include "database/database_service.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/providers.h"
#include "services/backup/backup_service.h"
#include "screens/splash_screen.h"
#include "services/update/version_enforcement_service.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/fade_cover.h"
#include "widgets/file_backup_dialogs.h"
#include "widgets/update/app_update_dialog.h"

#include <QApplication>
#include <QLocale>

namespace markora {

MarkoraApp::MarkoraApp(QWidget *parent)
    : MarkoraApp(Options{}, parent)
{
}

MarkoraApp::MarkoraApp(Options options, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("markoraApp"));
    setWindowTitle(title());
    AppFonts::registerEmbedded();
    AppToast::setOverlayLayer(this);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    m_textScale = clampedTextScale(options.textScale ? options.textScale : platformTextScaleFactor());
    QFont base = AppFonts::inter(13 * m_textScale);
    QApplication::setFont(base);

    m_themePreset = new AppThemePresetNotifier(Preferences::instance(), this);
    connect(m_themePreset, &AppThemePresetNotifier::changed, this, [this] { applyTheme(true); });
    applyTheme(false);

    DatabaseService &db = options.database ? *options.database : DatabaseService::instance();
    m_providers = std::make_unique<Providers>(db);
    m_backupDialogs = std::make_unique<FileBackupDialogs>(this);

    m_navigator = new Navigator(this);
    m_context.navigator = m_navigator;
    m_context.providers = m_providers.get();
    m_context.backup = &BackupService::instance();
    m_context.backupDialogs = m_backupDialogs.get();
    m_context.themePreset = m_themePreset;
    m_context.checkVersion = options.checkVersion
                                 ? options.checkVersion
                                 : [] { return VersionEnforcementService::instance().checkVersion(); };

    m_context.openUpdateDialog = [](QWidget *parent, const VersionCheckResult &result) {
        AppUpdateDialog::show(parent, result, result.forceUpdate);
    };

    if (options.showSplash)
        m_navigator->push(new SplashScreen(m_context), Transition::none);
}

MarkoraApp::~MarkoraApp()
{
    // Screens hold references into the registry: they go first.
    delete m_navigator;
}

void MarkoraApp::applyTheme(bool animate)
{
    const AppTheme theme = AppTheme::buildTheme(m_themePreset->state());
    // The old look fades out over the new one; the open screens stay as they are.
    if (animate && isVisible() && width() > 0)
        new FadeCover(this, grab(), kThemeFadeMs);
    ActiveTheme::instance().setTheme(theme);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        app->setPalette(theme.palette());
        app->setStyleSheet(theme.styleSheet());
    }
}

void MarkoraApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}

} // namespace markora
