#include "common/manual_timeline.h"

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace markora {

// Qt animations ask their driver for the time; this one answers with the timeline's.
class ManualTimeline::Driver final : public QAnimationDriver
{
public:
    explicit Driver(const ManualTimeline &timeline)
        : m_timeline(timeline)
    {
    }

    // Qt takes the driver's time as counted from its own start.
    qint64 elapsed() const override { return m_timeline.elapsedMs() - m_origin; }
    void step() { advanceAnimation(); }

protected:
    void start() override
    {
        m_origin = m_timeline.elapsedMs();
        QAnimationDriver::start();
    }

private:
    const ManualTimeline &m_timeline;
    qint64 m_origin = 0;
};

namespace {
constexpr qint64 kFrameMs = 16;
}

ManualTimeline::ManualTimeline()
    : m_driver(std::make_unique<Driver>(*this))
{
    m_driver->install();
    Timeline::install(this);
}

ManualTimeline::~ManualTimeline()
{
    Timeline::install(nullptr);
    m_driver->uninstall();
}

void ManualTimeline::singleShot(
    int ms, Qt::TimerType, const QObject *context, std::function<void()> callback)
{
    m_pending.push_back({m_now + qMax(0, ms), m_nextOrder++, context != nullptr,
        const_cast<QObject *>(context), std::move(callback)});
}

int ManualTimeline::pendingCount() const
{
    return int(std::count_if(m_pending.begin(), m_pending.end(),
        [](const Pending &p) { return !p.bound || p.context; }));
}

void ManualTimeline::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    while (true) {
        // Callbacks may schedule more; each pass takes the earliest one due, oldest first.
        auto next = std::min_element(
            m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                return std::tie(a.due, a.order) < std::tie(b.due, b.order);
            });
        if (next == m_pending.end() || next->due > target)
            break;
        const Pending due = std::move(*next);
        m_pending.erase(next);
        moveTo(due.due);
        if (!due.bound || due.context)
            due.callback();
    }
    moveTo(target);
}

void ManualTimeline::moveTo(qint64 time)
{
    // Animations join and leave the running set through queued calls, which an event loop
    // would deliver between two frames.
    const auto frame = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_driver->step();
    };
    frame();
    while (m_now < time) {
        m_now = qMin(time, m_now + kFrameMs);
        frame();
    }
}

} // namespace markora
