/*
 * Picks the timeline: one installed by a test if set, otherwise a process-wide SystemTimeline. It
 * measures time from its first use and schedules through QTimer::singleShot, which skips the
 * callback once its context is destroyed.
 */
#include "common/timeline.h"

#include <QElapsedTimer>
#include <QTimer>

namespace markora {

namespace {

class SystemTimeline final : public Timeline
{
public:
    SystemTimeline() { m_clock.start(); }

    qint64 elapsedMs() const override { return m_clock.elapsed(); }

    void singleShot(
        int ms, Qt::TimerType type, const QObject *context, std::function<void()> callback) override
    {
        QTimer::singleShot(ms, type, context, std::move(callback));
    }

private:
    QElapsedTimer m_clock;
};

Timeline *&installed()
{
    static Timeline *timeline = nullptr;
    return timeline;
}

} // namespace

Timeline &Timeline::current()
{
    if (Timeline *t = installed())
        return *t;
    static SystemTimeline system;
    return system;
}

void Timeline::install(Timeline *timeline)
{
    installed() = timeline;
}

} // namespace markora
