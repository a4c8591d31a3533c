#pragma once

#include <QObject>
#include <QtGlobal>

#include <functional>

namespace markora {

// The interface's timed steps (the splash's minimum time, a toast's life, animation phases)
// take their time from here instead of the wall clock, so a test can drive time itself and
// prove in milliseconds what would otherwise take seconds. Qt animations follow a manual
// timeline through its animation driver; see `ManualTimeline`.
class Timeline
{
public:
    Timeline() = default;
    virtual ~Timeline() = default;
    Q_DISABLE_COPY_MOVE(Timeline)

    // The installed timeline: the system's unless a test installed its own.
    static Timeline &current();
    // Installs a timeline the caller keeps; nullptr restores the system's.
    static void install(Timeline *timeline);

    // Milliseconds on a monotonic clock; only differences between two readings mean anything.
    virtual qint64 elapsedMs() const = 0;

    // Runs `callback` once after `ms`, unless `context` is destroyed first.
    virtual void singleShot(
        int ms, Qt::TimerType type, const QObject *context, std::function<void()> callback)
        = 0;
    void singleShot(int ms, const QObject *context, std::function<void()> callback)
    {
        singleShot(ms, Qt::CoarseTimer, context, std::move(callback));
    }
};

} // namespace markora
