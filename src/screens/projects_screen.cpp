/*
 * Shows the projects held by the projects provider as a searchable, status-filtered card grid, or
 * an empty state when there are none, under a title bar for updates, notifications, theme and
 * settings. refresh() is the one place the visible list is recomputed from m_query and m_filter;
 * it runs at construction, on each search or chip change, on provider changes and on theme
 * changes. The version check result given to the constructor is applied once, after the first
 * show, and drives the update button, the bell's unread dot and one-time toasts remembered in
 * Preferences. Card actions, project creation, backup, restore and update checks go through the
 * AppContext's providers, backup flow and callbacks, and each is skipped when that piece is
 * absent.
 */
#include "screens/projects_screen.h"

#include "common/app_info.h"
#include "common/clock.h"
#include "common/error.h"
#include "common/preferences.h"
#include "main/backup_flow.h"
#include "main/navigator.h"
#include "models/project_status_style.h"
#include "providers/app_theme_preset_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/project_detail_screen.h"
#include "services/backup/backup_dialogs.h"
#include "services/update/version_enforcement_service.h"
#include "theme/active_theme.h"
#include "widgets/app_fonts.h"
#include "widgets/app_toast.h"
#include "widgets/failure_guard.h"
#include "widgets/grid_background.h"
#include "widgets/material_icon.h"
#include "widgets/message_dialog.h"
#include "widgets/projects/create_project_dialog.h"
#include "widgets/projects/notifications_panel.h"
#include "widgets/projects/project_grid_view.h"
#include "widgets/projects/settings_dialog.h"
#include "widgets/projects/status_filter_bar.h"
#include "widgets/theme_picker_dialog.h"
#include "widgets/title_bar.h"

#include <algorithm>

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <QCoroTask>

namespace markora {

namespace {

// Used for the bell's icon, tint and dot while a notification is unread.
const QColor kCyan = QColor::fromRgba(0xFF00D4FF);

} // namespace

// Builds the body as a stack of two pages (empty state, then the search, chips and grid column)
// and wraps it in the grid background. It also adds the floating New Project button. The update
// result is only stored here and is not applied until the screen is first shown.
ProjectsScreen::ProjectsScreen(
    AppContext context, std::optional<VersionCheckResult> updateResult, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_initialResult(std::move(updateResult))
{
    setObjectName(QStringLiteral("projectsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    buildTitleBar();
    outer->addWidget(m_titleBar);

    // Lets the GridBackground that wraps the stack show through both pages.
    m_body = new QStackedWidget;
    m_body->setAttribute(Qt::WA_TranslucentBackground);

    // Empty state.
    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setAlignment(Qt::AlignCenter);
    empty->setSpacing(12);
    // refreshTitleActions finds this tile by its object name and dereferences it unchecked to set
    // its tint and icon, so the name must stay as it is.
    auto *tile = new QLabel;
    tile->setObjectName(QStringLiteral("emptyTile"));
    tile->setFixedSize(72, 72);
    tile->setAlignment(Qt::AlignCenter);
    empty->addWidget(tile, 0, Qt::AlignHCenter);
    auto *emptyTitle = new QLabel(QStringLiteral("Ready for Ballooning"));
    emptyTitle->setFont(AppFonts::inter(22, QFont::Bold));
    emptyTitle->setAlignment(Qt::AlignCenter);
    empty->addWidget(emptyTitle);
    auto *emptyText = new QLabel(QStringLiteral(
        "Create an engineering inspection project or explore with a sample bracket drawing."));
    // Also looked up by name in refreshTitleActions, which sets its muted text color.
    emptyText->setObjectName(QStringLiteral("emptyText"));
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFixedWidth(420);
    emptyText->setMinimumHeight(40);
    empty->addWidget(emptyText, 0, Qt::AlignHCenter);
    auto *emptyButtons = new QHBoxLayout;
    emptyButtons->setSpacing(10);
    auto *emptyNew = new QPushButton(QStringLiteral("New Project"));
    emptyNew->setObjectName(QStringLiteral("emptyNewProject"));
    // Same action as the floating button, which refresh hides while this empty page is shown.
    connect(emptyNew, &QPushButton::clicked, this, &ProjectsScreen::openCreateDialog);
    auto *demo = new QPushButton(QStringLiteral("Load Demo Bracket"));
    demo->setObjectName(QStringLiteral("loadDemoButton"));
    demo->setProperty("outlined", true);
    connect(demo, &QPushButton::clicked, this, &ProjectsScreen::createDemoProject);
    emptyButtons->addStretch(1);
    emptyButtons->addWidget(emptyNew);
    emptyButtons->addWidget(demo);
    emptyButtons->addStretch(1);
    empty->addSpacing(6);
    empty->addLayout(emptyButtons);
    m_body->addWidget(m_emptyState);

    // Search, chips and the grid.
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(20, 16, 20, 0);
    column->setSpacing(10);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(12);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(
        QStringLiteral("Search projects by name, P/N, customer, rev, or status…"));
    m_search->setAccessibleName(QStringLiteral("Search projects"));
    m_search->setAccessibleDescription(m_search->placeholderText());
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(38);
    // Trimmed, so stray spaces do not change the matching. A query made only of spaces counts as
    // empty and shows every project under the current chip.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text.trimmed();
        refresh();
    });
    searchRow->addWidget(m_search, 1);
    m_counter = new QLabel;
    m_counter->setObjectName(QStringLiteral("projectCounter"));
    m_counter->setFont(AppFonts::inter(12.5, QFont::DemiBold));
    searchRow->addWidget(m_counter);
    column->addLayout(searchRow);
    m_chips = new StatusFilterBar;
    connect(m_chips, &StatusFilterBar::filterChanged, this,
        [this](std::optional<ProjectStatus> filter) {
            m_filter = filter;
            refresh();
        });
    column->addWidget(m_chips);
    // This inner stack switches between the grid and the "no match" label. m_body switches between
    // the empty state and the whole content column.
    m_gridStack = new QStackedWidget;
    auto *gridHolder = m_gridStack;
    m_grid = new ProjectGridView;
    connect(m_grid, &ProjectGridView::openRequested, this, &ProjectsScreen::openProject);
    connect(m_grid, &ProjectGridView::statusRequested, this, &ProjectsScreen::changeStatus);
    connect(m_grid, &ProjectGridView::deleteRequested, this, &ProjectsScreen::confirmDelete);
    // Shown when projects exist but none pass both the chip and the query.
    m_noMatch = new QLabel(QStringLiteral("No matching projects found"));
    m_noMatch->setObjectName(QStringLiteral("noMatchLabel"));
    m_noMatch->setAlignment(Qt::AlignCenter);
    m_noMatch->setFont(AppFonts::inter(14, QFont::Medium));
    gridHolder->addWidget(m_grid);
    gridHolder->addWidget(m_noMatch);
    column->addWidget(gridHolder, 1);
    m_body->addWidget(m_content);

    auto *background = new GridBackground(m_body, std::nullopt);
    outer->addWidget(background, 1);

    // It is parented to the screen but kept out of every layout, so it floats above the body.
    // resizeEvent gives it its geometry.
    m_newProject = new QPushButton(MaterialIcon::icon(QStringLiteral("add"), Qt::white, 20),
        QStringLiteral("New Project"), this);
    m_newProject->setObjectName(QStringLiteral("newProjectButton"));
    m_newProject->setMinimumHeight(46);
    m_newProject->setCursor(Qt::PointingHandCursor);
    connect(m_newProject, &QPushButton::clicked, this, &ProjectsScreen::openCreateDialog);

    // Without providers the screen never hears of data changes, and refresh always shows the empty
    // state.
    if (m_context.providers) {
        connect(&m_context.providers->projectsProvider(), &ProjectsNotifier::changed, this,
            &ProjectsScreen::refresh);
    }
    // A theme change restyles the title actions and the empty-state pieces, then re-feeds the
    // chips and grid.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        refreshTitleActions();
        refresh();
    });
    refreshTitleActions();
    refresh();
}

ProjectsScreen::~ProjectsScreen() = default;

void ProjectsScreen::buildTitleBar()
{
    // Actions are added in this order: update, bell, palette, dark/light toggle, settings.
    m_titleBar = new TitleBar(QStringLiteral("engineering"), QStringLiteral("Markora"));
    m_updateButton = new QPushButton;
    m_updateButton->setObjectName(QStringLiteral("updateAvailableButton"));
    m_updateButton->setCursor(Qt::PointingHandCursor);
    // Stays hidden until applyUpdateResult stores a result that has an update. A click uses that
    // stored m_versionResult, not the constructor's argument.
    m_updateButton->setVisible(false);
    connect(m_updateButton, &QPushButton::clicked, this, [this] {
        if (m_versionResult)
            openUpdateDialog(*m_versionResult);
    });
    m_titleBar->addAction(m_updateButton);

    m_bell
        = new IconButton(QStringLiteral("notifications"), QStringLiteral("Notifications & Alerts"));
    m_bell->setObjectName(QStringLiteral("bellButton"));
    connect(m_bell, &QToolButton::clicked, this, &ProjectsScreen::openNotifications);
    m_titleBar->addAction(m_bell);

    // No tooltip yet; refreshTitleActions sets one naming the current preset.
    m_palette = new IconButton(QStringLiteral("palette"), QString());
    m_palette->setObjectName(QStringLiteral("themeStudioButton"));
    m_palette->setAccessibleName(QStringLiteral("Theme Studio"));
    connect(m_palette, &QToolButton::clicked, this, [this] {
        if (m_context.themePreset)
            ThemePickerDialog::show(*m_context.themePreset, this);
    });
    m_titleBar->addAction(m_palette);

    m_toggle = new IconButton(QStringLiteral("light_mode"), QStringLiteral("Toggle Dark / Light"));
    m_toggle->setObjectName(QStringLiteral("darkLightToggle"));
    connect(m_toggle, &QToolButton::clicked, this, [this] {
        if (m_context.themePreset)
            m_context.themePreset->toggleDarkLight();
    });
    m_titleBar->addAction(m_toggle);

    auto *settings = new IconButton(QStringLiteral("settings"), QStringLiteral("Settings"));
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QToolButton::clicked, this, &ProjectsScreen::openSettings);
    m_titleBar->addAction(settings);
}

void ProjectsScreen::refreshTitleActions()
{
    // Re-derives every piece that depends on the theme or on notification state. It is safe to
    // call repeatedly, after a theme change or after the read state changes.
    const AppTheme &theme = ActiveTheme::instance().theme();
    // The preset notifier is the source when it exists; otherwise the active theme's own preset is
    // used.
    const AppThemePreset preset
        = m_context.themePreset ? m_context.themePreset->state() : theme.preset;
    m_palette->setToolTip(QStringLiteral("Theme Studio (") + presetLabel(preset) + u')');
    // Shows the mode a click would switch to: dark_mode while the preset is light.
    m_toggle->setIcon(
        isLightPreset(preset) ? QStringLiteral("dark_mode") : QStringLiteral("light_mode"));
    // m_hasUnread is set by applyUpdateResult and cleared only by markAsRead.
    if (m_hasUnread) {
        m_bell->setIcon(QStringLiteral("notifications_active"));
        m_bell->setIconColor(kCyan);
        m_bell->setDot(true, kCyan);
        m_bell->setToolTip(QStringLiteral("New Notifications Available"));
    } else {
        m_bell->setIcon(QStringLiteral("notifications"));
        m_bell->setIconColor(theme.titleBarText);
        m_bell->setDot(false);
        m_bell->setToolTip(QStringLiteral("Notifications & Alerts"));
    }
    // The text is refreshed whenever a result is stored. Visibility also requires updateAvailable.
    m_updateButton->setVisible(m_versionResult.has_value() && m_versionResult->updateAvailable);
    if (m_versionResult) {
        m_updateButton->setText(u'v' + m_versionResult->version + QStringLiteral(" Available"));
        m_updateButton->setIcon(MaterialIcon::icon(QStringLiteral("upgrade"), Qt::white, 18));
    }

    auto *tile = m_emptyState->findChild<QLabel *>(QStringLiteral("emptyTile"));
    QColor tint = theme.primary;
    // A 14% tint of the primary color behind the icon.
    tint.setAlphaF(0.14f);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 18px;").arg(cssColor(tint)));
    tile->setPixmap(MaterialIcon::pixmap(
        QStringLiteral("architecture"), 38, theme.primary, devicePixelRatioF()));
    QColor muted = theme.text;
    muted.setAlphaF(0.65f);
    m_emptyState->findChild<QLabel *>(QStringLiteral("emptyText"))
        ->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    m_noMatch->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(muted)));
    // A 23px radius is half the button's 46px height, which gives rounded ends.
    m_newProject->setStyleSheet(AppFonts::scaledStyleSheet(
        QStringLiteral("QPushButton { border-radius: 23px; padding: 0 22px;"
                       " font-size: 14px; }")));
}

// Checks the chip first, so a project with another status fails before any text is compared. The
// query is then a case-insensitive substring match over name, part number, customer, revision and
// status label. For example, the query "bkt" passes a project whose part number is "BKT-2024-001",
// but only while the chip is "all" or matches that project's status. Matching the label lets a
// typed status word find projects.
bool ProjectsScreen::passes(
    const Project &project, std::optional<ProjectStatus> filter, const QString &query)
{
    if (filter && project.status != *filter)
        return false;
    if (query.isEmpty())
        return true;
    const auto has
        = [&](const QString &field) { return field.contains(query, Qt::CaseInsensitive); };
    return has(project.name) || has(project.partNumber) || has(project.customer)
        || has(project.revision) || has(ProjectStatusStyle::of(project.status).label);
}

// Builds m_visible in provider order, and the grid shows that same list. Focus indexes in
// openCreateDialog rely on this order.
void ProjectsScreen::refresh()
{
    const QList<Project> all
        = m_context.providers ? m_context.providers->projectsProvider().state() : QList<Project>();
    m_visible.clear();
    // Counts are taken over all projects, not only the visible ones, so chip counts stay put while
    // typing. The list is indexed by the enum's int value and sized by the enum's count.
    QList<int> perStatus(int(enumCount<ProjectStatus>()), 0);
    for (const Project &project : all) {
        ++perStatus[int(project.status)];
        if (passes(project, m_filter, m_query))
            m_visible.append(project);
    }
    // The empty page appears only when there are no projects at all. When projects exist but none
    // match, the content stays up and the inner stack shows m_noMatch.
    m_body->setCurrentWidget(all.isEmpty() ? m_emptyState : m_content);
    // The empty screen's own "New Project" button stands in the middle of it, first in the
    // tab order; a floating one beside it would offer the same action twice.
    m_newProject->setVisible(!all.isEmpty());
    // For example, 3 matches out of 10 projects reads "3 / 10 Projects".
    m_counter->setText(QString::number(m_visible.size()) + QStringLiteral(" / ")
        + QString::number(all.size()) + QStringLiteral(" Projects"));
    m_chips->setCounts(int(all.size()), perStatus);
    m_grid->setProjects(m_visible);
    m_gridStack->setCurrentWidget(
        m_visible.isEmpty() ? static_cast<QWidget *>(m_noMatch) : static_cast<QWidget *>(m_grid));
}

void ProjectsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize hint = m_newProject->sizeHint();
    // Pins the button 24px from the right and bottom edges, at its hint width and a fixed 46px
    // height. On a 1200×800 screen with a 150px hint it lands at x 1026, y 730.
    m_newProject->setGeometry(width() - hint.width() - 24, height() - 46 - 24, hint.width(), 46);
    // The button is a sibling of the layout's widgets, so it is raised to stay drawn above them.
    m_newProject->raise();
}

void ProjectsScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show schedules the update result. Later shows, after returning from a
    // project, do not.
    if (!m_processedInitial) {
        m_processedInitial = true;
        // After the first frame, so the dialog and toasts appear over a drawn screen.
        QTimer::singleShot(0, this, &ProjectsScreen::processUpdateResult);
    }
}

void ProjectsScreen::processUpdateResult()
{
    // updateResultProcessed is emitted even when applyUpdateResult returned early without doing
    // anything.
    applyUpdateResult();
    Q_EMIT updateResultProcessed();
}

void ProjectsScreen::applyUpdateResult()
{
    // The flag in showEvent is already set, so if the screen is hidden at this moment the result
    // is not applied on a later show.
    if (!m_initialResult || !isVisible())
        return;
    const VersionCheckResult result = *m_initialResult;
    Preferences &prefs = Preferences::instance();
    bool alertUpdate = false;
    if (result.updateAvailable) {
        m_versionResult = result;
        // Preferences keeps two keys per item. The "read" key, written by markAsRead, decides the
        // unread dot. The "notified" or "seen" key is written at once here, so the toast and
        // dialog come only once per version or message.
        m_updateRead = prefs.value(lastReadUpdateKey()).toString() == result.version;
        // Combined with OR so an unread announcement set earlier is not cleared.
        m_hasUnread = m_hasUnread || !m_updateRead;
        if (prefs.value(lastNotifiedUpdateKey()).toString() != result.version) {
            prefs.setValue(lastNotifiedUpdateKey(), result.version);
            alertUpdate = true;
        }
    }
    bool alertAnnouncement = false;
    // A message that is empty after trimming is ignored, and so is any message on a forced update.
    // The stored and compared text is the untrimmed message.
    const QString message = result.message.value_or(QString()).trimmed();
    if (!message.isEmpty() && !result.forceUpdate) {
        m_announcement = *result.message;
        if (prefs.value(lastReadAnnouncementKey()).toString() != *result.message)
            m_hasUnread = true;
        if (prefs.value(lastSeenBroadcastKey()).toString() != *result.message) {
            prefs.setValue(lastSeenBroadcastKey(), *result.message);
            alertAnnouncement = true;
        }
    }
    refreshTitleActions();
    // Visibility is checked again before toasts and the dialog are shown.
    if (alertUpdate && isVisible()) {
        AppToast::golden(this, QStringLiteral("New Update Available"),
            u'v' + result.version + QStringLiteral(" is ready to download."));
        openUpdateDialog(result);
    }
    if (alertAnnouncement && isVisible())
        AppToast::info(this, QStringLiteral("Announcement"), *m_announcement);
}

void ProjectsScreen::openUpdateDialog(const VersionCheckResult &result)
{
    if (m_context.openUpdateDialog)
        m_context.openUpdateDialog(this, result);
}

// Records the current version and announcement as read, so that the next applyUpdateResult does
// not flag them again. Then it clears the dot.
void ProjectsScreen::markAsRead()
{
    Preferences &prefs = Preferences::instance();
    if (m_versionResult)
        prefs.setValue(lastReadUpdateKey(), m_versionResult->version);
    if (m_announcement)
        prefs.setValue(lastReadAnnouncementKey(), *m_announcement);
    m_hasUnread = false;
    m_updateRead = true;
    refreshTitleActions();
}

void ProjectsScreen::openNotifications()
{
    // Only one panel at a time: a second click while it is open does nothing.
    if (m_panel)
        return;
    // The open panel keeps what it showed when it opened until "Mark read" inside it.
    const NotificationsContent shown {m_versionResult, m_updateRead, m_announcement, m_hasUnread};
    QWidget *overlay = AppToast::findOverlayLayer(this);
    // Goes on the toast overlay layer when there is one, otherwise on the top-level window.
    m_panel = new NotificationsPanel(shown, overlay ? overlay : window());
    markAsRead();
    connect(m_panel, &NotificationsPanel::markReadRequested, this, [this] {
        markAsRead();
        if (m_panel)
            m_panel->setContent({m_versionResult, m_updateRead, m_announcement, m_hasUnread});
    });
    connect(m_panel, &NotificationsPanel::updateNowRequested, this, [this] {
        if (m_versionResult)
            QTimer::singleShot(0, this, [this] { openUpdateDialog(*m_versionResult); });
    });
    connect(m_panel, &NotificationsPanel::checkForUpdatesRequested, this,
        [this] { QTimer::singleShot(0, this, &ProjectsScreen::runManualUpdateCheck); });
}

void ProjectsScreen::runManualUpdateCheck()
{
    if (!m_context.checkVersion)
        return;
    AppToast::info(
        this, QStringLiteral("Checking for Updates..."), QStringLiteral("Contacting server..."));
    // The screen can be destroyed before the check finishes, for example by a restore, so the
    // continuation works only through self and stops if it is null.
    QPointer<ProjectsScreen> self(this);
    QCoro::connect(m_context.checkVersion(), this, [self](const VersionCheckResult &result) {
        if (!self)
            return;
        // Cases are taken in order: a forced or available update opens the update dialog; then
        // "not configured"; then "failed"; anything else reports up to date.
        if (result.forceUpdate || result.updateAvailable) {
            self->openUpdateDialog(result);
            return;
        }
        // "Up to date" only on the update site's word: no site, or no answer, says so.
        if (result.outcome == UpdateCheckOutcome::notConfigured) {
            MessageDialog::inform(self,
                {.title = QStringLiteral("Updates Not Configured"),
                    .icon = QStringLiteral("info"),
                    .iconColor = QColor::fromRgba(0xFF2196F3),
                    .text = QStringLiteral("Updates are not configured: no update site is set. "
                                           "Set its https address as %1 in %2.")
                                .arg(VersionEnforcementService::siteBaseUrlKey(),
                                    Preferences::instance().filePath()),
                    .confirmText = QStringLiteral("OK")});
            return;
        }
        if (result.outcome == UpdateCheckOutcome::failed) {
            MessageDialog::inform(self,
                {.title = QStringLiteral("Update Check Failed"),
                    .icon = QStringLiteral("cloud_off"),
                    .iconColor = QColor::fromRgba(0xFFF59E0B),
                    .text = QStringLiteral("The update site did not answer with a readable "
                                           "version list, so it is not known whether a newer "
                                           "version exists. Try again later."),
                    .confirmText = QStringLiteral("OK")});
            return;
        }
        MessageDialog::inform(self,
            {.title = QStringLiteral("Up to Date"),
                .icon = QStringLiteral("check_circle"),
                .iconColor = QColor::fromRgba(0xFF10B981),
                .text = QStringLiteral("You are running the latest version of Markora (")
                    + appVersionLabel() + QStringLiteral(")."),
                .confirmText = QStringLiteral("OK")});
    });
}

void ProjectsScreen::createDemoProject()
{
    if (!m_context.providers)
        return;
    // Each click makes a fresh id, so repeated clicks add more demo projects rather than replacing
    // one. Both fields are stamped with the same time.
    guarded(this, QStringLiteral("Operation Failed"), [this] {
        const QDateTime now = Clock::now();
        Project demo;
        demo.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        demo.name = QStringLiteral("Bracket Assembly Demo");
        demo.partNumber = QStringLiteral("BKT-2024-001");
        demo.revision = QStringLiteral("B");
        demo.customer = QStringLiteral("Corvel Aerospace Engineering");
        demo.status = ProjectStatus::inProgress;
        demo.createdAt = now;
        demo.updatedAt = now;
        m_context.providers->projectsProvider().addProject(demo);
        AppToast::golden(this, QStringLiteral("Demo Project Created"),
            QStringLiteral("Tap to open and start ballooning."));
    });
}

void ProjectsScreen::changeStatus(const Project &project, ProjectStatus status)
{
    if (!m_context.providers)
        return;
    guarded(this, QStringLiteral("Operation Failed"), [&] {
        // copyWith replaces only the status; the rest of the card's project is kept.
        m_context.providers->projectsProvider().updateProject(project.copyWith({.status = status}));
        AppToast::golden(this, QStringLiteral("Status Updated"),
            QStringLiteral("Project marked as ") + ProjectStatusStyle::of(status).label);
    });
}

void ProjectsScreen::confirmDelete(const Project &project)
{
    // The question is asked even without providers; it then ends without deleting anything.
    const bool yes = MessageDialog::confirm(this,
        {.title = QStringLiteral("Delete Project"),
            .icon = QStringLiteral("delete_outline"),
            .iconColor = QColor::fromRgba(0xFFEF4444),
            .text = QStringLiteral("Delete \"") + project.name
                + QStringLiteral("\"? This cannot be undone."),
            .cancelText = QStringLiteral("Cancel"),
            .confirmText = QStringLiteral("Delete"),
            .confirmColor = QColor::fromRgba(0xFFEF4444)});
    if (!yes || !m_context.providers)
        return;
    guarded(this, QStringLiteral("Operation Failed"),
        [&] { m_context.providers->projectsProvider().deleteProject(project.id); });
}

void ProjectsScreen::openCreateDialog()
{
    // createdId is assigned only after addProject, so when the add fails and leaves the lambda
    // early, it stays empty and no card gets focus.
    QString createdId;
    CreateProjectDialog dialog(
        [this, &createdId](const Project &project) {
            if (!m_context.providers)
                return;
            guarded(this, QStringLiteral("Operation Failed"), [&] {
                m_context.providers->projectsProvider().addProject(project);
                createdId = project.id;
            });
        },
        this);
    dialog.exec();
    // The keyboard carries on from the new card, so Enter opens the project just made.
    const auto created = std::find_if(
        m_visible.cbegin(), m_visible.cend(), [&](const Project &p) { return p.id == createdId; });
    if (!createdId.isEmpty() && created != m_visible.cend()) {
        m_grid->setFocus(Qt::OtherFocusReason);
        // The position in m_visible is the card index, because refresh hands the grid that same
        // list.
        m_grid->setFocusedIndex(int(created - m_visible.cbegin()));
    }
}

void ProjectsScreen::openSettings()
{
    // The preset is taken the same way as in refreshTitleActions, so the settings dialog shows the
    // same label as the palette tooltip.
    const AppThemePreset preset = m_context.themePreset ? m_context.themePreset->state()
                                                        : ActiveTheme::instance().theme().preset;
    switch (SettingsDialog::ask(presetLabel(preset), this)) {
    case SettingsDialog::Choice::themeStudio:
        if (m_context.themePreset)
            ThemePickerDialog::show(*m_context.themePreset, this);
        break;
    case SettingsDialog::Choice::createBackup:
        runBackup();
        break;
    case SettingsDialog::Choice::restoreBackup:
        runRestore();
        break;
    case SettingsDialog::Choice::checkForUpdates:
        runManualUpdateCheck();
        break;
    case SettingsDialog::Choice::none:
        break;
    }
}

void ProjectsScreen::runBackup()
{
    if (m_context.backupFlow)
        m_context.backupFlow->createBackup();
}

// Used with no file name here, so the text starts with the overwrite warning. A caller that passes
// "backup.zip" gets 'Restore from "backup.zip"?' placed in front of it.
bool ProjectsScreen::confirmRestore(QWidget *parent, const QString &fileName)
{
    QString text = QStringLiteral("This will overwrite all current projects, drawings and "
                                  "balloons with the backup data.\n\nOpen screens will close "
                                  "and the restored data will be loaded.");
    if (!fileName.isEmpty())
        text = QStringLiteral("Restore from \"%1\"?\n\n").arg(fileName) + text;
    return MessageDialog::confirm(parent,
        {.title = QStringLiteral("Restore Backup"),
            .icon = QStringLiteral("warning_amber"),
            .iconColor = QColor::fromRgba(0xFFF97316),
            .text = text,
            .cancelText = QStringLiteral("Cancel"),
            .confirmText = QStringLiteral("Restore"),
            .confirmColor = QColor::fromRgba(0xFFF97316)});
}

void ProjectsScreen::runRestore()
{
    if (!m_context.backupFlow)
        return;
    // The user confirms before choosing a file. Cancelling the file picker then ends the restore
    // after the "Restoring" toast has already been shown.
    if (!confirmRestore(this))
        return;
    AppToast::info(this, QStringLiteral("Restoring Backup..."),
        QStringLiteral("Reading archive and restoring database"));
    BackupFlow *flow = m_context.backupFlow;
    const QString path = flow->dialogs().openFileName(QStringLiteral("Open Backup File"));
    if (path.isEmpty())
        return;
    // The flow outlives this screen: a restore ends by replacing every screen.
    flow->restoreFrom(path);
}

void ProjectsScreen::openProject(const Project &project)
{
    // The detail screen is created without a parent, with its own copies of the context and
    // project, and handed to the navigator.
    if (m_context.navigator)
        m_context.navigator->push(new ProjectDetailScreen(m_context, project));
}

} // namespace markora
