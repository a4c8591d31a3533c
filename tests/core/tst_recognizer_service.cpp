// The recognition service program over real sockets on 127.0.0.1: it answers the OCR request and
// refuses a malformed one, and it holds up against what a network sends it: no or a wrong access
// token, oversized bodies, slow or silent clients, more requests or connections than it serves.
#include <QBuffer>
#include <QFont>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The token every authorized request carries: initTestCase writes it to the token file, and both
// requestHead and post send it by default.
const QByteArray kToken = "team-key-5f1c0a";

// Starts the service with these arguments and reads the address from its first line.
QUrl startService(QProcess &service, const QStringList &arguments)
{
    service.start(QStringLiteral(MARKORA_RECOGNIZER), arguments);
    if (!service.waitForStarted())
        return {};
    // Waits up to 400 rounds of 50 ms, about 20 seconds, for a whole first line; a process that
    // exits first gives an empty URL, so the caller's isValid check fails.
    for (int i = 0; i < 400 && !service.canReadLine(); ++i) {
        if (service.state() == QProcess::NotRunning)
            return {};
        service.waitForReadyRead(50);
    }
    const QString line = QString::fromUtf8(service.readLine()).trimmed();
    const QRegularExpressionMatch m
        = QRegularExpression(u"^listening on (https?://\\S+)$"_s).match(line);
    return m.hasMatch() ? QUrl(m.captured(1)) : QUrl();
}

void stopService(QProcess &service)
{
    // Kills the process and then waits for it, so it has ended before the next step runs.
    service.kill();
    service.waitForFinished();
}

// Builds only the head of a POST to /api/ai-scan, including its closing blank line, so callers
// send the body separately or not at all. The length is written as given, so -1 or an oversized
// value goes out unchanged. An empty token drops the Authorization line, and extra header lines
// come last.
QByteArray requestHead(
    qint64 contentLength, const QByteArray &extra = {}, const QByteArray &token = kToken)
{
    QByteArray head = "POST /api/ai-scan HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Content-Type: application/json\r\nContent-Length: "
        + QByteArray::number(contentLength) + "\r\n";
    if (!token.isEmpty())
        head += "Authorization: Bearer " + token + "\r\n";
    return head + extra + "\r\n";
}

// A raw client that collects everything the service sends until it closes.
struct RawClient
{
    QTcpSocket socket;
    // Everything read so far, appended on each readyRead.
    QByteArray received;
    // Set once the service drops the connection; the tests poll it with QTRY macros.
    bool closed = false;

    // The signals are connected before connecting, so no data or disconnect is missed; only the
    // URL's port is used, and the host is always 127.0.0.1.
    explicit RawClient(const QUrl &url)
    {
        QObject::connect(
            &socket, &QTcpSocket::readyRead, &socket, [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        socket.connectToHost(u"127.0.0.1"_s, quint16(url.port()));
    }

    int status() const
    {
        // Matches only at the very start of received, so it reads the first answer; it gives 0
        // when nothing came or the bytes are not an HTTP/1.1 status line, as in servesHttps.
        const QRegularExpressionMatch m
            = QRegularExpression(u"^HTTP/1\\.1 (\\d{3}) "_s).match(QString::fromLatin1(received));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    }
    // The status of the last answer (after an interim 100 Continue, for example).
    int lastStatus() const
    {
        const qsizetype at = received.lastIndexOf("HTTP/1.1 ");
        // 9 is the length of "HTTP/1.1 ", so the next three bytes are the code; "…HTTP/1.1 100
        // Continue…HTTP/1.1 400 Bad…" gives 400.
        return at < 0 ? 0 : received.mid(at + 9, 3).toInt();
    }
};

} // namespace

class TestRecognizerService : public QObject
{
    Q_OBJECT

private:
    // Holds the token file, and later the TLS certificate and key, for the whole run.
    QTemporaryDir m_dir;
    QString m_tokenFile;
    // The shared service from initTestCase, allowed one request at a time; most tests below talk
    // to it.
    QProcess m_service;
    QUrl m_url;
    QNetworkAccessManager m_network;

    // Posts to the shared service. By default it sends the right bearer token, and an empty
    // authorization sends no header. The reply is parented to the test object, and the 60 s
    // transfer timeout leaves room for a real OCR run.
    QNetworkReply *post(
        const QByteArray &body, const QByteArray &authorization = "Bearer " + kToken)
    {
        QNetworkRequest request(m_url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        if (!authorization.isEmpty())
            request.setRawHeader("Authorization", authorization);
        request.setTransferTimeout(60000);
        QNetworkReply *reply = m_network.post(request, body);
        reply->setParent(this);
        return reply;
    }

    static int statusOf(QNetworkReply *reply)
    {
        // Gives 0 when no HTTP status came back, because an invalid attribute converts to 0.
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

    static QByteArray ocrBody()
    {
        // Renders "48.25" centred on a white 500×160 image, encodes it as PNG and then base64 into
        // the JSON body, which answersOcrRequest expects to read back as exactly one detection.
        QImage image(500, 160, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            QFont font(u"DejaVu Sans"_s);
            font.setPixelSize(32);
            p.setFont(font);
            p.drawText(QRectF(0, 0, 500, 160), Qt::AlignCenter, u"48.25"_s);
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QJsonObject body {
            {u"imageBase64"_s, QString::fromLatin1(png.toBase64())}, {u"type"_s, u"paddleocr"_s}};
        return QJsonDocument(body).toJson(QJsonDocument::Compact);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_tokenFile = m_dir.filePath(u"token"_s);
        QFile file(m_tokenFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kToken + "\n");
        file.close();
        // Port 0 lets the system pick a free port, which is read back from the first line; the
        // one-request limit and short timeout are what busyServiceAsksToRetry and
        // closesSlowAndSilentClients depend on.
        m_url = startService(m_service,
            {u"--listen"_s, u"127.0.0.1:0"_s, u"--token-file"_s, m_tokenFile, u"--max-requests"_s,
                u"1"_s, u"--timeout"_s, u"2"_s});
        // On failure, the service's stderr is shown as the message.
        QVERIFY2(m_url.isValid(), m_service.readAllStandardError().constData());
        QCOMPARE(m_url.scheme(), u"http"_s);
        QCOMPARE(m_url.path(), u"/api/ai-scan"_s);
    }

    void cleanupTestCase() { stopService(m_service); }

    void answersOcrRequest()
    {
        QNetworkReply *reply = post(ocrBody());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(statusOf(reply), 200);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        // Reads data[0].text_detections; a missing key yields an empty array, so the count check
        // fails rather than crashing.
        const QJsonArray detections = answer[u"data"_s][0][u"text_detections"_s].toArray();
        QCOMPARE(detections.size(), 1);
        // The rendered text must come back exactly, and the box must have four corner points.
        QCOMPARE(detections[0][u"text_prediction"_s][u"text"_s].toString(), u"48.25"_s);
        QCOMPARE(detections[0][u"bounding_box"_s][u"points"_s].toArray().size(), 4);
    }

    void refusesMalformedRequest()
    {
        // The JSON is cut off, and imageBase64 is a number rather than a string, so the request is
        // malformed either way.
        QNetworkReply *reply = post("{\"type\": \"paddleocr\", \"imageBase64\": 12");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(statusOf(reply), 400);
        QVERIFY(QJsonDocument::fromJson(reply->readAll()).object().contains(u"error"_s));
    }

    void refusesWithoutToken_data()
    {
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("none") << QByteArray();
        // Each row differs from the exact "Bearer <token>" line: one character off, a prefix, one
        // character extra, another scheme, or no token at all.
        QTest::newRow("wrong token") << QByteArray("Bearer team-key-5f1c0b");
        QTest::newRow("token's prefix") << QByteArray("Bearer team-key");
        QTest::newRow("token and more") << QByteArray("Bearer " + kToken + "0");
        QTest::newRow("other scheme") << QByteArray("Basic " + kToken);
        QTest::newRow("empty bearer") << QByteArray("Bearer ");
    }

    void refusesWithoutToken()
    {
        QFETCH(QByteArray, authorization);
        QNetworkReply *reply = post(ocrBody(), authorization);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(statusOf(reply), 401);
        // Besides 401, the refusal must name the scheme in WWW-Authenticate exactly as "Bearer".
        QCOMPARE(reply->rawHeader("WWW-Authenticate"), QByteArray("Bearer"));
    }

    // The refusal comes from the head alone: none of the body is sent, let alone held.
    void refusesOversizedBodyBeforeReadingIt()
    {
        RawClient client(m_url);
        QVERIFY(client.socket.waitForConnected(5000));
        // 32 * 1024 * 1024 + 1 = 33554433, one byte over 32 MiB; only the head is written, so a
        // 413 can only come from the header.
        client.socket.write(requestHead(32 * 1024 * 1024 + 1));
        // The test waits for the close, not just the answer, so the service must also end the
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 10000);
        QCOMPARE(client.status(), 413);
    }

    void refusesMalformedHeads_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");
        // Chunked transfer gives no length, hence 411. Conflicting or negative lengths, or a
        // non-HTTP line, get 400. Wrong path or method get 404 and 405. A head of 40000 bytes that
        // never ends gets 431.
        QTest::newRow("chunked body") << requestHead(0, "Transfer-Encoding: chunked\r\n") << 411;
        QTest::newRow("two lengths") << requestHead(10, "Content-Length: 11\r\n") << 400;
        QTest::newRow("negative length") << requestHead(-1) << 400;
        QTest::newRow("not http") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::newRow("other path") << QByteArray("POST /admin HTTP/1.1\r\nAuthorization: Bearer "
            + kToken + "\r\nContent-Length: 0\r\n\r\n")
                                    << 404;
        QTest::newRow("GET") << QByteArray(
            "GET /api/ai-scan HTTP/1.1\r\nAuthorization: Bearer " + kToken + "\r\n\r\n")
                             << 405;
        QTest::newRow("endless head")
            << QByteArray("POST /api/ai-scan HTTP/1.1\r\nX: " + QByteArray(40000, 'a')) << 431;
    }

    void refusesMalformedHeads()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        RawClient client(m_url);
        QVERIFY(client.socket.waitForConnected(5000));
        client.socket.write(head);
        // Every row waits for the service to close the connection itself.
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 10000);
        QCOMPARE(client.status(), status);
    }

    // A client that opens a connection and sends half a request, or nothing, is cut off.
    void closesSlowAndSilentClients_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("half a head") << QByteArray("POST /api/ai-scan HTTP/1.1\r\nHost: x\r\n");
        QTest::newRow("half a body") << requestHead(100) + "{\"type\":";
    }

    void closesSlowAndSilentClients()
    {
        QFETCH(QByteArray, sent);
        RawClient client(m_url);
        QVERIFY(client.socket.waitForConnected(5000));
        client.socket.write(sent);
        // The 15 s wait leaves room for the service's own idle timeout to cut the client off.
        QTRY_VERIFY_WITH_TIMEOUT(client.closed, 15000);
        // The slot the half body held is free again.
        QNetworkReply *reply = post("{}");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(statusOf(reply), 400);
    }

    // The service was started with one request in flight: while one body is arriving, the
    // next request gets 503 with Retry-After, and is served once the first is answered.
    void busyServiceAsksToRetry()
    {
        RawClient first(m_url);
        QVERIFY(first.socket.waitForConnected(5000));
        const QByteArray body = "{\"imageBase64\": 12}";
        // Expect: 100-continue and no body, so the first client takes the only slot and stays
        // there.
        first.socket.write(requestHead(body.size(), "Expect: 100-continue\r\n"));
        // The interim answer comes once the slot is taken.
        QTRY_VERIFY_WITH_TIMEOUT(first.received.contains("100 Continue"), 10000);

        RawClient second(m_url);
        QVERIFY(second.socket.waitForConnected(5000));
        // The second request is complete, but it must be refused with 503 because the slot is
        // held.
        second.socket.write(requestHead(body.size()) + body);
        QTRY_VERIFY_WITH_TIMEOUT(second.closed, 10000);
        QCOMPARE(second.status(), 503);
        QVERIFY(second.received.contains("\r\nRetry-After: "));

        // Sending the body finishes the first request; its answer follows the 100 Continue, so
        // lastStatus reads it rather than status.
        first.socket.write(body);
        QTRY_COMPARE_WITH_TIMEOUT(first.lastStatus(), 400, 10000);

        RawClient third(m_url);
        QVERIFY(third.socket.waitForConnected(5000));
        // Connection: close makes the service close after answering, which gives the closed flag
        // to wait on.
        third.socket.write(requestHead(body.size(), "Connection: close\r\n") + body);
        QTRY_VERIFY_WITH_TIMEOUT(third.closed, 10000);
        QCOMPARE(third.status(), 400);
    }

    // Connections over the cap are answered 503 and closed at once, so that idle or half-open
    // connections cannot take every place.
    void capsOpenConnections()
    {
        // Uses its own service with a three-connection cap, so the shared service's state is left
        // alone.
        QProcess service;
        const QUrl url = startService(service,
            {u"--listen"_s, u"127.0.0.1:0"_s, u"--token-file"_s, m_tokenFile,
                u"--max-connections"_s, u"3"_s});
        QVERIFY(url.isValid());
        std::vector<std::unique_ptr<RawClient>> idle;
        // Three clients connect and send nothing, filling the cap.
        for (int i = 0; i < 3; ++i) {
            idle.push_back(std::make_unique<RawClient>(url));
            QVERIFY(idle.back()->socket.waitForConnected(5000));
        }
        RawClient extra(url);
        QVERIFY(extra.socket.waitForConnected(5000));
        QTRY_VERIFY_WITH_TIMEOUT(extra.closed, 10000);
        QCOMPARE(extra.status(), 503);
        // The three idle clients must not have been answered or closed yet.
        for (const auto &client : idle)
            QVERIFY(!client->closed && client->received.isEmpty());

        // A place that frees is taken by the next client.
        idle.front()->socket.disconnectFromHost();
        // Erasing destroys the RawClient and its socket once the disconnect has been requested.
        idle.erase(idle.begin());
        int status = 0;
        // The service may not notice the freed place at once, so up to 50 rounds retry until a
        // request gets 400 instead of 503.
        for (int round = 0; round < 50 && status != 400; ++round) {
            RawClient next(url);
            QVERIFY(next.socket.waitForConnected(5000));
            next.socket.write(requestHead(2, "Connection: close\r\n") + "{}");
            QTRY_VERIFY_WITH_TIMEOUT(next.closed, 10000);
            status = next.status();
        }
        QCOMPARE(status, 400);
        stopService(service);
    }

    void refusesOpenAddressWithoutToken()
    {
        QProcess service;
        // Listening on every address without a token file must make the service exit with code 2
        // and name --token-file on stderr.
        service.start(QStringLiteral(MARKORA_RECOGNIZER), {u"--listen"_s, u"0.0.0.0:0"_s});
        QVERIFY(service.waitForFinished(20000));
        QCOMPARE(service.exitCode(), 2);
        QVERIFY(service.readAllStandardError().contains("--token-file"));
    }

    void servesHttps()
    {
        const QString openssl = QStandardPaths::findExecutable(u"openssl"_s);
        // The test is skipped, not failed, when no openssl executable or TLS backend is found.
        if (openssl.isEmpty() || !QSslSocket::supportsSsl())
            QSKIP("needs openssl to make a certificate and a TLS backend");
        const QString cert = m_dir.filePath(u"cert.pem"_s);
        const QString key = m_dir.filePath(u"key.pem"_s);
        QProcess make;
        make.start(openssl,
            {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s,
                u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s, u"-days"_s, u"2"_s, u"-subj"_s,
                u"/CN=127.0.0.1"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s,
                key, u"-out"_s, cert});
        QVERIFY(make.waitForFinished(30000));
        QCOMPARE(make.exitCode(), 0);

        QProcess service;
        const QUrl url = startService(service,
            {u"--listen"_s, u"127.0.0.1:0"_s, u"--token-file"_s, m_tokenFile, u"--tls-cert"_s, cert,
                u"--tls-key"_s, key});
        QVERIFY2(url.isValid(), service.readAllStandardError().constData());
        QCOMPARE(url.scheme(), u"https"_s);

        QNetworkRequest request(url);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Only this certificate is trusted as a CA, so the request succeeds only if the service
        // presents it.
        tls.setCaCertificates(QSslCertificate::fromPath(cert));
        request.setSslConfiguration(tls);
        request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
        request.setRawHeader("Authorization", "Bearer " + kToken);
        QNetworkReply *reply = m_network.post(request, QByteArray("{}"));
        reply->setParent(this);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        // QNetworkReply reports an HTTP 400 as ProtocolInvalidOperationError, so this error shows
        // that the TLS handshake worked and an HTTP answer came back.
        QVERIFY2(reply->error() == QNetworkReply::ProtocolInvalidOperationError,
            qPrintable(reply->errorString()));
        QCOMPARE(statusOf(reply), 400);

        // Plain http to the https port gets no answer.
        RawClient plain(url);
        QVERIFY(plain.socket.waitForConnected(5000));
        plain.socket.write(requestHead(2) + "{}");
        // Plain bytes on the TLS port must end in a close with no HTTP status line in reply.
        QTRY_VERIFY_WITH_TIMEOUT(plain.closed, 15000);
        QVERIFY(!plain.received.startsWith("HTTP/1.1"));
        stopService(service);
    }
};

// Runs every private slot in declaration order, so initTestCase starts the shared service before
// the tests and cleanupTestCase stops it after them.
QTEST_MAIN(TestRecognizerService)
#include "tst_recognizer_service.moc"
