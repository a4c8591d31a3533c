/*
 * Decides which update addresses are acceptable, and enforces this on redirects. HTTPS is always
 * accepted. Plain HTTP is accepted only to loopback hosts, and only while a process-wide switch,
 * set from a build flag or by tests, allows it.
 */
#include "services/update/update_address.h"

#include "common/logging.h"

#include <QHostAddress>
#include <QNetworkReply>

#include <atomic>

using namespace Qt::StringLiterals;

namespace markora {

namespace {

#ifdef MARKORA_DEV_PLAIN_HTTP_UPDATES
constexpr bool kPlainLoopbackBuild = true;
#else
constexpr bool kPlainLoopbackBuild = false;
#endif

std::atomic<bool> &plainLoopback()
{
    // Created once, on first use, and atomic, so tests can flip it while other threads read it.
    static std::atomic<bool> allowed {kPlainLoopbackBuild};
    return allowed;
}

} // namespace

bool UpdateAddress::plainLoopbackAllowed()
{
    return plainLoopback().load();
}

void UpdateAddress::setPlainLoopbackAllowedForTesting(bool allowed)
{
    plainLoopback().store(allowed);
}

bool UpdateAddress::isTrusted(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    // Any host is accepted over https.
    if (scheme == u"https")
        return true;
    if (scheme != u"http" || !plainLoopbackAllowed())
        return false;
    const QString host = url.host().toLower();
    const QHostAddress address(host);
    return host == u"localhost" || (!address.isNull() && address.isLoopback());
}

QString UpdateAddress::refusal(const QUrl &url)
{
    // User info and query are removed so credentials or tokens in the address do not appear in the
    // message.
    return u"The update address %1 is not secure (https is required)."_s.arg(
        url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
}

void UpdateAddress::guardRedirects(QNetworkReply *reply)
{
    // The reply is the context object, so the connection ends when the reply is deleted.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &target) {
        if (isTrusted(target)) {
            // Under UserVerifiedRedirectPolicy the redirect proceeds only after this signal.
            Q_EMIT reply->redirectAllowed();
            return;
        }
        qCWarning(lcUpdate) << "refused a redirect to" << target.toString(QUrl::RemoveUserInfo);
        reply->abort();
    });
}

} // namespace markora
