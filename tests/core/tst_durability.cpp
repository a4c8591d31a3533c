// What survives a run that is killed: commits, and the one-instance lock (which must not).
#include "database/database_check.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"
#include "services/instance/single_instance.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace Qt::StringLiterals;

namespace {

// Starts the child, waits for its word on standard output, then kills it outright (SIGKILL:
// no handler, no flush, no clean close).
bool runAndKill(const QStringList &arguments, const QByteArray &word)
{
    QProcess child;
    child.start(QStringLiteral(MARKORA_CRASH_CHILD), arguments);
    if (!child.waitForStarted(10000))
        return false;
    QByteArray out;
    while (!out.contains(word)) {
        if (!child.waitForReadyRead(10000))
            return false;
        out += child.readAllStandardOutput();
    }
    child.kill();
    return child.waitForFinished(10000) && child.exitStatus() == QProcess::CrashExit;
}

} // namespace

class TestDurability final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void commitSurvivesKill();
    void secondStartIsHandedOver();
    void lockOfAKilledRunIsNotStuck();
};

void TestDurability::commitSurvivesKill()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"markora.db"_s);
    {
        DatabaseService db(path);
        QVERIFY(db.getAllProjects().isEmpty());
    }
    QVERIFY(runAndKill({u"commit"_s, path, u"kept-1"_s}, "committed"));
    QVERIFY(runAndKill({u"commit"_s, path, u"kept-2"_s}, "committed"));

    QCOMPARE(DatabaseCheck::checkFile(path).verdict, DatabaseCheck::Verdict::sound);
    DatabaseService db(path);
    QStringList ids;
    for (const Project &p : db.getAllProjects())
        ids.append(p.id);
    ids.sort();
    QCOMPARE(ids, (QStringList {u"kept-1"_s, u"kept-2"_s}));
}

void TestDurability::secondStartIsHandedOver()
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QCOMPARE(first.claim({}), SingleInstance::Claim::first);
    QSignalSpy asked(&first, &SingleInstance::activationRequested);

    SingleInstance second(dir.path());
    QCOMPARE(second.claim({u"/home/me/Backup.mkbak"_s}), SingleInstance::Claim::handedOver);
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toStringList(), QStringList {u"/home/me/Backup.mkbak"_s});
}

void TestDurability::lockOfAKilledRunIsNotStuck()
{
    QTemporaryDir dir;
    QVERIFY(runAndKill({u"lock"_s, dir.path()}, "locked"));
    // The lock file and the socket of the killed run are still there.
    QVERIFY(QFile::exists(dir.filePath(u"markora.lock"_s)));

    SingleInstance next(dir.path());
    QCOMPARE(next.claim({}), SingleInstance::Claim::first);
    // And it answers later starts again.
    QSignalSpy asked(&next, &SingleInstance::activationRequested);
    SingleInstance later(dir.path());
    QCOMPARE(later.claim({}), SingleInstance::Claim::handedOver);
    QTRY_COMPARE(asked.count(), 1);
}

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
