#pragma once

#include "models/enums.h"

#include <QString>

#include <optional>

class QDebug;

namespace markora {

// One line of drawing text read as an engineering characteristic. Absent fields are those the
// rule that matched does not produce (a thread has no limits, a frame no quantity, …).
// Every member has an initialiser, so designated initialisers may leave any of them out.
struct ParsedDimension final
{
    std::optional<QString> nominal {}; // as displayed, with "Ø " or "R " in front when numeric
    std::optional<double> nominalValue {};
    std::optional<QString> plusTol {}; // "+0.1", "+0.050"; no sign for a frame's tolerance
    std::optional<QString> minusTol {}; // "-0.1"
    std::optional<double> upperLimit {};
    std::optional<double> lowerLimit {};
    QString description {}; // always present
    QString criticality {}; // "critical", "major", "minor" or "informational"
    QString method {}; // suggested instrument, always present
    std::optional<QString> datum {}; // datum reference of a frame ("A", "A B", "A | B")
    std::optional<GdtSymbol> gdtSymbol {};
    std::optional<int> quantity {}; // from an "nX" prefix; 1 when none

    bool operator==(const ParsedDimension &) const = default;
};

QDebug operator<<(QDebug debug, const ParsedDimension &dimension);

} // namespace markora
