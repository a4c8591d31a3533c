/*
 * Exercises BackupService end to end: creating an archive that holds the store's markora.db and
 * the drawings under the documents folder, and restoring one, with FakeDialogs answering the file
 * dialogs. Each test slot gets a fresh QTemporaryDir sandbox, DatabaseService and BackupService
 * from init, with Clock fixed to one moment so suggested archive names are predictable, and
 * cleanup tears them down in reverse. Damaged and hostile archives are made with ZipArchiveWriter
 * and then patched byte by byte. Each refusal is proven by comparing a sorted listing of the whole
 * sandbox, and the database bytes, before and after. An injectable rename makes the swap of
 * database and drawings fail at chosen steps, and one test backs up while transactions keep
 * writing.
 */
#include "common/clock.h"
#include "common/error.h"
#include "database/database_check.h"
#include "database/database_service.h"
#include "database/sqlite_transaction.h"
#include "services/backup/backup_dialogs.h"
#include "services/backup/backup_service.h"
#include "services/backup/zip_archive_reader.h"
#include "services/backup/zip_archive_writer.h"

#include "database/sqlite_database.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrentRun>

#include <filesystem>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Records every dialog title it is asked with and hands back a preset path; the tests clear an
// answer to stand for a cancelled dialog.
class FakeDialogs final : public BackupDialogs
{
public:
    QString saveAnswer;
    QString openAnswer;
    QStringList titles;
    // Only the latest suggested name is kept, since each backup asks the save dialog once.
    QString suggested;

    QString saveFileName(const QString &title, const QString &suggestedName) override
    {
        titles.append(title);
        suggested = suggestedName;
        return saveAnswer;
    }
    QString openFileName(const QString &title) override
    {
        titles.append(title);
        return openAnswer;
    }
};

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first, so callers can write nested paths such as
    // drawings/p1/sub/b.png into a bare sandbox.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing file and an empty one compare
    // alike; the keep.txt size check depends on this.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entryNames(const QString &archivePath)
{
    QStringList names;
    // Parses the whole archive in memory and keeps only the names, in the order the reader returns
    // them.
    for (const ZipArchiveReader::Loaded &e : ZipArchiveReader::readAll(readFile(archivePath)))
        names.append(e.name);
    return names;
}

// Every path below root with its size, links included and not followed.
QStringList listing(const QString &root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // SQLite's log and index beside an open database come and go with the connection.
        if (it.fileName().endsWith(u"-wal"_s) || it.fileName().endsWith(u"-shm"_s))
            continue;
        // Each line is the path relative to root, a space and the size, e.g.
        // "docs/drawings/p1/new.pdf 4" for a four-byte file, so a changed size shows up even where
        // the name is unchanged.
        paths.append(QDir(root).relativeFilePath(it.filePath()) + u' '
            + QString::number(it.fileInfo().size()));
    }
    // Sorted because the iterator gives no fixed order, and before/after listings must compare
    // equal.
    paths.sort();
    return paths;
}

// The process's peak resident size in kB (Linux); -1 where the system cannot tell.
qint64 peakMemory()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Resets the peak to the present resident size and returns it.
qint64 resetPeakMemory()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    // Returns -1 where the file cannot be written, and the memory check in hostileArchiveIsRefused
    // is then skipped.
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return -1;
    clear.close();
    return peakMemory();
}

// Overwrites a little-endian 32-bit field of every header of the first entry in a ZIP file.
void patchFirstEntry(QByteArray &zip, int localOffset, int centralOffset, quint32 value)
{
    // Writes the lowest byte first; 1000 (0x3E8) goes in as E8 03 00 00.
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    // The first local header signature and the first central directory signature both belong to
    // the first entry, so one value lands in both copies of the field.
    put(zip.indexOf("PK\x03\x04") + localOffset);
    put(zip.indexOf("PK\x01\x02") + centralOffset);
}

} // namespace

// Each slot runs against its own sandbox made in init, so no test sees files or rows another left
// behind.
class TestBackup final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void backupHoldsDatabaseAndDrawings_data();
    void backupHoldsDatabaseAndDrawings();
    void cancelledSaveLeavesNoArchive();
    void restoreBringsBackDeletedProject();
    void cancelledOpenChangesNothing();
    void entriesOutsideDocumentsAreSkipped_data();
    void entriesOutsideDocumentsAreSkipped();
    void badArchiveChangesNothing_data();
    void badArchiveChangesNothing();
    void fuzzArchiveReader();
    void hostileArchiveIsRefused_data();
    void hostileArchiveIsRefused();
    void failedSwapLeavesDataAsItSays_data();
    void failedSwapLeavesDataAsItSays();
    void backupWhileBalloonsAreAddedIsConsistent();

private:
    // The documents folder given to BackupService; backed-up drawings live under its drawings
    // subfolder.
    QString docs() const { return m_sandbox->filePath(u"docs"_s); }
    // Where archives are saved and read from, kept outside docs so a restore never touches them.
    QString saved(const QString &name) const { return m_sandbox->filePath(u"saved/"_s + name); }
    void makeProjectWithDrawing();
    // An archive that a backup made now would be, plus extra entries.
    QByteArray archiveWith(
        const QList<std::pair<QString, QByteArray>> &entries, bool withDatabase = true);

    // Declared before the database and backup services so it is destroyed after them; cleanup
    // resets them in the same order.
    std::unique_ptr<QTemporaryDir> m_sandbox;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<BackupService> m_backup;
    // Replaced in init so answers and titles from one test never reach the next.
    FakeDialogs m_dialogs;
};

void TestBackup::initTestCase()
{
    // Points Qt's standard locations at test folders, so no real user folders are read or written.
    QStandardPaths::setTestModeEnabled(true);
}

void TestBackup::init()
{
    m_sandbox = std::make_unique<QTemporaryDir>();
    QVERIFY(m_sandbox->isValid());
    m_db = std::make_unique<DatabaseService>(m_sandbox->filePath(u"support/markora.db"_s));
    // The service gets the store, the documents folder and a temp folder for work in progress.
    m_backup = std::make_unique<BackupService>(*m_db, docs(), m_sandbox->filePath(u"tmp"_s));
    m_dialogs = FakeDialogs();
    QDir().mkpath(m_sandbox->filePath(u"saved"_s));
    // A fixed moment, which gives the suggested name Markora_Backup_20250305_142210.mkbak.
    Clock::setSource([] { return QDateTime(QDate(2025, 3, 5), QTime(14, 22, 10)); });
}

void TestBackup::cleanup()
{
    // An empty source lets Clock fall back from the fixed time.
    Clock::setSource({});
    m_backup.reset();
    m_db.reset();
    m_sandbox.reset();
}

// One project p1 with one drawing d1, whose file sits at docs/drawings/p1/bracket.pdf with known
// bytes that restores are checked against.
void TestBackup::makeProjectWithDrawing()
{
    const QDateTime t = Clock::now();
    m_db->insertProject(
        Project {.id = u"p1"_s, .name = u"Bracket"_s, .createdAt = t, .updatedAt = t});
    const QString file = docs() + u"/drawings/p1/bracket.pdf"_s;
    writeFile(file, QByteArray("%PDF-1.4 bracket"));
    m_db->insertDrawing(Drawing {.id = u"d1"_s,
        .projectId = u"p1"_s,
        .name = u"bracket"_s,
        .filePath = file,
        .importedAt = t});
}

QByteArray TestBackup::archiveWith(
    const QList<std::pair<QString, QByteArray>> &entries, bool withDatabase)
{
    const QString path = m_sandbox->filePath(u"made.zip"_s);
    // Writes to a scratch path first, then reads it back and deletes it, so the archive never
    // shows up in sandbox listings.
    ZipArchiveWriter writer(path);
    if (withDatabase) {
        m_db->getAllProjects(); // make sure the file exists
        m_db->close(); // and holds every commit, with no log beside it
        // Added first, so with the database the first entry of the archive is markora.db.
        writer.addFile(m_db->dbPath(), u"markora.db"_s);
    }
    for (const auto &[name, bytes] : entries)
        writer.addBytes(name, bytes);
    writer.close();
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

void TestBackup::backupHoldsDatabaseAndDrawings_data()
{
    // Whether the store exists, which files to put under docs, and which entry names the archive
    // must then hold.
    QTest::addColumn<bool>("withDatabase");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("before any import") << true << QStringList {} << QStringList {u"markora.db"_s};
    // Only what is under drawings is archived, hidden files included; reports/ is left out.
    QTest::newRow("nested and hidden files")
        << true
        << QStringList {u"drawings/p1/a.pdf"_s, u"drawings/p1/sub/b.png"_s, u"drawings/.hidden"_s,
               u"reports/not-a-drawing.xlsx"_s}
        << QStringList {u"markora.db"_s, u"drawings/.hidden"_s, u"drawings/p1/a.pdf"_s,
               u"drawings/p1/sub/b.png"_s};
    // makeProjectWithDrawing is not called, so the store has no file and the archive holds no
    // markora.db.
    QTest::newRow("no database yet")
        << false << QStringList {u"drawings/p2/c.jpg"_s} << QStringList {u"drawings/p2/c.jpg"_s};
}

void TestBackup::backupHoldsDatabaseAndDrawings()
{
    QFETCH(bool, withDatabase);
    QFETCH(QStringList, files);
    QFETCH(QStringList, entries);
    if (withDatabase)
        makeProjectWithDrawing();
    // Removes the one drawing file so docs holds exactly the listed files; the drawing's record
    // stays in the database.
    QFile::remove(docs() + u"/drawings/p1/bracket.pdf"_s);
    for (const QString &file : files)
        writeFile(docs() + u'/' + file, file.toUtf8());

    // Links are neither followed nor archived.
    QDir().mkpath(m_sandbox->filePath(u"elsewhere"_s));
    writeFile(m_sandbox->filePath(u"elsewhere/secret.txt"_s), "secret");
    QDir().mkpath(docs() + u"/drawings"_s);
    // A linked folder and a linked file under drawings; neither may show up in the entry list.
    if (!QFile::link(m_sandbox->filePath(u"elsewhere"_s), docs() + u"/drawings/linked-dir"_s)
        || !QFile::link(
            m_sandbox->filePath(u"elsewhere/secret.txt"_s), docs() + u"/drawings/linked.pdf"_s))
        QSKIP("symbolic links are not available here");

    m_dialogs.saveAnswer = saved(u"mine.mkbak"_s);
    // The chosen path comes back as the result once the archive has been saved there.
    QCOMPARE(m_backup->createBackup(m_dialogs), std::optional(saved(u"mine.mkbak"_s)));
    QCOMPARE(m_dialogs.titles, QStringList {u"Save Backup"_s});
    QCOMPARE(m_dialogs.suggested, u"Markora_Backup_20250305_142210.mkbak"_s);
    // No half-made archive stays in the temp folder once the backup is done.
    QVERIFY(QDir(m_backup->tempFolder()).entryList(QDir::Files).isEmpty());

    QCOMPARE(entryNames(saved(u"mine.mkbak"_s)), entries);
    for (const ZipArchiveReader::Loaded &e :
        ZipArchiveReader::readAll(readFile(saved(u"mine.mkbak"_s)))) {
        if (e.name == u"markora.db")
            QVERIFY(e.data.startsWith("SQLite format 3"));
        else
            QCOMPARE(e.data, e.name.toUtf8());
    }
}

void TestBackup::cancelledSaveLeavesNoArchive()
{
    makeProjectWithDrawing();
    m_dialogs.saveAnswer.clear();
    // An empty save answer means cancelled: no result, nothing in temp and nothing in saved.
    QCOMPARE(m_backup->createBackup(m_dialogs), std::nullopt);
    QVERIFY(QDir(m_backup->tempFolder()).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(m_sandbox->filePath(u"saved"_s)).isEmpty());
}

void TestBackup::restoreBringsBackDeletedProject()
{
    makeProjectWithDrawing();
    Project withFacts = m_db->getAllProjects().constFirst();
    // A nested first-article record, so the restore is shown to bring back more than flat columns.
    withFacts.firstArticle = FirstArticle {.serialNumber = u"SN-7"_s,
        .reportNumber = u"FAI-7"_s,
        .materials
        = {FirstArticleMaterial {.name = u"Ti-6Al-4V"_s, .specification = u"AMS 4911"_s}}};
    m_db->updateProject(withFacts);
    m_dialogs.saveAnswer = saved(u"backup.mkbak"_s);
    QVERIFY(m_backup->createBackup(m_dialogs));

    m_db->deleteProject(u"p1"_s);
    m_db->deleteDrawing(u"d1"_s);
    QVERIFY(QFile::remove(docs() + u"/drawings/p1/bracket.pdf"_s));
    // A file the backup does not hold; it must survive the restore.
    writeFile(docs() + u"/drawings/p2/later.pdf"_s, "imported after the backup");
    QVERIFY(m_db->getAllProjects().isEmpty());

    m_dialogs.openAnswer = saved(u"backup.mkbak"_s);
    // The reopened store should hold the project, its first-article data and its drawing again.
    QVERIFY(m_backup->restoreBackup(m_dialogs));
    QCOMPARE(m_dialogs.titles.last(), u"Open Backup File"_s);

    // The store is open on the restored file.
    const QList<Project> projects = m_db->getAllProjects();
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects[0].name, u"Bracket"_s);
    QCOMPARE(projects[0].firstArticle, withFacts.firstArticle);
    QCOMPARE(m_db->getDrawingsForProject(u"p1"_s).size(), 1);
    QCOMPARE(readFile(docs() + u"/drawings/p1/bracket.pdf"_s), QByteArray("%PDF-1.4 bracket"));
    QVERIFY(QFile::exists(docs() + u"/drawings/p2/later.pdf"_s));
}

void TestBackup::cancelledOpenChangesNothing()
{
    makeProjectWithDrawing();
    m_dialogs.openAnswer.clear();
    // Cancelling the open dialog restores nothing and leaves the store open.
    QVERIFY(!m_backup->restoreBackup(m_dialogs));
    QVERIFY(m_db->isOpen());
}

void TestBackup::entriesOutsideDocumentsAreSkipped_data()
{
    // Each name must be skipped rather than fail the restore, which still returns true.
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("unixMode");
    // Type bits of a Unix file mode: a regular file, while the link row uses link bits.
    const uint file = 0100644;
    QTest::newRow("climbs out") << u"../evil.txt"_s << file;
    QTest::newRow("climbs out from drawings") << u"drawings/../../evil.txt"_s << file;
    QTest::newRow("climbs out with backslashes") << u"drawings\\..\\..\\evil.txt"_s << file;
    QTest::newRow("absolute") << u"<sandbox>/evil.txt"_s << file;
    QTest::newRow("drive letter") << u"C:/evil.txt"_s << file;
    QTest::newRow("documents folder itself") << u"drawings/.."_s << file;
    // A link entry would otherwise become a file holding the link's target path.
    QTest::newRow("symbolic link") << u"drawings/p1/link.pdf"_s << uint(0120777);
}

void TestBackup::entriesOutsideDocumentsAreSkipped()
{
    QFETCH(QString, name);
    QFETCH(uint, unixMode);
    // The absolute row needs the sandbox path, known only at run time.
    name.replace(u"<sandbox>"_s, m_sandbox->path());
    makeProjectWithDrawing();
    m_db->close();
    // Taken with the store closed, as is the listing compared with it.
    const QStringList before = listing(m_sandbox->path());

    const QString path = m_sandbox->filePath(u"made.zip"_s);
    {
        ZipArchiveWriter writer(path);
        m_db->close();
        writer.addFile(m_db->dbPath(), u"markora.db"_s);
        // The bad entry sits between the database and a valid drawing, so the restore must pass
        // over it and go on.
        writer.addBytes(name, "evil", unixMode);
        writer.addBytes(u"drawings/p1/new.pdf"_s, "fine");
        // A folder entry with a trailing slash and directory mode, holding no bytes.
        writer.addBytes(u"drawings/p1/sub/"_s, {}, 040755);
        writer.close();
    }
    const QByteArray archive = readFile(path);
    QFile::remove(path);
    writeFile(saved(u"evil.mkbak"_s), archive);
    m_dialogs.openAnswer = saved(u"evil.mkbak"_s);
    QVERIFY(m_backup->restoreBackup(m_dialogs));

    // The valid entry after the bad one was still unpacked.
    QCOMPARE(readFile(docs() + u"/drawings/p1/new.pdf"_s), QByteArray("fine"));
    QStringList after = listing(m_sandbox->path());
    // Removes the only two expected changes, the four-byte new.pdf and the saved archive; anything
    // else, such as evil.txt outside docs or a leftover staging folder, breaks the equality.
    after.removeAll(u"docs/drawings/p1/new.pdf 4"_s);
    after.removeAll(u"saved/evil.mkbak %1"_s.arg(archive.size()));
    QCOMPARE(after, before);
}

void TestBackup::badArchiveChangesNothing_data()
{
    // The kind of damage to make, and a piece of the message the restore must throw with.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file renamed") << u"text"_s << u"not a ZIP archive"_s;
    QTest::newRow("truncated archive") << u"truncated"_s << u"damaged or truncated"_s;
    QTest::newRow("entry fails its checksum") << u"checksum"_s << u"damaged"_s;
    QTest::newRow("database entry not SQLite") << u"notSqlite"_s << u"not an SQLite database"_s;
    QTest::newRow("database entry cut short") << u"cutDatabase"_s << u"markora.db"_s;
}

void TestBackup::badArchiveChangesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    makeProjectWithDrawing();

    QByteArray bytes;
    const QList<std::pair<QString, QByteArray>> drawing {
        {u"drawings/p1/bracket.pdf"_s, QByteArray("replaced").repeated(200)}};
    if (kind == u"text") {
        bytes = "Shopping list: bolts, nuts\n";
    } else if (kind == u"truncated") {
        bytes = archiveWith(drawing);
        // Cutting off the last third removes the central directory at the end of the archive.
        bytes.chop(bytes.size() / 3);
    } else if (kind == u"checksum") {
        bytes = archiveWith(drawing);
        // The local header of the first entry holds its checksum at offset 14.
        bytes[14] = char(bytes[14] ^ 0x5A);
    } else if (kind == u"notSqlite") {
        // No real database; the archive's markora.db entry is plain text instead.
        bytes = archiveWith({{u"markora.db"_s, "just text"}, drawing.first()}, false);
    } else {
        m_db->close();
        const QByteArray database = readFile(m_db->dbPath());
        // The first half of a real database file, which keeps the SQLite header but loses later
        // pages.
        bytes = archiveWith(
            {{u"markora.db"_s, database.left(database.size() / 2)}, drawing.first()}, false);
    }
    writeFile(saved(u"bad.mkbak"_s), bytes);
    // The store is used again after archiveWith closed it; the listing skips its -wal and -shm
    // files, so this does not upset the comparison.
    m_db->getAllProjects();
    const QStringList before = listing(m_sandbox->path());
    const QByteArray databaseBefore = readFile(m_db->dbPath());

    m_dialogs.openAnswer = saved(u"bad.mkbak"_s);
    // A bad archive must throw an Error; returning at all fails the test.
    try {
        m_backup->restoreBackup(m_dialogs);
        QFAIL("a bad archive was restored");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    // The store is still open and the sandbox, the database bytes and the project count are all as
    // they were.
    QVERIFY(m_db->isOpen());
    QCOMPARE(listing(m_sandbox->path()), before);
    QCOMPARE(readFile(m_db->dbPath()), databaseBefore);
    QCOMPARE(m_db->getAllProjects().size(), 1);
}

void TestBackup::fuzzArchiveReader()
{
    makeProjectWithDrawing();
    // The ../up.txt entry would land at the sandbox root if its name were trusted, since docs sits
    // one level below it.
    const QByteArray valid = archiveWith({{u"drawings/p1/a.pdf"_s, QByteArray("a").repeated(300)},
        {u"../up.txt"_s, "up"}, {u"drawings/p1/b.png"_s, "b"}});
    const QString archivePath = saved(u"fuzz.mkbak"_s);
    const QString outside = m_sandbox->filePath(u"elsewhere"_s);
    QDir().mkpath(outside);
    m_dialogs.openAnswer = archivePath;

    // A fixed seed makes every run damage the archive the same way.
    QRandomGenerator random(42);
    int restored = 0;
    for (int n = 0; n < 300; ++n) {
        QByteArray bytes = valid;
        switch (random.bounded(3)) {
        case 0:
            // Keeps a random prefix of 0 up to size - 1 bytes.
            bytes.truncate(random.bounded(int(bytes.size())));
            break;
        case 1:
            // One to seven random bytes, each given a random value.
            for (int flips = random.bounded(1, 8); flips > 0; --flips)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            break;
        default: {
            // Damage the central directory, where names, sizes and offsets live.
            const int from = int(bytes.lastIndexOf("PK\x01\x02"));
            const int at = from + random.bounded(int(bytes.size()) - from);
            // Flips a single bit.
            bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
        }
        }
        writeFile(archivePath, bytes);
        // A failed restore is allowed; whether it succeeds or not, nothing may be written outside
        // docs.
        try {
            if (m_backup->restoreBackup(m_dialogs))
                ++restored;
        } catch (const Error &) {
        }
        // Nothing is written into the folder beside docs, and up.txt never appears at the sandbox
        // root.
        QVERIFY(listing(outside).isEmpty());
        QVERIFY(!QFile::exists(m_sandbox->filePath(u"up.txt"_s)));
    }
    qInfo() << restored << "of 300 damaged archives still restored";
}

void TestBackup::hostileArchiveIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Each kind pairs with a piece of the message the refusal must carry.
    QTest::newRow("zip bomb, huge declared size") << u"bomb"_s << u"unpack to more than"_s;
    QTest::newRow("zip bomb, size understated") << u"understated"_s << u"more than it declares"_s;
    QTest::newRow("duplicate entries") << u"duplicate"_s << u"more than once"_s;
    QTest::newRow("folder link under drawings") << u"link"_s << u"is a link"_s;
    QTest::newRow("database fails its check") << u"corrupt"_s << u"markora.db"_s;
    QTest::newRow("database from a newer version") << u"newer"_s << u"newer Markora"_s;
    QTest::newRow("neither database nor drawings") << u"foreign"_s << u"not a Markora backup"_s;
    QTest::newRow("a name both a file and a folder")
        << u"fileAndFolder"_s << u"drawings/p1/a both as a file and as a folder"_s;
    QTest::newRow("a name longer than the disk takes") << u"longName"_s << u"cannot be kept"_s;
    QTest::newRow("database index disagrees with its table")
        << u"badIndex"_s << u"integrity check"_s;
    QTest::newRow("database with projects(x)") << u"projectsX"_s << u"has no column id"_s;
}

void TestBackup::hostileArchiveIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    makeProjectWithDrawing();
    const QString outside = m_sandbox->filePath(u"elsewhere"_s);
    QDir().mkpath(outside);

    QByteArray bytes;
    if (kind == u"bomb" || kind == u"understated") {
        // 200 MB of zeros packs into a fraction of a megabyte. The source file is sparse, so
        // making it costs no memory.
        const QString zeros = m_sandbox->filePath(u"zeros"_s);
        {
            QFile file(zeros);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Sets the size to 200 << 20 = 209,715,200 bytes without writing any of them.
            QVERIFY(file.resize(qint64(200) << 20));
        }
        const QString path = m_sandbox->filePath(u"made.zip"_s);
        ZipArchiveWriter writer(path);
        writer.addFile(zeros, u"drawings/p1/bracket.pdf"_s);
        writer.close();
        bytes = readFile(path);
        QFile::remove(path);
        QFile::remove(zeros);
        if (kind == u"understated") {
            // Uncompressed size: offset 22 of the local header, 24 of the central one.
            patchFirstEntry(bytes, 22, 24, 1000);
        }
    } else if (kind == u"duplicate") {
        bytes
            = archiveWith({{u"drawings/p1/a.pdf"_s, "first"}, {u"drawings/p1/b.pdf"_s, "second"}});
        // Both names are the same length, so offsets stay valid while both copies of the second
        // name, local and central, become the first.
        bytes.replace("drawings/p1/b.pdf", "drawings/p1/a.pdf");
    } else if (kind == u"link") {
        writeFile(outside + u"/keep.txt"_s, "mine");
        // drawings/p2 becomes a link to a folder outside docs; writing through it would overwrite
        // keep.txt.
        QVERIFY(QFile::link(outside, docs() + u"/drawings/p2"_s));
        bytes = archiveWith(
            {{u"drawings/p2/keep.txt"_s, "overwritten"}, {u"drawings/p2/new.pdf"_s, "planted"}});
    } else if (kind == u"corrupt" || kind == u"newer") {
        const QString other = m_sandbox->filePath(u"other.db"_s);
        {
            DatabaseService db(other);
            // Three hundred projects with 200-character names spread the file over several
            // 4096-byte pages, so the second and third exist to be spoiled.
            for (int i = 0; i < 300; ++i) {
                const QDateTime t = Clock::now();
                db.insertProject(Project {.id = u"p%1"_s.arg(i),
                    .name = QString(200, u'x'),
                    .createdAt = t,
                    .updatedAt = t});
            }
            if (kind == u"newer")
                db.db().setUserVersion(14);
        }
        QByteArray database = readFile(other);
        if (kind == u"corrupt") {
            // Garbage over the inside of the second and third pages; the header stays.
            for (qsizetype at = 4096 + 8; at < 3 * 4096; ++at)
                database[at] = char(0xA5);
        }
        bytes = archiveWith({{u"markora.db"_s, database}}, false);
    } else if (kind == u"fileAndFolder") {
        // The folder's file comes last, so unpacking file by file would fail only at the end.
        bytes = archiveWith({{u"drawings/p1/a"_s, "file"}, {u"drawings/p1/c.pdf"_s, "c"},
            {u"drawings/p1/a/b"_s, "below"}});
    } else if (kind == u"longName") {
        // A 300-character name after a valid entry; since the listing must not change, ok.pdf may
        // not stay on disk either.
        bytes = archiveWith({{u"drawings/p1/ok.pdf"_s, "ok"},
            {u"drawings/p1/"_s + QString(300, u'x') + u".pdf"_s, "long"}});
    } else if (kind == u"badIndex" || kind == u"projectsX") {
        const QString other = m_sandbox->filePath(u"other.db"_s);
        {
            DatabaseService db(other);
            const QDateTime t = Clock::now();
            db.insertProject(Project {
                .id = u"b1"_s, .name = u"From the backup"_s, .createdAt = t, .updatedAt = t});
            SqliteDatabase &file = db.db();
            if (kind == u"badIndex") {
                file.exec(u"CREATE INDEX byName ON projects(name)"_s);
                file.exec(u"PRAGMA writable_schema=ON"_s);
                // With the schema writable, the stored index text is swapped to a different
                // column, so the index no longer matches its table.
                file.exec(u"UPDATE sqlite_schema SET sql = 'CREATE INDEX byName ON "
                          "projects(customer)' WHERE name = 'byName'"_s);
            } else {
                file.exec(u"DROP TABLE projects"_s);
                // A projects table with only column x and no id.
                file.exec(u"CREATE TABLE projects(x)"_s);
            }
            // Leaves the file whole with no log beside it, so reading the file alone gets every
            // change.
            file.exec(u"PRAGMA journal_mode=DELETE"_s);
        }
        bytes = archiveWith(
            {{u"markora.db"_s, readFile(other)}, {u"drawings/b1/new.pdf"_s, "n"}}, false);
    } else {
        // No markora.db and nothing under drawings.
        bytes = archiveWith({{u"readme.txt"_s, "hello"}, {u"reports/list.csv"_s, "a,b"}}, false);
    }
    writeFile(saved(u"hostile.mkbak"_s), bytes);
    // Closed so the database file has no log beside it and its bytes can be compared directly.
    m_db->close();
    const QStringList before = listing(m_sandbox->path());
    const QByteArray databaseBefore = readFile(m_db->dbPath());

    const qint64 base = resetPeakMemory();
    try {
        // Restores straight from the path, with no dialog.
        m_backup->restoreFromFile(saved(u"hostile.mkbak"_s));
        QFAIL("a hostile archive was restored");
    } catch (const Error &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    if (base >= 0) {
        // The peak is in kB, so dividing by 1024 gives MB; 64 MB is far below the 200 MB a bomb
        // unpacks to.
        const qint64 growthMb = (peakMemory() - base) / 1024;
        QVERIFY2(growthMb < 64, qPrintable(u"memory grew by %1 MB"_s.arg(growthMb)));
    }
    QCOMPARE(listing(m_sandbox->path()), before);
    QCOMPARE(readFile(m_db->dbPath()), databaseBefore);
    // keep.txt exists only in the link case and must still hold its four bytes "mine"; elsewhere
    // it is missing and reads as empty.
    QCOMPARE(readFile(outside + u"/keep.txt"_s).size(), kind == u"link" ? 4 : 0);
    // The original project is still the only one.
    QCOMPARE(m_db->getAllProjects().size(), 1);
}

void TestBackup::failedSwapLeavesDataAsItSays_data()
{
    // The swap renames: 1 markora.db aside, 2 the backup's in, 3 the drawings folder aside,
    // 4 the backup's in; the renames that undo a failure follow, newest first.
    QTest::addColumn<QList<int>>("failing");
    // Whether to overwrite the backup's database right after it is moved in, so that opening it
    // fails.
    QTest::addColumn<bool>("spoilRestoredDatabase");
    // Whether markora.db, and then the drawings, are expected back in place after the failure.
    QTest::addColumn<bool>("databaseAsBefore");
    QTest::addColumn<bool>("drawingsAsBefore");
    QTest::newRow("moving markora.db aside") << QList<int> {1} << false << true << true;
    QTest::newRow("moving the backup's database in") << QList<int> {2} << false << true << true;
    QTest::newRow("moving the drawings aside") << QList<int> {3} << false << true << true;
    QTest::newRow("moving the backup's drawings in") << QList<int> {4} << false << true << true;
    // Every rename succeeds, but the spoiled database cannot be opened, so all four renames are
    // undone.
    QTest::newRow("opening the restored database") << QList<int> {} << true << true << true;
    // Undoing 4 fails at 5 (nothing to undo for 4 itself), then 3 is undone by 5.
    QTest::newRow("and putting the drawings back") << QList<int> {4, 5} << false << true << false;
    // Undoing: 5 puts the drawings back, 6 takes the backup's database out, 7 puts ours back.
    QTest::newRow("and putting the database back") << QList<int> {4, 7} << false << false << true;
}

void TestBackup::failedSwapLeavesDataAsItSays()
{
    QFETCH(QList<int>, failing);
    QFETCH(bool, spoilRestoredDatabase);
    QFETCH(bool, databaseAsBefore);
    QFETCH(bool, drawingsAsBefore);

    // The backup: another project, a drawing of its own and another copy of ours.
    {
        // A store of its own, closed before being archived, so its file holds every commit.
        DatabaseService other(m_sandbox->filePath(u"other/markora.db"_s));
        const QDateTime t = Clock::now();
        other.insertProject(
            Project {.id = u"b1"_s, .name = u"From the backup"_s, .createdAt = t, .updatedAt = t});
        other.close();
        const QString path = saved(u"backup.mkbak"_s);
        ZipArchiveWriter writer(path);
        writer.addFile(other.dbPath(), u"markora.db"_s);
        writer.addBytes(u"drawings/b1/new.pdf"_s, "new");
        // A different copy of our drawing, to tell which bracket.pdf is present after each step.
        writer.addBytes(u"drawings/p1/bracket.pdf"_s, "the backup's bracket");
        writer.close();
    }
    makeProjectWithDrawing();
    // A file the backup lacks; it must be in place after the last restore.
    writeFile(docs() + u"/drawings/p1/notes.txt"_s, "kept");
    const QStringList drawingsBefore = listing(docs() + u"/drawings"_s);
    QCOMPARE(m_db->getAllProjects().size(), 1);

    int calls = 0;
    // Counts each rename the swap makes, throws on the call numbers in failing, and otherwise
    // renames for real through std::filesystem.
    m_backup->setRename([&](const QString &from, const QString &to) {
        ++calls;
        if (failing.contains(calls))
            throw Error(u"injected failure of rename %1"_s.arg(calls));
        std::error_code error;
        std::filesystem::rename(
            QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), error);
        if (error)
            throw Error(QString::fromStdString(error.message()));
        // The second rename has just moved the backup's database to its place, and to is that
        // path.
        if (spoilRestoredDatabase && calls == 2) {
            QFile file(to);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("no longer a database");
        }
    });
    QString message;
    try {
        m_backup->restoreFromFile(saved(u"backup.mkbak"_s));
        QFAIL("the restore went through");
    } catch (const Error &e) {
        message = e.message();
    }
    qInfo() << message;
    // The injected failure must be what is reported, except where the spoiled database caused it.
    QVERIFY2(message.contains(u"injected failure"_s) || spoilRestoredDatabase, qPrintable(message));
    // Only a restore that changed nothing says so.
    QCOMPARE(message.contains(u"nothing was restored"_s), databaseAsBefore && drawingsAsBefore);

    const QDir docsDir(docs());
    // Staging folders named .markora-restore-* beside the drawings and beside the database.
    const QStringList staging = docsDir.entryList(
        {u".markora-restore-*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    const QDir support(QFileInfo(m_db->dbPath()).absolutePath());
    const QStringList databaseStaging = support.entryList(
        {u".markora-restore-*"_s}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    if (drawingsAsBefore) {
        QCOMPARE(listing(docs() + u"/drawings"_s), drawingsBefore);
        QCOMPARE(readFile(docs() + u"/drawings/p1/bracket.pdf"_s), QByteArray("%PDF-1.4 bracket"));
    } else {
        // The earlier drawings are whole where the message says they are.
        QCOMPARE(staging.size(), 1);
        // The old drawings wait in the staging folder's old/drawings, and the message names that
        // path in native separators.
        const QString kept = docsDir.filePath(staging.first() + u"/old/drawings"_s);
        QVERIFY2(message.contains(QDir::toNativeSeparators(kept)), qPrintable(message));
        QCOMPARE(listing(kept), drawingsBefore);
    }
    if (databaseAsBefore) {
        const QList<Project> projects = m_db->getAllProjects();
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.first().name, u"Bracket"_s);
    } else {
        QCOMPARE(databaseStaging.size(), 1);
        // The old database waits in old/markora.db in the staging folder beside the store, and
        // opening it there shows our project.
        const QString kept = support.filePath(databaseStaging.first() + u"/old/markora.db"_s);
        QVERIFY2(message.contains(QDir::toNativeSeparators(kept)), qPrintable(message));
        DatabaseService earlier(kept);
        QCOMPARE(earlier.getAllProjects().size(), 1);
        QCOMPARE(earlier.getAllProjects().first().name, u"Bracket"_s);
    }
    if (databaseAsBefore && drawingsAsBefore)
        QVERIFY(staging.isEmpty() && databaseStaging.isEmpty());

    // The next restore finds nothing in its way and keeps the files the backup does not hold.
    m_backup->setRename({});
    m_db->close();
    // Must succeed despite any staging folder left by the failed attempt.
    m_backup->restoreFromFile(saved(u"backup.mkbak"_s));
    QCOMPARE(m_db->getAllProjects().size(), 1);
    QCOMPARE(m_db->getAllProjects().first().name, u"From the backup"_s);
    QCOMPARE(readFile(docs() + u"/drawings/p1/bracket.pdf"_s), QByteArray("the backup's bracket"));
    QCOMPARE(readFile(docs() + u"/drawings/b1/new.pdf"_s), QByteArray("new"));
    // notes.txt, which the backup does not hold, is still there after the restore.
    QCOMPARE(readFile(docs() + u"/drawings/p1/notes.txt"_s), QByteArray("kept"));
}

void TestBackup::backupWhileBalloonsAreAddedIsConsistent()
{
    makeProjectWithDrawing();
    // Each balloon lands with its record in one transaction, as the balloon list writes it.
    int added = 0;
    const auto addOne = [&] {
        // Immediate takes the write lock at the start, so a balloon and its inspection record are
        // committed together or not at all.
        SqliteTransaction transaction(m_db->db(), SqliteTransaction::Mode::Immediate);
        ++added;
        const QString id = u"d1_%1"_s.arg(added);
        m_db->insertBalloon(Balloon {.id = id, .drawingId = u"d1"_s, .number = added});
        m_db->upsertInspection(InspectionData {.id = id + u"_insp"_s, .balloonId = id});
        transaction.commit();
    };
    for (int i = 0; i < 50; ++i)
        addOne();
    // A drawing that does not compress, so writing the archive takes a while.
    QByteArray big(8 << 20, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    writeFile(docs() + u"/drawings/p1/big.pdf"_s, big);

    // Writes the archive on another thread, returning its path, while this thread keeps adding
    // balloons.
    QFuture<QString> archive = QtConcurrent::run([this] { return m_backup->writeArchive(); });
    while (!archive.isFinished())
        addOne();
    const QString path = archive.result();

    // Restored into a store of its own, the copy is whole and every balloon has its record.
    QTemporaryDir elsewhere;
    DatabaseService restoredDb(elsewhere.filePath(u"support/markora.db"_s));
    BackupService restore(restoredDb, elsewhere.filePath(u"docs"_s), elsewhere.filePath(u"tmp"_s));
    restore.restoreFromFile(path);
    const QList<Balloon> balloons = restoredDb.getBalloonsForDrawing(u"d1"_s);
    // At least the 50 added before the backup began, and no more than were added in all.
    QVERIFY(balloons.size() >= 50);
    QVERIFY(balloons.size() <= added);
    for (const Balloon &b : balloons)
        QVERIFY2(b.inspectionData, qPrintable(b.id));
    restoredDb.close();
    // Checked with the store closed, so the file alone must be sound.
    QCOMPARE(DatabaseCheck::checkFile(restoredDb.dbPath()).verdict, DatabaseCheck::Verdict::sound);
    qInfo() << balloons.size() << "of" << added << "balloons were in the backup";
}

// Runs the slots without a GUI application.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
