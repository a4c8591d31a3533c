#pragma once

#include "main/app_export.h"

#include "services/update/installer_download.h"
#include "services/update/version_check_result.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace markora {

enum class UpdateStage { ready, downloading, readyToInstall, error };

// Offers a newer version: shows the release notes, downloads the installer with a progress
// bar and starts it. A forced dialog (the force-update screen's) cannot be dismissed.
class MARKORA_APP_EXPORT AppUpdateDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdateDialog)

public:
    static constexpr int kWidth = 480;

    // What the dialog reaches outside itself. system() is the real machine; tests and the
    // screenshot tool hand in their own.
    struct Environment
    {
        // Asks the system shell to open a link; false when it could not.
        std::function<bool(const QUrl &)> openUrl;
        // Throws Error with the reason when the installer must not be run.
        std::function<void(const QString &path, std::optional<qint64> announcedLength)>
            verifyInstaller;
        // Starts a program detached; throws Error when it cannot.
        std::function<void(const QString &program, const QStringList &arguments)> startDetached;
        std::function<void(int exitCode)> exitApplication;
        // Empty: the system's temporary folder.
        QString downloadFolder;
        std::chrono::milliseconds inactivityTimeout = InstallerDownload::kDefaultInactivityTimeout;

        static Environment system();
    };

    AppUpdateDialog(const VersionCheckResult &result, bool forced, Environment environment,
        QWidget *parent = nullptr);

    // Opens a new dialog over parent's window; it deletes itself when closed.
    static AppUpdateDialog *show(QWidget *parent, const VersionCheckResult &result, bool forced);
    using QDialog::show;

    // Opens the store's product page (store application first, then the web page); when
    // neither opens, an info toast shows the web address instead.
    static void openStorePage(QWidget *context, const Environment &environment);

    // bytes / 1048576 with one decimal and " MB"; "0 MB" for nothing.
    static QString formatMegabytes(qint64 bytes);

    UpdateStage stage() const { return m_stage; }
    bool isForced() const { return m_forced; }
    const VersionCheckResult &result() const { return m_result; }
    qreal progress() const { return m_progress; }
    qint64 bytesReceived() const { return m_received; }
    qint64 bytesExpected() const { return m_expected; }
    QString installerPath() const { return m_installerPath; }
    QString errorText() const { return m_errorText; }

    void startDownload();
    void cancelDownload();
    void updateAndRestart();
    void launchStore();

    // A forced dialog ignores Escape and the window's close button.
    void reject() override;
    // Closing the dialog also closes the connection.
    void done(int result) override;

Q_SIGNALS:
    void stageChanged(UpdateStage stage);

private:
    void setStage(UpdateStage stage);
    // The stage's header, body and buttons.
    void refresh();
    // Only the bar and the amounts: runs after every received chunk.
    void refreshProgress();
    void applyTheme();

    VersionCheckResult m_result;
    bool m_forced;
    Environment m_environment;
    InstallerDownload *m_download;

    UpdateStage m_stage = UpdateStage::ready;
    qreal m_progress = 0.0;
    qint64 m_received = 0;
    qint64 m_expected = 0;
    QString m_installerPath;
    QString m_errorText;

    QLabel *m_headerIcon = nullptr;
    QLabel *m_headerTitle = nullptr;
    QLabel *m_currentVersion = nullptr;
    QLabel *m_arrow = nullptr;
    QLabel *m_newVersion = nullptr;
    QWidget *m_readyBody = nullptr;
    QWidget *m_downloadingBody = nullptr;
    QWidget *m_installBody = nullptr;
    QWidget *m_errorBody = nullptr;
    QLabel *m_notesTitle = nullptr;
    QLabel *m_notes = nullptr;
    QPushButton *m_storeLink = nullptr;
    QLabel *m_downloadingTitle = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_bytes = nullptr;
    QLabel *m_completeTitle = nullptr;
    QLabel *m_installText = nullptr;
    QLabel *m_errorLabel = nullptr;
    QPushButton *m_laterButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_cancelDownloadButton = nullptr;
    QPushButton *m_updateButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QPushButton *m_retryButton = nullptr;
};

} // namespace markora
