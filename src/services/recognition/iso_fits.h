#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace markora {

// Limit deviations of ISO 286 tolerance classes ("H7", "g6", "JS7", "p6", …) for nominal sizes
// over 0 up to and including 500 mm. Upper-case letters are holes, lower-case letters shafts,
// so codes are case-sensitive. Deviations are whole hundredths of a micrometre, which keeps
// the fractions of the fine grades and of js/JS (±1.25 µm for js3 over 3 up to 6) exact.
class IsoFits final
{
public:
    struct Deviation
    {
        int upper; // hundredths of a micrometre
        int lower;
    };

    IsoFits() = delete;

    // No value for a code that is no ISO tolerance class, a grade outside IT1…IT18, a size
    // outside the tables, or a class the standard leaves undefined for that size (t below
    // 24 mm, cd above 10 mm, …).
    static std::optional<Deviation> deviation(QStringView code, double nominalMm);

    // A deviation in millimetres with its sign, three decimals, or more where a fraction of a
    // micrometre needs them: "+0.021", "-0.007", "+0.0065". Zero is written with `zeroSign`
    // ("+0.000" for an upper, "-0.000" for a lower deviation).
    static QString text(int hundredthsOfMicrometre, QChar zeroSign);
};

} // namespace markora
