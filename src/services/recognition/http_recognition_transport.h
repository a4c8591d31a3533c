#pragma once

#include "services/recognition/recognition_transport.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace markora {

// Carries recognition requests to one configured service address over HTTP(S).
class HttpRecognitionTransport final : public RecognitionTransport
{
public:
    // The network manager is shared by every address and must outlive the transport's
    // requests; it lives on the interface thread like the client. The access key is read at
    // each request (it may be entered while a scan is under way) and sent as a bearer token.
    HttpRecognitionTransport(
        QUrl baseAddress, QNetworkAccessManager *network, std::function<QString()> accessKey = {});

    QString name() const override { return m_base.toString(); }
    QUrl baseAddress() const { return m_base; }

    QCoro::Task<TransportReply> postJson(
        QString path, QByteArray body, std::chrono::milliseconds timeLimit) override;

    // Reads one address as typed by the user: surrounding blanks and trailing slashes go, a
    // missing scheme means http. Anything that is not an http(s) address with a host gives an
    // invalid URL.
    static QUrl parseAddress(const QString &text);

    // Whether the key may go to this address: only encrypted, or to this very computer.
    static bool mayCarryKey(const QUrl &address);

    // An answer's status for the user: the number, and what it means where the service's own
    // refusals are concerned (401, 413, 503).
    static QString describeStatus(int status);

private:
    QUrl m_base;
    QPointer<QNetworkAccessManager> m_network;
    std::function<QString()> m_accessKey;
};

} // namespace markora
