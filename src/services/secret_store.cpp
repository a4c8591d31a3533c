/*
 * Runs each credential store request as a QtKeychain job awaited by a coroutine and turns its
 * error code into an Outcome. read, write and remove each build a job for the configured service
 * and key and hand it to run(), which starts it, waits for finished, collects the result and
 * schedules the job's deletion.
 */
#include "services/secret_store.h"

#include "common/logging.h"

#include <qt6keychain/keychain.h>

#include <QScopeGuard>

#include <QCoroSignal>

namespace markora {

namespace {

// Any code not mapped to ok, notFound or unavailable falls through to failed, including one the
// switch does not list.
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

// The job finishes by a signal that resumes the awaiting coroutine inside its emission, so the
// job may only go once control is back in the event loop.
QCoro::Task<SecretStore::Result> run(QKeychain::Job *job)
{
    // Without auto-delete the job lives until the scope guard's deleteLater, so its error and data
    // can still be read after finished.
    job->setAutoDelete(false);
    const auto release = qScopeGuard([job] { job->deleteLater(); });
    // The awaitable is made before start() so a finished signal emitted at once is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
    SecretStore::Result result;
    result.outcome = outcomeOf(job->error());
    if (result.outcome == SecretStore::Outcome::ok) {
        // Only a read job carries a value; write and remove leave it empty.
        if (auto *read = qobject_cast<QKeychain::ReadPasswordJob *>(job))
            result.value = read->textData();
    } else {
        result.error = job->errorString();
        qCInfo(lcApp) << "credential store:" << job->key() << job->error() << result.error;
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
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    QCoro::Task<Result> running = run(job);
    co_return co_await std::move(running);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    QCoro::Task<Result> running = run(job);
    co_return co_await std::move(running);
}

QCoro::Task<SecretStore::Result> KeychainSecretStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    QCoro::Task<Result> running = run(job);
    co_return co_await std::move(running);
}

} // namespace markora
