/*
 * Outside Windows, reports that the platform has no text scale factor, and clamps any factor to
 * 0.8 … 1.2.
 */
#include "main/text_scale.h"

#include <QtGlobal>

namespace markora {

#if !defined(Q_OS_WIN)
std::optional<double> platformTextScaleFactor()
{
    return std::nullopt;
}
#endif

double clampedTextScale(std::optional<double> platformFactor)
{
    // A zero, negative or NaN factor also gives 1.0.
    if (!platformFactor || !(*platformFactor > 0.0))
        return 1.0;
    return qBound(0.8, *platformFactor, 1.2);
}

} // namespace markora
