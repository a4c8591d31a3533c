/*
 * Runs a local HTTP server for tests that collects each request up to the end of its body, records
 * its method, path, content type, authorization and JSON body, and answers from the test's script.
 * Every connection keeps its own buffer, and readMore waits until the head and the full
 * Content-Length body have arrived before a request is recorded. Helpers build chat and OCR
 * answers in the service's JSON shape, and awaitTask runs a task to completion while passing on
 * anything it throws.
 */
#pragma once

// A recognition service on 127.0.0.1 for the tests: it reads whole POST requests, records
// them, and answers each from a script the test gives (a recorded OCR or chat answer, an
// error status, or no answer at all).

#include <QByteArray>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace markora::test {

// QCoro::waitFor never returns when the task throws; this one hands the exception on.
template<typename T> T awaitTask(QCoro::Task<T> task)
{
    std::exception_ptr error;
    std::optional<T> value;
    // The wrapper catches anything the inner task throws, so the task waitFor runs always
    // completes and the exception is kept for rethrowing.
    auto run = [](QCoro::Task<T> inner, std::exception_ptr &err,
                   std::optional<T> &out) -> QCoro::Task<> {
        try {
            out = co_await std::move(inner);
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task), error, value));
    if (error)
        std::rethrow_exception(error);
    // Reached only without an exception, when the wrapper has set the value.
    return std::move(*value);
}

inline void awaitTask(QCoro::Task<> task)
{
    std::exception_ptr error;
    auto run = [](QCoro::Task<> inner, std::exception_ptr &err) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(run(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

struct RecordedRequest
{
    QByteArray method;
    QByteArray path;
    QByteArray contentType;
    QJsonObject body;
    QByteArray authorization;

    // Missing fields read as an empty string.
    QString type() const { return body.value(QStringLiteral("type")).toString(); }
    QString prompt() const { return body.value(QStringLiteral("prompt")).toString(); }
    bool isOcr() const { return type() == QStringLiteral("paddleocr"); }
    QByteArray image() const
    {
        // The imageBase64 field is decoded from base64; without the field the result is empty.
        return QByteArray::fromBase64(
            body.value(QStringLiteral("imageBase64")).toString().toLatin1());
    }
};

struct ScriptedAnswer
{
    int status = 200;
    QByteArray body;
    // With hang set, the status and body are never sent.
    bool hang = false; // keep the connection open and never answer
};

class RecognitionTestServer final : public QObject
{
public:
    using Script = std::function<ScriptedAnswer(const RecordedRequest &request)>;

    explicit RecognitionTestServer(Script script = {})
        : m_script(std::move(script))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                // Each connection gets its own buffer; the shared pointer is held by the readyRead
                // lambda, so it lives as long as that connection.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                    [this, socket, buffer] { readMore(socket, *buffer); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    void setScript(Script script) { m_script = std::move(script); }
    QString address() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }
    const QList<RecordedRequest> &requests() const { return m_requests; }
    int closedConnections() const { return m_closed; }
    // Counts the recorded requests that match the predicate, for example
    // count(&RecordedRequest::isOcr).
    qsizetype count(const std::function<bool(const RecordedRequest &)> &which) const
    {
        return std::count_if(m_requests.cbegin(), m_requests.cend(), which);
    }

    static QByteArray chatAnswer(const QString &content)
    {
        const QJsonObject message {{QStringLiteral("role"), QStringLiteral("assistant")},
            {QStringLiteral("content"), content}};
        const QJsonObject choice {{QStringLiteral("message"), message}};
        // The content ends up at choices[0].message.content.
        return QJsonDocument(QJsonObject {{QStringLiteral("choices"), QJsonArray {choice}}})
            .toJson(QJsonDocument::Compact);
    }

    // An address where nothing listens: connections are refused.
    static QString refusedAddress()
    {
        QTcpServer probe;
        // Listening on port zero lets the system pick a free port, and closing the probe leaves
        // nothing listening on it.
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        return QStringLiteral("http://127.0.0.1:%1").arg(port);
    }

private:
    void readMore(QTcpSocket *socket, QByteArray &buffer)
    {
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        // Without the blank line that ends the head, nothing is parsed yet; the bytes wait in the
        // buffer.
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd);
        qsizetype length = 0;
        QByteArray contentType;
        QByteArray authorization;
        const QList<QByteArray> lines = head.split('\n');
        for (const QByteArray &raw : lines) {
            const QByteArray line = raw.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            // Header names are compared in lower case, so "Content-Length" and "content-length"
            // are both found.
            const QByteArray name = line.left(colon).trimmed().toLower();
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
            else if (name == "content-type")
                contentType = line.mid(colon + 1).trimmed();
            else if (name == "authorization")
                authorization = line.mid(colon + 1).trimmed();
        }
        // The head is parsed again on every read until the body is complete. Example: the head
        // ends at 120 and Content-Length is 50, so the request needs 120 + 4 + 50 = 174 bytes. A
        // missing Content-Length counts as an empty body.
        if (buffer.size() < headEnd + 4 + length)
            return;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        RecordedRequest request {requestLine.value(0), requestLine.value(1), contentType,
            QJsonDocument::fromJson(buffer.mid(headEnd + 4, length)).object(), authorization};
        buffer.clear();
        m_requests.append(request);
        // Without a script, every request gets a 404 with an empty body.
        const ScriptedAnswer answer = m_script ? m_script(request) : ScriptedAnswer {404, {}};
        if (answer.hang)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status)
            + " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
            + QByteArray::number(answer.body.size()) + "\r\n\r\n" + answer.body);
        // Each answer closes its connection, so one connection serves one request.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    Script m_script;
    QList<RecordedRequest> m_requests;
    int m_closed = 0;
};

// An OCR answer in the service's shape: one detection per token, boxes in crop pixels.
struct OcrToken
{
    QString text;
    double x1, y1, x2, y2;
    double confidence = 0.95;
};

inline QByteArray ocrAnswer(const QList<OcrToken> &tokens)
{
    QJsonArray detections;
    for (const OcrToken &t : tokens) {
        QJsonArray points;
        // The corners go around the box from the top left: (x1, y1), (x2, y1), (x2, y2), (x1, y2).
        for (const auto &[x, y] : {std::pair {t.x1, t.y1}, std::pair {t.x2, t.y1},
                 std::pair {t.x2, t.y2}, std::pair {t.x1, t.y2}})
            points.append(QJsonObject {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
        detections.append(QJsonObject {
            {QStringLiteral("text_prediction"),
                QJsonObject {{QStringLiteral("text"), t.text},
                    {QStringLiteral("confidence"), t.confidence}}},
            {QStringLiteral("bounding_box"), QJsonObject {{QStringLiteral("points"), points}}},
        });
    }
    const QJsonObject entry {{QStringLiteral("text_detections"), detections}};
    // All detections go into one entry of the data array.
    return QJsonDocument(QJsonObject {{QStringLiteral("data"), QJsonArray {entry}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace markora::test
