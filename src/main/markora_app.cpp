#include "main/markora_app.h"

#include "common/preferences.h"
#include "database/database_service.h"
#include "main/backup_flow.h"
#include "main/navigator.h"
#include "main/text_scale.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/providers.h"
#include "screens/force_update_screen.h"
#include "screens/projects_screen.h"
#include "screens/splash_screen.h"
#include "services/backup/backup_service.h"
#include "services/drawings/drawing_importer.h"
#include "services/update/version_enforcement_service.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/fade_cover.h"
#include "widgets/file_backup_dialogs.h"
#include "widgets/update/app_update_dialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include <utility>

namespace markora {

MarkoraApp::MarkoraApp(QWidget *parent)
    : MarkoraApp(Options {}, parent)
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

    m_textScale
        = clampedTextScale(options.textScale ? options.textScale : platformTextScaleFactor());
    AppFonts::setTextScale(m_textScale);
    QFont base = AppFonts::inter(13);
    QApplication::setFont(base);

    m_themePreset = new AppThemePresetNotifier(Preferences::instance(), this);
    connect(m_themePreset, &AppThemePresetNotifier::changed, this, [this] { applyTheme(true); });
    applyTheme(false);

    m_db = options.database ? options.database : &DatabaseService::instance();
    m_documentsFolder = options.documentsFolder.isEmpty()
        ? DrawingImporter::defaultDocumentsFolder()
        : options.documentsFolder;
    m_providers = std::make_unique<Providers>(*m_db, m_documentsFolder);
    BackupDialogs *dialogs = options.backupDialogs;
    if (!dialogs) {
        m_ownBackupDialogs = std::make_unique<FileBackupDialogs>(this);
        dialogs = m_ownBackupDialogs.get();
    }
    // Backups are of the store this application works on, whichever it was given.
    m_backup = std::make_unique<BackupService>(*m_db, m_documentsFolder);
    m_backupFlow = new BackupFlow(*m_backup, *dialogs, this,
        {.dropState = [this] { dropState(); }, .rebuildState = [this] { rebuildState(); }}, this);

    m_navigator = new Navigator(this);
    m_context.navigator = m_navigator;
    m_context.providers = m_providers.get();
    m_context.backupFlow = m_backupFlow;
    m_context.themePreset = m_themePreset;
    m_context.checkVersion = options.checkVersion ? options.checkVersion : [] {
        return VersionEnforcementService::instance().checkVersion();
    };

    m_context.openUpdateDialog = [](QWidget *parent, const VersionCheckResult &result) {
        AppUpdateDialog::show(parent, result, result.forceUpdate);
    };

    connect(m_navigator, &Navigator::topChanged, this, [this] {
        if (!m_pendingBackup.isEmpty() && readyForFiles())
            QTimer::singleShot(0, this, &MarkoraApp::offerPendingRestore);
    });

    if (options.showSplash)
        m_navigator->push(new SplashScreen(m_context), Transition::none);
}

void MarkoraApp::openFiles(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        const QFileInfo file(argument);
        if (file.suffix().compare(QStringLiteral("mkbak"), Qt::CaseInsensitive) == 0
            && file.isFile()) {
            m_pendingBackup = file.absoluteFilePath();
            break;
        }
    }
    if (!m_pendingBackup.isEmpty() && readyForFiles())
        QTimer::singleShot(0, this, &MarkoraApp::offerPendingRestore);
}

bool MarkoraApp::readyForFiles() const
{
    // Not while the splash decides where the application goes, nor over a forced update.
    QWidget *top = m_navigator ? m_navigator->top() : nullptr;
    return top && !qobject_cast<SplashScreen *>(top) && !qobject_cast<ForceUpdateScreen *>(top);
}

void MarkoraApp::offerPendingRestore()
{
    const QString path = std::exchange(m_pendingBackup, QString());
    if (path.isEmpty() || !readyForFiles())
        return;
    if (!ProjectsScreen::confirmRestore(this, QFileInfo(path).fileName()))
        return;
    AppToast::info(this, QStringLiteral("Restoring Backup..."),
        QStringLiteral("Reading archive and restoring database"));
    m_backupFlow->restoreFrom(path);
}

MarkoraApp::~MarkoraApp()
{
    // A backup or restore still running on its worker uses the backup service: the flow
    // waits for it as it goes, before the service does.
    delete m_backupFlow;
    m_backupFlow = nullptr;
    // Screens hold references into the registry: they go first.
    delete m_navigator;
    m_navigator = nullptr;
}

void MarkoraApp::dropState()
{
    if (auto *projects = qobject_cast<ProjectsScreen *>(m_navigator->root()))
        m_lastVersionResult = projects->versionResult();
    // The old picture fades into the new screen while the files move into place.
    if (isVisible() && width() > 0)
        new FadeCover(this, grab(), 600);
    // Screens first: they refer to the holders. Then the holders forget what they have not
    // written, so going away writes nothing of the old state over the restored store.
    m_navigator->clear();
    m_context.providers = nullptr;
    m_providers->discardUnsaved();
    m_providers.reset();
}

void MarkoraApp::rebuildState()
{
    m_providers = std::make_unique<Providers>(*m_db, m_documentsFolder);
    m_context.providers = m_providers.get();
    m_navigator->push(new ProjectsScreen(m_context, m_lastVersionResult), Transition::none);
}

void MarkoraApp::activate(const QStringList &arguments)
{
    QWidget *top = window();
    if (top->isMinimized())
        top->showNormal();
    top->show();
    top->raise();
    top->activateWindow();
    AppToast::info(this, QStringLiteral("Markora is already running"),
        QStringLiteral("The open window was brought forward."));
    Q_EMIT activated(arguments);
    openFiles(arguments);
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
        app->setStyleSheet(AppFonts::scaledStyleSheet(theme.styleSheet()));
    }
}

void MarkoraApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}

} // namespace markora
