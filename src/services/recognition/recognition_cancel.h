#pragma once

#include "common/error.h"

#include <QObject>

namespace markora {

// Lets the user give up on a recognition run. The client checks it between requests, and a
// transport started while a Scope is open aborts its request in flight when it fires, so a
// scan stopped during a 45-second wait ends at once and places nothing.
class RecognitionCancel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecognitionCancel)

public:
    explicit RecognitionCancel(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    bool isCancelled() const { return m_cancelled; }
    void cancel();

    // The token of the request being started on this thread, if any. Transports read it
    // before their first suspension: the transport interface carries no token of its own.
    static RecognitionCancel *current();

    class Scope final
    {
    public:
        explicit Scope(RecognitionCancel *cancel);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        RecognitionCancel *m_previous;
    };

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Thrown by the client once the run it serves has been cancelled; never shown to the user.
class RecognitionCancelled final : public Error
{
public:
    RecognitionCancelled()
        : Error(QStringLiteral("Recognition cancelled"))
    {
    }
};

} // namespace markora
