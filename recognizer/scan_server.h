#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>

#include <chrono>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace markora {

class ScanConnection;

// The recognition service's own small HTTP/1.1 server. It answers one route (POST of a JSON body
// to the scan path) and reads every request under limits before any of its body is held: the
// head must arrive within the time-out and carry the access token, the announced body must fit
// the limit and a slot for it must be free. What fails gets its status at once and the
// connection is closed; a quiet connection is closed after the idle time-out.
class ScanServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScanServer)

public:
    struct Limits
    {
        qint64 maxBodyBytes = 32 * 1024 * 1024;
        std::chrono::milliseconds timeout {10000}; // head to arrive; quiet connection
        int maxInFlight = 4; // requests being received or answered
        int maxConnections = 64;
    };

    explicit ScanServer(Limits limits, QByteArray token, QObject *parent = nullptr);
    ~ScanServer() override;

    // Serves over TLS from now on (before listen()).
    void setTls(const QSslConfiguration &configuration);
    bool usesTls() const { return m_tls.has_value(); }

    // The bound port, 0 when the address cannot be used.
    quint16 listen(const QHostAddress &address, quint16 port);

    const Limits &limits() const { return m_limits; }
    const QByteArray &token() const { return m_token; }

    // The in-flight slots: taken when a request's head is accepted, given back once its answer
    // has been computed (even when the client went away meanwhile).
    bool takeSlot();
    void releaseSlot();

private:
    void accept();

    Limits m_limits;
    QByteArray m_token;
    std::optional<QSslConfiguration> m_tls;
    QTcpServer *m_listener = nullptr;
    int m_inFlight = 0;
    int m_connections = 0;
};

} // namespace markora
