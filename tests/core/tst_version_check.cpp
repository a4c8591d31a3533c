/*
 * Tests VersionEnforcementService's update check end to end against a CannedServer on the loopback
 * address. It covers version comparison, manifest parsing, the fallback on failure, timeouts, and
 * the rule that decides which addresses may be contacted. Each case points the service at the
 * server with setSiteBaseUrlOverride, runs checkVersion to completion through runCheck, and
 * compares the result with expected fields or with the service's neutralResult. initTestCase
 * allows plain http on loopback for the whole run. Tests that switch it off turn it back on
 * through a scope guard, so later tests can still reach the canned server.
 */
#include "common/app_info.h"
#include "common/manual_timeline.h"
#include "services/update/update_address.h"
#include "services/update/version_enforcement_service.h"

#include <QCoroTask>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <optional>

using namespace markora;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Answers every request on 127.0.0.1 with one canned response; with no response it stays
// silent, like a server that hangs.
class CannedServer final : public QObject
{
public:
    // Each accepted socket is reparented to this object, so it lives as long as the server.
    // Request bytes from all sockets build up in m_request across readyRead calls, because one
    // request can arrive in pieces. The response is written only once the blank line that ends the
    // HTTP headers has arrived, and the connection is then closed. With no response, the request
    // is still recorded but nothing is ever written back.
    explicit CannedServer(std::optional<QByteArray> response)
        : m_response(std::move(response))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n") && m_response) {
                        socket->write(*m_response);
                        socket->disconnectFromHost();
                    }
                });
            }
        });
        // Listening without a port lets the system pick a free one, which baseUrl reads back.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString baseUrl() const { return u"http://127.0.0.1:%1"_s.arg(m_server.serverPort()); }
    QByteArray request() const { return m_request; }

    // Builds a full response whose Content-Length matches the body, for example 2 for "{}", and
    // which always says Connection: close; the reason phrase is the same whatever the status.
    static QByteArray http(int status, const QByteArray &body)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
            + body;
    }

private:
    QTcpServer m_server;
    std::optional<QByteArray> m_response;
    QByteArray m_request;
};

// Turns the coroutine into a blocking call: the continuation stores the result, and qWaitFor
// processes events until it is there. If ten seconds pass with no result, qFatal aborts the whole
// test binary instead of letting it hang.
VersionCheckResult runCheck(VersionEnforcementService &service)
{
    std::optional<VersionCheckResult> result;
    QCoro::connect(service.checkVersion(), qApp, [&](const VersionCheckResult &r) { result = r; });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        qFatal("update check did not finish");
    return *result;
}

} // namespace

class TestVersionCheck final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The canned servers speak plain http on 127.0.0.1.
        UpdateAddress::setPlainLoopbackAllowedForTesting(true);
    }

    void isOlder_data();
    void isOlder();
    void manifest_data();
    void manifest();
    void failuresGiveTheNeutralResult_data();
    void failuresGiveTheNeutralResult();
    void slowServerTimesOut();
    void noSiteConfiguredMakesNoRequest();
    void httpsOnly_data();
    void httpsOnly();
    void localPlainServerCannotForceAnUpdate();
};

void TestVersionCheck::isOlder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("older");
    QTest::newRow("newer patch") << u"1.0.16"_s << u"1.0.17"_s << true;
    QTest::newRow("equal") << u"1.0.16"_s << u"1.0.16"_s << false;
    QTest::newRow("fourth part ignored") << u"1.0.16"_s << u"1.0.16.5"_s << false;
    QTest::newRow("missing part is 0") << u"1.0.16"_s << u"1.1"_s << true;
    QTest::newRow("numeric not textual") << u"1.0.9"_s << u"1.0.10"_s << true;
    QTest::newRow("newer is not older") << u"2.0.0"_s << u"1.9.9"_s << false;
    QTest::newRow("garbage counts as 0") << u"1.x.0"_s << u"1.0.1"_s << true;
    QTest::newRow("empty") << u""_s << u""_s << false;
}

void TestVersionCheck::isOlder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, older);
    QCOMPARE(VersionEnforcementService::isOlder(a, b), older);
}

// The rows assume the running version is 1.0.16, which is the number the default notes use when
// the manifest gives no version. Only a newer version sets available. A min_supported_version
// above ours, or force_update set to true, sets force. The default download path is
// /downloads/Markora_Setup.exe. A release_notes field replaces the default notes. A leading UTF-8
// byte-order mark is accepted, and JSON nulls count as missing fields.
void TestVersionCheck::manifest_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("available");
    QTest::addColumn<QString>("downloadPath"); // after the base address, or a full address
    QTest::addColumn<QString>("notes");

    QTest::newRow("newer version") << QByteArray(R"({"version":"1.0.17"})") << false << true
                                   << u"/downloads/Markora_Setup.exe"_s
                                   << u"A new version of Markora (1.0.17) is available."_s;
    QTest::newRow("same version") << QByteArray(R"({"version":"1.0.16"})") << false << false
                                  << u"/downloads/Markora_Setup.exe"_s
                                  << u"A new version of Markora (1.0.16) is available."_s;
    QTest::newRow("four parts") << QByteArray(R"({"version":"1.0.16.5"})") << false << false
                                << u"/downloads/Markora_Setup.exe"_s
                                << u"A new version of Markora (1.0.16.5) is available."_s;
    QTest::newRow("minimum above us") << QByteArray(R"({"min_supported_version":"1.1"})") << true
                                      << false << u"/downloads/Markora_Setup.exe"_s
                                      << u"A new version of Markora (1.0.16) is available."_s;
    QTest::newRow("minimum equal") << QByteArray(R"({"min_supported_version":"1.0.16"})") << false
                                   << false << u"/downloads/Markora_Setup.exe"_s
                                   << u"A new version of Markora (1.0.16) is available."_s;
    QTest::newRow("forced flag") << QByteArray(R"({"version":"1.0.16","force_update":true})")
                                 << true << false << u"/downloads/Markora_Setup.exe"_s
                                 << u"A new version of Markora (1.0.16) is available."_s;
    QTest::newRow("relative download")
        << QByteArray(R"({"downloadUrl":"/files/setup.exe"})") << false << false
        << u"/files/setup.exe"_s << u"A new version of Markora (1.0.16) is available."_s;
    QTest::newRow("absolute download")
        << QByteArray(R"({"downloadUrl":"https://cdn.example/setup.exe","release_notes":"Fixes"})")
        << false << false << u"https://cdn.example/setup.exe"_s << u"Fixes"_s;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                   R"({"version":"1.0.17"})")
                                     << false << true << u"/downloads/Markora_Setup.exe"_s
                                     << u"A new version of Markora (1.0.17) is available."_s;
    QTest::newRow("nulls take defaults")
        << QByteArray(R"({"version":null,"force_update":null,"message":null})") << false << false
        << u"/downloads/Markora_Setup.exe"_s
        << u"A new version of Markora (1.0.16) is available."_s;
}

void TestVersionCheck::manifest()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, force);
    QFETCH(bool, available);
    QFETCH(QString, downloadPath);
    QFETCH(QString, notes);

    CannedServer server(CannedServer::http(200, body));
    VersionEnforcementService service;
    service.setSiteBaseUrlOverride(server.baseUrl());
    const VersionCheckResult r = runCheck(service);
    // The check must request version.json at the root of the base address.
    QVERIFY(server.request().startsWith("GET /version.json "));
    QCOMPARE(r.forceUpdate, force);
    QCOMPARE(r.updateAvailable, available);
    // A row path starting with '/' is relative to the server's address, whose port changes from
    // run to run; any other path is expected word for word.
    QCOMPARE(r.downloadUrl,
        downloadPath.startsWith(u'/') ? server.baseUrl() + downloadPath : downloadPath);
    QCOMPARE(r.releaseNotes, notes);
}

// Each row must end in the neutral result. The rows cover an error status, a redirect, JSON that
// is invalid or not an object, fields of the wrong JSON type, and a body shorter than its
// Content-Length because the server closes early.
void TestVersionCheck::failuresGiveTheNeutralResult_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::newRow("not found") << CannedServer::http(404, R"({"version":"9.0.0"})");
    // A manifest from anywhere on the way could point at any installer.
    QTest::newRow("redirect to plain http")
        << QByteArray("HTTP/1.1 302 X\r\nLocation: http://updates.example.com/version.json\r\n"
                      "Content-Length: 0\r\nConnection: close\r\n\r\n");
    QTest::newRow("server error") << CannedServer::http(500, "oops");
    QTest::newRow("malformed json") << CannedServer::http(200, R"({"version":)");
    QTest::newRow("not an object") << CannedServer::http(200, R"(["1.0.17"])");
    QTest::newRow("version is a number") << CannedServer::http(200, R"({"version":1.1})");
    QTest::newRow("force is text") << CannedServer::http(200, R"({"force_update":"yes"})");
    QTest::newRow("message is an object")
        << CannedServer::http(200, R"({"version":"2.0.0","message":{}})");
    QTest::newRow("connection dropped")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"ver");
}

// The neutral result reports the failed outcome and gives the running version as both version and
// minimum. It has no message, and its download address is the base address plus /download, which
// differs from the manifest default.
void TestVersionCheck::failuresGiveTheNeutralResult()
{
    QFETCH(QByteArray, response);
    CannedServer server(response);
    VersionEnforcementService service;
    service.setSiteBaseUrlOverride(server.baseUrl());
    const VersionCheckResult r = runCheck(service);
    QCOMPARE(r, service.neutralResult());
    QCOMPARE(r.outcome, UpdateCheckOutcome::failed);
    QCOMPARE(r.version, appVersion());
    QCOMPARE(r.minSupportedVersion, appVersion());
    QCOMPARE(r.downloadUrl, server.baseUrl() + u"/download");
    QVERIFY(!r.message);
}

// The timeout runs on the manual timeline, not on wall time. Once the whole request has arrived,
// 299 ms leaves the check pending, and the 300th ms ends it with the neutral result. Waiting for
// the request first makes sure the check is in flight before time moves.
void TestVersionCheck::slowServerTimesOut()
{
    ManualTimeline timeline;
    CannedServer server(std::nullopt); // accepts, never answers
    VersionEnforcementService service;
    service.setSiteBaseUrlOverride(server.baseUrl());
    service.setTimeout(300ms);
    std::optional<VersionCheckResult> result;
    QCoro::connect(service.checkVersion(), qApp, [&](const VersionCheckResult &r) { result = r; });
    QTRY_VERIFY(server.request().contains("\r\n\r\n"));
    timeline.advance(299);
    QVERIFY(!result);
    timeline.advance(1);
    // The result can arrive only after further event processing, so the test waits for it rather
    // than checking once.
    QTRY_VERIFY(result);
    QCOMPARE(*result, service.neutralResult());
}

// An empty override means no site is configured: the outcome is notConfigured, which is different
// from the failed outcome of the neutral result, and the version is still the running one.
void TestVersionCheck::noSiteConfiguredMakesNoRequest()
{
    VersionEnforcementService service;
    service.setSiteBaseUrlOverride(QString());
    const VersionCheckResult r = runCheck(service);
    QVERIFY(!r.forceUpdate && !r.updateAvailable);
    QCOMPARE(r.version, appVersion());
    QCOMPARE(r.outcome, UpdateCheckOutcome::notConfigured);
}

void TestVersionCheck::httpsOnly_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    QTest::addColumn<bool>("trustedInDevelopment");
    QTest::newRow("https") << u"https://updates.example.com/version.json"_s << true << true;
    QTest::newRow("https on loopback") << u"https://127.0.0.1:8443/v.json"_s << true << true;
    QTest::newRow("http") << u"http://updates.example.com/version.json"_s << false << false;
    QTest::newRow("http on 127.0.0.1") << u"http://127.0.0.1:8080/v.json"_s << false << true;
    QTest::newRow("http on localhost") << u"http://localhost:8080/v.json"_s << false << true;
    QTest::newRow("http on ::1") << u"http://[::1]:8080/v.json"_s << false << true;
    QTest::newRow("http on the network") << u"http://192.168.1.2/v.json"_s << false << false;
    QTest::newRow("ftp") << u"ftp://updates.example.com/v.json"_s << false << false;
}

// Release builds take https only, loopback included; plain http to this machine is for a
// development build (or a test) that asks for it.
void TestVersionCheck::httpsOnly()
{
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    QFETCH(bool, trustedInDevelopment);
    // The guard turns plain loopback back on even when a failed QCOMPARE returns early, keeping
    // the setting from initTestCase for later tests.
    const auto restore
        = qScopeGuard([] { UpdateAddress::setPlainLoopbackAllowedForTesting(true); });
    UpdateAddress::setPlainLoopbackAllowedForTesting(false);
    QCOMPARE(UpdateAddress::isTrusted(QUrl(url)), trusted);
    UpdateAddress::setPlainLoopbackAllowedForTesting(true);
    QCOMPARE(UpdateAddress::isTrusted(QUrl(url)), trustedInDevelopment);
}

// Whatever listens on a port of this machine cannot lock the application on a forced update.
void TestVersionCheck::localPlainServerCannotForceAnUpdate()
{
    const auto restore
        = qScopeGuard([] { UpdateAddress::setPlainLoopbackAllowedForTesting(true); });
    // With plain loopback refused, the server's http address is never contacted: no request
    // arrives, so its force_update and versions are never read and the result is neutral.
    UpdateAddress::setPlainLoopbackAllowedForTesting(false);
    CannedServer server(CannedServer::http(
        200, R"({"version":"99.0.0","minSupportedVersion":"99.0.0","force_update":true})"));
    VersionEnforcementService service;
    service.setSiteBaseUrlOverride(server.baseUrl());
    const VersionCheckResult r = runCheck(service);
    QVERIFY(!r.forceUpdate);
    QCOMPARE(r, service.neutralResult());
    QVERIFY(server.request().isEmpty());
}

QTEST_GUILESS_MAIN(TestVersionCheck)
#include "tst_version_check.moc"
