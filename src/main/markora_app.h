#pragma once

#include "main/app_export.h"

#include "main/app_context.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace markora {

class AppThemePresetNotifier;
class BackupDialogs;
class BackupFlow;
class BackupService;
class DatabaseService;
class Navigator;
class Providers;

// The application object: owns the shared state holders and the screen stack, draws the whole
// interface in the chosen theme preset, and is the overlay layer toasts appear in.
class MARKORA_APP_EXPORT MarkoraApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkoraApp)

public:
    static constexpr int kThemeFadeMs = 200;

    struct Options
    {
        // The update check the splash waits for; the real one when not given.
        std::function<QCoro::Task<VersionCheckResult>()> checkVersion;
        bool showSplash = true;
        // The store the application works on; the shared one when not given.
        DatabaseService *database = nullptr;
        // The text scale to use instead of the system's accessibility setting (clamped alike).
        std::optional<double> textScale;
        // Where the drawing copies live; the user's documents folder when empty.
        QString documentsFolder;
        // The file questions of backup and restore; the system dialogs when not given.
        BackupDialogs *backupDialogs = nullptr;
    };

    explicit MarkoraApp(QWidget *parent = nullptr);
    MarkoraApp(Options options, QWidget *parent);
    ~MarkoraApp() override;

    static QString title() { return QStringLiteral("Markora"); }

    Navigator *navigator() const { return m_navigator; }
    AppThemePresetNotifier *themePreset() const { return m_themePreset; }
    Providers *providers() const { return m_providers.get(); }
    BackupFlow *backupFlow() const { return m_backupFlow; }
    const AppContext &context() const { return m_context; }
    double textScale() const { return m_textScale; }

    // A later start of Markora was made: this window comes forward and says why no second
    // one opened. The arguments of that start are passed on with activated().
    void activate(const QStringList &arguments);

    // Files handed to the program, as when a backup is opened from the file manager: the first
    // existing .mkbak is offered for restore (with the usual confirmation) once the start-up
    // screens are gone. Other arguments are ignored.
    void openFiles(const QStringList &arguments);

Q_SIGNALS:
    void activated(const QStringList &arguments);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyTheme(bool animate);
    // A restore replaced the store: every screen and state holder of the run goes, and the
    // application starts over on the projects screen with fresh ones.
    void dropState();
    void rebuildState();
    bool readyForFiles() const;
    void offerPendingRestore();

    AppContext m_context;
    Navigator *m_navigator = nullptr;
    AppThemePresetNotifier *m_themePreset = nullptr;
    double m_textScale = 1.0;
    DatabaseService *m_db = nullptr;
    QString m_documentsFolder;
    std::unique_ptr<Providers> m_providers;
    std::unique_ptr<BackupDialogs> m_ownBackupDialogs;
    std::unique_ptr<BackupService> m_backup;
    BackupFlow *m_backupFlow = nullptr;
    std::optional<VersionCheckResult> m_lastVersionResult;
    QString m_pendingBackup;
};

} // namespace markora
