/*
 * Tests InstallerDownload and InstallerVerifier against a local HTTP test server. It covers file
 * naming, progress arithmetic, streaming into a target folder, failure reporting, the inactivity
 * timeout, cancellation, retry, and the checks run on a downloaded installer before it may start.
 * Each test gets a fresh QTemporaryDir from init, points the download at it, calls start and waits
 * on finished or failed through QSignalSpy. A failed or cancelled download must leave that folder
 * empty and installerPath blank. The timeout test moves time with ManualTimeline instead of
 * waiting in real time.
 */
#include "common/error.h"
#include "common/manual_timeline.h"
#include "common/preferences.h"
#include "services/update/installer_download.h"
#include "services/update/installer_signature.h"
#include "services/update/installer_verifier.h"
#include "services/update/update_address.h"
#include "tests/core/http_test_server.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace markora;
using namespace markora::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Returns an empty array when the file cannot be opened, so a missing installer never equals a
// nonempty body.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestInstallerDownload final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Test mode sends QStandardPaths locations to test-only directories, away from the user's
        // real ones.
        QStandardPaths::setTestModeEnabled(true);
        // The canned servers speak plain http on 127.0.0.1.
        UpdateAddress::setPlainLoopbackAllowedForTesting(true);
    }
    void init();

    void fileNameFor_data();
    void fileNameFor();
    void progressOf_data();
    void progressOf();
    void streamsIntoTheTargetFolder_data();
    void streamsIntoTheTargetFolder();
    void failures_data();
    void failures();
    void silentServerTimesOut();
    void cancelReportsNothingFurther();
    void retryAfterAnErrorReplacesTheOldFile();
    void verification_data();
    void verification();

private:
    // Recreated before every test function; replacing the pointer destroys the previous
    // QTemporaryDir, which removes its directory.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestInstallerDownload::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestInstallerDownload::fileNameFor_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << u"1.0.17"_s << u"Markora_Setup_v1.0.17.exe"_s;
    QTest::newRow("pre-release") << u"1.1.0-beta_2"_s << u"Markora_Setup_v1.1.0-beta_2.exe"_s;
    // Slashes, backslashes and colons in the version become underscores while dots stay, so no
    // version string can place the file outside the target folder.
    QTest::newRow("path separators")
        << u"../../startup/x"_s << u"Markora_Setup_v.._.._startup_x.exe"_s;
    QTest::newRow("drive and backslash") << u"C:\\evil"_s << u"Markora_Setup_vC__evil.exe"_s;
}

void TestInstallerDownload::fileNameFor()
{
    QFETCH(QString, version);
    QFETCH(QString, name);
    QCOMPARE(InstallerDownload::fileNameFor(version), name);
}

void TestInstallerDownload::progressOf_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("expected");
    QTest::addColumn<qreal>("progress");
    // progressOf clamps at 1.0 when more arrives than expected. It returns a fixed 0.5 when the
    // expected size is zero or negative: 10 of -1 gives 0.5.
    QTest::newRow("start") << qint64(0) << qint64(1000) << 0.0;
    QTest::newRow("half") << qint64(500) << qint64(1000) << 0.5;
    QTest::newRow("more than expected") << qint64(1500) << qint64(1000) << 1.0;
    QTest::newRow("nothing expected") << qint64(10) << qint64(0) << 0.5;
    QTest::newRow("negative expected") << qint64(10) << qint64(-1) << 0.5;
}

void TestInstallerDownload::progressOf()
{
    QFETCH(qint64, received);
    QFETCH(qint64, expected);
    QFETCH(qreal, progress);
    QCOMPARE(InstallerDownload::progressOf(received, expected), progress);
}

void TestInstallerDownload::streamsIntoTheTargetFolder_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("announced");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("announced") << qint64(300000) << true << qint64(300000);
    // With no stated length, the download takes kAssumedSize as the total. A 70000-byte body
    // therefore ends at 70000 / kAssumedSize, and a larger body is clamped to 1.0 by progressOf.
    QTest::newRow("no length, small") << qint64(70000) << false << InstallerDownload::kAssumedSize;
    // Larger than the assumed size: the bar must stop at 100 %.
    QTest::newRow("no length, larger than assumed")
        << InstallerDownload::kAssumedSize + 400000 << false << InstallerDownload::kAssumedSize;
}

void TestInstallerDownload::streamsIntoTheTargetFolder()
{
    QFETCH(qint64, size);
    QFETCH(bool, announced);
    QFETCH(qint64, expected);

    const QByteArray body = HttpTestServer::body(size);
    // announced controls whether the canned response states its length.
    HttpTestServer server(HttpTestServer::answer(200, body, announced));
    InstallerDownload download;
    download.setTargetFolder(m_folder->path());
    QList<qreal> progress;
    QList<qint64> expectedSeen;
    // Records every progress signal so the checks below can confirm three things: the sequence
    // starts at zero, it never falls, and the total never changes during the download.
    connect(
        &download, &InstallerDownload::progressChanged, this, [&](qint64 received, qint64 total) {
            progress.append(InstallerDownload::progressOf(received, total));
            expectedSeen.append(total);
        });
    QSignalSpy finished(&download, &InstallerDownload::finished);
    QSignalSpy failed(&download, &InstallerDownload::failed);

    download.start(server.url(), u"1.0.17"_s);
    // Allows up to twenty seconds because the body arrives in pieces through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    QCOMPARE(failed.size(), 0);

    const QString path = finished.at(0).at(0).toString();
    QCOMPARE(path, QDir(m_folder->path()).filePath(u"Markora_Setup_v1.0.17.exe"_s));
    QCOMPARE(download.installerPath(), path);
    QCOMPARE(readFile(path), body);
    QCOMPARE(download.bytesReceived(), size);
    QCOMPARE(download.bytesExpected(), expected);
    QCOMPARE(download.announcedLength().has_value(), announced);
    // Confirms the download issued a GET for the setup path.
    QVERIFY(server.lastRequest().startsWith("GET /downloads/setup.exe "));

    QVERIFY(progress.size() >= 2); // the start and at least one chunk
    QCOMPARE(progress.first(), 0.0);
    for (int i = 1; i < progress.size(); ++i)
        QVERIFY(progress.at(i) >= progress.at(i - 1));
    QVERIFY(progress.last() <= 1.0);
    QCOMPARE(progress.last(), InstallerDownload::progressOf(size, expected));
    QVERIFY(std::all_of(
        expectedSeen.cbegin(), expectedSeen.cend(), [&](qint64 e) { return e == expected; }));
}

void TestInstallerDownload::failures_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("error"); // the start of the error text

    QTest::newRow("server error") << u"500"_s << u"Server returned HTTP 500"_s;
    QTest::newRow("not found") << u"404"_s << u"Server returned HTTP 404"_s;
    // A dropped connection only has to produce some nonempty message, since no fixed wording is
    // required.
    QTest::newRow("dropped mid-body") << u"dropped"_s << QString();
    QTest::newRow("more than announced")
        << u"larger"_s << u"The server sent more data than announced"_s;
    QTest::newRow("empty body") << u"empty"_s << u"The server sent an empty installer."_s;
    // A non-web scheme and an empty address both end in the same message.
    QTest::newRow("not a web address")
        << u"file"_s << u"No valid download address is configured."_s;
    QTest::newRow("no address") << u"none"_s << u"No valid download address is configured."_s;
    // Plain http is refused for a remote host even though loopback http is allowed for these
    // tests.
    QTest::newRow("plain http across the network")
        << u"plainHttp"_s << u"The update address http://updates.example.com"_s;
    QTest::newRow("redirect to plain http") << u"downgrade"_s << u"Server returned HTTP 302"_s;
}

void TestInstallerDownload::failures()
{
    QFETCH(QString, scenario);
    QFETCH(QString, error);

    const QByteArray body = HttpTestServer::body(5000);
    HttpTestServer server;
    QString url = server.url();
    // Each scenario either swaps the server's response or replaces the address; the final branch
    // serves the none row by clearing it.
    if (scenario == u"500" || scenario == u"404") {
        server.setRespond(HttpTestServer::answer(scenario.toInt(), "<html>oops</html>"));
    } else if (scenario == u"dropped") {
        server.setRespond([body](QTcpSocket *socket) {
            // States the full 5000 bytes but writes only 2000 before closing.
            socket->write(HttpTestServer::head(200, body.size()) + body.left(2000));
            socket->disconnectFromHost();
        });
    } else if (scenario == u"larger") {
        // Chunked transfer wins over the announced length, so more can arrive than announced.
        server.setRespond([body](QTcpSocket *socket) {
            socket->write(HttpTestServer::head(200, 1000, "Transfer-Encoding: chunked\r\n"));
            // Sends a single chunk holding all 5000 bytes, sized in hex, then the terminating
            // zero-length chunk. This goes past the 1000 bytes stated in the header.
            socket->write(QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n0\r\n\r\n");
            socket->disconnectFromHost();
        });
    } else if (scenario == u"empty") {
        server.setRespond(HttpTestServer::answer(200, {}, false));
    } else if (scenario == u"file") {
        url = u"file:///etc/hostname"_s;
    } else if (scenario == u"plainHttp") {
        url = u"http://updates.example.com/setup.exe"_s;
    } else if (scenario == u"downgrade") {
        // The installer would then come from anywhere on the way.
        server.setRespond([](QTcpSocket *socket) {
            // The redirect to plain http must not be followed, so the failure reports the 302
            // itself.
            socket->write(
                HttpTestServer::head(302, 0, "Location: http://updates.example.com/setup.exe\r\n"));
            socket->disconnectFromHost();
        });
    } else {
        url.clear();
    }

    InstallerDownload download;
    download.setTargetFolder(m_folder->path());
    QSignalSpy finished(&download, &InstallerDownload::finished);
    QSignalSpy failed(&download, &InstallerDownload::failed);
    download.start(url, u"1.0.17"_s);
    // Allows ten seconds for scenarios that fail only once the server closes the connection.
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    const QString text = failed.at(0).at(0).toString();
    QVERIFY2(!text.isEmpty(), "an error always has a text");
    if (!error.isEmpty())
        QVERIFY2(text.startsWith(error), qPrintable(text));
    QCOMPARE(finished.size(), 0);
    QVERIFY(!download.isRunning());
    QVERIFY(download.installerPath().isEmpty());
    // Nothing half-written is left under the installer's name.
    QVERIFY(!QFile::exists(QDir(m_folder->path()).filePath(u"Markora_Setup_v1.0.17.exe"_s)));
    // Counting every file also catches partial files left under any other name.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), 0);
}

void TestInstallerDownload::silentServerTimesOut()
{
    HttpTestServer server([](QTcpSocket *socket) {
        // Headers and a little data, then nothing more, without closing.
        socket->write(HttpTestServer::head(200, 100000) + QByteArray(100, 'x'));
    });
    ManualTimeline timeline;
    InstallerDownload download;
    download.setTargetFolder(m_folder->path());
    // Sets a 300 ms inactivity window on the manual timeline: advancing 299 must not fire it, and
    // one more millisecond must.
    download.setInactivityTimeout(300ms);
    QSignalSpy failed(&download, &InstallerDownload::failed);
    download.start(server.url(), u"1.0.17"_s);
    // Waits until the first 100 bytes are read, so the download is under way before the timeline
    // moves.
    QTRY_COMPARE(download.bytesReceived(), 100);
    timeline.advance(299);
    QCOMPARE(failed.size(), 0);
    timeline.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
    QCOMPARE(failed.at(0).at(0).toString(), u"The server stopped responding."_s);
    QCOMPARE(download.bytesReceived(), 100);
    // On timeout the download also drops its connection, which the server sees as one closed
    // connection.
    QTRY_COMPARE(server.closedConnections(), 1);
}

void TestInstallerDownload::cancelReportsNothingFurther()
{
    const QByteArray body = HttpTestServer::body(40000);
    // Sends 10000 of 40000 bytes and keeps the connection open, so the download is still mid-body
    // when cancelled.
    HttpTestServer server([&](QTcpSocket *socket) {
        socket->write(HttpTestServer::head(200, body.size()) + body.left(10000));
    });
    InstallerDownload download;
    download.setTargetFolder(m_folder->path());
    QSignalSpy progress(&download, &InstallerDownload::progressChanged);
    QSignalSpy finished(&download, &InstallerDownload::finished);
    QSignalSpy failed(&download, &InstallerDownload::failed);
    download.start(server.url(), u"1.0.17"_s);
    QTRY_COMPARE(download.bytesReceived(), 10000);

    // cancel takes effect at once: isRunning is false immediately, and no progressChanged,
    // finished or failed signal may follow.
    download.cancel();
    QVERIFY(!download.isRunning());
    const qsizetype progressBefore = progress.size();
    // The connection is gone: the rest of the body has nowhere to go.
    QTRY_COMPARE(server.closedConnections(), 1);
    // The server's socket may already be gone once the connection is closed, so the write is
    // guarded.
    if (server.socket())
        server.socket()->write(body.mid(10000));
    // Gives any late network event a chance to run before the signal counts are compared.
    QCoreApplication::processEvents();
    QCOMPARE(progress.size(), progressBefore);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files).size(), 0);
}

void TestInstallerDownload::retryAfterAnErrorReplacesTheOldFile()
{
    // A stale file under the final name must be overwritten by the later successful download, not
    // kept or appended to.
    const QString target = QDir(m_folder->path()).filePath(u"Markora_Setup_v1.0.17.exe"_s);
    {
        QFile stale(target);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("an older, partly written attempt");
    }
    const QByteArray body = HttpTestServer::body(12345);
    // The first attempt fails with 503; the same InstallerDownload object is then restarted
    // against a 200 answer.
    HttpTestServer server(HttpTestServer::answer(503, "busy"));
    InstallerDownload download;
    download.setTargetFolder(m_folder->path());
    QSignalSpy finished(&download, &InstallerDownload::finished);
    QSignalSpy failed(&download, &InstallerDownload::failed);

    download.start(server.url(), u"1.0.17"_s);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), u"Server returned HTTP 503"_s);

    server.setRespond(HttpTestServer::answer(200, body));
    download.start(server.url(), u"1.0.17"_s);
    QTRY_COMPARE(finished.size(), 1);
    // failed still holds only the first error, so the successful retry reported no failure.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(server.requests(), 2);
    QCOMPARE(readFile(target), body);
    QCOMPARE(download.progress(), 1.0);
}

void TestInstallerDownload::verification_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<qint64>("announced"); // -1: none announced
    QTest::addColumn<QString>("reason"); // empty: the platform's signature verdict
    QTest::addColumn<QString>("signer"); // the configured signer name
    // The configured trusted signer used by every row except the last, which clears it.
    const QString signer = u"Corvel Engineering"_s;

    QTest::newRow("missing") << QByteArray() << qint64(-1)
                             << u"The downloaded installer is missing."_s << signer;
    // Size is checked before the signature. Any mismatch with the stated length, shorter or
    // longer, is reported as incomplete with both counts.
    QTest::newRow("shorter than announced")
        << QByteArray(900, 'x') << qint64(1000)
        << u"The downloaded installer is incomplete (900 of 1000 bytes)."_s << signer;
    QTest::newRow("longer than announced")
        << QByteArray(1100, 'x') << qint64(1000)
        << u"The downloaded installer is incomplete (1100 of 1000 bytes)."_s << signer;
    // An empty reason leaves the wording to the platform's signature check.
    QTest::newRow("complete but unsigned")
        << QByteArray(1000, 'x') << qint64(1000) << QString() << signer;
    QTest::newRow("nothing announced, unsigned")
        << QByteArray(10, 'x') << qint64(-1) << QString() << signer;
    // Any signature the system trusts is not enough.
    QTest::newRow("no signer configured")
        << QByteArray(1000, 'x') << qint64(1000)
        << u"No trusted installer signer is configured (update_installer_signer), so the "
           "installer was not started."_s
        << QString();
}

void TestInstallerDownload::verification()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, announced);
    QFETCH(QString, reason);
    QFETCH(QString, signer);
    // The signer preference is global, so the scope guard removes it after each row, even when a
    // failed check returns early.
    Preferences::instance().setValue(InstallerVerifier::signerKey(), signer);
    const auto forget
        = qScopeGuard([] { Preferences::instance().remove(InstallerVerifier::signerKey()); });

    const QString path = QDir(m_folder->path()).filePath(u"Markora_Setup_v1.0.17.exe"_s);
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // -1 maps to no stated length, which skips the size comparison, as the ten-byte row shows.
    const std::optional<qint64> length
        = announced < 0 ? std::nullopt : std::optional<qint64>(announced);
    // Nothing here is signed, so every case is refused; only the reason differs.
    try {
        // verify rejects by throwing Error, so reaching QFAIL means an unsigned file was accepted.
        InstallerVerifier::verify(path, length);
        QFAIL("an unsigned installer passed");
    } catch (const Error &e) {
        // Where signature checks are unsupported, the message must mention the code signature;
        // otherwise any nonempty message is accepted.
        if (!reason.isEmpty())
            QCOMPARE(e.message(), reason);
        else if (!InstallerSignature::isSupported())
            QVERIFY2(e.message().contains(u"code signature"_s), qPrintable(e.message()));
        else
            QVERIFY(!e.message().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestInstallerDownload)
#include "tst_installer_download.moc"
