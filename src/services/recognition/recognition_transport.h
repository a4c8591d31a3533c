#pragma once

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <memory>

namespace markora {

// One answer of the recognition service: the HTTP status (0 when no answer arrived: time-out,
// refused connection, transport error) and the body as received.
struct TransportReply
{
    int status = 0;
    QByteArray body;
    QString error; // why no answer arrived; diagnostics only

    bool ok() const { return status == 200; }
};

// Carries one recognition request: a JSON body posted to a path of the service, answered within
// a time limit. The HTTP transport serves one configured address; the built-in engine answers the
// same requests in process. The client tries its transports in order until one answers 200.
class RecognitionTransport
{
public:
    virtual ~RecognitionTransport() = default;

    // A short name for diagnostics ("built-in", or the service address).
    virtual QString name() const = 0;

    virtual QCoro::Task<TransportReply> postJson(
        QString path, QByteArray body, std::chrono::milliseconds timeLimit)
        = 0;
};

} // namespace markora
