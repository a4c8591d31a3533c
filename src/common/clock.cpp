/*
 * Returns the current time from a replaceable function held in a function-local static, falling
 * back to the system clock while no function is set.
 */
#include "common/clock.h"

namespace markora {

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    if (const auto &s = source())
        return s();
    return QDateTime::currentDateTime();
}

qint64 Clock::currentMSecsSinceEpoch()
{
    return now().toMSecsSinceEpoch();
}

void Clock::setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

} // namespace markora
