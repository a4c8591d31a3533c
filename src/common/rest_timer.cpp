#include "common/rest_timer.h"

#include "common/timeline.h"

namespace markora {

RestTimer::RestTimer(const QObject *context, std::function<void()> timeout)
    : m_context(context)
    , m_timeout(std::move(timeout))
{
}

void RestTimer::start()
{
    m_startedAt = Timeline::current().elapsedMs();
    m_active = true;
    if (!m_armed)
        arm(m_interval);
}

void RestTimer::start(std::chrono::milliseconds interval)
{
    setInterval(interval);
    start();
}

void RestTimer::arm(qint64 ms)
{
    m_armed = true;
    // The context is the timer's owner: when it goes, so does the timer, and the look with it.
    Timeline::current().singleShot(int(ms), Qt::PreciseTimer, m_context, [this] {
        m_armed = false;
        if (!m_active)
            return;
        const qint64 waited = Timeline::current().elapsedMs() - m_startedAt;
        if (waited < m_interval) {
            arm(m_interval - waited);
            return;
        }
        m_active = false;
        m_timeout();
    });
}

} // namespace markora
