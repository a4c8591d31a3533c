#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;

namespace markora {

// Where the update manifest and the installer may come from: https only, so what the
// application runs cannot be swapped on the way, nor a manifest served by whatever listens on
// a port of this machine. Plain http to the machine itself serves development only: a build
// made with MARKORA_DEV_PLAIN_HTTP_UPDATES, or a test that asks for it.
class UpdateAddress final
{
public:
    static bool isTrusted(const QUrl &url);
    // Whether plain http to this machine is taken: the build's setting unless a test changed it.
    static bool plainLoopbackAllowed();
    static void setPlainLoopbackAllowedForTesting(bool allowed);
    // The text the user sees when an address is refused.
    static QString refusal(const QUrl &url);
    // Follows a redirect only to a trusted address; any other one aborts the reply.
    static void guardRedirects(QNetworkReply *reply);
};

} // namespace markora
