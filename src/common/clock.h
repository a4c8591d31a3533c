#pragma once

#include <QDateTime>

#include <functional>

namespace markora {

// Every "now" in the application comes from here, so tests can pin time.
class Clock final
{
public:
    static QDateTime now();
    static qint64 currentMSecsSinceEpoch();

    // Replaces the time source; an empty function restores the system clock.
    static void setSource(std::function<QDateTime()> source);
};

} // namespace markora
