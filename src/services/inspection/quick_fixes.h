#pragma once

#include "models/enums.h"
#include "models/inspection_data.h"
#include "services/inspection/inspection_edit_fields.h"

#include <QString>

#include <optional>

// The properties panel's quick fixes: each takes the panel's fields and returns them filled.
// The panel stores the record silently after every fix that returns fields.
namespace markora::inspection {

// The nominal reduced to the digits and points of its size: "Ø 12.5" gives "12.5", "12.5 H7"
// "12.5", "2X Ø 6,5" "6.5", and "Ø12.5 ±0.1" gives "12.50.1", which reads as no number.
QString nominalDigits(const QString &nominal);

// A tolerance chip (both values positive): "+0.100" / "-0.050", and the limits from the
// nominal when it reads as a number.
InspectionEditFields applyTolerance(const InspectionEditFields &fields, double plus, double minus);
// "Basic []": exact nominal in brackets, zero tolerances, the method "Laser Gauge CMM".
InspectionEditFields applyBasic(const InspectionEditFields &fields);
// "Ref ()": nominal in parentheses, no tolerances; limits untouched.
InspectionEditFields applyRef(const InspectionEditFields &fields);
// "H7 Fit": the parser's H7 reading of the nominal digits. No value when the nominal has no
// digits: nothing changes and nothing is stored.
std::optional<InspectionEditFields> applyIsoFit(const InspectionEditFields &fields);
// A symbol chip: the prefix in front of the nominal (unless already there), then the
// recalculation.
InspectionEditFields insertSymbol(const InspectionEditFields &fields, const QString &prefix);
// Re-reads nominal, plus and minus tolerance as one callout and fills what the parser found;
// fields the parser has nothing for keep their text. The criticality is not applied.
InspectionEditFields autoRecalculateFromNominal(const InspectionEditFields &fields);

// Choosing a GD&T symbol turns the panel's GD&T switch on; only a balloon that already has a
// record gets it stored, with the symbol as its GD&T type.
struct GdtSymbolChoice
{
    bool gdtEnabled = true;
    std::optional<InspectionData> recordToStore {};
};
GdtSymbolChoice setGdtSymbol(const std::optional<InspectionData> &record, GdtSymbol symbol);

} // namespace markora::inspection
