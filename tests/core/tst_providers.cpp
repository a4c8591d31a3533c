/*
 * A fresh store and Providers are built for each test: init creates a temporary folder, a
 * SQLite-backed DatabaseService in it and a Providers over that store, then points Clock at m_now
 * so every timestamp is set by the test. tick moves that time on by one second, which is what
 * makes "newest first" orderings predictable. The tests check several things: holders load from
 * the store when first asked for and are then kept; lists reorder and emit changed on each
 * successful edit; deleting a project removes its drawings and files; a failing store leaves lists
 * and signals untouched. cleanup undoes the clock and tears everything down in reverse order.
 */
#include "common/clock.h"
#include "common/error.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"
#include "providers/drawings_notifier.h"
#include "providers/projects_notifier.h"
#include "providers/providers.h"
#include "providers/selected_project_notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// The id doubles as the name, and both timestamps come from Clock, so they equal the test's m_now
// at the moment of the call.
Project project(const QString &id)
{
    const QDateTime now = Clock::now();
    return Project {.id = id, .name = id, .createdAt = now, .updatedAt = now};
}

// The file path follows /docs/drawings/<projectId>/<id>.pdf, and importedAt is taken from the
// test's clock.
Drawing drawing(const QString &id, const QString &projectId)
{
    return Drawing {.id = id,
        .projectId = projectId,
        .name = id,
        .filePath = u"/docs/drawings/"_s + projectId + u'/' + id + u".pdf"_s,
        .importedAt = Clock::now()};
}

// Keeps list order, so comparing the result checks both which records are present and how they are
// sorted.
QStringList ids(const QList<Project> &projects)
{
    QStringList result;
    for (const Project &p : projects)
        result.append(p.id);
    return result;
}

QStringList ids(const QList<Drawing> &drawings)
{
    QStringList result;
    for (const Drawing &d : drawings)
        result.append(d.id);
    return result;
}

} // namespace

class TestProviders final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void holdersLoadOnCreationAndAreKept();
    void failedFirstLoadLeavesListEmpty();
    void statusUpdateMovesProjectToFront();
    void deletedProjectTakesItsDrawingsAndCopies();
    void drawingListsAreIndependent();
    void storeFailureKeepsState_data();
    void storeFailureKeepsState();
    void selectedProject();

private:
    // Records created or updated after a tick are one second newer, which is what the newest-first
    // orderings below rely on.
    void tick() { m_now = m_now.addSecs(1); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<Providers> m_providers;
    QDateTime m_now;
};

void TestProviders::initTestCase()
{
    // Qt's test mode redirects standard locations, so no run reads or writes the user's real data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestProviders::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Each test gets its own database file, so nothing written by one test is seen by the next.
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"markora.db"_s));
    m_providers = std::make_unique<Providers>(*m_db);
    m_now = QDateTime(QDate(2025, 3, 5), QTime(9, 0));
    // The lambda reads m_now on every call, so later changes through tick are seen by every record
    // created afterwards.
    Clock::setSource([this] { return m_now; });
}

void TestProviders::cleanup()
{
    // The clock goes back to its default before anything is destroyed; then Providers, built over
    // *m_db, is released before the store, and the store before the folder holding its file.
    Clock::setSource({});
    m_providers.reset();
    m_db.reset();
    m_dir.reset();
}

void TestProviders::holdersLoadOnCreationAndAreKept()
{
    // b is inserted one second after a, so the loaded list is expected newest first: b, a.
    m_db->insertProject(project(u"a"_s));
    tick();
    m_db->insertProject(project(u"b"_s));
    m_db->insertDrawing(drawing(u"d1"_s, u"a"_s));

    ProjectsNotifier &projects = m_providers->projectsProvider();
    QCOMPARE(ids(projects.state()), (QStringList {u"b"_s, u"a"_s}));
    // Asking again returns the same holder, not a reloaded copy.
    QCOMPARE(&m_providers->projectsProvider(), &projects);

    DrawingsNotifier &drawings = m_providers->drawingsProvider(u"a"_s);
    QCOMPARE(drawings.projectId(), u"a"_s);
    QCOMPARE(ids(drawings.state()), QStringList {u"d1"_s});
    QCOMPARE(&m_providers->drawingsProvider(u"a"_s), &drawings);
    // Each project id has its own drawings holder.
    QVERIFY(&m_providers->drawingsProvider(u"b"_s) != &drawings);
    QCOMPARE(&m_providers->dbProvider(), m_db.get());
}

void TestProviders::failedFirstLoadLeavesListEmpty()
{
    // The database file is overwritten with non-database bytes before any holder exists, so the
    // first load fails.
    QFile file(m_db->dbPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a database at all, but long enough to have a header of sorts");
    file.close();

    ProjectsNotifier &projects = m_providers->projectsProvider();
    // A failed first load gives an empty list rather than an error, while an edit on that store
    // still throws Error.
    QVERIFY(projects.state().isEmpty());
    QVERIFY_THROWS_EXCEPTION(Error, projects.addProject(project(u"a"_s)));
    QVERIFY(m_providers->drawingsProvider(u"a"_s).state().isEmpty());
}

void TestProviders::statusUpdateMovesProjectToFront()
{
    ProjectsNotifier &projects = m_providers->projectsProvider();
    QSignalSpy changed(&projects, &ProjectsNotifier::changed);
    projects.addProject(project(u"a"_s));
    tick();
    projects.addProject(project(u"b"_s));
    QCOMPARE(ids(projects.state()), (QStringList {u"b"_s, u"a"_s}));
    QCOMPARE(changed.count(), 2);

    // Worked: after two adds the order is b, a; updating a (index 1) one second later makes it
    // newest, so it moves to the front with updatedAt equal to m_now.
    tick();
    // Same status: copyWith still marks the project as changed now.
    projects.updateProject(projects.state().at(1).copyWith({}));
    QCOMPARE(ids(projects.state()), (QStringList {u"a"_s, u"b"_s}));
    QCOMPARE(projects.state().at(0).updatedAt, m_now);

    tick();
    projects.updateProject(projects.state().at(1).copyWith({.status = ProjectStatus::completed}));
    QCOMPARE(ids(projects.state()), (QStringList {u"b"_s, u"a"_s}));
    QCOMPARE(projects.state().at(0).status, ProjectStatus::completed);
    // Two adds plus two updates give four changed signals, one per successful edit.
    QCOMPARE(changed.count(), 4);
}

void TestProviders::deletedProjectTakesItsDrawingsAndCopies()
{
    const QString docs = m_dir->filePath(u"docs"_s);
    // This Providers is given a docs folder, so it has real drawing files to delete; the suite's
    // m_providers is built without one.
    Providers providers(*m_db, docs);
    const auto writeFile = [](const QString &path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("pdf") == 3;
    };
    ProjectsNotifier &projects = providers.projectsProvider();
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) {
        projects.addProject(project(id));
        providers.drawingsProvider(id).addDrawing(drawing(id + u"_d"_s, id));
    }
    QVERIFY(writeFile(docs + u"/drawings/a/sub/one.pdf"_s));
    QVERIFY(writeFile(docs + u"/drawings/b/two.pdf"_s));
    // A link in place of a project's folder is removed, never followed.
    QVERIFY(writeFile(m_dir->filePath(u"elsewhere/mine.pdf"_s)));
    // The symlink is created where project c's folder would be; on systems that cannot make links
    // the test is skipped rather than failed.
    if (!QFile::link(m_dir->filePath(u"elsewhere"_s), docs + u"/drawings/c"_s))
        QSKIP("symbolic links are not available here");

    // Deleting a removes its folder, subfolders included; deleting c removes only the link, while
    // its target and b's files stay.
    projects.deleteProject(u"a"_s);
    projects.deleteProject(u"c"_s);
    QCOMPARE(ids(projects.state()), QStringList {u"b"_s});
    QVERIFY(!QFileInfo::exists(docs + u"/drawings/a"_s));
    QVERIFY(!QFileInfo(docs + u"/drawings/c"_s).isSymLink());
    QVERIFY(QFileInfo::exists(m_dir->filePath(u"elsewhere/mine.pdf"_s)));
    QVERIFY(QFileInfo::exists(docs + u"/drawings/b/two.pdf"_s));

    // Nothing of the deleted projects is left in the store for a later holder to find.
    Providers later(*m_db);
    QVERIFY(later.drawingsProvider(u"a"_s).state().isEmpty());
    QCOMPARE(ids(later.drawingsProvider(u"b"_s).state()), QStringList {u"b_d"_s});
}

void TestProviders::drawingListsAreIndependent()
{
    DrawingsNotifier &first = m_providers->drawingsProvider(u"a"_s);
    DrawingsNotifier &second = m_providers->drawingsProvider(u"b"_s);
    QSignalSpy firstChanged(&first, &DrawingsNotifier::changed);
    QSignalSpy secondChanged(&second, &DrawingsNotifier::changed);

    first.addDrawing(drawing(u"d1"_s, u"a"_s));
    tick();
    first.addDrawing(drawing(u"d2"_s, u"a"_s));
    // Updating d1 changes its path but keeps its place in front of d2.
    first.updateDrawing(drawing(u"d1"_s, u"a"_s).copyWith({.filePath = u"/moved.pdf"_s}));
    QCOMPARE(ids(first.state()), (QStringList {u"d1"_s, u"d2"_s}));
    QCOMPARE(first.state().at(0).filePath, u"/moved.pdf"_s);
    first.deleteDrawing(u"d2"_s);
    QCOMPARE(ids(first.state()), QStringList {u"d1"_s});

    // Two adds, one update and one delete give four signals on the first holder and none on the
    // second.
    QCOMPARE(firstChanged.count(), 4);
    QCOMPARE(secondChanged.count(), 0);
    QVERIFY(second.state().isEmpty());
}

void TestProviders::storeFailureKeepsState_data()
{
    // There is one row per editing operation; the row name is also the operation that is run.
    QTest::addColumn<QString>("operation");
    for (const char *op : {"addProject", "updateProject", "deleteProject", "addDrawing",
             "updateDrawing", "deleteDrawing"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

void TestProviders::storeFailureKeepsState()
{
    QFETCH(QString, operation);
    ProjectsNotifier &projects = m_providers->projectsProvider();
    DrawingsNotifier &drawings = m_providers->drawingsProvider(u"a"_s);
    projects.addProject(project(u"a"_s));
    drawings.addDrawing(drawing(u"d1"_s, u"a"_s));
    const QList<Project> projectsBefore = projects.state();
    const QList<Drawing> drawingsBefore = drawings.state();
    QSignalSpy projectsChanged(&projects, &ProjectsNotifier::changed);
    QSignalSpy drawingsChanged(&drawings, &DrawingsNotifier::changed);

    // Dropping the table the operation writes to makes the store call fail with the SQLite error
    // "no such table".
    m_db->db().exec(
        operation.endsWith(u"Project") ? u"DROP TABLE projects"_s : u"DROP TABLE drawings"_s);
    try {
        if (operation == u"addProject")
            projects.addProject(project(u"b"_s));
        else if (operation == u"updateProject")
            projects.updateProject(projects.state().at(0).copyWith({}));
        else if (operation == u"deleteProject")
            projects.deleteProject(u"a"_s);
        else if (operation == u"addDrawing")
            drawings.addDrawing(drawing(u"d2"_s, u"a"_s));
        else if (operation == u"updateDrawing")
            drawings.updateDrawing(drawings.state().at(0));
        else
            drawings.deleteDrawing(u"d1"_s);
        // This is reached only if the operation did not throw.
        QFAIL("the operation succeeded on a broken store");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(u"no such table"_s), qPrintable(e.message()));
    }
    // A failed store call must leave both lists exactly as they were and emit no changed signal.
    QCOMPARE(projects.state(), projectsBefore);
    QCOMPARE(drawings.state(), drawingsBefore);
    QCOMPARE(projectsChanged.count(), 0);
    QCOMPARE(drawingsChanged.count(), 0);
}

void TestProviders::selectedProject()
{
    SelectedProjectNotifier &selected = m_providers->selectedProjectProvider();
    // No project is selected at first; setting one emits changed once, and the holder is kept like
    // the others.
    QCOMPARE(selected.state(), std::nullopt);
    QSignalSpy changed(&selected, &SelectedProjectNotifier::changed);
    selected.setState(project(u"a"_s));
    QCOMPARE(selected.state()->id, u"a"_s);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(&m_providers->selectedProjectProvider(), &selected);
}

QTEST_GUILESS_MAIN(TestProviders)
#include "tst_providers.moc"
