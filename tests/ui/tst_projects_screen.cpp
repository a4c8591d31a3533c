/*
 * Drives the projects screen inside a full app window and checks what it shows, stores and
 * announces. Each test gets a new app over a new database file made in init and destroyed in
 * cleanup. The update and announcement preference keys are cleared first, so read state never
 * carries over from another test. seed puts projects into the projects provider, and makeScreen
 * then builds a screen and makes it the navigator's current one. makeScreen also counts update
 * dialogs instead of opening them, and it records when the screen has processed a version result,
 * which result tests wait on. answerNextDialog clicks a button from inside a modal loop, since
 * calls that open a dialog block until it closes.
 */
#include "common/clock.h"
#include "common/preferences.h"
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/project_detail_screen.h"
#include "screens/projects_screen.h"
#include "widgets/app_toast.h"
#include "widgets/message_dialog.h"
#include "widgets/projects/create_project_dialog.h"
#include "widgets/projects/notifications_panel.h"
#include "widgets/projects/project_grid_view.h"
#include "widgets/projects/status_filter_bar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Derives id and part number from the name, so "Shaft" gives "id-Shaft" and "PN-Shaft". minutesAgo
// moves both timestamps back, so a project made with 30 is older than one made with 10; tests use
// this to fix the newest-first order.
Project makeProject(
    const QString &name, ProjectStatus status, const QString &customer = {}, int minutesAgo = 0)
{
    Project p;
    p.id = u"id-"_s + name;
    p.name = name;
    p.partNumber = u"PN-"_s + name;
    p.revision = u"A"_s;
    p.customer = customer;
    p.status = status;
    // -60 * minutesAgo turns minutes into seconds back from now, and created and updated get the
    // same value.
    p.createdAt = p.updatedAt = QDateTime::currentDateTime().addSecs(-60 * minutesAgo);
    return p;
}

// Answers the next modal dialog that opens with the given button.
void answerNextDialog(const QString &buttonName)
{
    // A zero-delay timer fires only once the caller is in the modal event loop. If no modal is
    // active yet, it reschedules itself and keeps polling until one is. If the named button is
    // missing, nothing is clicked and the dialog stays open.
    QTimer::singleShot(0, qApp, [buttonName] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            answerNextDialog(buttonName);
            return;
        }
        if (auto *b = modal->findChild<QPushButton *>(buttonName))
            b->click();
    });
}

} // namespace

class TestProjectsScreen final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void emptyStateHidesSearchAndChips();
    void searchAndFilter_data();
    void searchAndFilter();
    void tappingTheActiveChipClearsIt();
    void cellWidthFollowsTheBreakpoint_data();
    void cellWidthFollowsTheBreakpoint();
    void blankNameIsRefused();
    void createAddsTheProject();
    void deleteAsksFirst();
    void statusChangeMovesToTheFront();
    void demoProject();
    void updateAlertsOncePerVersion();
    void announcementAlreadyReadIsNotUnread();
    void forcedResultMessageIsNoAnnouncement();
    void openingACardPushesTheDetailScreen();

private:
    void seed(const QList<Project> &projects);
    ProjectsScreen *makeScreen(std::optional<VersionCheckResult> result = std::nullopt);

    // One directory serves the whole run, and each init names its database file after the current
    // millisecond count so no test reuses a file.
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
    // Counts calls of the replaced openUpdateDialog hook; init sets it back to zero.
    int m_updateDialogs = 0;
    // makeScreen sets it to false, and the updateResultProcessed signal sets it to true.
    bool m_resultTakenIn = false; // by the screen made last
};

void TestProjectsScreen::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so the run stays away from the user's own
    // data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestProjectsScreen::init()
{
    // Preferences is a single instance that outlives each app, so these keys must be removed
    // before each test to start with no update or announcement marked notified or read.
    for (const QString &key :
        {ProjectsScreen::lastReadUpdateKey(), ProjectsScreen::lastNotifiedUpdateKey(),
            ProjectsScreen::lastReadAnnouncementKey(), ProjectsScreen::lastSeenBroadcastKey()})
        Preferences::instance().remove(key);
    m_db = std::make_unique<DatabaseService>(
        m_dir.filePath(u"t%1.db"_s.arg(QDateTime::currentMSecsSinceEpoch())));
    MarkoraApp::Options options;
    options.showSplash = false;
    options.database = m_db.get();
    // The app borrows the database pointer, so cleanup resets m_app before m_db.
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1200, 800);
    m_app->show();
    m_updateDialogs = 0;
}

void TestProjectsScreen::cleanup()
{
    m_app.reset();
    m_db.reset();
}

void TestProjectsScreen::seed(const QList<Project> &projects)
{
    for (const Project &p : projects)
        m_app->providers()->projectsProvider().addProject(p);
}

ProjectsScreen *TestProjectsScreen::makeScreen(std::optional<VersionCheckResult> result)
{
    AppContext context = m_app->context();
    // Only this copy of the context gets the counting hook, so an update alert increments
    // m_updateDialogs and no real dialog opens.
    context.openUpdateDialog = [this](QWidget *, const VersionCheckResult &) { ++m_updateDialogs; };
    auto *screen = new ProjectsScreen(context, std::move(result));
    // Reset before connecting, so a flag left by an earlier screen in the same test can't satisfy
    // a later wait.
    m_resultTakenIn = false;
    connect(
        screen, &ProjectsScreen::updateResultProcessed, this, [this] { m_resultTakenIn = true; });
    // Transition::none makes the new screen current at once, with no animation to wait for.
    m_app->navigator()->replace(screen, Transition::none);
    return screen;
}

void TestProjectsScreen::emptyStateHidesSearchAndChips()
{
    auto *screen = makeScreen();
    QVERIFY(screen->findChild<QWidget *>(u"emptyState"_s)->isVisible());
    QVERIFY(!screen->findChild<QLineEdit *>(u"searchField"_s)->isVisible());
    QVERIFY(!screen->findChild<StatusFilterBar *>()->isVisible());
    QVERIFY(screen->findChild<QPushButton *>(u"loadDemoButton"_s)->isVisible());
}

void TestProjectsScreen::searchAndFilter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("filter"); // -1: all
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("counter");

    // Names are expected newest first: Bracket (10 minutes ago), Housing (20), Shaft (30).
    QTest::newRow("all") << u""_s << -1 << QStringList {u"Bracket"_s, u"Housing"_s, u"Shaft"_s}
                         << u"3 / 3 Projects"_s;
    // "review" matches no name or customer, only Housing's status label.
    QTest::newRow("status label matches")
        << u"review"_s << -1 << QStringList {u"Housing"_s} << u"1 / 3 Projects"_s;
    // The query has padding and lower case, yet it still finds "ACME Corp", so the search trims
    // and ignores case.
    QTest::newRow("customer, any case")
        << u"  acme "_s << -1 << QStringList {u"Shaft"_s} << u"1 / 3 Projects"_s;
    QTest::newRow("part number") << u"pn-br"_s << -1 << QStringList {u"Bracket"_s}
                                 << u"1 / 3 Projects"_s;
    // The completed filter plus a query that matches nothing leaves an empty list, "0 / 3
    // Projects" and a visible noMatchLabel.
    QTest::newRow("filter and no match")
        << u"zzz"_s << int(ProjectStatus::completed) << QStringList {} << u"0 / 3 Projects"_s;
    QTest::newRow("filter only") << u""_s << int(ProjectStatus::inProgress)
                                 << QStringList {u"Bracket"_s, u"Shaft"_s} << u"2 / 3 Projects"_s;
}

void TestProjectsScreen::searchAndFilter()
{
    QFETCH(QString, query);
    QFETCH(int, filter);
    QFETCH(QStringList, shown);
    QFETCH(QString, counter);
    seed({makeProject(u"Shaft"_s, ProjectStatus::inProgress, u"ACME Corp"_s, 30),
        makeProject(u"Housing"_s, ProjectStatus::underReview, u"Orbital"_s, 20),
        makeProject(u"Bracket"_s, ProjectStatus::inProgress, {}, 10)});
    auto *screen = makeScreen();
    auto *bar = screen->findChild<StatusFilterBar *>();
    // The chip is clicked before typing, and the int column is cast back to ProjectStatus; -1
    // skips the click.
    if (filter >= 0)
        QTest::mouseClick(bar->chip(ProjectStatus(filter)), Qt::LeftButton);
    QTest::keyClicks(screen->findChild<QLineEdit *>(u"searchField"_s), query);

    QStringList names;
    for (const Project &p : screen->visibleProjects())
        names << p.name;
    QCOMPARE(names, shown);
    // The denominator stays at the 3 stored projects whatever the filter or query.
    QCOMPARE(screen->findChild<QLabel *>(u"projectCounter"_s)->text(), counter);
    QCOMPARE(screen->findChild<QLabel *>(u"noMatchLabel"_s)->isVisible(), shown.isEmpty());
    // Chip counts ignore the search.
    QCOMPARE(bar->allChip()->count(), 3);
    QCOMPARE(bar->chip(ProjectStatus::inProgress)->count(), 2);
    QCOMPARE(bar->chip(ProjectStatus::underReview)->count(), 1);
    QCOMPARE(bar->chip(ProjectStatus::completed)->count(), 0);
}

void TestProjectsScreen::tappingTheActiveChipClearsIt()
{
    seed({makeProject(u"A"_s, ProjectStatus::completed)});
    auto *screen = makeScreen();
    auto *bar = screen->findChild<StatusFilterBar *>();
    QTest::mouseClick(bar->chip(ProjectStatus::completed), Qt::LeftButton);
    // The first click on a chip sets that status as the filter and takes the active state from
    // All.
    QCOMPARE(screen->statusFilter(), std::optional(ProjectStatus::completed));
    QVERIFY(!bar->allChip()->isActive());
    // A second click on the same active chip clears the filter to nullopt and makes All active
    // again.
    QTest::mouseClick(bar->chip(ProjectStatus::completed), Qt::LeftButton);
    QCOMPARE(screen->statusFilter(), std::nullopt);
    QVERIFY(bar->allChip()->isActive());
}

void TestProjectsScreen::cellWidthFollowsTheBreakpoint_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("maxCell");
    // 600 is the widest window with the 300 cap, and one pixel more raises the cap to 360.
    QTest::newRow("600") << 600 << 300;
    QTest::newRow("601") << 601 << 360;
}

void TestProjectsScreen::cellWidthFollowsTheBreakpoint()
{
    QFETCH(int, window);
    QFETCH(int, maxCell);
    // Checks the static cap first, then the laid-out grid below.
    QCOMPARE(ProjectGridView::maxCellWidth(window), maxCell);
    seed({makeProject(u"A"_s, ProjectStatus::completed)});
    auto *screen = makeScreen();
    m_app->resize(window, 700);
    // Lets the resize lay the grid out again before its cell size is read.
    QApplication::processEvents();
    auto *grid = screen->findChild<ProjectGridView *>();
    // The half-pixel margin allows for fractional cell widths.
    QVERIFY(grid->cellSize().width() <= maxCell + 0.5);
    // Cells keep a 3:2 ratio, so a 300-wide cell is 200 high.
    QCOMPARE(grid->cellSize().height(), grid->cellSize().width() / 1.5);
}

void TestProjectsScreen::blankNameIsRefused()
{
    int created = 0;
    // Built directly with a counting callback, so only the dialog's own validation is tested.
    CreateProjectDialog dialog([&](const Project &) { ++created; });
    dialog.show();
    auto *name = dialog.findChild<QLineEdit *>(u"nameField"_s);
    auto *error = dialog.findChild<QLabel *>(u"nameError"_s);
    // Both empty and whitespace-only names are refused: the callback never runs and "Required"
    // shows.
    for (const QString &text : {u""_s, u"   "_s}) {
        name->setText(text);
        QTest::mouseClick(dialog.findChild<QPushButton *>(u"createButton"_s), Qt::LeftButton);
        QCOMPARE(created, 0);
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), u"Required"_s);
    }
}

void TestProjectsScreen::createAddsTheProject()
{
    auto *screen = makeScreen();
    // Queued before the click, because clicking emptyNewProject opens the dialog modally and
    // mouseClick returns only after it closes; the lambda fills in and submits the dialog inside
    // that loop.
    QTimer::singleShot(0, qApp, [] {
        auto *dialog = qobject_cast<CreateProjectDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(u"nameField"_s), u"  Gear Box  "_s);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(u"customerField"_s), u"Orbital"_s);
        QTest::mouseClick(dialog->findChild<QPushButton *>(u"createButton"_s), Qt::LeftButton);
    });
    QTest::mouseClick(screen->findChild<QPushButton *>(u"emptyNewProject"_s), Qt::LeftButton);
    const QList<Project> all = m_app->providers()->projectsProvider().state();
    QCOMPARE(all.size(), 1);
    // The padded input "  Gear Box  " is stored trimmed.
    QCOMPARE(all.first().name, u"Gear Box"_s);
    QCOMPARE(all.first().revision, u"A"_s);
    QCOMPARE(all.first().customer, u"Orbital"_s);
    QCOMPARE(all.first().status, ProjectStatus::inProgress);
    // 36 characters is the length of a hyphenated UUID string without braces.
    QCOMPARE(all.first().id.size(), 36);
    // The first project replaces the empty state with the grid.
    QVERIFY(screen->findChild<ProjectGridView *>()->isVisible());
}

void TestProjectsScreen::deleteAsksFirst()
{
    seed({makeProject(u"Keep"_s, ProjectStatus::completed)});
    auto *screen = makeScreen();
    const Project project = screen->visibleProjects().first();
    // The answer is queued first because confirmDelete blocks on its dialog.
    answerNextDialog(u"cancelButton"_s);
    screen->confirmDelete(project);
    // Cancel leaves the project stored.
    QCOMPARE(m_app->providers()->projectsProvider().state().size(), 1);
    answerNextDialog(u"confirmButton"_s);
    screen->confirmDelete(project);
    QCOMPARE(m_app->providers()->projectsProvider().state().size(), 0);
    // Deleting the only project brings the empty state back.
    QVERIFY(screen->findChild<QWidget *>(u"emptyState"_s)->isVisible());
}

void TestProjectsScreen::statusChangeMovesToTheFront()
{
    seed({makeProject(u"Old"_s, ProjectStatus::inProgress, {}, 60),
        makeProject(u"New"_s, ProjectStatus::inProgress, {}, 1)});
    auto *screen = makeScreen();
    // New (1 minute ago) comes first, and Old (60 minutes ago) is last.
    QCOMPARE(screen->visibleProjects().first().name, u"New"_s);
    // Choosing the current status again still saves it and moves it to the front.
    screen->changeStatus(screen->visibleProjects().last(), ProjectStatus::inProgress);
    QCOMPARE(screen->visibleProjects().first().name, u"Old"_s);
    QCOMPARE(AppToast::current()->title(), u"Status Updated"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"Project marked as In Progress"_s);
}

void TestProjectsScreen::demoProject()
{
    auto *screen = makeScreen();
    QTest::mouseClick(screen->findChild<QPushButton *>(u"loadDemoButton"_s), Qt::LeftButton);
    // The screen started empty, so the demo is the only project.
    const Project demo = m_app->providers()->projectsProvider().state().first();
    QCOMPARE(demo.name, u"Bracket Assembly Demo"_s);
    QCOMPARE(demo.partNumber, u"BKT-2024-001"_s);
    QCOMPARE(demo.revision, u"B"_s);
    QCOMPARE(demo.customer, u"Corvel Aerospace Engineering"_s);
    QCOMPARE(AppToast::current()->title(), u"Demo Project Created"_s);
}

void TestProjectsScreen::updateAlertsOncePerVersion()
{
    VersionCheckResult result;
    result.updateAvailable = true;
    result.version = u"1.0.17"_s;
    result.releaseNotes = u"Faster"_s;

    // First run: dialog and toast, bell unread.
    auto *first = makeScreen(result);
    // The flag is set by a signal connected after construction, so the result must be processed
    // later, not inside the constructor; QTRY polls the event loop until it is.
    QTRY_COMPARE(m_updateDialogs, 1);
    QCOMPARE(AppToast::current()->title(), u"New Update Available"_s);
    QCOMPARE(AppToast::current()->subtitle(), u"v1.0.17 is ready to download."_s);
    QVERIFY(first->hasUnread());
    QVERIFY(first->findChild<QPushButton *>(u"updateAvailableButton"_s)->isVisible());

    // Second run with the same version: no alert, still unread.
    auto *second = makeScreen(result);
    // Waits for processing so the dialog count below is not read too early.
    QTRY_VERIFY(m_resultTakenIn);
    QCOMPARE(m_updateDialogs, 1);
    QVERIFY(second->hasUnread());

    // Opening the panel marks it read; a third run is quiet and read.
    second->openNotifications();
    // Opening the panel marks the update read straight away, before the panel widget shows.
    QVERIFY(!second->hasUnread());
    // The panel appears as a child of the app window, so the test waits for it there.
    QTRY_VERIFY(m_app->findChild<NotificationsPanel *>());
    auto *third = makeScreen(result);
    QTRY_VERIFY(m_resultTakenIn);
    QVERIFY(!third->hasUnread());
    QVERIFY(third->updateRead());
}

void TestProjectsScreen::announcementAlreadyReadIsNotUnread()
{
    // The message is set as both seen and read before the screen starts.
    Preferences::instance().setValue(ProjectsScreen::lastReadAnnouncementKey(), u"Maintenance"_s);
    Preferences::instance().setValue(ProjectsScreen::lastSeenBroadcastKey(), u"Maintenance"_s);
    VersionCheckResult result;
    result.message = u"Maintenance"_s;
    auto *screen = makeScreen(result);
    QTRY_VERIFY(m_resultTakenIn);
    QCOMPARE(screen->announcement(), std::optional(u"Maintenance"_s));
    QVERIFY(!screen->hasUnread());
    // An announcement already seen raises no toast.
    QVERIFY(!AppToast::current());
}

void TestProjectsScreen::forcedResultMessageIsNoAnnouncement()
{
    VersionCheckResult result;
    // With forceUpdate set, the message is not treated as an announcement and marks nothing
    // unread.
    result.forceUpdate = true;
    result.message = u"Please update"_s;
    auto *screen = makeScreen(result);
    QTRY_VERIFY(m_resultTakenIn);
    QVERIFY(!screen->announcement());
    QVERIFY(!screen->hasUnread());
}

void TestProjectsScreen::openingACardPushesTheDetailScreen()
{
    seed({makeProject(u"Open Me"_s, ProjectStatus::approvedFai)});
    auto *screen = makeScreen();
    auto *grid = screen->findChild<ProjectGridView *>();
    // cardRect gives the first card in grid coordinates, and the click goes to the viewport, which
    // takes the grid's mouse input.
    const QRectF card = grid->cardRect(0);
    QTest::mouseClick(
        grid->viewport(), Qt::LeftButton, {}, card.center().toPoint() + QPoint(0, 20));
    // Opening a card pushes the detail screen onto the navigator, making it the top.
    auto *detail = qobject_cast<ProjectDetailScreen *>(m_app->navigator()->top());
    QVERIFY(detail);
    QCOMPARE(detail->project().name, u"Open Me"_s);
}

QTEST_MAIN(TestProjectsScreen)
#include "tst_projects_screen.moc"
