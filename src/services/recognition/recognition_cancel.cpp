/*
 * Keeps a run's cancel flag and its notes, plus a per-thread pointer to the token of the request
 * being started, which each Scope sets and restores in nesting order.
 */
#include "services/recognition/recognition_cancel.h"

namespace markora {

namespace {
thread_local RecognitionCancel *currentCancel = nullptr;
}

void RecognitionCancel::cancel()
{
    // Cancelling twice emits cancelled() only once.
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
}

void RecognitionCancel::reportProgress(const RecognitionProgress &progress)
{
    Q_EMIT progressed(progress);
}

void RecognitionCancel::addNote(const QString &note)
{
    if (!note.isEmpty() && !m_notes.contains(note))
        m_notes.append(note);
}

RecognitionCancel *RecognitionCancel::current()
{
    return currentCancel;
}

RecognitionCancel::Scope::Scope(RecognitionCancel *cancel)
    : m_previous(currentCancel)
{
    currentCancel = cancel;
}

RecognitionCancel::Scope::~Scope()
{
    currentCancel = m_previous;
}

} // namespace markora
