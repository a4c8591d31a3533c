#pragma once

// A tiny HTTP server on 127.0.0.1 for download tests: each test scripts what happens once a
// request has arrived, and may keep the connection to send more later (or never).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace markora::test {

class HttpTestServer final : public QObject
{
public:
    using Respond = std::function<void(QTcpSocket *socket)>;

    explicit HttpTestServer(Respond respond = {})
        : m_respond(std::move(respond))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this] { ++m_closed; });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    const bool complete = request->contains("\r\n\r\n");
                    *request += socket->readAll();
                    if (complete || !request->contains("\r\n\r\n"))
                        return;
                    ++m_requests;
                    m_lastRequest = *request;
                    m_socket = socket;
                    if (m_respond)
                        m_respond(socket);
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    void setRespond(Respond respond) { m_respond = std::move(respond); }

    QString url(const QString &path = QStringLiteral("/downloads/setup.exe")) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + path;
    }

    int requests() const { return m_requests; }
    // Connections the client (or the server) has closed.
    int closedConnections() const { return m_closed; }
    QByteArray lastRequest() const { return m_lastRequest; }
    // The connection of the latest request, to send more or to drop it.
    QTcpSocket *socket() const { return m_socket; }

    // A response head; no Content-Length when length is empty.
    static QByteArray head(int status, std::optional<qint64> length, const QByteArray &extra = {})
    {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(status) + " X\r\n"
            + "Content-Type: application/octet-stream\r\nConnection: close\r\n";
        if (length)
            h += "Content-Length: " + QByteArray::number(*length) + "\r\n";
        return h + extra + "\r\n";
    }

    // The whole answer at once, then the connection closes.
    static Respond answer(int status, const QByteArray &body, bool announceLength = true)
    {
        return [=](QTcpSocket *socket) {
            socket->write(
                head(status, announceLength ? std::optional<qint64>(body.size()) : std::nullopt)
                + body);
            socket->disconnectFromHost();
        };
    }

    // A deterministic installer-like body.
    static QByteArray body(qint64 size)
    {
        QByteArray b(size, Qt::Uninitialized);
        for (qint64 i = 0; i < size; ++i)
            b[i] = char((i * 7 + i / 251) & 0xFF);
        return b;
    }

private:
    QTcpServer m_server;
    Respond m_respond;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_lastRequest;
    int m_requests = 0;
    int m_closed = 0;
};

} // namespace markora::test
