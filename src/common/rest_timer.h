#pragma once

#include <QtGlobal>

#include <chrono>
#include <functional>

class QObject;

namespace markora {

// A single-shot timer on the installed `Timeline` that every start() pushes back: it fires once
// its interval has passed since the last start(), unless it was stopped or its context went
// first. However often it is started (a drag step, a network chunk), one look at the time is
// due at a time.
class RestTimer final
{
public:
    RestTimer(const QObject *context, std::function<void()> timeout);
    Q_DISABLE_COPY_MOVE(RestTimer)

    void setInterval(std::chrono::milliseconds interval) { m_interval = interval.count(); }
    void start();
    void start(std::chrono::milliseconds interval);
    void stop() { m_active = false; }
    bool isActive() const { return m_active; }

private:
    void arm(qint64 ms);

    const QObject *m_context;
    std::function<void()> m_timeout;
    qint64 m_interval = 0;
    qint64 m_startedAt = 0;
    bool m_active = false;
    // A look is due on the timeline.
    bool m_armed = false;
};

} // namespace markora
