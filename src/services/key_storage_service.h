#pragma once

#include <QString>

#include <QCoroTask>

#include <memory>

namespace markora {

class SecretStore;

// Keeps the recognition service key. The key is a secret, so it lives in the system's
// credential store; a key that an older version left under `api_key_paddle` in the
// preferences is moved there on the first load. Where no credential store answers (a
// headless machine), the key stays under `api_key_paddle`.
class KeyStorageService final
{
public:
    struct Keys
    {
        QString apiKey;
        QString paddle;
    };

    enum class Location { credentialStore, preferences };

    static QString preferenceKey() { return QStringLiteral("api_key_paddle"); }

    static KeyStorageService &instance();
    ~KeyStorageService();

    // Both members hold the stored key; empty when none is stored.
    QCoro::Task<Keys> loadKeys();
    // Stores the trimmed text; throws markora::Error when the credential store refuses it.
    QCoro::Task<void> saveKey(QString key);

    // Where the key went the last time it was loaded or saved.
    Location location() const { return m_location; }

    // Replaces the credential store (tests); null restores the system's.
    void setSecretStore(std::unique_ptr<SecretStore> store);

private:
    KeyStorageService();

    std::unique_ptr<SecretStore> m_store;
    Location m_location = Location::credentialStore;
};

} // namespace markora
