/*
 * Serves recognition requests over plain TCP or TLS, with one ScanConnection for each accepted
 * socket. A connection buffers incoming bytes and parses the head once its blank line arrives. It
 * then checks the token, path, method and Content-Length in that order, and takes one of the
 * server's in-flight slots before it collects the body. The body goes to BuiltInRecognizer::answer
 * on a QtConcurrent worker. A QFutureWatcher owned by the server gives the slot back and passes
 * the reply to the connection if the connection still exists. One QTimer per connection cuts
 * stalled heads, quiet bodies and clients that never take their closing answer.
 */
#include "scan_server.h"

#include "request_head.h"
#include "services/recognition/built_in_recognizer.h"

#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

// Longer heads are refused: the client's requests carry a handful of short fields.
constexpr qsizetype kMaxHeadBytes = 16 * 1024;
// What Qt reads ahead of us from the kernel; beyond it the sender is held back by TCP itself.
constexpr qint64 kReadBufferBytes = 256 * 1024;

// A status missing from this list still goes out with its own number, only with a generic phrase.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

// Example: the message "Not found" becomes the 21 bytes {"error":"Not found"}, which matches the
// application/json type that respond() always sends.
QByteArray errorBody(const QString &message)
{
    return QJsonDocument(QJsonObject {{u"error"_s, message}}).toJson(QJsonDocument::Compact);
}

} // namespace

// One client connection: reads a request head, checks it, collects the body, has the engine
// answer it on a worker and writes the answer; then waits for the next request or closes.
class ScanConnection final : public QObject
{
    Q_DISABLE_COPY_MOVE(ScanConnection)

public:
    // The socket is reparented to the connection, so it is deleted with it, while the connection
    // is a child of the server. The bounded read buffer lets TCP hold back a sender while a
    // request is being worked on. The timer starts at once, so the first head must arrive within
    // the time-out.
    ScanConnection(ScanServer *server, QTcpSocket *socket)
        : QObject(server)
        , m_server(server)
        , m_socket(socket)
    {
        socket->setParent(this);
        socket->setReadBufferSize(kReadBufferBytes);
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &ScanConnection::timedOut);
        connect(socket, &QTcpSocket::readyRead, this, &ScanConnection::read);
        connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // Errors that leave the socket connected do not end the connection; any other error
        // deletes it.
        connect(socket, &QTcpSocket::errorOccurred, this, [this] {
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                deleteLater();
        });
        m_timer.start(server->limits().timeout);
    }

    // The slot is held here only between head and body; once work starts, the watcher's handler
    // frees it instead, so each slot is given back exactly once.
    ~ScanConnection() override
    {
        if (m_holdsSlot)
            m_server->releaseSlot();
    }

    // Answers and closes at once, without reading the request.
    void refuse(int status, const QString &message, const QByteArray &extra = {})
    {
        // Passing keepAlive false makes respond() close the connection after writing.
        respond(status, errorBody(message), false, extra);
    }

private:
    // A connection moves Head to Body to Working, then back to Head for keep-alive, or to Closing.
    enum class Phase { Head, Body, Working, Closing };

    void read()
    {
        if (m_phase == Phase::Working || m_phase == Phase::Closing)
            return; // left in the socket's bounded buffer until the answer is out
        // In the Head phase the bytes read may also hold the body, or a following request.
        m_received += m_socket->readAll();
        if (m_phase == Phase::Head)
            readHead();
        // This is not an else-if: a head accepted just above switches the phase to Body, and body
        // bytes that came with it are consumed in the same call.
        if (m_phase == Phase::Body)
            readBody();
    }

    void readHead()
    {
        // A negative end means the head's terminator has not arrived yet.
        const qsizetype end = requestHeadEnd(m_received);
        if (end < 0) {
            // Once more than 16 KiB have come without a terminator, the client is refused instead
            // of buffered further.
            if (m_received.size() > kMaxHeadBytes)
                refuse(431, u"The request head is too large"_s);
            return;
        }
        // Going by first(end - 4), the last four bytes up to end close the head. A 16384-byte head
        // gives end 16388 and is accepted; one byte more is refused.
        if (end > kMaxHeadBytes + 4) {
            refuse(431, u"The request head is too large"_s);
            return;
        }
        const std::optional<RequestHead> head
            = parseRequestHead(QByteArrayView(m_received).first(end - 4));
        // Drops the head and its terminator, so the buffer now starts at the body.
        m_received.remove(0, end);
        if (!head) {
            refuse(400, u"The request is not a well-formed HTTP/1.1 request"_s);
            return;
        }
        // The token is checked before anything else is said about the service.
        if (!m_server->token().isEmpty() && !bearerTokenMatches(*head, m_server->token())) {
            // An empty server token turns the check off. Otherwise a missing or wrong bearer token
            // gets 401 with the Bearer challenge header.
            refuse(401, u"An access token is required (Authorization: Bearer)"_s,
                "WWW-Authenticate: Bearer\r\n");
            return;
        }
        QByteArray path = head->target;
        // The query string is ignored, so a target with "?..." matches the same path.
        if (const qsizetype query = path.indexOf('?'); query >= 0)
            path.truncate(query);
        // The comparison is exact byte for byte, so a trailing slash or a change of case gives
        // 404.
        if (path != BuiltInRecognizer::kScanPath.toLatin1()) {
            refuse(404, u"Not found"_s);
            return;
        }
        // The method is checked after the path, so unknown paths get 404 whatever their method.
        if (head->method != "POST") {
            refuse(405, u"Only POST is served"_s, "Allow: POST\r\n");
            return;
        }
        const std::optional<qint64> length = head->contentLength();
        if (!length) {
            // A request with Transfer-Encoding but no usable length gets 411; any other missing or
            // invalid length gets 400.
            refuse(head->has("transfer-encoding") ? 411 : 400,
                u"The request needs one valid Content-Length"_s);
            return;
        }
        // The limit applies to the announced length, before any body byte is kept.
        if (*length > m_server->limits().maxBodyBytes) {
            refuse(413,
                u"The request body is larger than %1 bytes"_s.arg(m_server->limits().maxBodyBytes));
            return;
        }
        // The slot is taken only after every other check has passed; when all slots are busy, the
        // client gets 503 with Retry-After.
        if (!m_server->takeSlot()) {
            refuse(503, u"The service is busy; try again shortly"_s, "Retry-After: 5\r\n");
            return;
        }
        m_holdsSlot = true;
        m_keepAlive = head->keepAlive();
        m_bodyLength = *length;
        m_phase = Phase::Body;
        // 100 Continue goes out only after all checks pass, so a client waiting for it sends its
        // body only when the body will be read.
        if (head->value("expect").toLower() == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        // The body gets a fresh time-out, counted from the accepted head.
        m_timer.start(m_server->limits().timeout);
    }

    void readBody()
    {
        if (m_received.size() < m_bodyLength) {
            m_timer.start(m_server->limits().timeout); // quiet, not slow, connections are cut
            return;
        }
        // Exactly the announced length is taken; any bytes past it stay as the start of the next
        // pipelined request.
        QByteArray body = m_received.first(m_bodyLength);
        m_received.remove(0, m_bodyLength);
        m_phase = Phase::Working;
        m_timer.stop();
        // The slot goes with the work, not with this connection: a client that hangs up
        // does not free it while the engine is still busy with its request.
        m_holdsSlot = false;
        // The watcher belongs to the server, not the connection, so it outlives a client that
        // hangs up and still frees the slot.
        auto *watcher = new QFutureWatcher<TransportReply>(m_server);
        // The QPointer becomes null if the connection is deleted before the answer is ready.
        const QPointer<ScanConnection> self(this);
        ScanServer *server = m_server;
        connect(
            watcher, &QFutureWatcher<TransportReply>::finished, server, [watcher, server, self] {
                server->releaseSlot();
                // The handler runs in the server's thread, because the server is the context of
                // the connect.
                const TransportReply reply = watcher->result();
                watcher->deleteLater();
                if (self)
                    self->answered(reply);
            });
        // The body is moved into the task; answer() runs on a thread-pool thread.
        watcher->setFuture(QtConcurrent::run(
            [body = std::move(body)] { return BuiltInRecognizer::answer(body); }));
    }

    void answered(const TransportReply &reply)
    {
        // If the client has gone, the reply is dropped.
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        // Without keep-alive, respond() calls close(), which sets the Closing phase tested below.
        respond(reply.status, reply.body, m_keepAlive);
        if (m_phase == Phase::Closing)
            return;
        m_phase = Phase::Head;
        m_timer.start(m_server->limits().timeout);
        // Data that waited in the buffer or the socket during Working gets no new readyRead, so it
        // is read here.
        if (!m_received.isEmpty() || m_socket->bytesAvailable() > 0)
            read();
    }

    void respond(int status, const QByteArray &body, bool keepAlive, const QByteArray &extra = {})
    {
        // Example: 404 with a 21-byte body gives "HTTP/1.1 404 Not Found", the type,
        // "Content-Length: 21", "Connection: close", a blank line, then the body. Any extra header
        // lines must end in CRLF themselves.
        QByteArray message = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status)
            + "\r\nContent-Type: application/json\r\n"
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n"
            + (keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n") + extra + "\r\n"
            + body;
        m_socket->write(message);
        if (!keepAlive)
            close();
    }

    void close()
    {
        // The Closing phase makes read() ignore further input, and clearing the buffer drops any
        // pipelined requests.
        m_phase = Phase::Closing;
        m_received.clear();
        // Lets the answer go out first; the time-out cuts a client that never reads it.
        m_timer.start(m_server->limits().timeout);
        // disconnectFromHost waits until written data has gone out; the disconnected signal then
        // deletes the connection.
        m_socket->disconnectFromHost();
    }

    // A head that has started but is unfinished gets 408. An idle connection, an unfinished body
    // or a close that never completes is aborted without an answer.
    void timedOut()
    {
        if (m_phase == Phase::Head && !m_received.isEmpty()) {
            refuse(408, u"The request did not arrive in time"_s);
            return;
        }
        // abort() discards any unsent data.
        m_socket->abort();
        deleteLater();
    }

    ScanServer *m_server;
    QTcpSocket *m_socket;
    QTimer m_timer;
    // Bytes read but not yet consumed as head or body.
    QByteArray m_received;
    qint64 m_bodyLength = 0;
    Phase m_phase = Phase::Head;
    bool m_holdsSlot = false;
    // Taken from each accepted head, and used when that request's answer is written.
    bool m_keepAlive = true;
};

ScanServer::ScanServer(Limits limits, QByteArray token, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_token(std::move(token))
{
}

ScanServer::~ScanServer() = default;

void ScanServer::setTls(const QSslConfiguration &configuration)
{
    m_tls = configuration;
}

// Replaces any earlier listener. With TLS, the handshake gets the same time-out as requests.
quint16 ScanServer::listen(const QHostAddress &address, quint16 port)
{
    delete m_listener;
    if (m_tls) {
        auto *tls = new QSslServer(this);
        tls->setSslConfiguration(*m_tls);
        tls->setHandshakeTimeout(int(m_limits.timeout.count()));
        m_listener = tls;
    } else {
        m_listener = new QTcpServer(this);
    }
    m_listener->setMaxPendingConnections(m_limits.maxConnections);
    connect(m_listener, &QTcpServer::pendingConnectionAvailable, this, &ScanServer::accept);
    // Returns 0 if binding fails. With port 0 the system picks a port, and serverPort() reports
    // it.
    if (!m_listener->listen(address, port))
        return 0;
    return m_listener->serverPort();
}

void ScanServer::accept()
{
    // Takes every pending socket, not only one for each signal.
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        auto *connection = new ScanConnection(this, socket);
        ++m_connections;
        connect(connection, &QObject::destroyed, this, [this] { --m_connections; });
        // The new connection is already counted: with the default of 64, the 65th gets 503 and is
        // closed, and its destruction lowers the count again.
        if (m_connections > m_limits.maxConnections)
            connection->refuse(
                503, u"Too many open connections; try again shortly"_s, "Retry-After: 5\r\n");
    }
}

bool ScanServer::takeSlot()
{
    // Example: with maxInFlight 4, a fifth accepted head is refused until an answer frees a slot.
    if (m_inFlight >= m_limits.maxInFlight)
        return false;
    ++m_inFlight;
    return true;
}

void ScanServer::releaseSlot()
{
    --m_inFlight;
}

} // namespace markora
