// The projects screen with 2,000 stored projects: opening it and typing one search character,
// each measured to the next painted frame. Run with -median 11.
#include "database/database_service.h"
#include "main/markora_app.h"
#include "main/navigator.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "screens/projects_screen.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;

// A benchmark fixture: initTestCase builds the database and the 1920 × 1080 window once, and both
// measured slots then reuse that same window and store, each replacing the current screen through
// the navigator.
class BenchProjects final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void openScreen();
    void typeSearchCharacter();

private:
    // Members are destroyed in reverse order, so the window is destroyed before the database it
    // was given a pointer to, and the temporary directory holding the database file is removed
    // last.
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<MarkoraApp> m_app;
};

void BenchProjects::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_db = std::make_unique<DatabaseService>(m_dir.filePath(QStringLiteral("bench.db")));
    MarkoraApp::Options options;
    options.showSplash = false;
    options.database = m_db.get();
    m_app = std::make_unique<MarkoraApp>(options, nullptr);
    m_app->resize(1920, 1080);
    m_app->show();
    const QDateTime base = QDateTime::currentDateTime();
    // Two thousand projects: with i % 3 the indexes 0, 3, 6 … (667 of them) get the customer
    // Kestrel, the status cycles through four values, and each project is one second older than
    // the previous one.
    for (int i = 0; i < 2000; ++i) {
        Project p;
        p.id = QStringLiteral("p%1").arg(i);
        p.name = QStringLiteral("Project %1 Housing").arg(i);
        p.partNumber = QStringLiteral("PN-%1").arg(i * 7);
        p.revision = QStringLiteral("A");
        p.customer = i % 3 ? QStringLiteral("Orbital Dynamics") : QStringLiteral("Kestrel");
        p.status = ProjectStatus(i % 4);
        p.createdAt = p.updatedAt = base.addSecs(-i);
        m_db->insertProject(p);
    }
    // The projects went straight into the database, so the provider must load after the inserts
    // for the screen to see them.
    m_app->providers()->projectsProvider().load();
}

void BenchProjects::openScreen()
{
    QBENCHMARK
    {
        auto *screen = new ProjectsScreen(m_app->context(), std::nullopt);
        m_app->navigator()->replace(screen, Transition::none);
        (void)m_app->grab(); // the next painted frame
    }
}

void BenchProjects::typeSearchCharacter()
{
    auto *screen = new ProjectsScreen(m_app->context(), std::nullopt);
    m_app->navigator()->replace(screen, Transition::none);
    auto *search = screen->findChild<QLineEdit *>(QStringLiteral("searchField"));
    bool toggle = false;
    // The text alternates between two values, so each iteration is a real edit of the field, never
    // a repeat of the text already there.
    QBENCHMARK
    {
        search->setText(toggle ? QStringLiteral("kes") : QStringLiteral("ke"));
        toggle = !toggle;
        (void)m_app->grab();
    }
}

QTEST_MAIN(BenchProjects)
#include "bench_projects.moc"
