#pragma once

#include <QString>

namespace markora {

// Keeps the recognition service key in the preferences store.
class KeyStorageService final
{
public:
    struct Keys
    {
        QString apiKey;
        QString paddle;
    };

    static QString preferenceKey() { return QStringLiteral("api_key_paddle"); }

    static KeyStorageService &instance();

    // Both members hold the stored key; empty when none is stored.
    Keys loadKeys() const;
    void saveKey(const QString &key);
};

} // namespace markora
