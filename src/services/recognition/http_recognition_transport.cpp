#include "services/recognition/http_recognition_transport.h"

#include "common/logging.h"
#include "services/recognition/recognition_cancel.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>

namespace markora {

HttpRecognitionTransport::HttpRecognitionTransport(QUrl baseAddress, QNetworkAccessManager *network)
    : m_base(std::move(baseAddress))
    , m_network(network)
{
}

QUrl HttpRecognitionTransport::parseAddress(const QString &text)
{
    QString address = text.trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    if (address.isEmpty())
        return {};
    if (!address.contains(QStringLiteral("://")))
        address.prepend(QStringLiteral("http://"));
    QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
        return {};
    return url;
}

QCoro::Task<TransportReply> HttpRecognitionTransport::postJson(QString path, QByteArray body,
                                                               std::chrono::milliseconds timeLimit)
{
    // Read before the first suspension: the scope that set it ends when this call returns.
    const QPointer<RecognitionCancel> cancel = RecognitionCancel::current();
    if (!m_network)
        co_return TransportReply{0, {}, QStringLiteral("no network")};

    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, body));

    // The limit covers the whole exchange, not just a quiet connection.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    limit.start(timeLimit);
    QMetaObject::Connection cancelConnection;
    if (cancel)
        cancelConnection = QObject::connect(cancel, &RecognitionCancel::cancelled, reply.get(),
                                            &QNetworkReply::abort);
    if (cancel && cancel->isCancelled())
        reply->abort();

    co_await reply.get();
    limit.stop();
    QObject::disconnect(cancelConnection);

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    TransportReply result;
    if (timedOut) {
        result.error = QStringLiteral("timed out after %1 ms").arg(timeLimit.count());
    } else if (statusAttribute.isValid()) {
        result.status = statusAttribute.toInt();
        result.body = reply->readAll();
    } else {
        result.error = reply->errorString();
    }
    qCDebug(lcRecognition) << "POST" << url.toString() << "->" << result.status << result.error;
    co_return result;
}

} // namespace markora
