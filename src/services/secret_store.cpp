#include "services/secret_store.h"

#include "common/logging.h"

#include <qt6keychain/keychain.h>

#include <QCoroSignal>

namespace markora {

namespace {

SecretStore::Outcome outcomeOf(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Outcome::ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Outcome::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Outcome::unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        break;
    }
    return SecretStore::Outcome::failed;
}

QCoro::Task<SecretStore::Result> run(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    SecretStore::Result result;
    result.outcome = outcomeOf(job.error());
    if (result.outcome != SecretStore::Outcome::ok) {
        result.error = job.errorString();
        qCInfo(lcApp) << "credential store:" << job.key() << job.error() << result.error;
    }
    co_return result;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::read(QString key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    Result result = co_await run(job);
    if (result.outcome == Outcome::ok)
        result.value = job.textData();
    co_return result;
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    co_return co_await run(job);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::remove(QString key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    co_return co_await run(job);
}

} // namespace markora
