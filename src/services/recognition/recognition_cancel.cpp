#include "services/recognition/recognition_cancel.h"

namespace markora {

namespace {
thread_local RecognitionCancel *currentCancel = nullptr;
}

void RecognitionCancel::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    Q_EMIT cancelled();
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
