#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace markora {

// The application's product page in the store, reached through the store application's own
// link scheme or, failing that, the store's web page. Both addresses are deployment settings.
class StorePage final
{
public:
    static QString protocolUrlKey() { return QStringLiteral("store_protocol_url"); }
    static QString webUrlKey() { return QStringLiteral("store_web_url"); }

    static QString protocolUrl();
    static QString webUrl();

    // Asks openUrl for the store application's page, then for the web page, skipping addresses
    // that are not set. False when neither could be opened.
    static bool open(const std::function<bool(const QUrl &)> &openUrl);
};

} // namespace markora
