#pragma once

#include "common/timeline.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace markora {

// A timeline that only moves when told to. While it exists it is the installed timeline and
// drives every Qt animation of the thread, so tests (and screenshot tools) step timers and
// animations together, frame by frame, without waiting for the wall clock.
class ManualTimeline final : public Timeline
{
public:
    ManualTimeline();
    ~ManualTimeline() override;
    Q_DISABLE_COPY_MOVE(ManualTimeline)

    // Moves time forward, running every callback that falls due in order and stepping running
    // animations in display frames of 16 ms, as the screen would.
    void advance(qint64 ms);
    // Callbacks waiting whose context still exists.
    int pendingCount() const;

    qint64 elapsedMs() const override { return m_now; }
    void singleShot(int ms, Qt::TimerType type, const QObject *context,
        std::function<void()> callback) override;

private:
    class Driver;
    struct Pending
    {
        qint64 due = 0;
        quint64 order = 0;
        bool bound = false; // a callback without a context always runs
        QPointer<QObject> context;
        std::function<void()> callback;
    };

    void moveTo(qint64 time);

    qint64 m_now = 0;
    quint64 m_nextOrder = 0;
    std::vector<Pending> m_pending;
    std::unique_ptr<Driver> m_driver;
};

} // namespace markora
