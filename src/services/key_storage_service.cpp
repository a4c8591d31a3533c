/*
 * Loads and saves the recognition key through a replaceable SecretStore. The preferences entry
 * under preferenceKey() serves as the fallback and as the source of an older key to move. loadKeys
 * reads the store first and, depending on its answer, drops the clear copy, moves it into the
 * store or falls back to it. saveKey writes the trimmed key to the store and touches the
 * preferences only when the store is unavailable. Both set m_location, which location() reports.
 */
#include "services/key_storage_service.h"

#include "common/error.h"
#include "common/logging.h"
#include "common/preferences.h"
#include "services/secret_store.h"

namespace markora {

// Every awaited call is built in a statement of its own before the co_await: GCC 12 destroys
// temporaries of an awaited full-expression (argument copies, parameter records) twice.

KeyStorageService &KeyStorageService::instance()
{
    // A function-local static: the one service is built on first use and shared by every caller;
    // its store can still be swapped through setSecretStore.
    static KeyStorageService service;
    return service;
}

KeyStorageService::KeyStorageService()
    : m_store(std::make_unique<KeychainSecretStore>())
{
}

KeyStorageService::~KeyStorageService() = default;

void KeyStorageService::setSecretStore(std::unique_ptr<SecretStore> store)
{
    // A null argument falls back to a fresh keychain store, so m_store is never null and every
    // later read or write has a store to call.
    m_store = store ? std::move(store) : std::make_unique<KeychainSecretStore>();
}

QCoro::Task<KeyStorageService::Keys> KeyStorageService::loadKeys()
{
    Preferences &preferences = Preferences::instance();
    // Read before the store is awaited, so the clear copy is at hand whichever way the store
    // answers.
    const QString legacy = preferences.value(preferenceKey()).toString();
    QCoro::Task<SecretStore::Result> reading = m_store->read(preferenceKey());
    const SecretStore::Result stored = co_await std::move(reading);
    switch (stored.outcome) {
    case SecretStore::Outcome::ok:
        m_location = Location::credentialStore;
        // The store holds the key, so a clear copy left in the preferences is dropped and the
        // stored value is returned instead of it.
        if (preferences.contains(preferenceKey()))
            preferences.remove(preferenceKey());
        co_return Keys {stored.value, stored.value};
    case SecretStore::Outcome::notFound:
        m_location = Location::credentialStore;
        // With nothing in either place, legacy is empty and Keys comes back with two empty
        // strings.
        if (!legacy.isEmpty()) {
            // The key an older version kept in the clear moves into the credential store; the
            // clear copy goes only once the store holds it.
            QCoro::Task<SecretStore::Result> moving = m_store->write(preferenceKey(), legacy);
            const SecretStore::Result moved = co_await std::move(moving);
            // When the write fails, the clear copy stays in the preferences, so the next load
            // tries the move again; the key is returned either way.
            if (moved.outcome == SecretStore::Outcome::ok) {
                preferences.remove(preferenceKey());
                qCInfo(lcApp) << "recognition key moved to the credential store";
            }
        }
        co_return Keys {legacy, legacy};
    case SecretStore::Outcome::unavailable:
    case SecretStore::Outcome::failed:
        // With no usable store, the clear preferences copy is the key, and location() tells the
        // caller it is kept there.
        m_location = Location::preferences;
        break;
    }
    co_return Keys {legacy, legacy};
}

QCoro::Task<void> KeyStorageService::saveKey(QString key)
{
    const QString trimmed = key.trimmed();
    QCoro::Task<SecretStore::Result> writing = m_store->write(preferenceKey(), trimmed);
    const SecretStore::Result written = co_await std::move(writing);
    Preferences &preferences = Preferences::instance();
    switch (written.outcome) {
    case SecretStore::Outcome::ok:
        m_location = Location::credentialStore;
        if (preferences.contains(preferenceKey()))
            preferences.remove(preferenceKey());
        co_return;
    case SecretStore::Outcome::unavailable:
        // Only an absent store falls back to the preferences; a store that answers but fails leads
        // to the throw below instead.
        m_location = Location::preferences;
        preferences.setValue(preferenceKey(), trimmed);
        preferences.sync();
        co_return;
    case SecretStore::Outcome::notFound:
    case SecretStore::Outcome::failed:
        break;
    }
    // A notFound answer to a write counts as a refusal, like failed; an empty error text is
    // replaced by a generic message.
    throw Error(written.error.isEmpty() ? QStringLiteral("The credential store refused the key")
                                        : written.error);
}

} // namespace markora
