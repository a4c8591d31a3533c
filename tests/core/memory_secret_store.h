/*
 * Keeps secrets in a hash in memory, with a mode switch for how the store answers. Any mode other
 * than ok makes read and write fail with that mode and a message without touching the entries.
 * remove ignores the mode and always reports ok.
 */
#pragma once

#include "services/secret_store.h"

#include <QHash>

namespace markora::test {

// A credential store in memory, with a switch for how it answers.
class MemorySecretStore final : public SecretStore
{
public:
    using Outcome = SecretStore::Outcome;
    using Result = SecretStore::Result;

    Outcome mode = Outcome::ok;
    QHash<QString, QString> entries;

    QCoro::Task<Result> read(QString key) override
    {
        if (mode != Outcome::ok)
            co_return Result {mode, {}, QStringLiteral("store says no")};
        // A missing key is reported as notFound, and the value and message stay empty.
        if (!entries.contains(key))
            co_return Result {Outcome::notFound, {}, {}};
        co_return Result {Outcome::ok, entries.value(key), {}};
    }
    QCoro::Task<Result> write(QString key, QString value) override
    {
        if (mode != Outcome::ok)
            co_return Result {mode, {}, QStringLiteral("store says no")};
        entries.insert(key, value);
        co_return Result {Outcome::ok, {}, {}};
    }
    QCoro::Task<Result> remove(QString key) override
    {
        // Removing a key that is not there still reports ok.
        entries.remove(key);
        co_return Result {Outcome::ok, {}, {}};
    }
};

} // namespace markora::test
