#pragma once

#include <QFuture>
#include <QUnhandledException>

#include <QCoroFuture>
#include <QCoroTask>

#include <exception>

namespace markora {

// Awaits the future of a background worker. Qt hands an exception thrown in a worker back
// wrapped in QUnhandledException unless it is a QException; here it comes back as itself, so
// a markora::Error keeps the text the user is shown.
template<typename T> QCoro::Task<T> awaitWorker(QFuture<T> future)
{
    try {
        T value = co_await future;
        co_return value;
    } catch (const QUnhandledException &wrapped) {
        if (wrapped.exception())
            std::rethrow_exception(wrapped.exception());
        throw;
    }
}

} // namespace markora
