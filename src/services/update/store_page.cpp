/*
 * Reads the two store addresses from the preferences and opens the first one that works through a
 * caller-supplied opener.
 */
#include "services/update/store_page.h"

#include "common/logging.h"
#include "common/preferences.h"

namespace markora {

QString StorePage::protocolUrl()
{
    return Preferences::instance().value(protocolUrlKey()).toString().trimmed();
}

QString StorePage::webUrl()
{
    return Preferences::instance().value(webUrlKey()).toString().trimmed();
}

bool StorePage::open(const std::function<bool(const QUrl &)> &openUrl)
{
    for (const QString &address : {protocolUrl(), webUrl()}) {
        if (address.isEmpty())
            continue;
        const QUrl url(address, QUrl::StrictMode);
        // A malformed address, an address without a scheme, or one that openUrl rejects is logged,
        // and the loop moves on to the web address.
        if (url.isValid() && !url.scheme().isEmpty() && openUrl(url))
            return true;
        qCInfo(lcUpdate) << "could not open the store page" << address;
    }
    return false;
}

} // namespace markora
