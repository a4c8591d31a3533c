#include "services/key_storage_service.h"

#include "common/preferences.h"

namespace markora {

KeyStorageService &KeyStorageService::instance()
{
    static KeyStorageService service;
    return service;
}

KeyStorageService::Keys KeyStorageService::loadKeys() const
{
    const QString key = Preferences::instance().value(preferenceKey()).toString();
    return {key, key};
}

void KeyStorageService::saveKey(const QString &key)
{
    Preferences::instance().setValue(preferenceKey(), key.trimmed());
}

} // namespace markora
