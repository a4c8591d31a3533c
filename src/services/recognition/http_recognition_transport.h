#pragma once

#include "services/recognition/recognition_transport.h"

#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;

namespace markora {

// Carries recognition requests to one configured service address over HTTP(S).
class HttpRecognitionTransport final : public RecognitionTransport
{
public:
    // The network manager is shared by every address and must outlive the transport's
    // requests; it lives on the interface thread like the client.
    HttpRecognitionTransport(QUrl baseAddress, QNetworkAccessManager *network);

    QString name() const override { return m_base.toString(); }
    QUrl baseAddress() const { return m_base; }

    QCoro::Task<TransportReply> postJson(QString path, QByteArray body,
                                         std::chrono::milliseconds timeLimit) override;

    // Reads one address as typed by the user: surrounding blanks and trailing slashes go, a
    // missing scheme means http. Anything that is not an http(s) address with a host gives an
    // invalid URL.
    static QUrl parseAddress(const QString &text);

private:
    QUrl m_base;
    QPointer<QNetworkAccessManager> m_network;
};

} // namespace markora
