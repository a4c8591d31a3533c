#pragma once

#include "common/error.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace markora {

// One pass of the engine as a scan's progress shows it: "reading turned text", pass 3 of 4.
struct RecognitionProgress
{
    int pass = 0;
    int passCount = 0;
    QString step;
};

// Lets the user give up on a recognition run. The client checks it between requests, and a
// transport started while a Scope is open aborts its request in flight when it fires, so a
// scan stopped during a 45-second wait ends at once and places nothing.
//
// It is also the run's way back to the screen that started it: the engine's progress through
// a page's passes, and the notes the review shows (a reading stopped at its time budget).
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

    void reportProgress(const RecognitionProgress &progress);
    // Notes are kept once each, in the order they came.
    void addNote(const QString &note);
    const QStringList &notes() const { return m_notes; }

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
    void progressed(const markora::RecognitionProgress &progress);

private:
    bool m_cancelled = false;
    QStringList m_notes;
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

Q_DECLARE_METATYPE(markora::RecognitionProgress)
