#pragma once

#include <QString>

#include <QCoroTask>

namespace markora {

// A place for secrets outside the preferences file: the system's credential store.
class SecretStore
{
public:
    enum class Outcome {
        ok,
        notFound, // the store answered and holds no such entry
        unavailable, // no credential store answers on this machine
        failed, // the store answered with an error (access denied, …)
    };

    struct Result
    {
        Outcome outcome = Outcome::failed;
        QString value;
        QString error;
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<Result> read(QString key) = 0;
    virtual QCoro::Task<Result> write(QString key, QString value) = 0;
    virtual QCoro::Task<Result> remove(QString key) = 0;
};

// The system's credential store through QtKeychain (Windows Credential Manager, the Secret
// Service on Linux, the macOS keychain).
class KeychainSecretStore final : public SecretStore
{
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Markora"));

    QCoro::Task<Result> read(QString key) override;
    QCoro::Task<Result> write(QString key, QString value) override;
    QCoro::Task<Result> remove(QString key) override;

private:
    QString m_service;
};

} // namespace markora
