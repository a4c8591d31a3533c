// What survives a run that is killed: commits, and the one-instance lock (which must not).
#include "database/database_check.h"
#include "database/database_service.h"
#include "database/sqlite_database.h"
#include "services/instance/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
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
    // Returns false whenever a start, a read or the finish takes more than ten seconds. It returns
    // true only when the child ends with CrashExit, meaning the kill is what ended it.
    QProcess child;
    child.start(QStringLiteral(MARKORA_CRASH_CHILD), arguments);
    if (!child.waitForStarted(10000))
        return false;
    QByteArray out;
    // Output is collected across reads because the word may arrive in more than one piece.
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
    // Test mode keeps QStandardPaths away from the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void commitSurvivesKill();
    void secondStartIsHandedOver();
    void startWaitsForAHolderNotYetListening();
    void simultaneousStartsEndWithOneInstance();
    void instanceMessages_data();
    void instanceMessages();
    void lockOfAKilledRunIsNotStuck();
};

void TestDurability::commitSurvivesKill()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"markora.db"_s);
    {
        // Makes the database file, then ends this service before any child opens the same file.
        DatabaseService db(path);
        QVERIFY(db.getAllProjects().isEmpty());
    }
    // Each child commits a project with the given id and prints "committed", and only then is it
    // killed.
    QVERIFY(runAndKill({u"commit"_s, path, u"kept-1"_s}, "committed"));
    QVERIFY(runAndKill({u"commit"_s, path, u"kept-2"_s}, "committed"));

    // After two kills, the file must check as sound and must hold both commits.
    QCOMPARE(DatabaseCheck::checkFile(path).verdict, DatabaseCheck::Verdict::sound);
    DatabaseService db(path);
    QStringList ids;
    for (const Project &p : db.getAllProjects())
        ids.append(p.id);
    // Sorted, because the order returned by getAllProjects is not relied on.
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
    // The second start passes its arguments to the first and ends as handedOver. The first then
    // emits activationRequested carrying them.
    QCOMPARE(second.claim({u"/home/me/Backup.mkbak"_s}), SingleInstance::Claim::handedOver);
    // QTRY_COMPARE keeps running the event loop until the signal has arrived or time runs out.
    QTRY_COMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toStringList(), QStringList {u"/home/me/Backup.mkbak"_s});
}

// The moment between the first start's lock and its listening: a second start that comes then
// waits for it instead of calling it dead, and its arguments arrive.
void TestDurability::startWaitsForAHolderNotYetListening()
{
    QTemporaryDir dir;
    // The test itself plays the first start: it holds the lock but has no server yet.
    QLockFile held(dir.filePath(u"markora.lock"_s));
    QVERIFY(held.tryLock(0));

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Turns on the debug category so the child logs "not listening yet" to standard error. The
    // loop below waits for that line, so the server opens only once the child is known to be
    // waiting.
    environment.insert(u"QT_LOGGING_RULES"_s, u"markora.app.debug=true"_s);
    second.setProcessEnvironment(environment);
    second.start(
        QStringLiteral(MARKORA_CRASH_CHILD), {u"instance"_s, dir.path(), u"/home/me/second.pdf"_s});
    QVERIFY(second.waitForStarted(10000));
    second.setReadChannel(QProcess::StandardError);
    QByteArray log;
    while (!log.contains("not listening yet")) {
        QVERIFY2(second.waitForReadyRead(10000), log.constData());
        log += second.readAllStandardError();
    }

    QLocalServer server;
    // serverNameFor gives the name the child connects to for this directory.
    QVERIFY(server.listen(SingleInstance::serverNameFor(dir.path())));
    QVERIFY(server.waitForNewConnection(10000));
    QLocalSocket *socket = server.nextPendingConnection();
    QByteArray message;
    // Reads until the child closes the connection. The readAll after the loop takes any bytes that
    // arrived just before the disconnect.
    while (socket->state() == QLocalSocket::ConnectedState && socket->waitForReadyRead(10000))
        message += socket->readAll();
    message += socket->readAll();
    QCOMPARE(SingleInstance::decodeMessage(message), QStringList {u"/home/me/second.pdf"_s});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.readAllStandardOutput().trimmed(), "handed-over");
}

// Two starts at the same instant: one window, and the other's arguments handed to it.
void TestDurability::simultaneousStartsEndWithOneInstance()
{
    // The race is repeated for ten rounds, each in its own directory.
    for (int round = 0; round < 10; ++round) {
        QTemporaryDir dir;
        QProcess a;
        QProcess b;
        a.start(QStringLiteral(MARKORA_CRASH_CHILD), {u"instance"_s, dir.path(), u"from-a"_s});
        b.start(QStringLiteral(MARKORA_CRASH_CHILD), {u"instance"_s, dir.path(), u"from-b"_s});
        // Kills both children if a QVERIFY returns early; after a normal finish it has nothing
        // left to stop.
        const auto cleanup = qScopeGuard([&] {
            a.kill();
            b.kill();
            a.waitForFinished();
            b.waitForFinished();
        });
        QVERIFY(a.waitForFinished(30000));
        QVERIFY(b.waitForFinished(30000));
        const QByteArray outA = a.readAllStandardOutput();
        const QByteArray outB = b.readAllStandardOutput();
        const QString what = u"round %1: a said %2, b said %3"_s.arg(round).arg(
            QString::fromUtf8(outA), QString::fromUtf8(outB));
        // Whichever child printed "first" must have received the other's argument, and the other
        // must print only "handed-over".
        if (outA.startsWith("first")) {
            QVERIFY2(
                outA == "first\nactivated:from-b\n" && outB == "handed-over\n", qPrintable(what));
        } else {
            QVERIFY2(
                outB == "first\nactivated:from-a\n" && outA == "handed-over\n", qPrintable(what));
        }
    }
}

void TestDurability::instanceMessages_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QStringList>("arguments");
    const QStringList two {u"/home/me/a.pdf"_s, u"--flag"_s};
    const QByteArray whole = SingleInstance::encodeMessage(two);
    QTest::newRow("two arguments") << whole << true << two;
    QTest::newRow("none") << SingleInstance::encodeMessage({}) << true << QStringList();
    // Drops the last three bytes of a valid message.
    QTest::newRow("cut short") << whole.left(whole.size() - 3) << false << QStringList();
    QTest::newRow("trailing bytes") << whole + "x" << false << QStringList();
    QTest::newRow("empty") << QByteArray() << false << QStringList();
    // Four bytes that claim four thousand million strings: refused, nothing reserved.
    QTest::newRow("huge count") << QByteArray("\xff\xff\xff\xf0", 4) << false << QStringList();
    QTest::newRow("huge string") << QByteArray("\x00\x00\x00\x01\x7f\xff\xff\xfe", 8) << false
                                 << QStringList();
    // A single argument of 40000 characters is refused.
    QTest::newRow("too long") << SingleInstance::encodeMessage({QString(40000, u'x')}) << false
                              << QStringList();
}

void TestDurability::instanceMessages()
{
    QFETCH(QByteArray, message);
    QFETCH(bool, read);
    QFETCH(QStringList, arguments);
    const std::optional<QStringList> decoded = SingleInstance::decodeMessage(message);
    // Decoding must fail exactly for the rows marked not read; the arguments are compared only
    // when it succeeds.
    QCOMPARE(decoded.has_value(), read);
    if (read)
        QCOMPARE(*decoded, arguments);
}

void TestDurability::lockOfAKilledRunIsNotStuck()
{
    QTemporaryDir dir;
    // The child takes the instance lock, prints "locked" and is killed while holding it.
    QVERIFY(runAndKill({u"lock"_s, dir.path()}, "locked"));
    // The lock file and the socket of the killed run are still there.
    QVERIFY(QFile::exists(dir.filePath(u"markora.lock"_s)));

    SingleInstance next(dir.path());
    // The next start still becomes first, despite the leftover lock file.
    QCOMPARE(next.claim({}), SingleInstance::Claim::first);
    // And it answers later starts again.
    QSignalSpy asked(&next, &SingleInstance::activationRequested);
    SingleInstance later(dir.path());
    // A later start is handed over to it, so the new first instance is really serving.
    QCOMPARE(later.claim({}), SingleInstance::Claim::handedOver);
    QTRY_COMPARE(asked.count(), 1);
}

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
