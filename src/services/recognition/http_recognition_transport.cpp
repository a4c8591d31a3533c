#include "services/recognition/http_recognition_transport.h"

#include "common/logging.h"
#include "common/timeline.h"
#include "services/recognition/recognition_cancel.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QScopeGuard>

#include <QCoroNetworkReply>

#include <memory>

namespace markora {

HttpRecognitionTransport::HttpRecognitionTransport(
    QUrl baseAddress, QNetworkAccessManager *network, std::function<QString()> accessKey)
    : m_base(std::move(baseAddress))
    , m_network(network)
    , m_accessKey(std::move(accessKey))
{
}

bool HttpRecognitionTransport::mayCarryKey(const QUrl &address)
{
    if (address.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) == 0)
        return true;
    const QString host = address.host();
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(host).isLoopback();
}

QString HttpRecognitionTransport::describeStatus(int status)
{
    const QString number = QString::number(status);
    switch (status) {
    case 401:
        return number
            + QStringLiteral(" (the service refused the recognition key: enter the key it "
                             "expects, and use an https address)");
    case 413:
        return number + QStringLiteral(" (the image is larger than the service accepts)");
    case 503:
        return number + QStringLiteral(" (the service is busy or not ready; try again shortly)");
    default:
        return number;
    }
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

QCoro::Task<TransportReply> HttpRecognitionTransport::postJson(
    QString path, QByteArray body, std::chrono::milliseconds timeLimit)
{
    // Read before the first suspension: the scope that set it ends when this call returns.
    const QPointer<RecognitionCancel> cancel = RecognitionCancel::current();
    if (!m_network)
        co_return TransportReply {0, {}, QStringLiteral("no network")};

    QUrl url = m_base;
    url.setPath(m_base.path() + path);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Over plain http to another machine the key would travel in the clear: it is held back,
    // and the service's 401 tells the user why.
    const QString key = m_accessKey ? m_accessKey().trimmed() : QString();
    if (!key.isEmpty() && mayCarryKey(url))
        request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // The coroutine resumes inside the reply's own signals (and the timer's): both may only go
    // once control is back in the event loop.
    QNetworkReply *reply = m_network->post(request, body);
    const auto release = qScopeGuard([reply] { reply->deleteLater(); });

    // The limit covers the whole exchange, not just a quiet connection. It runs on the
    // timeline, so a test drives it without waiting; it does nothing once the reply is gone or
    // has finished.
    auto timedOut = std::make_shared<bool>(false);
    auto finished = std::make_shared<bool>(false);
    Timeline::current().singleShot(
        static_cast<int>(timeLimit.count()), Qt::PreciseTimer, reply, [timedOut, finished, reply] {
            if (*finished)
                return;
            *timedOut = true;
            reply->abort();
        });
    if (cancel) {
        QObject::connect(cancel, &RecognitionCancel::cancelled, reply, &QNetworkReply::abort);
        if (cancel->isCancelled())
            reply->abort();
    }

    co_await reply;
    *finished = true;
    if (cancel)
        QObject::disconnect(cancel, nullptr, reply, nullptr);

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    TransportReply result;
    if (*timedOut) {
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
