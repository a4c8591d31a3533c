#include "services/recognition/ai_balloon_service.h"

namespace markora {

AiBalloonService &AiBalloonService::instance()
{
    static AiBalloonService service;
    return service;
}

void AiBalloonService::setApiKey(const QString &key)
{
    if (!key.isEmpty())
        m_apiKey = key;
}

} // namespace markora
