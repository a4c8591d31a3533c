#pragma once

#include "main/app_export.h"

#include "main/app_context.h"
#include "models/project.h"
#include "services/update/version_check_result.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace markora {

class IconButton;
class NotificationsPanel;
class ProjectGridView;
class StatusFilterBar;
class TitleBar;

// The root screen after the splash: every project as a card with search and status filters,
// project creation, and the application-wide commands (notifications, theme, settings).
class MARKORA_APP_EXPORT ProjectsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectsScreen)

public:
    // Preference keys of the alert-once rules.
    static QString lastReadUpdateKey() { return QStringLiteral("last_read_update_version"); }
    static QString lastNotifiedUpdateKey()
    {
        return QStringLiteral("last_notified_update_version");
    }
    static QString lastReadAnnouncementKey() { return QStringLiteral("last_read_announcement"); }
    static QString lastSeenBroadcastKey() { return QStringLiteral("last_seen_server_broadcast"); }

    ProjectsScreen(AppContext context, std::optional<VersionCheckResult> updateResult,
        QWidget *parent = nullptr);
    ~ProjectsScreen() override;

    // Asks before a restore overwrites everything; names the backup file when it is known.
    static bool confirmRestore(QWidget *parent, const QString &fileName = QString());

    // Does a project pass the status filter and the (trimmed) query?
    static bool passes(
        const Project &project, std::optional<ProjectStatus> filter, const QString &query);

    QString query() const { return m_query; }
    std::optional<ProjectStatus> statusFilter() const { return m_filter; }
    bool hasUnread() const { return m_hasUnread; }
    bool updateRead() const { return m_updateRead; }
    const std::optional<VersionCheckResult> &versionResult() const { return m_versionResult; }
    const std::optional<QString> &announcement() const { return m_announcement; }
    QList<Project> visibleProjects() const { return m_visible; }

    void createDemoProject();
    void changeStatus(const Project &project, ProjectStatus status);
    void confirmDelete(const Project &project);
    void openCreateDialog();
    void openSettings();
    void openNotifications();
    void markAsRead();
    void runManualUpdateCheck();
    void runBackup();
    void runRestore();
    void openProject(const Project &project);

Q_SIGNALS:
    // The update check's answer has been taken in after the first frame (alerts shown or not).
    void updateResultProcessed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildTitleBar();
    void refresh();
    void refreshTitleActions();
    void processUpdateResult();
    void applyUpdateResult();
    void openUpdateDialog(const VersionCheckResult &result);

    AppContext m_context;
    std::optional<VersionCheckResult> m_initialResult;
    bool m_processedInitial = false;

    QString m_query;
    std::optional<ProjectStatus> m_filter;
    std::optional<VersionCheckResult> m_versionResult;
    bool m_hasUnread = false;
    bool m_updateRead = false;
    std::optional<QString> m_announcement;
    QList<Project> m_visible;

    TitleBar *m_titleBar = nullptr;
    QPushButton *m_updateButton = nullptr;
    IconButton *m_bell = nullptr;
    IconButton *m_palette = nullptr;
    IconButton *m_toggle = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_emptyState = nullptr;
    QWidget *m_content = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_counter = nullptr;
    StatusFilterBar *m_chips = nullptr;
    QStackedWidget *m_gridStack = nullptr;
    ProjectGridView *m_grid = nullptr;
    QLabel *m_noMatch = nullptr;
    QPushButton *m_newProject = nullptr;
    QPointer<NotificationsPanel> m_panel;
};

} // namespace markora
