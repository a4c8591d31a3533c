#pragma once

#include <QString>
#include <QUrl>

class QNetworkReply;

namespace markora {

// Where the update manifest and the installer may come from: https only, so what the
// application runs cannot be swapped on the way. Plain http is allowed to the machine itself
// (a local test server), never across a network.
class UpdateAddress final
{
public:
    static bool isTrusted(const QUrl &url);
    // The text the user sees when an address is refused.
    static QString refusal(const QUrl &url);
    // Follows a redirect only to a trusted address; any other one aborts the reply.
    static void guardRedirects(QNetworkReply *reply);
};

} // namespace markora
