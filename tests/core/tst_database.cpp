/*
 * Exercises the SQLite-backed DatabaseService and the standalone DatabaseCheck with Qt Test. It
 * covers the schema of a new file, upgrades from older fixture scripts, and handling of newer,
 * damaged and foreign files. It also covers the reads, writes, ordering, timestamps and
 * transactional sync of the service. Each test function gets a fresh temporary directory, a
 * DatabaseService on markora.db inside it, and a Clock source that returns m_now, so stored times
 * are fixed and move only when a test assigns m_now. The helpers in the anonymous namespace build
 * records and read raw tables through SqliteDatabase::query, so assertions can compare what is
 * stored with what the service returns.
 */
#include "common/clock.h"
#include "common/error.h"
#include "database/database_check.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Every table the schema must hold, in the order newFileHasTheSchema expects them from
// sqlite_schema ordered by rowid, so the order of this list matters.
const QStringList tableNames {
    u"projects"_s, u"drawings"_s, u"balloons"_s, u"inspection_items"_s, u"annotations"_s};

// One line per column as SQLite reports it, e.g. "colorValue INTEGER DEFAULT 4294961920".
QStringList describeColumns(SqliteDatabase &db, const QString &table)
{
    // Filled by the row callback, which query invokes once per result row; ORDER BY cid keeps the
    // columns in declaration order.
    QStringList columns;
    db.query(u"SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
             "ORDER BY cid"_s,
        {table}, [&](const SqliteStatement &s) {
            QString line = s.column(0).toString() + u' ' + s.column(1).toString();
            if (s.column(2).toInt())
                line += u" NOT NULL"_s;
            // A column without a default reports NULL, and this relies on NULL arriving as an
            // invalid QVariant, so only real defaults are appended.
            if (s.column(3).isValid())
                line += u" DEFAULT "_s + s.column(3).toString();
            // pk is the column's position in the primary key and zero when it is not part of it,
            // so any nonzero value marks a key column.
            if (s.column(4).toInt())
                line += u" PRIMARY KEY"_s;
            columns.append(line);
        });
    return columns;
}

qlonglong count(SqliteDatabase &db, const QString &table)
{
    // Stays -1 if the callback never runs, so a failed read shows up as a mismatch instead of a
    // plausible zero.
    qlonglong n = -1;
    // The table name is spliced in because identifiers cannot be bound; callers pass only fixed
    // names.
    db.query(u"SELECT count(*) FROM "_s + table, {},
        [&](const SqliteStatement &s) { n = s.column(0).toLongLong(); });
    return n;
}

QVariant storedValue(SqliteDatabase &db, const QString &sql, const QVariantList &params)
{
    // Keeps column 0 of the last row returned, and stays invalid when there is no row;
    // recordsRoundTrip compares it with QVariant() to see a NULL column.
    QVariant value;
    db.query(sql, params, [&](const SqliteStatement &s) { value = s.column(0); });
    return value;
}

// Creation and update time are the same instant, and the id also shapes the name, e.g. id p gives
// the name "Project p".
Project project(const QString &id, const QDateTime &updatedAt)
{
    return Project {.id = id,
        .name = u"Project "_s + id,
        .partNumber = u"PN-1"_s,
        .revision = u"A"_s,
        .customer = u"Acme"_s,
        .createdAt = updatedAt,
        .updatedAt = updatedAt};
}

// The file path is derived from both ids, e.g. drawing d1 of project p gives
// /docs/drawings/p/d1.pdf.
Drawing drawing(const QString &id, const QString &projectId, const QDateTime &importedAt)
{
    return Drawing {.id = id,
        .projectId = projectId,
        .name = id,
        .filePath = u"/docs/drawings/"_s + projectId + u'/' + id + u".pdf"_s,
        .importedAt = importedAt};
}

// Ids depend only on drawing and number, so calling this twice with the same arguments addresses
// the same row, which the delete and sync tests rely on. For drawing d and number 3 the id is
// d_1700000000003 and x is 0.3. With a record, the inspection id is d_1700000000003_insp and the
// dimension value is 3 ±0.1.
Balloon balloon(const QString &drawingId, int number, bool withRecord = true)
{
    const QString id = drawingId + u'_' + QString::number(1700000000000LL + number);
    Balloon b {.id = id,
        .drawingId = drawingId,
        .normalizedX = 0.1 * number,
        .normalizedY = 0.2,
        .number = number};
    // Without a record inspectionData stays empty, so tests can cover balloons that have no
    // inspection row.
    if (withRecord)
        b.inspectionData = InspectionData {
            .id = id + u"_insp"_s, .balloonId = id, .dimensionValue = u"%1 ±0.1"_s.arg(number)};
    return b;
}

// Reduces balloons to their numbers so order and membership can be checked in one QCOMPARE.
QList<int> numbers(const QList<Balloon> &balloons)
{
    QList<int> result;
    for (const Balloon &b : balloons)
        result.append(b.number);
    return result;
}

} // namespace

// Qt Test runs each private slot as a test function, with init before and cleanup after each one;
// a slot ending in _data supplies rows for the slot of the same name, which then runs once per
// row.
class TestDatabase final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newFileHasTheSchema_data();
    void newFileHasTheSchema();
    void upgradeReachesTheSchema_data();
    void upgradeReachesTheSchema();
    void newerFileOpensUnchanged();
    void damagedFileFailsClearly_data();
    void damagedFileFailsClearly();
    void unreadableRowNamesTableAndField();
    void checkJudgesOutsideFiles_data();
    void checkJudgesOutsideFiles();

    void nextBalloonNumber_data();
    void nextBalloonNumber();
    void listsAreOrdered();
    void recordsRoundTrip();
    void valuesAreBoundNotSpliced();
    void firstInspectionRowIsAttached();
    void balloonTimes();
    void deletingAProjectTakesEverythingOfIt();
    void syncReplacesTheDrawingsBalloons();
    void syncRollsBackWhole_data();
    void syncRollsBackWhole();
    void closeReopensLazily();

private:
    // Destroyed after m_db in cleanup, so the database is closed before its directory is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DatabaseService> m_db;
    // The instant the clock source returns; tests shift it to control the createdAt and updatedAt
    // values the service writes.
    QDateTime m_now;
};

void TestDatabase::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so the run does not touch the user's own
    // folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDatabase::init()
{
    // A new directory per test function means every test starts without a database file.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<DatabaseService>(m_dir->filePath(u"markora.db"_s));
    // A fixed instant with nonzero milliseconds, so balloonTimes can see millisecond precision in
    // the stored text.
    m_now = QDateTime(QDate(2025, 3, 5), QTime(14, 22, 10, 123));
    // The lambda reads m_now on every call, so later assignments to m_now move the clock without
    // calling setSource again.
    Clock::setSource([this] { return m_now; });
}

void TestDatabase::cleanup()
{
    // Cleared before the objects go, so nothing later calls a lambda that captured this test's
    // state.
    Clock::setSource({});
    m_db.reset();
    m_dir.reset();
}

void TestDatabase::newFileHasTheSchema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("projects")
        << u"projects"_s
        << u"id TEXT PRIMARY KEY, name TEXT NOT NULL, partNumber TEXT NOT NULL, "
           "revision TEXT NOT NULL, customer TEXT NOT NULL, status TEXT DEFAULT 'inProgress', "
           "notes TEXT, firstArticle TEXT, createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL"_s;
    QTest::newRow("drawings")
        << u"drawings"_s
        << u"id TEXT PRIMARY KEY, projectId TEXT NOT NULL, name TEXT NOT NULL, "
           "filePath TEXT NOT NULL, type TEXT NOT NULL, pageCount INTEGER DEFAULT 1, "
           "importedAt TEXT NOT NULL, revisions TEXT"_s;
    QTest::newRow("balloons")
        << u"balloons"_s
        << u"id TEXT PRIMARY KEY, drawingId TEXT NOT NULL, normalizedX REAL NOT NULL, "
           "normalizedY REAL NOT NULL, leaderEndDx REAL DEFAULT 0, leaderEndDy REAL DEFAULT 40, "
           "number INTEGER NOT NULL, shape TEXT DEFAULT 'circle', "
           "colorValue INTEGER DEFAULT 4294961920, scale REAL DEFAULT 1.0, "
           "opacity REAL DEFAULT 1.0, isVisible INTEGER DEFAULT 1, pageIndex INTEGER DEFAULT 0, "
           "rectWidth REAL, rectHeight REAL, rotation REAL, gdtSymbol TEXT, "
           "datumReference TEXT, createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL"_s;
    QTest::newRow("inspection_items")
        << u"inspection_items"_s
        << u"id TEXT PRIMARY KEY, balloonId TEXT NOT NULL, dimensionValue TEXT, "
           "tolerancePlus TEXT, toleranceMinus TEXT, nominalValue TEXT, upperLimit TEXT, "
           "lowerLimit TEXT, featureDescription TEXT, measurementMethod TEXT, instrument TEXT, "
           "criticality TEXT DEFAULT 'minor', specificationReference TEXT, notes TEXT, "
           "status TEXT DEFAULT 'pending', actualValue TEXT, inspector TEXT, inspectedAt TEXT, "
           "uom TEXT, frequency TEXT, supplier1 TEXT, supplier2 TEXT, supplier3 TEXT, "
           "supplier4 TEXT, supplier5 TEXT, gdtType TEXT, datumReference TEXT, operation TEXT, "
           "places INTEGER, measurementType TEXT, serialNumber TEXT, lotNumber TEXT, "
           "calibrationDue TEXT, ncrNumber TEXT, signOffInspector INTEGER DEFAULT 0, "
           "signOffQE INTEGER DEFAULT 0, signOffCustomer INTEGER DEFAULT 0, photoPath TEXT, "
           "createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL"_s;
    QTest::newRow("annotations")
        << u"annotations"_s
        << u"id TEXT PRIMARY KEY, drawingId TEXT NOT NULL, pageIndex INTEGER DEFAULT 0, "
           "type TEXT NOT NULL, x1 REAL NOT NULL, y1 REAL NOT NULL, x2 REAL NOT NULL, "
           "y2 REAL NOT NULL, text TEXT, colorValue INTEGER DEFAULT 4294901760, "
           "strokeWidth REAL DEFAULT 2.0, fontSize REAL DEFAULT 14.0, "
           "isVisible INTEGER DEFAULT 1, createdAt TEXT NOT NULL, updatedAt TEXT NOT NULL"_s;
}

void TestDatabase::newFileHasTheSchema()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    // The file must not exist yet, which shows that constructing the service does not create it.
    QVERIFY(!QFile::exists(m_db->dbPath()));
    QCOMPARE(m_db->getAllProjects().size(), 0); // the first call creates the file
    SqliteDatabase &db = m_db->db();
    // 13 is the version the service writes; the upgrade and newer-file tests expect the same
    // number.
    QCOMPARE(db.userVersion(), 13);
    QCOMPARE(describeColumns(db, table).join(u", "_s), columns);

    // Rowid order in sqlite_schema follows creation, so comparing with tableNames also checks the
    // order in which the tables were made.
    QStringList tables;
    db.query(u"SELECT name FROM sqlite_schema WHERE type='table' ORDER BY rowid"_s, {},
        [&](const SqliteStatement &s) { tables.append(s.column(0).toString()); });
    QCOMPARE(tables, tableNames);
    // Only SQLite's automatic indexes for keys are allowed, so the schema must define no index of
    // its own.
    QCOMPARE(storedValue(db,
                 u"SELECT count(*) FROM sqlite_schema WHERE type='index' AND "
                 "name NOT LIKE 'sqlite_autoindex_%'"_s,
                 {})
                 .toInt(),
        0);
}

// Each row names an SQL script that builds a file at an older schema version, together with that
// version.
void TestDatabase::upgradeReachesTheSchema_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("version");
    QTest::newRow("version 1") << u"make_v1_db.sql"_s << 1;
    QTest::newRow("version 5") << u"make_v5_db.sql"_s << 5;
}

void TestDatabase::upgradeReachesTheSchema()
{
    QFETCH(QString, fixture);
    QFETCH(int, version);

    // The reference: a new file.
    DatabaseService fresh(m_dir->filePath(u"fresh.db"_s));
    // Expected column lists come from a freshly created file rather than literals, so this test
    // follows any schema change without edits.
    QMap<QString, QStringList> expected;
    for (const QString &table : tableNames) {
        expected.insert(table, describeColumns(fresh.db(), table));
    }

    QFile script(QStringLiteral(MARKORA_FIXTURES_DIR) + u'/' + fixture);
    QVERIFY(script.open(QIODevice::ReadOnly));
    {
        SqliteDatabase old(m_db->dbPath());
        old.exec(QString::fromUtf8(script.readAll()));
        // Confirms the script set the version it claims, so the upgrade really starts from there.
        QCOMPARE(old.userVersion(), version);
    }

    // The first pass upgrades the fixture; the second starts again from the version rewound at the
    // end of the first.
    for (int run = 1; run <= 2; ++run) {
        // db() opens the file on demand, and opening it runs the upgrade to 13.
        SqliteDatabase &db = m_db->db();
        QCOMPARE(db.userVersion(), 13);
        for (const QString &table : tableNames) {
            QCOMPARE(describeColumns(db, table), expected.value(table));
        }
        QCOMPARE(count(db, u"projects"_s), 1);
        QCOMPARE(count(db, u"balloons"_s), 1);

        const QList<Project> projects = m_db->getAllProjects();
        QCOMPARE(projects.size(), 1);
        // Fields the old file lacks are read back as the new columns' defaults or as empty values,
        // e.g. status inProgress and no first article.
        QCOMPARE(projects[0].status, ProjectStatus::inProgress);
        QCOMPARE(projects[0].name, u"Bracket"_s);
        QVERIFY(projects[0].firstArticle.isEmpty());
        const QList<Drawing> drawings = m_db->getDrawingsForProject(u"p-1"_s);
        QCOMPARE(drawings.size(), 1);
        QCOMPARE(drawings[0].pageCount, 2);
        QVERIFY(drawings[0].revisions.isEmpty());
        const QList<Balloon> balloons = m_db->getBalloonsForDrawing(u"d-1"_s);
        QCOMPARE(balloons.size(), 1);
        QCOMPARE(balloons[0].opacity, 1.0);
        QCOMPARE(balloons[0].color, 0xFFFFEB3Bu);
        QVERIFY(balloons[0].inspectionData);
        QCOMPARE(balloons[0].inspectionData->status, InspectionStatus::pass);
        QCOMPARE(balloons[0].inspectionData->signOffQE, false);
        // One annotation is expected for fixtures at version 2 or later and none for the version 1
        // fixture.
        QCOMPARE(m_db->getAnnotationsForDrawing(u"d-1"_s).size(), version >= 2 ? 1 : 0);

        // Run every step again over columns that now exist: each is skipped, nothing lost.
        db.setUserVersion(version);
        // Closing makes the next db() call reopen the file and run the upgrade steps again.
        m_db->close();
    }
}

// A file marked with a version above the service's own is still read after reopening, and
// afterwards its version reads 13 rather than 15.
void TestDatabase::newerFileOpensUnchanged()
{
    m_db->insertProject(project(u"p"_s, m_now));
    m_db->db().setUserVersion(15);
    m_db->close();
    QCOMPARE(m_db->getAllProjects().size(), 1);
    QCOMPARE(m_db->db().userVersion(), 13);
}

// Two rows write raw bytes over the file; the third, marked by empty content, starts from a valid
// file and drops one table instead.
void TestDatabase::damagedFileFailsClearly_data()
{
    QTest::addColumn<QByteArray>("fileContent");
    QTest::addColumn<QString>("dropTable");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << QByteArray("these are my notes, not a database\n") << QString()
                               << u"damaged or is not a Markora database"_s;
    // Begins like an SQLite file but ends after 18 bytes, far short of the full 100-byte header.
    QTest::newRow("truncated header") << QByteArray("SQLite format 3\0\x10", 18) << QString()
                                      << u"damaged or is not a Markora database"_s;
    QTest::newRow("table missing") << QByteArray() << u"balloons"_s << u"no such table: balloons"_s;
}

void TestDatabase::damagedFileFailsClearly()
{
    QFETCH(QByteArray, fileContent);
    QFETCH(QString, dropTable);
    QFETCH(QString, message);

    // The service has not opened the file yet, so its first open meets the written content.
    if (!fileContent.isEmpty()) {
        QFile file(m_db->dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileContent);
    } else {
        // db() first creates the full schema; the table is then dropped and the service closed so
        // the next call reopens the file.
        m_db->db().exec(u"DROP TABLE "_s + dropTable);
        m_db->close();
    }

    // The read must throw Error, and the message must contain the row's expected phrase; any other
    // outcome fails.
    try {
        m_db->getBalloonsForDrawing(u"d"_s);
        QFAIL("reading a damaged store succeeded");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The store stays usable for whatever still works, and a damaged file stays as it was.
    if (fileContent.isEmpty()) {
        // With one table gone, calls that use only the remaining tables still work.
        m_db->insertProject(project(u"p"_s, m_now));
        QCOMPARE(m_db->getAllProjects().size(), 1);
    } else {
        // A file that is not a database keeps failing, and its bytes are compared to show the
        // service neither rewrote nor initialised it.
        QVERIFY_THROWS_EXCEPTION(Error, m_db->getAllProjects());
        QFile file(m_db->dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), fileContent);
    }
}

void TestDatabase::unreadableRowNamesTableAndField()
{
    // execute stores the text left in the REAL column normalizedX; SQLite's type affinity keeps it
    // as text since it does not look numeric.
    m_db->db().execute(u"INSERT INTO balloons (id, drawingId, normalizedX, normalizedY, number, "
                       "createdAt, updatedAt) VALUES ('b', 'd', 'left', 0.5, 1, '', '')"_s);
    try {
        m_db->getBalloonsForDrawing(u"d"_s);
        QFAIL("an unreadable row was read");
    } catch (const Error &e) {
        // The error must name both the table and the column, each in double quotes.
        QVERIFY2(e.message().contains(u"\"balloons\""_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(u"\"normalizedX\""_s), qPrintable(e.message()));
    }
    // The failed read left no statement half-way: the next call works.
    QCOMPARE(m_db->getNextBalloonNumber(u"d"_s), 2);
}

// Each row is an outside file, made by a fixture script or by the store, then edited by raw
// statements. It also carries the verdict and the reason substring that DatabaseCheck::checkFile
// must report.
void TestDatabase::checkJudgesOutsideFiles_data()
{
    using Verdict = DatabaseCheck::Verdict;
    QTest::addColumn<QString>("fixture"); // a script that makes an older file, or empty
    QTest::addColumn<QStringList>("edits"); // statements run on the file before the check
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("reason");

    // Adds one row; the verdict is stored as int and compared as int in the test.
    const auto row = [](const char *name, const QString &fixture, const QStringList &edits,
                         Verdict verdict, const QString &reason) {
        QTest::newRow(name) << fixture << edits << int(verdict) << reason;
    };
    // Removes every schema table, a base for files that are not, or only partly, a store.
    const QStringList dropAll {u"DROP TABLE projects"_s, u"DROP TABLE drawings"_s,
        u"DROP TABLE balloons"_s, u"DROP TABLE inspection_items"_s, u"DROP TABLE annotations"_s};
    row("a file the store made", {}, {}, Verdict::sound, {});
    row("version 1, as an old program made it", u"make_v1_db.sql"_s, {}, Verdict::sound, {});
    row("version 5, as an old program made it", u"make_v5_db.sql"_s, {}, Verdict::sound, {});
    row("a column of its own that may stay empty", {},
        {u"ALTER TABLE balloons ADD COLUMN myNote TEXT"_s}, Verdict::sound, {});
    // The index was made on one column and is then said to be on another: its entries no
    // longer agree with the table's rows, which only the full check sees.
    row("index disagrees with its table", {},
        {u"CREATE INDEX byName ON projects(name)"_s, u"PRAGMA writable_schema=ON"_s,
            u"UPDATE sqlite_schema SET sql = 'CREATE INDEX byName ON projects(customer)' "
            "WHERE name = 'byName'"_s},
        Verdict::damaged, u"integrity check"_s);
    // writable_schema lets the stored CREATE statement gain a foreign key without rebuilding the
    // table; drawing d1 made in checkJudgesOutsideFiles refers to the missing project gone, so the
    // check reports it.
    row("a foreign-key violation", {},
        {u"PRAGMA writable_schema=ON"_s,
            u"UPDATE sqlite_schema SET sql = replace(sql, 'projectId TEXT NOT NULL', "
            "'projectId TEXT NOT NULL REFERENCES projects(id)') WHERE name = 'drawings'"_s},
        Verdict::damaged, u"of the table drawings refers to a missing row of projects"_s);
    // The version stays valid, but projects no longer has the columns the schema expects.
    row("projects(x) at a valid version", {},
        {u"DROP TABLE projects"_s, u"CREATE TABLE projects(x)"_s,
            u"INSERT INTO projects VALUES (1)"_s},
        Verdict::schemaMismatch, u"the table projects has no column id"_s);
    // At version 5 the check compares against that version's tables and reports the missing
    // drawings table.
    row("projects(x) alone at version 5", {},
        dropAll + QStringList {u"CREATE TABLE projects(x)"_s, u"PRAGMA user_version = 5"_s},
        Verdict::schemaMismatch, u"schema version 5: it has no table drawings"_s);
    // The column keeps its name but changes type, which the check reports as a mismatch with the
    // type it expects.
    row("a column of another type", {},
        {u"PRAGMA writable_schema=ON"_s,
            u"UPDATE sqlite_schema SET sql = replace(sql, 'x1 REAL NOT NULL', "
            "'x1 TEXT NOT NULL') WHERE name = 'annotations'"_s},
        Verdict::schemaMismatch, u"annotations.x1 is TEXT NOT NULL where Markora has REAL"_s);
    // The column is added with a default that is then removed from the stored definition, leaving
    // a required column the store's inserts would not fill.
    row("a column of its own that must be filled", {},
        {u"ALTER TABLE annotations ADD COLUMN owner TEXT NOT NULL DEFAULT 'x'"_s,
            u"PRAGMA writable_schema=ON"_s,
            u"UPDATE sqlite_schema SET sql = replace(sql, ' DEFAULT ''x''', '') "
            "WHERE name = 'annotations'"_s},
        Verdict::schemaMismatch, u"column owner"_s);
    // A trigger of its own could change data behind the store's writes, so any trigger is
    // rejected.
    row("a trigger", {},
        {u"CREATE TRIGGER wipe AFTER INSERT ON balloons BEGIN DELETE FROM projects; END"_s},
        Verdict::schemaMismatch, u"trigger (wipe)"_s);
    // INSERT OR REPLACE would then delete every other balloon of the drawing.
    row("a unique key of its own", {}, {u"CREATE UNIQUE INDEX oneBalloon ON balloons(drawingId)"_s},
        Verdict::schemaMismatch, u"unique keys"_s);
    // 14 is above the store's 13, and the reason must contain the number.
    row("a newer version", {}, {u"PRAGMA user_version = 14"_s}, Verdict::newer, u"14"_s);
    // Version 0 means the file was never stamped, so it is not treated as a store at all.
    row("no version", {}, {u"PRAGMA user_version = 0"_s}, Verdict::notMarkora, {});
    row("another program's database", {}, dropAll + QStringList {u"CREATE TABLE contacts(name)"_s},
        Verdict::notMarkora, {});
}

void TestDatabase::checkJudgesOutsideFiles()
{
    QFETCH(QString, fixture);
    QFETCH(QStringList, edits);
    QFETCH(int, verdict);
    QFETCH(QString, reason);

    const QString path = m_dir->filePath(u"outside.db"_s);
    // With no fixture the store itself makes the file, with one project, a drawing referring to a
    // missing project, and a balloon with its record.
    if (fixture.isEmpty()) {
        DatabaseService made(path);
        made.insertProject(project(u"p"_s, m_now));
        // Its project is missing; only a file whose drawings table says so fails for it.
        made.insertDrawing(drawing(u"d1"_s, u"gone"_s, m_now));
        made.insertBalloon(balloon(u"d1"_s, 1));
    } else {
        QFile script(QStringLiteral(MARKORA_FIXTURES_DIR) + u'/' + fixture);
        QVERIFY(script.open(QIODevice::ReadOnly));
        SqliteDatabase old(path);
        old.exec(QString::fromUtf8(script.readAll()));
    }
    {
        // Edits run through a bare connection, so none of the service's opening steps touch them.
        SqliteDatabase file(path);
        for (const QString &edit : std::as_const(edits))
            file.exec(edit);
        // DELETE journal mode leaves no separate log file after close, so the main file alone
        // holds the content compared below.
        file.exec(u"PRAGMA journal_mode=DELETE"_s);
    }
    // Gives an empty array if the file cannot be opened, which then differs from any real content.
    const auto contents = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray before = contents();

    const DatabaseCheck::Result result = DatabaseCheck::checkFile(path);
    // An empty expected reason matches any text, so the sound and notMarkora rows rely on the next
    // two checks.
    QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
    QCOMPARE(int(result.verdict), verdict);
    // A reason must be given exactly when the verdict is not sound.
    QCOMPARE(result.reason.isEmpty(), verdict == int(DatabaseCheck::Verdict::sound));

    // The upgrade steps ran for the check only: the file stays byte for byte.
    QCOMPARE(contents(), before);
    // Whatever the check lets through, the store opens and reads in full.
    if (verdict == int(DatabaseCheck::Verdict::sound)) {
        DatabaseService store(path);
        const QList<Project> projects = store.getAllProjects();
        QCOMPARE(projects.size(), 1);
        // Files the store made hold drawings of project gone, while the fixtures hold p-1 and
        // drawing d-1.
        QVERIFY(!store.getDrawingsForProject(fixture.isEmpty() ? u"gone"_s : u"p-1"_s).isEmpty());
        // The result is discarded; the call must only not throw.
        store.getBalloonsForDrawing(fixture.isEmpty() ? u"d1"_s : u"d-1"_s);
    }
}

// The next number is one above the highest stored, not the first gap: 1, 2, 7 gives 8, and 12, 3
// gives 13; with no balloons it is 1.
void TestDatabase::nextBalloonNumber_data()
{
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("next");
    QTest::newRow("no balloons") << QList<int> {} << 1;
    QTest::newRow("gap below the highest") << QList<int> {1, 2, 7} << 8;
    QTest::newRow("unordered") << QList<int> {12, 3} << 13;
}

void TestDatabase::nextBalloonNumber()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, next);
    for (int n : stored)
        m_db->insertBalloon(balloon(u"d1"_s, n, false));
    // A higher number on another drawing must be ignored, so the maximum is taken per drawing.
    m_db->insertBalloon(balloon(u"other"_s, 40, false));
    QCOMPARE(m_db->getNextBalloonNumber(u"d1"_s), next);
}

// Projects come newest updatedAt first; drawings come oldest importedAt first and only from the
// asked project; annotations come oldest createdAt first.
void TestDatabase::listsAreOrdered()
{
    const QDateTime t0 = m_now;
    m_db->insertProject(project(u"old"_s, t0));
    m_db->insertProject(project(u"new"_s, t0.addSecs(60)));
    // Inserted out of order, so the result cannot just reflect insertion order.
    m_db->insertProject(project(u"mid"_s, t0.addSecs(30)));
    QStringList ids;
    for (const Project &p : m_db->getAllProjects())
        ids.append(p.id);
    QCOMPARE(ids, (QStringList {u"new"_s, u"mid"_s, u"old"_s}));

    m_db->insertDrawing(drawing(u"second"_s, u"p"_s, t0.addSecs(10)));
    m_db->insertDrawing(drawing(u"first"_s, u"p"_s, t0));
    m_db->insertDrawing(drawing(u"elsewhere"_s, u"q"_s, t0));
    ids.clear();
    for (const Drawing &d : m_db->getDrawingsForProject(u"p"_s))
        ids.append(d.id);
    QCOMPARE(ids, (QStringList {u"first"_s, u"second"_s}));

    for (int i = 0; i < 3; ++i) {
        m_now = t0.addMSecs(-i * 1000); // each created earlier than the one before
        // Only id and drawing are set, so the order can come only from the clock time at insert.
        m_db->insertAnnotation(DrawingAnnotation {.id = u"a%1"_s.arg(i), .drawingId = u"d"_s});
    }
    ids.clear();
    for (const DrawingAnnotation &a : m_db->getAnnotationsForDrawing(u"d"_s))
        ids.append(a.id);
    QCOMPARE(ids, (QStringList {u"a2"_s, u"a1"_s, u"a0"_s}));
}

// Records are written, read back whole and compared with ==, so every field must survive storage,
// including nested first-article data, revisions and inspection values with quotes and newlines.
void TestDatabase::recordsRoundTrip()
{
    Project p = project(u"p"_s, m_now);
    p.status = ProjectStatus::approvedFai;
    p.notes = u"rush"_s;
    m_db->insertProject(p);
    QCOMPARE(m_db->getAllProjects(), QList<Project> {p});
    // A project without a first article stores SQL NULL in that column rather than an empty
    // serialised value.
    QCOMPARE(storedValue(m_db->db(), u"SELECT firstArticle FROM projects"_s, {}), QVariant());
    p.firstArticle = FirstArticle {.serialNumber = u"SN-0042"_s,
        .reportNumber = u"FAI-2027-014"_s,
        .kind = FirstArticle::Kind::assembly,
        .scope = FirstArticle::Scope::partial,
        .partialReason = u"Hole \"A\" moved\nper ECN 12"_s,
        .materials = {FirstArticleMaterial {.name = u"Al 7075-T6"_s, .certificate = u"CoC-9"_s}},
        .tests = {FirstArticleTest {.procedure = u"FT-3"_s}}};
    // updateProject must also write the nested value added after the insert.
    m_db->updateProject(p);
    QCOMPARE(m_db->getAllProjects(), QList<Project> {p});

    Drawing d = drawing(u"d"_s, u"p"_s, m_now);
    d.type = DrawingType::png;
    d.revisions = {RevisionEntry {.rev = u"B"_s,
        .description = u"hole \"A\" moved"_s,
        .date = m_now.addDays(-3),
        .author = u"K. Ito"_s}};
    m_db->insertDrawing(d);
    QCOMPARE(m_db->getDrawingsForProject(u"p"_s), QList<Drawing> {d});

    Balloon b = balloon(u"d"_s, 3);
    b.rectWidth = 0.05;
    b.rotation = 45.0;
    b.gdtSymbol = GdtSymbol::positionMMC;
    b.color = 0x80112233;
    b.isVisible = false;
    // The record gets non-default values of several kinds: enum, date, integer and flag.
    b.inspectionData = b.inspectionData->copyWith({.criticality = Criticality::critical,
        .inspectedAt = m_now,
        .places = 3,
        .calibrationDue = m_now.addDays(90),
        .signOffQE = true});
    m_db->insertBalloon(b);
    m_db->upsertInspection(*b.inspectionData);
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s), QList<Balloon> {b});
    QCOMPARE(m_db->getInspectionForBalloon(b.id), b.inspectionData);
    // An unknown balloon id gives no record rather than an error.
    QCOMPARE(m_db->getInspectionForBalloon(u"none"_s), std::nullopt);

    m_db->updateDrawingPath(u"d"_s, u"/moved/d.png"_s);
    QCOMPARE(m_db->getDrawingsForProject(u"p"_s).value(0).filePath, u"/moved/d.png"_s);
}

void TestDatabase::valuesAreBoundNotSpliced()
{
    // The id holds a quote, semicolon, comment marker, double quote and placeholder character, so
    // it round-trips and deletes only if values are bound as parameters.
    const QString hostile = u"x'); DROP TABLE projects; --\"?"_s;
    Project p = project(hostile, m_now);
    p.name = hostile;
    m_db->insertProject(p);
    QCOMPARE(m_db->getAllProjects(), QList<Project> {p});
    m_db->deleteProject(hostile);
    QVERIFY(m_db->getAllProjects().isEmpty());
}

void TestDatabase::firstInspectionRowIsAttached()
{
    // Inserted without a record, so the only inspection rows are the ones upserted below.
    const Balloon b = balloon(u"d"_s, 1, false);
    m_db->insertBalloon(b);
    m_db->upsertInspection(InspectionData {.id = u"first"_s, .balloonId = b.id});
    m_db->upsertInspection(InspectionData {.id = u"second"_s, .balloonId = b.id});
    // Replacing a row moves it to the end of the table; the other is now first.
    m_db->upsertInspection(InspectionData {.id = u"first"_s, .balloonId = b.id});

    // With two rows for one balloon, both the single lookup and the balloon list pick the row that
    // comes first in the table, which after the replace is second.
    QCOMPARE(m_db->getInspectionForBalloon(b.id)->id, u"second"_s);
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s).value(0).inspectionData->id, u"second"_s);
}

// Insert sets both times to the clock. An update five seconds later moves only updatedAt. A second
// insert of the same id ten seconds after the start replaces the row, so both times take the new
// value.
void TestDatabase::balloonTimes()
{
    SqliteDatabase &db = m_db->db();
    // Joining both times into one string lets one comparison check both.
    const QString sql = u"SELECT createdAt || ' ' || updatedAt FROM balloons WHERE id=?"_s;
    Balloon b = balloon(u"d"_s, 1, false);
    m_db->insertBalloon(b);
    QCOMPARE(storedValue(db, sql, {b.id}).toString(),
        u"2025-03-05T14:22:10.123 2025-03-05T14:22:10.123"_s);

    m_now = m_now.addSecs(5);
    m_db->updateBalloon(b.copyWith({.number = 4}));
    QCOMPARE(storedValue(db, sql, {b.id}).toString(),
        u"2025-03-05T14:22:10.123 2025-03-05T14:22:15.123"_s);

    m_now = m_now.addSecs(5);
    m_db->insertBalloon(b);
    QCOMPARE(storedValue(db, sql, {b.id}).toString(),
        u"2025-03-05T14:22:20.123 2025-03-05T14:22:20.123"_s);
}

void TestDatabase::deletingAProjectTakesEverythingOfIt()
{
    // Two projects side by side: only the deleted one's rows go.
    for (const QString &p : {u"p"_s, u"keep"_s}) {
        m_db->insertProject(project(p, m_now));
        m_db->insertDrawing(drawing(p + u"_d"_s, p, m_now));
        // Sync writes the balloons together with their inspection records, giving two records per
        // project.
        m_db->syncBalloonsForDrawing(
            p + u"_d"_s, {balloon(p + u"_d"_s, 1), balloon(p + u"_d"_s, 2)});
        m_db->insertAnnotation(DrawingAnnotation {.id = p + u"_a"_s, .drawingId = p + u"_d"_s});
    }
    SqliteDatabase &db = m_db->db();
    const auto rows = [&](const QString &table) {
        return storedValue(db, u"SELECT count(*) FROM "_s + table, {}).toInt();
    };

    m_db->deleteProject(u"p"_s);
    QCOMPARE(m_db->getAllProjects().size(), 1);
    QVERIFY(m_db->getDrawingsForProject(u"p"_s).isEmpty());
    QVERIFY(m_db->getBalloonsForDrawing(u"p_d"_s).isEmpty());
    QVERIFY(m_db->getAnnotationsForDrawing(u"p_d"_s).isEmpty());
    QCOMPARE(m_db->getInspectionForBalloon(balloon(u"p_d"_s, 1).id), std::nullopt);
    // Raw counts show the kept project's rows remain: one drawing, two balloons, two records and
    // one annotation.
    QCOMPARE(rows(u"drawings"_s), 1);
    QCOMPARE(rows(u"balloons"_s), 2);
    QCOMPARE(rows(u"inspection_items"_s), 2);
    QCOMPARE(rows(u"annotations"_s), 1);

    // A balloon goes with its record.
    m_db->deleteBalloon(balloon(u"keep_d"_s, 1).id);
    QCOMPARE(numbers(m_db->getBalloonsForDrawing(u"keep_d"_s)), QList<int> {2});
    QCOMPARE(rows(u"inspection_items"_s), 1);
    m_db->deleteAnnotation(u"keep_a"_s);
    QCOMPARE(rows(u"annotations"_s), 0);
}

void TestDatabase::syncReplacesTheDrawingsBalloons()
{
    m_db->syncBalloonsForDrawing(u"d"_s, {balloon(u"d"_s, 1), balloon(u"d"_s, 2)});
    m_db->insertBalloon(balloon(u"other"_s, 1));
    // A balloon of another drawing with a record must survive every sync of d.
    m_db->upsertInspection(*balloon(u"other"_s, 1).inspectionData);

    // Same id twice: one row, the later one.
    Balloon moved = balloon(u"d"_s, 1).copyWith({.normalizedX = 0.9});
    // The list holds balloon 1's id twice, and the later, moved copy wins. Balloon 2 is left out
    // and so removed, and balloon 3 is new.
    m_db->syncBalloonsForDrawing(u"d"_s, {balloon(u"d"_s, 1), moved, balloon(u"d"_s, 3)});
    const QList<Balloon> now = m_db->getBalloonsForDrawing(u"d"_s);
    QCOMPARE(numbers(now), (QList<int> {1, 3}));
    QCOMPARE(now[0].normalizedX, 0.9);
    // The dropped balloon's record went with it (an undo leaves no orphan).
    QCOMPARE(m_db->getInspectionForBalloon(balloon(u"d"_s, 2).id), std::nullopt);

    // A balloon that stays without a record in the list loses the one made since.
    m_db->syncBalloonsForDrawing(u"d"_s, {balloon(u"d"_s, 1, false), balloon(u"d"_s, 3)});
    // The first balloon listed is number 1, sent without a record; number 3 keeps its record.
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s)[0].inspectionData, std::nullopt);
    QVERIFY(m_db->getBalloonsForDrawing(u"d"_s)[1].inspectionData);

    // An empty list removes the balloons and their records, and nothing of other drawings.
    m_db->syncBalloonsForDrawing(u"d"_s, {});
    QVERIFY(m_db->getBalloonsForDrawing(u"d"_s).isEmpty());
    QCOMPARE(m_db->getInspectionForBalloon(balloon(u"d"_s, 1).id), std::nullopt);
    QCOMPARE(m_db->getBalloonsForDrawing(u"other"_s).size(), 1);
    QVERIFY(m_db->getInspectionForBalloon(balloon(u"other"_s, 1).id));
}

// Each row installs a trigger that aborts the second item of the sync, once at its balloon row and
// once at its inspection row, to show the earlier writes of the same call are undone.
void TestDatabase::syncRollsBackWhole_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("a balloon row fails")
        << u"CREATE TRIGGER refuse BEFORE INSERT ON balloons WHEN NEW.number = 99 "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s;
    QTest::newRow("an inspection row fails")
        << u"CREATE TRIGGER refuse BEFORE INSERT ON inspection_items WHEN "
           "NEW.dimensionValue = '99 ±0.1' BEGIN SELECT RAISE(ABORT, 'refused'); END"_s;
}

void TestDatabase::syncRollsBackWhole()
{
    QFETCH(QString, trigger);
    m_db->syncBalloonsForDrawing(u"d"_s, {balloon(u"d"_s, 1), balloon(u"d"_s, 2)});
    const QList<Balloon> before = m_db->getBalloonsForDrawing(u"d"_s);
    m_db->db().exec(trigger);

    // The clock moves, so any row the failed sync did write would differ in its times from the
    // saved state.
    m_now = m_now.addSecs(1);
    QVERIFY_THROWS_EXCEPTION(
        Error, m_db->syncBalloonsForDrawing(u"d"_s, {balloon(u"d"_s, 5), balloon(u"d"_s, 99)}));
    // The drawing's balloons equal the saved list exactly, and balloon 5, written before the
    // failure, left no record.
    QCOMPARE(m_db->getBalloonsForDrawing(u"d"_s), before);
    QCOMPARE(m_db->getInspectionForBalloon(balloon(u"d"_s, 5).id), std::nullopt);
    // No transaction stays open after the error, so later writes are not caught inside it.
    QVERIFY(!m_db->db().inTransaction());
}

// close releases the connection without losing data, and the next call opens it again on its own.
void TestDatabase::closeReopensLazily()
{
    m_db->insertProject(project(u"p"_s, m_now));
    m_db->close();
    QVERIFY(!m_db->isOpen());
    QCOMPARE(m_db->getAllProjects().size(), 1);
    QVERIFY(m_db->isOpen());
}

// Runs the test class without a GUI application; the moc include supplies the meta-object code for
// the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
