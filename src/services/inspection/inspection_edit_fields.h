#pragma once

#include <QString>

namespace markora::inspection {

// The properties panel's text fields that the quick fixes read and fill, as the user sees
// them (empty when nothing is entered).
struct InspectionEditFields final
{
    QString nominal {};
    QString tolerancePlus {};
    QString toleranceMinus {};
    QString upperLimit {};
    QString lowerLimit {};
    QString method {};
    QString description {};

    bool operator==(const InspectionEditFields &) const = default;
};

} // namespace markora::inspection
