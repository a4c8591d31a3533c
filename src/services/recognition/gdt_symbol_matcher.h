#pragma once

#include "models/enums.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace markora {

// Names the GD&T symbol in a small cell cut from a drawing (the cell left of a frame's
// tolerance) by comparing its ink with our own vector drawings of the fourteen
// characteristics. Answers "none" unless one symbol fits clearly better than every other.
class GdtSymbolMatcher final
{
public:
    GdtSymbolMatcher() = delete;

    // One of "straightness", "flatness", "circularity", "cylindricity", "parallelism",
    // "perpendicularity", "angularity", "profile of line", "profile of surface", "position",
    // "concentricity", "symmetry", "runout", "total runout", or "none".
    static QString identify(const QImage &cell);
    static QString identify(const QByteArray &imageBytes);
    // The same answer as the symbol it names; none for "none".
    static std::optional<GdtSymbol> identifySymbol(const QImage &cell);
};

} // namespace markora
