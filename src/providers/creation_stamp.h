#pragma once

#include "common/clock.h"

#include <QtGlobal>

#include <algorithm>

namespace markora {

// Hands out the creation time in milliseconds that names a new balloon or annotation. Records
// made within one millisecond (recognition places a whole batch in one go) would otherwise
// share an id, and the store's insert-or-replace would silently drop the earlier one; so a
// stamp is never handed out twice, and one whose id is already taken moves on to the next
// millisecond.
class CreationStamp final
{
public:
    template<typename Taken> qint64 next(Taken isTaken)
    {
        qint64 stamp = std::max(Clock::currentMSecsSinceEpoch(), m_last + 1);
        while (isTaken(stamp))
            ++stamp;
        m_last = stamp;
        return stamp;
    }

private:
    qint64 m_last = 0;
};

} // namespace markora
